#!/usr/bin/env bash
# The options panel in the real game under Xvfb, driven with the keyboard and the mouse.
#   options_panel.sh GAME_DIR CASE ARTEFACT_DIR GRAB_SCREEN [WIDTH HEIGHT PICTURE_REGION]
# CASE apply:  Tab, a picture of the open panel (kept in the artefact folder), one click on
#              the resolution button, Apply; the window's real size, Setup.ini's Width and
#              Height agree, and Debug.txt shows a second "Applying Graphical Settings" block.
# CASE volume: Tab, the master volume dragged to its left end, Tab; Setup.ini has Master = 0.
# CASE game:   the panel over a game in a WIDTH x HEIGHT window. Left and Down held over the
#              resolution, Left held on as Tab closes the panel, Escape held over the panel:
#              the field below is as it was (nobody walked, no pause menu), the panel's body
#              shows nothing of the screen below (its picture is kept), and full screen
#              chosen but not applied is not in Setup.ini.
set -euo pipefail
game_dir=$1
case_name=$2
artefacts=$3
grab_screen=$4  # saves the X screen as a PNG
width=${5:-}
height=${6:-}
picture_region=${7:-}  # figures of a rectangle of a picture, or of two pictures' difference
work=$(mktemp -d /tmp/vornic-options-XXXXXX)
trap 'end_test "${xvfb_pid:-}"' EXIT
source "$(dirname "$0")/lib.sh"

cp -r "$game_dir"/. "$work"/
rm -f "$work/Files/Debug.txt" "$work/Files/"*.png
printf '[Audio]\r\nMaster = 80\r\n' > "$work/Files/Setup.ini"

# The mean grey level of the difference of two pictures of the window over its lower half
# (0 to 1): the field below the panel.
lower_difference() {  # a.png b.png
  local w h
  read -r w h < <(window_size)
  "$picture_region" "$1" "$2" 0 $((h / 2)) "$w" $((h / 2)) | cut -d' ' -f1
}

# The panel over a game, in its own window size; ends by leaving through the closing screen.
panel_over_game() {
  printf '[Graphics]\r\nFullscreen = False\r\nWidth=%s\r\nHeight=%s\r\n' "$width" "$height" \
    > "$work/Files/Setup.ini"
  mkdir -p "$artefacts"
  start_xvfb "${width}x${height}x24"
  start_game
  wait_for "Song started : music/title.ini" 120
  sleep 4  # the 2.5 s hold, then the title screen slides in
  focus_game
  hold z 0.3
  wait_for "Song started : music/stroll.ini" 30
  sleep 0.5
  skip_overview
  sleep 1.5  # the camera settles
  "$grab_screen" "$work/before.png"

  press Tab
  sleep 1
  pointer_to 150 140  # over the resolution (a game starts with the pointer in a corner)
  hold Left 0.4  # steps the resolution back; in the game it would walk into a hole
  hold Down 0.4
  sleep 0.3
  "$grab_screen" "$artefacts/options-over-game-${width}x$height.png"
  # The strip between Apply and the panel's lower edge has no control on it: it must be
  # the body's plain grey (50 of 255) whatever lies below, the black around the field too.
  local from to
  read -r _ from < <(to_window 0 304)
  read -r _ to < <(to_window 0 314)
  local strip
  strip=$("$picture_region" "$artefacts/options-over-game-${width}x$height.png" 0 "$from" \
    "$width" $((to - from)))
  echo "the panel's body below Apply: mean and deviation $strip"
  awk -v s="$strip" 'BEGIN { split(s, v, " "); d = v[1] - 50 / 255; exit !(d * d < 1e-6 && v[2] < 0.001) }'

  focus_game
  xdotool keydown Left  # held as the panel goes
  press Tab
  sleep 1
  xdotool keyup Left
  sleep 0.5
  "$grab_screen" "$work/after-close.png"

  press Tab
  sleep 1
  hold Escape 0.8  # closes the panel, and opens no pause menu while held
  sleep 0.5
  "$grab_screen" "$work/after-escape.png"
  local d1 d2
  d1=$(lower_difference "$work/before.png" "$work/after-close.png")
  d2=$(lower_difference "$work/before.png" "$work/after-escape.png")
  echo "the field below, against before the panel: after Tab $d1, after Escape $d2"
  awk -v a="$d1" -v b="$d2" 'BEGIN { exit !(a < 0.01 && b < 0.01) }'

  # Full screen chosen, never applied, closed with Tab: not kept.
  press Tab
  sleep 1
  click 40 $((20 + 46))
  pointer_to 150 140
  press Tab
  sleep 1
  tr -d '\r' < "$work/Files/Setup.ini" | grep -qx "Fullscreen = False"

  # Quit the game from the pause menu, name the record, back to the title.
  press Escape
  sleep 0.5
  press Down
  press Return
  sleep 2.5  # the card
  type_held "Pa"
  press Return
  wait_for_count "Song started : music/title.ini" 2 30
  sleep 2
  leave_game
  setup=$(tr -d '\r' < "$work/Files/Setup.ini")
  grep -qx "Fullscreen = False" <<<"$setup"
  grep -qx "Width=$width" <<<"$setup"
  grep -qx "Height=$height" <<<"$setup"
  echo "the panel over a game at ${width}x$height held the game still and kept its keys"
  exit 0
}
[[ $case_name == game ]] && panel_over_game

# The screen offers one mode, 1280 x 720; the game starts in its 800 x 600 window.
start_xvfb 1280x720x24
start_game

wait_for "Finished Loading" 120
sleep 4  # the 2.5 s hold, then the title screen slides in
focus_game
pointer_to 640 800  # away from the panel's controls
press Tab
sleep 1  # ten frames to slide out

optin=20  # the panel's offset once it is out
case $case_name in
  apply)
    mkdir -p "$artefacts"
    "$grab_screen" "$artefacts/options-panel.png"
    click 40 $((optin + 86))   # the resolution button: the next (only) listed mode
    click 35 $((optin + 267))  # Apply
    wait_for_count "Applying Graphical Settings" 2 30
    # Each display change opens and closes its block with a rule; the engine test runs
    # in between.
    wait_for_count "^-=-=-=-=-=-=-=-=-=-=-=-=-=-" 4 120
    [[ $(grep -c "Applying Graphical Settings" "$log") -eq 2 ]]
    sleep 1
    read -r real_w real_h < <(window_size)
    setup=$(tr -d '\r' < "$work/Files/Setup.ini")
    echo "window ${real_w}x${real_h}; Setup.ini: $(grep -E '^(Width|Height)=' <<<"$setup" | tr '\n' ' ')"
    grep -qx "Width=$real_w" <<<"$setup"
    grep -qx "Height=$real_h" <<<"$setup"
    [[ "$real_w $real_h" == "1280 720" ]]
    ;;
  volume)
    y=$((optin + 10 + 60 + 8))  # the master volume's track
    pointer_to 1050 "$y"
    xdotool mousedown 1
    for x in 1040 1030 1020 1010 1001; do pointer_to "$x" "$y"; done
    sleep 0.2
    xdotool mouseup 1
    pointer_to 640 800
    press Tab
    sleep 0.5
    tr -d '\r' < "$work/Files/Setup.ini" | grep -qx "Master = 0"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac

# Leave through the title screen and the closing screen.
leave_game
echo "options panel case $case_name passed"
