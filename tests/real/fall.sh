#!/usr/bin/env bash
# A tile crumbling and a fall into a hole in the real game under Xvfb, in a window of the
# given size: pictures of the screen while the tile breaks up and while the "Game Over"
# card is up are kept in the artefact folder; the card must give way to the name entry
# after its second and a half, and the game must go on to the title and exit cleanly.
#   fall.sh GAME_DIR ARTEFACT_DIR GRAB_SCREEN WIDTH HEIGHT
set -euo pipefail
game_dir=$1
artefacts=$2
grab_screen=$3
width=$4
height=$5
work=$(mktemp -d /tmp/vornic-fall-XXXXXX)
source "$(dirname "$0")/lib.sh"
trap 'end_test "${xvfb_pid:-}"' EXIT
copy_game "$game_dir"
printf '[Graphics]\r\nWidth=%s\r\nHeight=%s\r\n' "$width" "$height" > "$work/Files/Setup.ini"
mkdir -p "$artefacts"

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
hold Down 0.2  # back onto the hole
sleep 0.2
"$grab_screen" "$artefacts/fall-${width}x$height.png"
# The card stays 1.5 s; then the name entry takes keys again.
sleep 2.5
focus_game
type_held "Mu"
press Return
wait_for_count "Song started : music/title.ini" 2 30
sleep 2
leave_game
check_replays 1
echo "a tile crumbled and the figure fell at ${width}x$height; the game went on to the title"
