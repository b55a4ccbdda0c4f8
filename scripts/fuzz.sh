#!/usr/bin/env bash
# Runs every libFuzzer target for longer than the test suite does (default 300 s each), starting
# from the seeds in tests/fuzz/corpus and keeping what it finds in build/fuzz/tests/fuzz/found.
# Usage: scripts/fuzz.sh [seconds per target]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-300}
modules=$(scripts/setup.sh --tests | tail -n 1)
cmake -S . -B build/fuzz -DJUCE_MODULES_DIR="$modules" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOREL_FUZZ=ON -DQUOREL_GUI=OFF \
    -DQUOREL_LOG_ASSERTIONS=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUOREL_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build build/fuzz -j"$(nproc)"
ctest --test-dir build/fuzz --output-on-failure -L fuzz --timeout $((seconds + 120))
