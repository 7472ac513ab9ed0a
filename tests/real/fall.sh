#!/usr/bin/env bash
# A tile crumbling, a level finished and a fall into a hole in the real game under Xvfb, in a
# window of the given size: pictures of the screen while the tile breaks up, while the figure
# falls, of the "Game Over" card with the score and its place, and of the name entry are kept
# in the artefact folder. The card gives way to the name entry; the first letters typed
# replace the name offered, and the game goes on to the title and exits cleanly. A second
# game, lost at once with no score, shows its card and goes back to the title with no name
# asked and no record.
#   fall.sh GAME_DIR ARTEFACT_DIR GRAB_SCREEN WIDTH HEIGHT
set -euo pipefail
source "$(dirname "$0")/lib.sh"
sized_test fall "$@"
trap 'end_test "${xvfb_pid:-}"' EXIT
rm -f "$work/Files/$VORNIC_GAME_FOLDER/nuscores.dat"
rm -rf "$work/Files/$VORNIC_GAME_FOLDER/replays"
tool=$(dirname "$game_dir")/vornic-tool

start_xvfb "${width}x${height}x24"  # Xvfb offers one mode: the window takes it
start_game
wait_for "Song started : music/title.ini" 120
if grep -E "(Missing|Damaged) : crumble.png|(Missing|Damaged) : 004.wav" "$log"; then exit 1; fi
sleep 4  # the 2.5 s hold, then the title screen slides in
hold z 0.3
wait_for "Song started : music/stroll.ini" 30
sleep 1
skip_overview
# Level 1 on Easy starts on a tile of 1 at the foot of a strip: stepping up crumbles it.
hold Up 0.2
sleep 0.02
"$grab_screen" "$artefacts/crumble-${width}x$height.png"
sleep 1
finish_level_one 1  # the walk goes on from there
hold Right 0.12   # level 2: two steps right end in a hole
sleep 0.12
hold Right 0.12
sleep 0.2
"$grab_screen" "$artefacts/fall-${width}x$height.png"
sleep 0.8  # the fall has played out: the card is up
"$grab_screen" "$artefacts/card-${width}x$height.png"
sleep 1.5  # the card stays 1.5 s; then the name entry takes keys
"$grab_screen" "$artefacts/name-entry-${width}x$height.png"
focus_game
type_held "Mu"
sleep 0.3
"$grab_screen" "$artefacts/name-typed-${width}x$height.png"
press Return
wait_for_count "Song started : music/title.ini" 2 30
sleep 2
# A game lost at once: its card, then the title again with no name asked.
focus_game
hold z 0.3
wait_for_count "Song started : music/stroll.ini" 2 30
sleep 1
skip_overview
hold Left 0.3  # a hole lies to the left of the start
sleep 1        # the fall, then the card
"$grab_screen" "$artefacts/card-no-score-${width}x$height.png"
wait_for "Game not recorded: Score 0" 30
wait_for_count "Song started : music/title.ini" 3 30
sleep 2
leave_game
check_replays 1
replays=("$work/Files/$VORNIC_GAME_FOLDER"/replays/*.rpl)
[[ ${#replays[@]} -eq 1 ]] || { echo "a game of no score was recorded: ${replays[*]}"; exit 1; }
"$tool" scores "$work/Files/$VORNIC_GAME_FOLDER/nuscores.dat" > "$work/scores.txt"
[[ $(grep -c "Mu" "$work/scores.txt") -eq 1 ]] || { cat "$work/scores.txt"; echo "the named game was not recorded"; exit 1; }
! grep -q "PlayerMu" "$work/scores.txt" || { cat "$work/scores.txt"; echo "the name typed was appended"; exit 1; }
echo "a tile crumbled, a level was scored and named, the figure fell at ${width}x$height; a game of no score asked no name"
