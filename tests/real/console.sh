#!/usr/bin/env bash
# Started from a terminal, the real game prints nothing on standard output, and every line
# it prints on standard error says what it is: "vornic: " and a label before a colon (no
# bare paths or numbers).
#   console.sh GAME_DIR
set -euo pipefail
game_dir=$1
work=$(mktemp -d /tmp/vornic-console-XXXXXX)
game_pid= xvfb_pid=
trap 'end_test "${xvfb_pid:-}"' EXIT

source "$(dirname "$0")/lib.sh"
copy_game "$game_dir"
start_xvfb 1024x768x24
log=$work/Files/Debug.txt
(cd "$work" && SDL_AUDIODRIVER=dummy exec ./vornic >"$work/stdout.txt" 2>"$work/stderr.txt") &
game_pid=$!
wait_for "Finished Loading" 120
sleep 4
leave_game

echo "standard error:"
cat "$work/stderr.txt"
[[ ! -s "$work/stdout.txt" ]] || { echo "standard output is not empty:"; cat "$work/stdout.txt"; exit 1; }
[[ -s "$work/stderr.txt" ]] || { echo "no trace at all"; exit 1; }
if grep -Ev '^vornic: [A-Za-z][A-Za-z ,-]*[a-z] ?: .' "$work/stderr.txt"; then
  echo "the lines above do not say what they are"
  exit 1
fi
echo "standard output empty, $(wc -l <"$work/stderr.txt") labelled lines on standard error"
