#!/usr/bin/env bash
# The account names the online score, in the real game under Xvfb at one window size.
#   online_account.sh GAME_DIR ARTEFACT_DIR GRAB_SCREEN SCORED SCRIPTED_SERVER WIDTH HEIGHT
# First against our own server (SCORED, ranking verified scores only): log in as "Alice", play
# a game and quit it, leave the name entry as it comes ("Player" was never changed, so it
# offers "Alice"), refresh; the game uploads the record with its replay, and the server's
# table then holds that game under "Alice" and the panel shows it. Then against a scripted
# server from before verified uploads that refuses every upload: the game falls back to the
# classic upload, and the server's long reply shows on the panel, wrapped, and opened in place of
# the table with M. Pictures of the login form, the name entry and of both panels are kept in
# the artefact folder.
set -euo pipefail
game_dir=$1
artefacts=$2
grab_screen=$3
scored=$4
scripted=$5
width=$6
height=$7
work=$(mktemp -d /tmp/vornic-account-XXXXXX)
game_pid=; server_pid=; xvfb_pid=
trap 'end_test $server_pid $xvfb_pid' EXIT
source "$(dirname "$0")/lib.sh"

copy_game "$game_dir"
rm -f "$work/Files/$VORNIC_GAME_FOLDER/nuscores.dat"
mkdir -p "$artefacts"
size=${width}x${height}

setup() {  # the score server's address
  printf '[Graphics]\r\nWidth=%s\r\nHeight=%s\r\n\r\n[Audio]\r\nMaster = 0\r\n\r\n[Online]\r\nServer = %s\r\n' \
    "$width" "$height" "$1" > "$work/Files/Setup.ini"
}

# The body of a GET to the server on 127.0.0.1:$1, as the game asks for it.
fetch() {  # port path
  exec 3<>"/dev/tcp/127.0.0.1/$1"
  printf 'GET /%s HTTP/1.0\n\n\r\n' "$2" >&3
  tr -d '\r' <&3 | sed '1,/^$/d'
  exec 3<&-
}

# --- Our own server: the account decides the name ---
start_scored "$scored" "$work/scores.db" --rate 0 --verified-only
setup "127.0.0.1:$port"

# The screen has the window's size: a larger one offers no mode as small as 640 x 480, and
# the window would open at the default size instead.
start_xvfb "${width}x${height}x24"
open_online_tab
read -r real_w real_h < <(window_size)
[[ "$real_w $real_h" == "$width $height" ]] || { echo "window is ${real_w}x${real_h}"; exit 1; }
"$grab_screen" "$artefacts/online-login-open-$size.png"  # the user name field's caret
fill_login Alice secret1
"$grab_screen" "$artefacts/online-login-form-$size.png"
log_in
[[ -z $(fetch "$port" "/quorbit/tables/$VORNIC_GAME_FOLDER/0.txt" | grep '|') ]]  # nothing uploaded yet

play_and_quit "$artefacts/online-name-entry-$size.png"  # the name as offered
refresh_online
"$grab_screen" "$artefacts/online-account-table-$size.png"
leave_game
game_pid=
check_replays 1  # the game quit through the pause menu

table=$(fetch "$port" "/quorbit/tables/$VORNIC_GAME_FOLDER/0.txt")
echo "server's table:"; echo "$table"
[[ $(grep -c '|' <<<"$table") -eq 2 ]]  # one record: its fields and its Best values
[[ $(head -n 1 <<<"$table" | cut -d'|' -f2) == Alice ]]
kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; server_pid=

# --- A server that refuses the upload: its reply shows on the panel ---
reason="score not accepted: the replay of this game plays to 4400 points, not the 4450 its record says"
motd="Welcome to the scripted server/Scores are checked against each game's replay before they are ranked/Have fun"
"$scripted" "$work/port" "$work/requests" "$reason" "$motd" &
server_pid=$!
for _ in $(seq 50); do [[ -s "$work/port" ]] && break; sleep 0.1; done
setup "127.0.0.1:$(cat "$work/port")"
open_online_tab
log_in  # the account saved in the score file fills the form
sleep 1
"$grab_screen" "$artefacts/online-upload-refused-$size.png"
# Where the reason and the message outgrow their room, M opens them in place of the table.
press m
sleep 0.5
"$grab_screen" "$artefacts/online-messages-$size.png"
press Next
sleep 0.5
"$grab_screen" "$artefacts/online-messages-next-$size.png"
press m
grep -q "POST //quorbit/verify.php HTTP/1.0" "$work/requests"
grep -q "GET //quorbit/scores.php?Week=$VORNIC_GAME_FOLDER&Input=" "$work/requests"
grep -q "refused an upload: $reason" "$work/Files/Debug.txt"
leave_game
echo "online account test at $size passed"
