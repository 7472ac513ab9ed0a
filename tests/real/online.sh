#!/usr/bin/env bash
# The Online tab in the real game under Xvfb, against a scripted score server on the
# loopback address named under [Online] in Setup.ini.
#   online.sh GAME_DIR ARTEFACT_DIR GRAB_SCREEN SCORE_SERVER
# Key 2 opens the tab; the name and password are typed into the form (Tab between them),
# Login is clicked; the server sees the login and the table request, and the game closes
# cleanly with Setup.ini still naming the server. Pictures of the filled-in form and of the
# tab after the login are kept in the artefact folder.
set -euo pipefail
game_dir=$1
artefacts=$2
grab_screen=$3
score_server=$4
work=$(mktemp -d /tmp/vornic-online-XXXXXX)
trap 'end_test "${server_pid:-}" "${xvfb_pid:-}"' EXIT
source "$(dirname "$0")/lib.sh"

cp -r "$game_dir"/. "$work"/
rm -f "$work/Files/Debug.txt" "$work/Files/"*.png "$work/Files/$VORNIC_GAME_FOLDER/nuscores.dat"

"$score_server" "$work/port" "$work/requests" &
server_pid=$!
for _ in $(seq 50); do [[ -s "$work/port" ]] && break; sleep 0.1; done
address=127.0.0.1:$(cat "$work/port")
printf '[Audio]\r\nMaster = 0\r\n\r\n[Online]\r\nServer = %s\r\n' "$address" > "$work/Files/Setup.ini"

start_xvfb 1024x768x24
open_online_tab
# The 800 x 600 window: virtual 1280 x 960, the side panel 415 wide from x = 860.
fill_login Tess secret
mkdir -p "$artefacts"
"$grab_screen" "$artefacts/online-login-form.png"
click 960 930        # Login
pointer_to 300 500
sleep 2

grep -q "GET //quorbit/login.php?week=$VORNIC_GAME_FOLDER&input=" "$work/requests"
grep -q "GET //quorbit/tables/$VORNIC_GAME_FOLDER/0.txt HTTP/1.0" "$work/requests"
"$grab_screen" "$artefacts/online-tab.png"

leave_game
tr -d '\r' < "$work/Files/Setup.ini" | grep -qx "Server = $address"
echo "requests seen:"; cat "$work/requests"
echo "online tab passed"
