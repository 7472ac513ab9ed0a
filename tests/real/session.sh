# Shared by the real-game tests (sourced): an Xvfb server, the game started from a copied
# runnable tree, waiting for log lines, holding keys, and waiting for the game to end.

# Starts Xvfb and the game in the tree `$1`; sets xvfb_pid, game_pid and log.
start_session() {
  local display=:$((90 + RANDOM % 400))
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=$display
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  log=$1/Files/Debug.txt
  (cd "$1" && SDL_AUDIODRIVER=dummy exec ./vornic) &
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

hold() {  # key, seconds held
  # XTEST key events go to the focused window; with no window manager, focus it ourselves.
  local win
  win=$(xdotool search --onlyvisible --name "Vornic" | head -n 1)
  [[ -n "$win" ]] && xdotool windowfocus "$win" 2>/dev/null || true
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
}

# Waits up to 10 s for the game to end and checks that it ended with exit code 0.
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
