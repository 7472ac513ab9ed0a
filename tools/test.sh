#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in the normal build (which
# also starts the real game under Xvfb) and once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzz target for a few seconds. Ends with CTest's summary.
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
cd build
ctest -j"$jobs" --output-on-failure
