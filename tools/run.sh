#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game from its runnable tree.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build_game.sh build
cd build/game
exec ./vornic
