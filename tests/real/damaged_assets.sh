#!/usr/bin/env bash
# Starts the real game under Xvfb with damaged assets: a truncated bg.png, a header-only
# 003.wav, open.ogg cut to 10,000 bytes, SVBasicManual.ttf (the main face at 800 x 600)
# replaced by random bytes and an icon strip claiming 16384 x 16384 pixels. The game must
# reach the title, play a game (start, walk, quit through the pause menu, enter the name),
# close with exit code 0 and name each damaged file in Debug.txt. Screenshots of the title
# and of the game are kept in the artefact folder.
#   damaged_assets.sh GAME_DIR HUGE_PNG ARTEFACT_DIR
set -euo pipefail
game_dir=$1
huge_png=$2
artefacts=${3:-}
[[ -n "$artefacts" ]] && mkdir -p "$artefacts"
work=$(mktemp -d /tmp/vornic-damaged-XXXXXX)
finish() {
  kill "$game_pid" "$xvfb_pid" 2>/dev/null || true
  # The log is kept beside the screenshots, to look at after a failure.
  [[ -n "$artefacts" && -f "$work/Files/Debug.txt" ]] && cp "$work/Files/Debug.txt" "$artefacts/damaged-Debug.txt"
  rm -rf "$work"
}
game_pid=
xvfb_pid=
trap finish EXIT

cp -r "$game_dir"/. "$work"/
rm -f "$work/Files/Debug.txt" "$work/Files/"*.png "$work/Files/Setup.ini"
common=$work/Files/Common
game=$work/Files/$VORNIC_GAME_FOLDER
head -c 30000 "$game_dir/Files/$VORNIC_GAME_FOLDER/bg.png" > "$game/bg.png"
head -c 44 "$game_dir/Files/$VORNIC_GAME_FOLDER/003.wav" > "$game/003.wav"
head -c 10000 "$game_dir/Files/Common/open.ogg" > "$common/open.ogg"
head -c 200000 /dev/urandom > "$common/SVBasicManual.ttf"
cp "$huge_png" "$common/icons.png"

source "$(dirname "$0")/lib.sh"
start_xvfb 1280x1024x24
start_game

keep_shot() {  # how many screenshots the run has saved by now, artefact name
  for _ in $(seq 300); do
    [[ $(grep -c "Saved Screenshot" "$log" 2>/dev/null) -ge $1 ]] && break
    sleep 0.1
  done
  [[ $(grep -c "Saved Screenshot" "$log") -ge $1 ]] || { echo "screenshot $1 not saved"; return 1; }
  if [[ -n "$artefacts" ]]; then
    mkdir -p "$artefacts"
    cp "$(ls -t "$work"/Files/*.png | head -n 1)" "$artefacts/$2"
  fi
}

wait_for "Finished Loading" 120
sleep 4  # the 2.5 s hold, then the title screen slides in
hold F11 0.2
keep_shot 1 damaged-title.png

hold z 0.3     # start a game
sleep 2
skip_overview
finish_level_one  # a game that scores, so it is recorded
hold F11 0.2
keep_shot 2 damaged-game.png

hold Escape 0.3  # the pause menu
sleep 1
hold Down 0.3    # to Quit
sleep 0.3
hold z 0.3
sleep 3          # "Game Over", then the name entry
hold Return 0.3
sleep 3          # back to the title screen
hold Escape 0.3
wait_for "Play again, soon!!" 30
sleep 3  # the closing screen first waits for the keys that led to it to be released
hold space 0.2

expect_clean_exit

tr -d '\r' < "$log" > "$work/log.txt"
for name in bg.png 003.wav open.ogg SVBasicManual.ttf icons.png; do
  line=$(grep -m1 -F "	Damaged : $name (" "$work/log.txt") || { echo "not named: $name"; exit 1; }
  echo "logged: $line"
done
# The game was played: its record is in the score file.
scores=$(dirname "$game_dir")/vornic-tool
if [[ -x "$scores" ]]; then
  "$scores" scores "$game/nuscores.dat" | tee "$work/scores.txt"
  [[ $(grep -c . "$work/scores.txt") -gt 0 ]]
fi
check_replays 1
echo "real game with damaged assets reached the title, played, closed cleanly and named each file"
