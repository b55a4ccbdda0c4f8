#!/usr/bin/env bash
# Runs every benchmark in a Release build (the "bench" CMake preset, build/bench) under a virtual
# display of its own and writes the figures, with the machine they were measured on, to
# bench/RESULTS.md. Takes about twenty minutes. Installs Chromium for the comparisons.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --bench >/dev/null
cmake --preset bench >/dev/null
cmake --build --preset bench -j"$(nproc)" --target bench_decoder bench_discovery bench_client quorel-client quorel-director-sim

scripts/with-display.sh bench/measure.sh build/bench/bin > bench/RESULTS.md.partial
mv bench/RESULTS.md.partial bench/RESULTS.md
echo "Wrote bench/RESULTS.md"
