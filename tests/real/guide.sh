#!/usr/bin/env bash
# How to play, in the real game under Xvfb in a window of the given size: a first start's
# title offers the guided level; About holds the instructions with their picture; G plays
# the guided level, whose hints follow the figure up Easy level 1 to its exit, and the title
# comes back with no record and no replay kept. Pictures of the offer, the instructions and
# each hint are kept in the artefact folder.
#   guide.sh GAME_DIR ARTEFACT_DIR GRAB_SCREEN WIDTH HEIGHT
set -euo pipefail
source "$(dirname "$0")/lib.sh"
sized_test guide "$@"
trap 'end_test "${xvfb_pid:-}"' EXIT

start_xvfb "${size}x24"
start_game
wait_for "Song started : music/title.ini" 120
sleep 4  # the 2.5 s hold, then the title screen slides in
"$grab_screen" "$artefacts/guide-offer-$size.png"
focus_game
press 3
sleep 1
"$grab_screen" "$artefacts/instructions-$size.png"
press g
wait_for "Guided level: started" 30
sleep 1
"$grab_screen" "$artefacts/guide-walk-$size.png"
# Each hint stays up two seconds before the next; the figure walks up the strip meanwhile.
hold Up 0.2
sleep 1
"$grab_screen" "$artefacts/guide-drops-$size.png"
sleep 1.5
hold Up 0.2
sleep 1
"$grab_screen" "$artefacts/guide-hole-$size.png"
sleep 2
"$grab_screen" "$artefacts/guide-exit-$size.png"
hold Up 0.2
sleep 0.5
hold Up 0.2
sleep 1
"$grab_screen" "$artefacts/guide-take-exit-$size.png"
hold z 0.3
sleep 1
"$grab_screen" "$artefacts/guide-done-$size.png"
wait_for "Guided level: finished" 30
sleep 2
leave_game
tr -d '\r' < "$work/Files/Setup.ini" | grep -qx "Guide = Offered"
if compgen -G "$work/Files/$VORNIC_GAME_FOLDER/replays/*.rpl" >/dev/null; then
  echo "the guided level kept a replay"
  exit 1
fi
echo "the guided level was offered, played to its exit and left no record at $size"
