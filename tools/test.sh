#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in the normal build (which
# also starts the real game under Xvfb) and once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzz target for a few seconds; then the Debian packages
# are built from a clean copy of the sources and tested installed (tests/install/installed.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh test
jobs=$(nproc)

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVORNIC_SANITIZE=ON
cmake --build build-asan -j"$jobs" --target vornic_tests server_unit_tests
(cd build-asan && ctest -j"$jobs" -L unit --output-on-failure)

# Every fuzz target briefly, so a parser that broke since the last long run shows here.
bash tools/fuzz.sh 10

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build -j"$jobs"
(cd build && ctest -j"$jobs" --output-on-failure)

# The packages, built without their own test run (the suite above is it), installed, played
# by a fresh user, and removed again.
DEB_BUILD_OPTIONS=nocheck bash tools/package.sh
bash tests/install/installed.sh build/test-artefacts
