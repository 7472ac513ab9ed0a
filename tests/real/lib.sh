# Helpers shared by the tests of the real game under Xvfb. Source it after setting `work`
# (a copy of the runnable tree), or before sized_test sets it; it starts nothing itself.
# CTest names the game folder, Files/$VORNIC_GAME_FOLDER, by the catalogue number.

# The arguments of a test in a window of a given size, GAME_DIR ARTEFACT_DIR GRAB_SCREEN
# WIDTH HEIGHT, as game_dir, artefacts (made), grab_screen, width, height and size (WxH).
sized_test_arguments() {
  game_dir=$1
  artefacts=$2
  grab_screen=$3
  width=$4
  height=$5
  size=${width}x$height
  mkdir -p "$artefacts"
}

# Fills $work with a copy of the runnable tree $1 with no records or replays, set to a
# window of $2 x $3, and starts the game there under an X server of that size; returns on
# its title screen.
start_fresh_game() {  # game_dir width height
  copy_game "$1"
  rm -f "$work/Files/$VORNIC_GAME_FOLDER/nuscores.dat"
  rm -rf "$work/Files/$VORNIC_GAME_FOLDER/replays"
  printf '[Graphics]\r\nWidth=%s\r\nHeight=%s\r\n' "$2" "$3" > "$work/Files/Setup.ini"
  start_xvfb "${2}x${3}x24"
  start_game
  wait_for "Song started : music/title.ini" 120
  sleep 4
}

# From the title screen, a game on Easy whose level 1 is walked to its exit, a step each
# $1 seconds, and the exit taken; returns as the tally begins.
walk_easy_level_one() {  # seconds between steps
  hold z 0.3
  wait_for "Song started : music/stroll.ini" 30
  sleep 1
  skip_overview
  walk_level_one "$1"
}

# Level 1 on Easy walked to its exit, a step each $1 seconds, and the exit taken; with $2, the
# walk starts after that many of its steps, taken already.
walk_level_one() {  # seconds between steps [steps taken]
  local route=(Up Left Up Right Up Up) key
  for key in "${route[@]:${2:-0}}"; do
    hold "$key" 0.12
    sleep "$1"
  done
  hold z 0.3
}

# Today's daily level 1 walked by its best route (from `vornic-tool daily`, beside the
# runnable tree $game_dir) and its exit taken; returns as the tally begins.
walk_daily_route() {
  local tool route move key
  tool=$(dirname "$game_dir")/vornic-tool
  route=$("$tool" daily "$(date -u +%F)" | head -1 | sed 's/.* route //')
  for move in $route; do
    case $move in
      U) key=Up ;; D) key=Down ;; L) key=Left ;; R) key=Right ;;
    esac
    # One walk a hold: a walk takes 8 frames, the next waits 15 more while the key stays down.
    hold "$key" 0.2
    sleep 0.15
  done
  hold z 0.3  # the exit
}

# After a level's tally: the next level's overview ended, then steps left until the game is
# over (a hole, or the field's edge's holes on the daily run's level 2).
fall_leftwards() {
  skip_overview
  for _ in $(seq 60); do
    grep -q "Game over" "$log" && break
    hold Left 0.2
    sleep 0.15
  done
  wait_for "Game over: score" 10
}

# Fills $work with a copy of the runnable tree $1, without an old log or screenshots.
copy_game() {
  cp -r "$1"/. "$work"/
  rm -f "$work/Files/Debug.txt" "$work/Files/"*.png
}

# A test of one window size: reads GAME_DIR ARTEFACT_DIR GRAB_SCREEN WIDTH HEIGHT into
# game_dir, artefacts, grab_screen, width, height and size ("WxH"), and fills $work, a new
# folder named after the test, with the game and a setup file asking for that window. The
# caller sets the trap (end_test) right after.
sized_test() {  # test name, then the test's arguments
  sized_test_arguments "${@:2}"
  work=$(mktemp -d "/tmp/vornic-$1-XXXXXX")
  copy_game "$game_dir"
  printf '[Graphics]\r\nWidth=%s\r\nHeight=%s\r\n' "$width" "$height" > "$work/Files/Setup.ini"
}

# The trap of every test: ends the game and waits for it (a game still running when its
# X server goes saves its files while they are being removed), then ends the other
# processes given and removes the test's folder.
end_test() {  # other pids
  if [[ -n "${game_pid:-}" ]] && kill "$game_pid" 2>/dev/null; then
    for _ in $(seq 50); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
  fi
  local p
  for p in "$@"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}

