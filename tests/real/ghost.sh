#!/usr/bin/env bash
# A ghost in the real game under Xvfb, in a window of the given size: a first game walks
# level 1 on Easy to its exit slowly and is quit on level 2 from the pause menu; in the next
# game the player stands still at the start while the first game's ghost walks away from
# him, tinted and half transparent, with the first player's name above it. Pictures of the
# second game are kept; the ghost leaves the game as it was (the second game, walked into a
# hole, scores nothing and is not recorded, and the first one's replay comes to its score
# with vornic-tool).
#   ghost.sh GAME_DIR ARTEFACT_DIR GRAB_SCREEN WIDTH HEIGHT
set -euo pipefail
game_dir=$1 artefacts=$2 grab_screen=$3 width=$4 height=$5
work=$(mktemp -d /tmp/vornic-ghost-XXXXXX)
source "$(dirname "$0")/lib.sh"
trap 'end_test "${xvfb_pid:-}"' EXIT
mkdir -p "$artefacts"
tool=$(dirname "$game_dir")/vornic-tool
start_fresh_game "$game_dir" "$width" "$height"

# The first game: no record yet, so no ghost.
walk_easy_level_one 0.5
sleep 5  # the tally
press Escape
sleep 0.5
press Down
sleep 0.3
press z
sleep 3  # the card, then the name entry
focus_game
type_held "Ann"
press Return
wait_for_count "Song started : music/title.ini" 2 30
if grep -q "Ghost racing" "$log"; then echo "the first game had a ghost"; exit 1; fi
sleep 2

# The second game races the first one's ghost; the player waits while it walks away.
hold z 0.3
wait_for "Ghost racing: Ann, score 4400" 30
wait_for_count "Song started : music/stroll.ini" 2 30
sleep 1
skip_overview
sleep 1.2
"$grab_screen" "$artefacts/ghost-start-${width}x$height.png"
sleep 1.2
"$grab_screen" "$artefacts/ghost-walking-${width}x$height.png"
# Into the hole at (7, 8).
for key in Up Right Right; do
  hold "$key" 0.12
  sleep 0.2
done
wait_for "Game not recorded: Score 0" 30
wait_for_count "Song started : music/title.ini" 3 30
sleep 2
leave_game

grep -q "dropped" "$log" && { grep "Ghost" "$log"; echo "a ghost was dropped"; exit 1; }
replays=("$work/Files/$VORNIC_GAME_FOLDER"/replays/*.rpl)
[[ ${#replays[@]} -eq 1 ]] || { echo "expected one replay: ${replays[*]}"; exit 1; }
for r in "${replays[@]}"; do "$tool" replay "$r"; done
"$tool" scores "$work/Files/$VORNIC_GAME_FOLDER/nuscores.dat" > "$work/scores.txt"
grep -q "Ann" "$work/scores.txt" || { cat "$work/scores.txt"; echo "Ann's record is missing"; exit 1; }
echo "the second game raced Ann's ghost at ${width}x$height"
