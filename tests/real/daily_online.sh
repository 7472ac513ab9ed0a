#!/usr/bin/env bash
# The daily run online, in the real game under Xvfb at one window size, against our own
# server (SCORED): with "Ghost = Leader" in the setup file and Daily chosen on the title, log
# in as "Alice" (the day's table is empty, so the first run has no leader to race and says
# so), play today's level 1 by its best route and fall on level 2; the record is on the
# Hiscore tab's table of the day; a refresh on the Online tab uploads it with its replay and
# the day's table shows it under "Daily YYYY-MM-DD". The next daily run races it as the day's
# leader: the player stands still while Alice's ghost walks away. Pictures of both tabs, of
# the ghost and of the options panel naming the ghost chosen are kept in the artefact folder.
#   daily_online.sh GAME_DIR ARTEFACT_DIR GRAB_SCREEN SCORED WIDTH HEIGHT
set -euo pipefail
source "$(dirname "$0")/lib.sh"
sized_test daily-online "$1" "$2" "$3" "$5" "$6"
scored=$4
game_pid=; server_pid=; xvfb_pid=
trap 'end_test $server_pid $xvfb_pid' EXIT
rm -f "$work/Files/$VORNIC_GAME_FOLDER/nuscores.dat"
rm -rf "$work/Files/$VORNIC_GAME_FOLDER/replays"
day=$(date -u +%F)
compact=${day//-/}

start_scored "$scored" "$work/scores.db" --rate 0
printf '[Graphics]\r\nWidth=%s\r\nHeight=%s\r\n\r\n[Audio]\r\nMaster = 0\r\n\r\n[Game]\r\nGhost = Leader\r\n\r\n[Online]\r\nServer = 127.0.0.1:%s\r\n' \
  "$width" "$height" "$port" > "$work/Files/Setup.ini"

# The body of a GET to our server, as the game asks for it.
fetch() {  # path
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  printf 'GET /%s HTTP/1.0\n\n\r\n' "$1" >&3
  tr -d '\r' <&3 | sed '1,/^$/d'
  exec 3<&-
}

start_xvfb "${size}x24"
open_online_tab
fill_login Alice secret1
log_in
press Up  # from Easy round to the daily run: the tab shows the day's table
sleep 0.5

# The first run: no leader yet, and no record of the day, so no ghost.
hold z 0.3
wait_for "Song started : music/quarry.ini" 30
wait_for "not raced: no leader on the server yet" 10
wait_for "No ghost races: the day's leader can't be had and there is no own best" 10
if grep -q "Ghost racing" "$log"; then echo "the first run had a ghost"; exit 1; fi
sleep 1
skip_overview
walk_daily_route
sleep 6  # the tally
fall_leftwards
grep -q "level 2, daily run of $day" "$log"
sleep 2.5  # the card, then the name entry offers the account's name
press Return
wait_for_count "Song started : music/title.ini" 2 30
sleep 4
focus_game
press 1
sleep 0.5
pointer_to 10 10
"$grab_screen" "$artefacts/daily-online-hiscore-$size.png"

# Uploaded with its replay, verified and shown in the day's table.
refresh_online
"$grab_screen" "$artefacts/daily-online-table-$size.png"
table=$(fetch "/quorbit/daily/$compact.txt")
echo "server's table of $day:"; echo "$table"
[[ $(grep -c '|' <<<"$table") -eq 2 ]]  # one record: its fields and its Best values
[[ $(head -n 1 <<<"$table" | cut -d'|' -f2) == Alice ]]
score=$(head -n 1 <<<"$table" | cut -d'|' -f1)
if grep -q "Upload refused\|Upload failed" "$log"; then grep Upload "$log"; exit 1; fi

# The next run races the day's leader, named by the table just fetched.
hold z 0.3
wait_for "Ghost racing: Alice, score $score" 30
wait_for_count "Song started : music/quarry.ini" 2 30
sleep 1
skip_overview
sleep 1.5
"$grab_screen" "$artefacts/daily-online-ghost-$size.png"
# Quit from the pause menu: a run that scored nothing is not recorded.
hold Escape 0.3
sleep 1
hold Down 0.3
sleep 0.3
hold z 0.3
wait_for "Game not recorded: Score 0" 30
wait_for_count "Song started : music/title.ini" 3 30
sleep 2
# The options panel names the ghost chosen.
pointer_to 10 10
press Tab
sleep 1.5
"$grab_screen" "$artefacts/daily-online-options-$size.png"
press Tab
sleep 1
leave_game
game_pid=

grep -q "dropped" "$log" && { grep "Ghost" "$log"; echo "a ghost was dropped"; exit 1; }
check_replays 1
grep -q "Ghost = Leader" "$work/Files/Setup.ini"
echo "the daily run of $day was uploaded, shown and raced as its leader at $size"
