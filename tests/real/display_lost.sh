#!/usr/bin/env bash
# The real game loses its display: a game is played through level 1 and into a hole and its record named (the
# score file is not written until the game ends), then the X server is killed. The game
# must end within about a second with a non-zero status, having saved the record, and must
# not keep running on the dead connection.
#   display_lost.sh GAME_DIR VORNIC_TOOL
set -euo pipefail
game_dir=$1
tool=$2
work=$(mktemp -d /tmp/vornic-lost-XXXXXX)
game_pid= xvfb_pid=
trap 'kill -9 "$game_pid" 2>/dev/null || true; kill "$xvfb_pid" 2>/dev/null || true; rm -rf "$work"' EXIT

source "$(dirname "$0")/lib.sh"
copy_game "$game_dir"
rm -f "$work/Files/$VORNIC_GAME_FOLDER/nuscores.dat"
start_xvfb 1024x768x24
start_game
wait_for "Finished Loading" 120
sleep 4  # the 2.5 s hold, then the title screen slides in

press z
sleep 2
skip_overview
finish_level_one
hold Right 0.12  # level 2: into a hole
sleep 0.12
hold Right 0.12
sleep 3        # the fall, "Game Over", then name entry
type_held "Tess"
press Return
sleep 1.5
kill -0 "$game_pid"
[[ ! -e "$work/Files/$VORNIC_GAME_FOLDER/nuscores.dat" ]] || { echo "score file written before the test"; exit 1; }

kill -9 "$xvfb_pid"
start=$(date +%s%N)
rm -f "/tmp/.X${display#:}-lock" "/tmp/.X11-unix/X${display#:}"  # left by the killed server
for _ in $(seq 50); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.05
done
if kill -0 "$game_pid" 2>/dev/null; then
  echo "the game still runs 2.5 s after its display went:"
  ps -o pid,stat,pcpu,etime,cmd -p "$game_pid" || true
  exit 1
fi
status=0
wait "$game_pid" || status=$?
took=$(( ($(date +%s%N) - start) / 1000000 ))
echo "game ended ${took} ms after the display went, status $status"
(( took <= 1000 )) || { echo "took more than a second"; exit 1; }
(( status != 0 )) || { echo "ended with status 0"; exit 1; }
grep -q "Display lost" "$log"
"$tool" scores "$work/Files/$VORNIC_GAME_FOLDER/nuscores.dat" | tee "$work/scores.txt"
grep -q "Tess" "$work/scores.txt"
check_replays 1
echo "the lost display ended the game in ${took} ms with status $status; the record was saved"
