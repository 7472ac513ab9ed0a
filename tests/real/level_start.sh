#!/usr/bin/env bash
# A level's start in the real game under Xvfb at one window size: Hard level 1 shown whole
# and then eased in to the figure with its "Level 1" banner, the status line with the arrow
# toward the exit out of sight, the pause menu over it, and Easy level 1, whose exit works
# from the start, glowing.
# Pictures kept in the artefact folder as level-start-WxH-SCREEN.png.
#   level_start.sh GAME_DIR WxH ARTEFACT_DIR GRAB_SCREEN
set -euo pipefail
game_dir=$1
size=$2
artefacts=$3
grab_screen=$4
work=$(mktemp -d /tmp/vornic-level-start-XXXXXX)
trap 'end_test "${xvfb_pid:-}"' EXIT
source "$(dirname "$0")/lib.sh"

width=${size%x*}
height=${size#*x}
copy_game "$game_dir"
printf '[Graphics]\r\nFullscreen = False\r\nWidth=%s\r\nHeight=%s\r\n' "$width" "$height" \
  > "$work/Files/Setup.ini"
mkdir -p "$artefacts"
shot() { "$grab_screen" "$artefacts/level-start-$size-$1.png"; }
# Out of a game through the pause menu (Escape, Down to Quit, Z), past the card and, for a
# game that scored ($2 "named"), the name entry, until the title's song has started the given
# number of times.
quit_game() {  # count [named]
  press Escape
  sleep 0.5
  press Down
  press z
  sleep 3
  [[ ${2:-} == named ]] && press Return
  wait_for_count "Song started : music/title.ini" "$1" 30
  sleep 2
}

start_xvfb "${size}x24"
start_game
wait_for "Finished Loading" 120
sleep 4  # the 2.5 s hold, then the title screen slides in
pointer_to 10 10
press Up  # Easy steps up to Hard
sleep 0.5
press z
wait_for "Song started : music/" 30
sleep 0.5
shot hard-overview  # the whole field and the banner
sleep 0.9
shot hard-easing-in
sleep 2  # the overview has ended by itself
shot hard-status  # the status line and the arrow toward the exit
press Escape
sleep 0.5
shot pause-menu
press Escape  # back to the game
sleep 0.5
quit_game 2

# Easy level 1: fewer than 20 steps remain from the start, so its exit glows at once.
press Down  # Hard steps down to Easy
sleep 0.5
press z
sleep 1
skip_overview
sleep 1
shot easy-open-exit
for _ in 1 2 3 4; do press Up; sleep 0.3; done
sleep 0.3
shot easy-on-the-exit
hold z 0.3  # the level scores, so the game is recorded
sleep 5     # the tally
quit_game 3 named
leave_game
check_replays 1
echo "a level's start, its status line and an open exit shown at $size"
