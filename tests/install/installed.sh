#!/usr/bin/env bash
# The installed packages, as a player and an operator get them: installs dist/*.deb (made by
# tools/package.sh) with apt-get, checks the desktop file, the AppStream metadata, the icons,
# the manual pages and the service unit, then starts /usr/games/vornic under Xvfb as a new
# unprivileged user with an empty home, reaches the title screen, saves a screenshot and
# quits, and checks that the player's files are in ~/.local/share/vornic/ (and nowhere else),
# that nothing under /usr changed and that vornic-tool reads the score file. Then it runs
# the installed server as that user under strace (one request; every call it makes must pass
# the unit's SystemCallFilter) and removes the packages and the user.
# Run as root on Debian 12:   installed.sh [ARTEFACT_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
artefacts=${1:-build/test-artefacts}
mkdir -p "$artefacts"
source tests/real/lib.sh
source tests/install/syscall_filter.sh

id=net.orlund.vornic
player=vornic-player-$$
home=$(mktemp -d /tmp/vornic-home-XXXXXX)
stamp=$(mktemp /tmp/vornic-stamp-XXXXXX)
xvfb_pid=
server_pid=
cleanup() {
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  # Each step may find nothing left to undo, which is no failure of the test.
  userdel "$player" 2>/dev/null || true
  rm -rf "$home" "$stamp"
  if dpkg-query -W vornic vornic-scored >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 purge -y -qq vornic vornic-scored >/dev/null 2>&1 || true
  fi
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }

export DEBIAN_FRONTEND=noninteractive
apt-get -o DPkg::Lock::Timeout=900 install -y -qq ./dist/*.deb
for f in /usr/games/vornic /usr/games/vornic-tool /usr/sbin/vornic-scored \
         /usr/share/games/vornic/Files/117/bg.png /usr/share/games/vornic/Files/Common/icons.png; do
  [[ -f $f ]] || fail "$f not installed"
done

desktop-file-validate /usr/share/applications/$id.desktop
appstreamcli validate --no-net /usr/share/metainfo/$id.metainfo.xml
for size in 48 128 256; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/$id.png
  # PNG width and height: the big-endian words at bytes 16 and 20.
  read -r w h < <(od -An -tu1 -j16 -N8 "$icon" |
                  awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [[ $w == "$size" && $h == "$size" ]] || fail "$icon is ${w}x$h"
done
for page in /usr/share/man/man6/vornic.6.gz /usr/share/man/man6/vornic-tool.6.gz \
            /usr/share/man/man8/vornic-scored.8.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "$page: $warnings"
done
unit=/lib/systemd/system/vornic-scored.service
systemd-analyze verify "$unit"
for f in /etc/default/vornic-scored /etc/vornic-scored/motd; do [[ -f $f ]] || fail "$f missing"; done

# A player with an empty home, started from it as a desktop menu would.
useradd --home-dir "$home" --no-create-home --shell /usr/sbin/nologin "$player"
chown "$player": "$home"
chmod 700 "$home"
as_player() { runuser -u "$player" -- env -i HOME="$home" PATH=/usr/games:/usr/bin:/bin "$@"; }
touch "$stamp"
sleep 1  # so any later write under /usr is newer than the stamp

own=$home/.local/share/vornic
log=$own/Debug.txt
start_xvfb 1280x1024x24
(cd "$home" && as_player DISPLAY="$DISPLAY" SDL_AUDIODRIVER=dummy vornic) &
game_pid=$!
wait_for "Finished Loading" 120
sleep 4  # the 2.5 s hold, then the title screen slides in
press F11
wait_for "Saved Screenshot 1" 30
leave_game

shot=$(ls "$own"/*.png | head -n 1)
cp "$shot" "$artefacts/installed-title.png"
[[ $(sed -n 9p "$log" | tr -d '\r') == "Writing files in $own/" ]] || fail "Debug.txt does not name $own/"
for f in Setup.ini Debug.txt 117/nuscores.dat; do [[ -f $own/$f ]] || fail "$own/$f missing"; done
grep -q '^\[Graphics\]' "$own/Setup.ini"
for d in "$home/.local" "$home/.local/share" "$own" "$own/117"; do
  [[ $(stat -c %a "$d") == 700 ]] || fail "$d is $(stat -c %a "$d"), not 700"
done
[[ $(stat -c %a "$own/117/nuscores.dat") == 600 ]] || fail "the score file is not 600"
# Mesa's shader cache (~/.cache) is the OpenGL driver's own, not the game's.
stray=$(find "$home" -mindepth 1 -not -path "$home/.local" -not -path "$home/.local/share" \
          -not -path "$own" -not -path "$own/*" -not -path "$home/.cache" \
          -not -path "$home/.cache/mesa_shader_cache" -not -path "$home/.cache/mesa_shader_cache/*")
[[ -z $stray ]] || fail "written outside $own: $stray"
changed=$(find /usr -newer "$stamp" -print)
[[ -z $changed ]] || fail "changed under /usr: $changed"
dpkg --verify vornic vornic-scored || fail "installed files differ from the packages"
as_player vornic-tool scores "$own/117/nuscores.dat" | grep -q '^account ' ||
  fail "vornic-tool could not read the score file"

# The installed server: its usage, and one request as the player, traced. Run as a user
# without privileges, as the unit's dynamic user (as root, SQLite would also call fchown).
/usr/sbin/vornic-scored --help | grep -q '^Usage: vornic-scored'
trace=$home/scored.trace
out=$home/scored.out
as_player strace -f -qq -o "$trace" /usr/sbin/vornic-scored --db "$home/scores.db" --port 0 \
  --motd /etc/vornic-scored/motd >"$out" 2>&1 &
server_pid=$!
for _ in $(seq 100); do grep -q '^listening on' "$out" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$out")
[[ -n $port ]] || fail "the server did not start: $(cat "$out")"
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET //quorbit/tables/117/0.txt HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
reply=$(cat <&3)
exec 3<&-
[[ $reply == "HTTP/1.1 404"* ]] || fail "unexpected reply: $reply"
# The server's own process is the first one in the trace (server_pid is runuser's).
kill -TERM "$(head -n 1 "$trace" | cut -d' ' -f1)"
wait "$server_pid" || fail "the server did not stop cleanly"
server_pid=
blocked=$(comm -23 <(traced_syscalls "$trace") <(allowed_syscalls "$unit"))
[[ -z $blocked ]] || fail "the server makes calls the unit's SystemCallFilter blocks: $blocked"
echo "server calls checked: $(traced_syscalls "$trace" | wc -l) distinct, all allowed"

apt-get -o DPkg::Lock::Timeout=900 purge -y -qq vornic vornic-scored
[[ ! -e /usr/games/vornic && ! -e /usr/sbin/vornic-scored ]] || fail "packages not removed"
echo "installed game and server checked; packages removed"
