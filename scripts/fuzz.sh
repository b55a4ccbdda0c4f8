#!/usr/bin/env bash
# Runs every libFuzzer target for longer than the test suite does (default 300 s each), starting
# from the seeds in tests/fuzz/corpus and keeping what it finds in build/fuzz/tests/fuzz/found.
# Usage: scripts/fuzz.sh [seconds per target]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-300}
scripts/setup.sh --tests >/dev/null
cmake --preset fuzz -DQUOREL_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build --preset fuzz -j"$(nproc)"
ctest --preset fuzz --timeout $((seconds + 120))
