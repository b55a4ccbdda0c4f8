#!/usr/bin/env bash
# Runs every benchmark in a Release build (build/bench) under a virtual display of its own and
# writes the figures, with the machine they were measured on, to bench/RESULTS.md.
# Takes about 15 minutes. Installs Chromium for the page comparison.
set -euo pipefail
cd "$(dirname "$0")/.."

modules=$(scripts/setup.sh --bench | tail -n 1)
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DQUOREL_BUILD_TESTS=ON -DQUOREL_BUILD_BENCH=ON \
    -DJUCE_MODULES_DIR="$modules" >/dev/null
cmake --build build/bench -j"$(nproc)" --target bench_decoder bench_discovery bench_client quorel-client quorel-director-sim

scripts/with-display.sh bench/measure.sh build/bench/bin > bench/RESULTS.md.partial
mv bench/RESULTS.md.partial bench/RESULTS.md
echo "Wrote bench/RESULTS.md"