# Walks level 1 on Easy to its exit and takes it, then waits out the tally and ends level 2's
# overview: a game that scores is named and recorded. On level 2, two steps right end in a
# hole. With $1, the walk starts after that many of its steps, taken already.
finish_level_one() {  # [steps taken]
  walk_level_one 0.12 "${1:-0}"
  sleep 5  # the tally
  skip_overview  # level 2's
}

# Types a text one key at a time, each held for a few frames as a person types, so that no
# key is lost or read out of order while the machine is busy.
type_held() {  # text
  local i c key
  focus_game
  for ((i = 0; i < ${#1}; i++)); do
    c=${1:i:1}
    case $c in
      [A-Z]) key=shift+${c,,} ;;
      ' ') key=space ;;
      *) key=$c ;;
    esac
    xdotool keydown "$key"
    sleep 0.08
    xdotool keyup "$key"
    sleep 0.05
  done
}

# Starts Xvfb with a screen of $1 (for example 1280x1024x24) and exports DISPLAY. The server
# takes a display number no other server holds and says which once it is ready, so tests run
# side by side.
start_xvfb() {
  local number_file
  number_file=$(mktemp /tmp/vornic-xvfb-XXXXXX)
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [[ -s "$number_file" ]] && break; sleep 0.1; done
  display=:$(head -n1 "$number_file")
  export DISPLAY=$display
  rm -f "$number_file"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}

# Starts the game in $work in the background; its pid is game_pid. The log of an earlier
# start goes first: waiting for a line of it would not wait for this start at all. Its sound
# goes nowhere unless $game_audio names another SDL audio driver.
start_game() {
  log=$work/Files/Debug.txt
  rm -f "$log"
  (cd "$work" && SDL_AUDIODRIVER=${game_audio:-dummy} exec ./vornic) &
  game_pid=$!
}

wait_for() {  # text, seconds
  for _ in $(seq $(($2 * 10))); do
    grep -q "$1" "$log" 2>/dev/null && return 0
    kill -0 "$game_pid" 2>/dev/null || { echo "game ended early"; return 1; }
    sleep 0.1
  done
  echo "timed out waiting for: $1"
  return 1
}

wait_for_count() {  # text, count, seconds: until the log holds the text that many times
  for _ in $(seq $(($3 * 10))); do
    (( $(grep -c -- "$1" "$log" 2>/dev/null || true) >= $2 )) && return 0
    kill -0 "$game_pid" 2>/dev/null || { echo "game ended early"; return 1; }
    sleep 0.1
  done
  echo "timed out waiting for $2 of: $1"
  return 1
}

game_window() {
  xdotool search --onlyvisible --name "Vornic" | head -n 1
}

# XTEST key events go to the focused window; with no window manager, focus it ourselves.
focus_game() {
  local win
  win=$(game_window)
  [[ -n "$win" ]] && xdotool windowfocus "$win" 2>/dev/null || true
}

hold() {  # key, seconds held
  focus_game
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
}

press() {  # a key, held long enough for several frames
  hold "$1" 0.2
}

# Each level opens with the whole field for 2 s; a key the game gives no other use ends it,
# and a new game then waits out its start pause (25 frames) before it walks.
skip_overview() {
  press Return
  sleep 0.5
}

# Waits until the game has ended (at most 10 s) and checks that it exited with 0.
expect_clean_exit() {
  local status=0
  for _ in $(seq 100); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$game_pid" 2>/dev/null; then
    echo "game did not exit"
    kill "$game_pid"
    return 1
  fi
  wait "$game_pid" || status=$?
  echo "exit code $status"
  [[ $status -eq 0 ]]
}

# Leaves through the title screen (Escape) and the closing screen (any key after its
# pause), and checks the clean exit.
leave_game() {
  focus_game
  press Escape
  wait_for "Play again, soon!!" 30
  sleep 3
  press space
  expect_clean_exit
}

# The pointer, in the game's virtual resolution.
window_size() {  # prints "WIDTH HEIGHT" of the game window
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$(game_window)")"
  echo "$WIDTH $HEIGHT"
}

