#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game from its runnable tree.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build -j"$(nproc)" --target vornic vornic-tool game_files
cd build/game
exec ./vornic
