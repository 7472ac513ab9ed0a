#!/usr/bin/env bash
# The screens a player reads, in the real game under Xvfb at one window size: pictures of the
# title's Hiscore tab (empty, then with a full table and a held record), the About tab, the options panel, a
# game with two comments showing, the exit's hint and the level tally, kept in the artefact
# folder as
# layout-WxH-SCREEN.png.
#   layout.sh GAME_DIR WxH ARTEFACT_DIR GRAB_SCREEN MAKE_SCORES
# The X screen has the window's size, so the window fills it and a picture of the screen is
# a picture of the window, overlays included.
set -euo pipefail
game_dir=$1
size=$2
artefacts=$3
grab_screen=$4
make_scores=$5  # writes a score file with a full Easy table
work=$(mktemp -d /tmp/vornic-layout-XXXXXX)
trap 'end_test "${xvfb_pid:-}"' EXIT
source "$(dirname "$0")/lib.sh"

width=${size%x*}
height=${size#*x}
copy_game "$game_dir"
rm -f "$work/Files/$VORNIC_GAME_FOLDER/nuscores.dat"
printf '[Graphics]\r\nFullscreen = False\r\nWidth=%s\r\nHeight=%s\r\n' "$width" "$height" \
  > "$work/Files/Setup.ini"
mkdir -p "$artefacts"
shot() { "$grab_screen" "$artefacts/layout-$size-$1.png"; }

start_xvfb "${size}x24"
start_game
wait_for "Finished Loading" 120
sleep 4  # the 2.5 s hold, then the title screen slides in
read -r real_w real_h < <(window_size)
[[ "$real_w $real_h" == "$width $height" ]] || { echo "window is ${real_w}x${real_h}"; exit 1; }
pointer_to 10 10
shot title-hiscore-empty
press 3
sleep 1.5  # the tint eases to blue
shot title-about
press 1
sleep 0.5
press Tab
sleep 1
shot options
press Tab
sleep 1

# A game: the status line, then a test comment (1) and a screenshot (F11) stack two comments
# at the bottom.
press z
sleep 1.5
skip_overview
press 1
press F11
wait_for "Saved Screenshot" 30
sleep 0.3
shot game-comments
# Level 1 on Easy is a column of four tiles from the start up to the exit, and fewer than 20
# steps remain from the start: four steps up, "Z to End", Z, and the tally.
for _ in 1 2 3 4; do press Up; sleep 0.3; done
sleep 0.5
shot game-exit
press z
sleep 3.8  # all five lines show from frame 221 to 259 of the tally
shot tally
sleep 1
# Level 2: walking on in one direction ends in a hole; the name entry takes a name.
hold Left 4
sleep 2
focus_game
type_held "Tess"
press Return
sleep 2
leave_game
check_replays 1

# Again with a full table written beforehand.
(cd "$work/Files/$VORNIC_GAME_FOLDER" && "$make_scores")
start_game
wait_for "Finished Loading" 120
sleep 7  # the hold, and the jingle of this second start
pointer_to 10 10
shot title-hiscore-full
# A record held with Page Down: the first row, then the thirteenth; then the pointer on the
# time line's newest game. The box stands in place of the rows it covers.
press Next
sleep 0.3
shot title-hiscore-held-first
for _ in $(seq 12); do press Next; sleep 0.1; done
sleep 0.3
shot title-hiscore-held-middle
read -r vw vh < <(virtual_size)
pointer_to $((vw - 24)) $((vh - 85))
sleep 0.3
shot title-hiscore-time-line
leave_game
echo "layout pictures at $size kept"
