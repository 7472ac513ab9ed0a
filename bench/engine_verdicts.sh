#!/bin/bash
# The engine test's verdict over fresh starts of the real game under Xvfb: each start runs
# from a new copy of the runnable tree (no Setup.ini), waits until loading has finished and
# reads the verdict from Debug.txt. Prints one line a start and a summary.
#
#   bash bench/engine_verdicts.sh [GAME_DIR (build/game)] [STARTS (20)]
set -u
tree=${1:-build/game}
starts=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
base=$(mktemp -d)
work=$base/tree
trap 'kill "${game_pid:-}" "${xvfb_pid:-}" 2>/dev/null; rm -rf "$base"' EXIT
source "$here/../tests/real/lib.sh"
start_xvfb 1024x768x24
slow=0
for n in $(seq "$starts"); do
  rm -rf "$work"
  cp -r "$tree" "$work"
  start_game 2>/dev/null
  if wait_for "Finished Loading" 120 >/dev/null; then
    main=$(grep -a "Main sprites :" "$log" | head -n 1 | tr -dc '0-9')
    verdict=fast
    if grep -aq "Settings Overwritten" "$log"; then verdict=slow; slow=$((slow + 1)); fi
    echo "start $n: main sprites $main, $verdict, load $(cut -d' ' -f1 /proc/loadavg)"
  else
    echo "start $n: did not finish loading"
  fi
  kill "$game_pid" 2>/dev/null
  wait "$game_pid" 2>/dev/null
done
echo "$slow of $starts starts judged the machine slow"
