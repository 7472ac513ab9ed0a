#!/usr/bin/env bash
# The options panel in the real game under Xvfb, driven with the keyboard and the mouse.
#   options_panel.sh GAME_DIR CASE ARTEFACT_DIR GRAB_SCREEN
# CASE apply:  Tab, a picture of the open panel (kept in the artefact folder), one click on
#              the resolution button, Apply; the window's real size, Setup.ini's Width and
#              Height agree, and Debug.txt shows a second "Applying Graphical Settings" block.
# CASE volume: Tab, the master volume dragged to its left end, Tab; Setup.ini has Master = 0.
set -euo pipefail
game_dir=$1
case_name=$2
artefacts=$3
grab_screen=$4  # saves the X screen as a PNG
work=$(mktemp -d /tmp/vornic-options-XXXXXX)
trap 'end_test "${xvfb_pid:-}"' EXIT
source "$(dirname "$0")/lib.sh"

cp -r "$game_dir"/. "$work"/
rm -f "$work/Files/Debug.txt" "$work/Files/"*.png
printf '[Audio]\r\nMaster = 80\r\n' > "$work/Files/Setup.ini"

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
