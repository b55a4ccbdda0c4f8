#!/usr/bin/env bash
# Installs what is missing, builds the client and its tests with assertions on, and runs the
# whole suite under a virtual display of its own. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")"

modules=$(scripts/setup.sh --tests | tail -n 1)
jobs=$(nproc)

build=build/test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DQUOREL_BUILD_TESTS=ON -DQUOREL_LOG_ASSERTIONS=ON \
    -DJUCE_MODULES_DIR="$modules" >/dev/null
cmake --build "$build" -j"$jobs"

scripts/with-display.sh ctest --test-dir "$build" --output-on-failure -j"$jobs"
