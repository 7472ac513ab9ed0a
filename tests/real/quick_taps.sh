#!/usr/bin/env bash
# Starts the real game under Xvfb, starts a game and taps Up four times, each press and
# release sent at once (far shorter than a frame). Every tap must take a step: a screenshot
# after each one must differ from the one before, while two screenshots with no tap between
# them are the same. The screenshots are kept in the artefact folder. An engine that shows a
# frame quickly leaves most of the frame to the pacing wait, where a tap used to be lost.
#   quick_taps.sh GAME_DIR ENGINE ARTEFACT_DIR     ENGINE: OpenGL, DX9 or DX7
set -euo pipefail
game_dir=$1
engine=${2:-DX7}
artefacts=${3:-}
work=$(mktemp -d /tmp/vornic-taps-XXXXXX)
game_pid= xvfb_pid=
trap 'end_test "${xvfb_pid:-}"' EXIT

cp -r "$game_dir"/. "$work"/
rm -f "$work/Files/Debug.txt" "$work/Files/"*.png "$work/Files/$VORNIC_GAME_FOLDER/nuscores.dat"
printf '[Graphics]\r\nGFX Engine = %s\r\n' "$engine" > "$work/Files/Setup.ini"

source "$(dirname "$0")/lib.sh"
start_xvfb 1280x1024x24
start_game
wait_for "Finished Loading" 120
sleep 4  # the 2.5 s hold, then the title screen slides in

shots=0
# Takes the next screenshot (F11) and keeps it as shotN.png. Screenshots are named by the
# second they are taken in, so they are taken more than a second apart.
shoot() {
  sleep 1.1
  press F11
  shots=$((shots + 1))
  for _ in $(seq 100); do
    [[ $(grep -c "Saved Screenshot" "$log") -ge $shots ]] && break
    sleep 0.1
  done
  newest=$(ls -t "$work"/Files/*.png | head -n 1)
  cp "$newest" "$work/shot$shots.png"
}

press z  # starts an Easy game; level 1 goes straight up from the start to the exit
sleep 2
skip_overview
sleep 2  # the open exit's glow settles
shoot
shoot
cmp -s "$work/shot1.png" "$work/shot2.png" || { echo "the game changed with no key"; exit 1; }
for tap in 1 2 3 4; do
  xdotool keydown Up keyup Up
  shoot
  if cmp -s "$work/shot$((shots - 1)).png" "$work/shot$shots.png"; then
    echo "tap $tap took no step"
    exit 1
  fi
done
if [[ -n "$artefacts" ]]; then
  mkdir -p "$artefacts"
  cp "$work/shot2.png" "$artefacts/taps-before-$engine.png"
  cp "$work/shot$shots.png" "$artefacts/taps-after-$engine.png"
fi
echo "four quick taps of Up took four steps on $engine"
