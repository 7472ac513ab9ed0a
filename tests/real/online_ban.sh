#!/usr/bin/env bash
# An account the operator bans while its player is logged in, in the real game under Xvfb at
# one window size.
#   online_ban.sh GAME_DIR ARTEFACT_DIR GRAB_SCREEN SCORED WIDTH HEIGHT
# Log in as "Alice" to our own server, then the operator bans that account (vornic-scored
# admin) while the server runs; a game played and quit is uploaded on the refresh, and the
# panel shows the server's refusal with the operator's reason; the server's table stays empty and the audit
# holds the ban. A picture of the panel is kept in the artefact folder.
set -euo pipefail
game_dir=$1
artefacts=$2
grab_screen=$3
scored=$4
width=$5
height=$6
work=$(mktemp -d /tmp/vornic-ban-XXXXXX)
game_pid=; server_pid=; xvfb_pid=
trap 'end_test $server_pid $xvfb_pid' EXIT
source "$(dirname "$0")/lib.sh"

copy_game "$game_dir"
rm -f "$work/Files/$VORNIC_GAME_FOLDER/nuscores.dat"
mkdir -p "$artefacts"
size=${width}x${height}

start_scored "$scored" "$work/scores.db" --rate 0
printf '[Graphics]\r\nWidth=%s\r\nHeight=%s\r\n\r\n[Audio]\r\nMaster = 0\r\n\r\n[Online]\r\nServer = 127.0.0.1:%s\r\n' \
  "$width" "$height" "$port" > "$work/Files/Setup.ini"

# The screen has the window's size: a larger one offers no mode as small as 640 x 480.
start_xvfb "${width}x${height}x24"
open_online_tab
read -r real_w real_h < <(window_size)
[[ "$real_w $real_h" == "$width $height" ]] || { echo "window is ${real_w}x${real_h}"; exit 1; }
fill_login Alice secret1
log_in

# The account the game registered (the form's fields sit elsewhere in some window sizes, so
# the name may be another than the one typed).
account=
for _ in $(seq 300); do  # the game's login may come late on a loaded machine
  account=$("$scored" admin --db "$work/scores.db" list-accounts | cut -f1)
  [[ -n $account ]] && break
  sleep 0.1
done
"$scored" admin --db "$work/scores.db" ban "$account" --reason "scripted scores"

play_and_quit
refresh_online
"$grab_screen" "$artefacts/online-banned-$size.png"
press m  # the messages whole, where the table leaves them too little room
sleep 0.5
"$grab_screen" "$artefacts/online-banned-reason-$size.png"
grep -q "refused an upload: account banned: scripted scores" "$work/Files/Debug.txt"
leave_game
game_pid=

exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET //quorbit/tables/%s/0.txt HTTP/1.0\n\n\r\n' "$VORNIC_GAME_FOLDER" >&3
grep -q "^HTTP/1.1 404" <&3  # nothing of the account's was ranked
exec 3<&-
"$scored" admin --db "$work/scores.db" audit | grep -qF $'\tban\t'"$account"$'\tscripted scores'

echo "online ban test at $size passed"
