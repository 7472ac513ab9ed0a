#!/usr/bin/env bash
# Installs what is missing and builds the game, its tool and its runnable tree in BUILD_DIR
# (default build/). The tree the tests use is the same RelWithDebInfo build, so playing after
# the tests (or testing after playing) builds only what is missing, never everything again.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bash tools/deps.sh
if [[ -f "$build/CMakeCache.txt" ]]; then
  # Keep the tree's own settings: a tree the tests configured stays one.
  cmake -S . -B "$build" >/dev/null
else
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target vornic vornic-tool game_files
