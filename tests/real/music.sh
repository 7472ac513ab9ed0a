#!/usr/bin/env bash
# Music in the real game under Xvfb (SDL's dummy audio device, so the mixer runs but nobody
# hears it): the title's song starts at start-up, a game starts its own, the pause menu
# opens and closes over it, and after the game the title's song starts again. A screenshot
# of the game is kept in the artefact folder.
#   music.sh GAME_DIR ARTEFACT_DIR
set -euo pipefail
game_dir=$1
artefacts=${2:-}
source "$(dirname "$0")/lib.sh"
work=$(mktemp -d /tmp/vornic-music-XXXXXX)
trap 'end_test "${xvfb_pid:-}"' EXIT
copy_game "$game_dir"

start_xvfb 1280x1024x24
start_game

wait_for "Song started : music/title.ini" 120
if grep -E "(Missing|Damaged) : music/|Song not played" "$log"; then exit 1; fi
sleep 4  # the 2.5 s hold, then the title screen slides in
hold z 0.3
wait_for "Song started : music/stroll.ini" 30
sleep 2
press F11
wait_for "Saved Screenshot 1" 30
if [[ -n "$artefacts" ]]; then
  mkdir -p "$artefacts"
  cp "$(ls "$work"/Files/*.png | head -n 1)" "$artefacts/music-in-game.png"
fi
press Escape  # the pause menu
sleep 2
press Escape  # and back into the game
sleep 1
finish_level_one
hold Right 0.12  # level 2: into a hole
sleep 0.12
hold Right 0.12
sleep 4
focus_game
type_held "Mu"
press Return
wait_for_count "Song started : music/title.ini" 2 30
sleep 2
press Escape
wait_for "Play again, soon!!" 30
sleep 3
press space
expect_clean_exit
[[ $(grep -c "Song started : music/stroll.ini" "$log") -eq 1 ]]
check_replays 1
echo "the title's song, the game's song and the title's song again started in the real game"