# The game's virtual resolution, which follows the window's aspect (1280 x 960 for 4:3,
# 1600 x 900 for 16:9, 1440 x 900 for 16:10).
virtual_size() {  # prints "WIDTH HEIGHT"
  local w h
  read -r w h < <(window_size)
  if (( w * 9 / 16 == h )); then echo "1600 900"
  elif (( w * 10 / 16 == h )); then echo "1440 900"
  else echo "1280 960"; fi
}

# Window pixels of a point given in the game's virtual resolution.
to_window() {  # vx vy
  local w h vw vh
  read -r w h < <(window_size)
  read -r vw vh < <(virtual_size)
  echo "$(( $1 * w / vw )) $(( $2 * h / vh ))"
}

pointer_to() {  # vx vy
  local x y
  read -r x y < <(to_window "$1" "$2")
  xdotool mousemove --window "$(game_window)" "$x" "$y"
  sleep 0.1
}

click() {  # vx vy: a left click, held for several frames
  pointer_to "$1" "$2"
  xdotool mousedown 1
  sleep 0.2
  xdotool mouseup 1
  sleep 0.2
}

# Starts the game, waits for the title screen and opens the Online tab (key 2), the
# pointer away from the side panel.
open_online_tab() {
  start_game
  wait_for "Finished Loading" 120
  sleep 4  # the 2.5 s hold, then the title screen slides in
  focus_game
  pointer_to 300 500
  press 2
  sleep 0.5
}

# The virtual x of the title screen's side panel: 415 wide in a window narrower than 900,
# else 335, with 5 to spare at the right.
side_left() {
  local w h vw=1280
  read -r w h < <(window_size)
  if (( w * 9 / 16 == h || w * 10 / 16 == h )); then vw=$(( w * 9 / 16 == h ? 1600 : 1440 )); fi
  echo $(( vw - (w < 900 ? 420 : 340) ))
}

# Types a name and a password into the login form, Tab between them, Return after: the
# user name field has the keyboard as the tab opens.
fill_login() {  # name password
  type_held "$1"
  press Tab
  type_held "$2"
  press Return
}

# Starts the score server (program $1) on the database $2 on a free port with the further
# arguments, its output in $work/scored.out; sets server_pid, and port once it listens.
start_scored() {  # program db args...
  local program=$1 db=$2
  shift 2
  "$program" --db "$db" --port 0 "$@" > "$work/scored.out" &
  server_pid=$!
  for _ in $(seq 50); do grep -q "listening on" "$work/scored.out" && break; sleep 0.1; done
  port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$work/scored.out")
}

# Clicks Login on the Online tab's form and gives the server a moment.
log_in() {
  local vw vh
  read -r vw vh < <(virtual_size)
  click $(( $(side_left) + 100 )) $(( vh - 30 ))  # Login, just above the panel's foot
  pointer_to 300 500
  sleep 2
}

# From the title screen: a game whose level 1 is finished, quit through the pause menu on
# level 2, then the name entry ("Game Over" first) taken as offered; with a file, a picture
# of the name entry first.
play_and_quit() {  # [picture of the name entry]
  press z
  sleep 2
  skip_overview
  finish_level_one
  hold Escape 0.3
  sleep 1
  hold Down 0.3
  sleep 0.3
  hold z 0.3
  sleep 3
  if [[ -n ${1:-} ]]; then "$grab_screen" "$1"; fi
  press Return
  sleep 3
}

# Back on the title screen: the Online tab, and its Refresh Scores (which uploads the records
# not yet sent), the pointer away from the panel.
refresh_online() {
  focus_game
  press 2
  sleep 0.5
  click $(( $(side_left) + 150 )) 140  # Refresh Scores
  pointer_to 300 500
  sleep 2
}

# Plays every replay the game kept beside its score file (Files/<game folder>/replays/) with
# `vornic-tool replay` (the tool beside the runnable tree): each must come to the score,
# level and steps its header says. At least $1 (default 1) must be there: each game played
# was recorded.
check_replays() {  # least count
  local tool f n=0
  tool=$(dirname "$game_dir")/vornic-tool
  [[ -x $tool ]] || { echo "no vornic-tool beside $game_dir"; return 1; }
  for f in "$work/Files/$VORNIC_GAME_FOLDER"/replays/*.rpl; do
    [[ -e $f ]] || continue
    "$tool" replay "$f" || { echo "$f did not replay to its header's score"; return 1; }
    n=$((n + 1))
  done
  (( n >= ${1:-1} )) || { echo "$n replays kept, at least ${1:-1} expected"; return 1; }
  echo "$n replays came to their scores"
}
