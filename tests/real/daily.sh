#!/usr/bin/env bash
# The daily run in the real game under Xvfb, in a window of the given size: the title's
# fourth entry, "Daily" with today's date (UTC), chosen with Up from Easy; today's first level
# walked by its best route (from `vornic-tool daily`) and its exit taken, then a fall on level
# 2; the game's record on the Hiscore tab's table of the day, and its replay named after the
# day, replaying to its score with "daily DAY" on its line. Pictures of the title and of the
# table are kept in the artefact folder.
#   daily.sh GAME_DIR ARTEFACT_DIR GRAB_SCREEN WIDTH HEIGHT
set -euo pipefail
source "$(dirname "$0")/lib.sh"
sized_test daily "$@"
trap 'end_test "${xvfb_pid:-}"' EXIT
tool=$(dirname "$game_dir")/vornic-tool
day=$(date -u +%F)

start_xvfb "${size}x24"
start_game
wait_for "Song started : music/title.ini" 120
sleep 4  # the 2.5 s hold, then the title screen slides in
focus_game
pointer_to 10 10
press Up  # from Easy round to the daily run
sleep 1
"$grab_screen" "$artefacts/daily-title-$size.png"
hold z 0.3
wait_for "Song started : music/quarry.ini" 30  # the daily run plays Medium's song
sleep 1
skip_overview
walk_daily_route
sleep 6  # the tally, then level 2 opens with its overview
fall_leftwards
grep "Game over" "$log"
grep -q "level 2, daily run of $day" "$log"
sleep 2.5  # the card, then the name entry
focus_game
type_held "Day"
press Return
wait_for_count "Song started : music/title.ini" 2 30
sleep 4
pointer_to 10 10
"$grab_screen" "$artefacts/daily-hiscore-$size.png"
leave_game
check_replays 1
compact=${day//-/}
replay=$(compgen -G "$work/Files/$VORNIC_GAME_FOLDER/replays/*_daily${compact}_*.rpl" | head -1)
[[ -n $replay ]] || { echo "no replay named after $day"; exit 1; }
"$tool" replay "$replay" | grep -q " daily $day\$"
echo "the daily run of $day was chosen, played and kept in its table at $size"
