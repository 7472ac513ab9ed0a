#!/usr/bin/env bash
# The real game under Xvfb with a damaged "gamecontrollerdb.txt" beside its setup file:
# random bytes, broken mapping lines and a flood of well-formed ones. The game takes at
# most the capped number of lines, says so in its log, shows its title screen (picture in
# the artefact folder) and exits cleanly.
#   pad_mappings.sh GAME_DIR ARTEFACT_DIR GRAB_SCREEN
set -euo pipefail
game_dir=$1
artefacts=$2
grab_screen=$3
work=$(mktemp -d /tmp/vornic-padmap-XXXXXX)
game_pid= xvfb_pid=
source "$(dirname "$0")/lib.sh"
trap 'kill "$game_pid" 2>/dev/null || true; kill "$xvfb_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
copy_game "$game_dir"
mkdir -p "$artefacts"

db=$work/Files/gamecontrollerdb.txt
{
  head -c 200000 /dev/urandom
  printf '\n,platform:Linux,\nzz,Bad,platform:Linux,\n0300,x,a:,b:h,dpup:h9.9,platform:Linux,\n'
  printf '03000000%024x,Flood,a:b0,b:b1,platform:Linux,\n' $(seq 1 20000)
  head -c 5000 /dev/zero
} >"$db"

start_xvfb 1024x768x24
start_game
wait_for "Finished Loading" 120
grep -E "Pad mappings taken from gamecontrollerdb.txt : [0-9]+" "$log"
taken=$(grep -oE "gamecontrollerdb.txt : [0-9]+" "$log" | grep -oE "[0-9]+$")
((taken <= 4000)) || { echo "took $taken lines"; exit 1; }
sleep 4  # the 2.5 s hold, then the title slides in
"$grab_screen" "$artefacts/pad-mappings-title.png"
grep -q "Song started : music/title.ini" "$log"
leave_game
