#!/usr/bin/env bash
# Watching a replay in the real game under Xvfb, in a window of the given size: a game is
# played (level 1 on Easy walked to its exit, then into a hole on level 2), then its record
# is held on the Hiscore tab with Page Down and watched with W to its end; watched again,
# at double speed (Space), and left with Escape, which must not close the game. Pictures of
# the watched game, its tally, its card and the double speed are kept; watching adds no record or
# replay, and the replay kept comes to its score with vornic-tool.
#   watch.sh GAME_DIR ARTEFACT_DIR GRAB_SCREEN WIDTH HEIGHT
set -euo pipefail
source "$(dirname "$0")/lib.sh"
sized_test watch "$@"
trap 'end_test "${xvfb_pid:-}"' EXIT
rm -f "$work/Files/$VORNIC_GAME_FOLDER/nuscores.dat"
rm -rf "$work/Files/$VORNIC_GAME_FOLDER/replays"
tool=$(dirname "$game_dir")/vornic-tool

start_xvfb "${width}x${height}x24"
start_game
wait_for "Song started : music/title.ini" 120
sleep 4
hold z 0.3
wait_for "Song started : music/stroll.ini" 30
sleep 1
skip_overview
finish_level_one
hold Right 0.12
sleep 0.12
hold Right 0.12
sleep 3  # the card, then the name entry
focus_game
type_held "Wa"
press Return
wait_for_count "Song started : music/title.ini" 2 30
sleep 2

replays=("$work/Files/$VORNIC_GAME_FOLDER"/replays/*.rpl)
[[ ${#replays[@]} -eq 1 && -e ${replays[0]} ]] || { echo "the game left no replay"; exit 1; }
result=$("$tool" replay "${replays[0]}")
echo "recorded game: $result"
seconds=$(awk '{print $8}' <<<"$result")
score=$(awk '{print $2}' <<<"$result")

# Watch it to its end at normal speed.
pointer_to 300 500
press Next  # Page Down holds the first row
sleep 0.5
"$grab_screen" "$artefacts/watch-chosen-${width}x$height.png"
press w
wait_for_count "Song started : music/stroll.ini" 2 30
sleep 2
"$grab_screen" "$artefacts/watch-${width}x$height.png"
# The level's tally in the watched game, its first lines and then all five, under the banner.
sleep 2.5
"$grab_screen" "$artefacts/watch-tally-start-${width}x$height.png"
sleep 1.8
"$grab_screen" "$artefacts/watch-tally-${width}x$height.png"
# The watched game ends where the recorded one did, on its score: the figure falls, then the
# card stays 1.5 s.
wait_for "Replay watched:" 60
sleep 1
"$grab_screen" "$artefacts/watch-card-${width}x$height.png"
watched=$(grep -m1 -o "Replay watched: .*" "$log" | tr -d '\r')
echo "$watched"
[[ $watched == "Replay watched: $(cut -d' ' -f1-6 <<<"$result")" ]] || { echo "the watched game differs"; exit 1; }
wait_for_count "Song started : music/title.ini" 3 60

# Again, at double speed, left with Escape.
sleep 1
press w
wait_for_count "Song started : music/stroll.ini" 3 30
sleep 0.5
press space
sleep 1
"$grab_screen" "$artefacts/watch-x2-${width}x$height.png"
hold Escape 0.3
wait_for_count "Replay watched: .*, left" 1 30
wait_for_count "Song started : music/title.ini" 4 30
sleep 2
kill -0 "$game_pid" || { echo "Escape in the replay closed the game"; exit 1; }
leave_game

replays=("$work/Files/$VORNIC_GAME_FOLDER"/replays/*.rpl)
[[ ${#replays[@]} -eq 1 ]] || { echo "watching changed the replays kept: ${replays[*]}"; exit 1; }
"$tool" scores "$work/Files/$VORNIC_GAME_FOLDER/nuscores.dat" > "$work/scores.txt"
[[ $(grep -c "Wa" "$work/scores.txt") -eq 1 ]] || { cat "$work/scores.txt"; echo "watching added a record"; exit 1; }
check_replays 1
echo "the game scored $score in $seconds s and was watched to its end and left at ${width}x$height"
