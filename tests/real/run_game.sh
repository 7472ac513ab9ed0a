#!/usr/bin/env bash
# Starts the real game under Xvfb from a copy of its runnable tree on one graphics engine,
# lets it reach the title screen, takes a screenshot (F11, kept in the artefact folder),
# presses Escape (to the closing screen) and then a key, and checks that it exits 0 having
# written the debug log and the setup file.
#   run_game.sh GAME_DIR ENGINE ARTEFACT_DIR     ENGINE: OpenGL, DX9 or DX7
set -euo pipefail
game_dir=$1
engine=${2:-OpenGL}
artefacts=${3:-}
work=$(mktemp -d /tmp/vornic-real-XXXXXX)
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
source "$(dirname "$0")/lib.sh"

cp -r "$game_dir"/. "$work"/
rm -f "$work/Files/Debug.txt" "$work/Files/"*.png
printf '[Graphics]\r\nGFX Engine = %s\r\n' "$engine" > "$work/Files/Setup.ini"
case $engine in
  OpenGL) driver_line="Using OpenGL Driver" ;;
  DX9) driver_line="Using DirectX 9 Driver" ;;
  DX7) driver_line="Using DirectX 7 Driver" ;;
esac

start_xvfb 1280x1024x24
start_game

wait_for "Finished Loading" 120
sleep 4  # the 2.5 s hold, then the title screen slides in
grep -q "$driver_line" "$log"
press F11
wait_for "Saved Screenshot 1" 30
shot=$(ls "$work"/Files/*.png | head -n 1)
if [[ -n "$artefacts" ]]; then
  mkdir -p "$artefacts"
  cp "$shot" "$artefacts/title-$engine.png"
fi
press Escape
wait_for "Play again, soon!!" 30
sleep 3  # the closing screen first waits for the keys that led to it to be released
press space

expect_clean_exit
tail -n 5 "$log" | tr -d '\r' | diff - <(printf 'Closing Up\n\nBye!\n\nPlay again, soon!!\n')
head -n 1 "$log" | grep -q "Orlund's Fandrel Engine"
grep -q "^\[Graphics\]" "$work/Files/Setup.ini"
grep -q "^GFX Engine = " "$work/Files/Setup.ini"
echo "real game on $engine reached the title screen, saved $(basename "$shot") and closed cleanly"
