# Sourced by the real-game tests once the game's tree is copied to "$work": starts a virtual X
# display and the game on it (xvfb_pid, game_pid; log is its Debug.txt), and gives the steps
# the tests take with it.
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

log=$work/Files/Debug.txt
(cd "$work" && SDL_AUDIODRIVER=dummy exec ./vornic) &
game_pid=$!

wait_for() {  # text, seconds
  for _ in $(seq $(($2 * 10))); do
    grep -q "$1" "$log" 2>/dev/null && return 0
    kill -0 "$game_pid" 2>/dev/null || { echo "game ended early"; return 1; }
    sleep 0.1
  done
  echo "timed out waiting for: $1"
  return 1
}

press() {
  # XTEST key events go to the focused window; with no window manager, focus it ourselves.
  local win
  win=$(xdotool search --onlyvisible --name "Vornic" | head -n 1)
  [[ -n "$win" ]] && xdotool windowfocus "$win" 2>/dev/null || true
  xdotool keydown "$1"
  sleep 0.2
  xdotool keyup "$1"
}

