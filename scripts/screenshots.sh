#!/usr/bin/env bash
# Retakes the README's screenshots (docs/*.png) from the real
# client and the Director simulator, under a virtual display of its own.
set -euo pipefail
cd "$(dirname "$0")/.."

modules=$(scripts/setup.sh --tests | tail -n 1)
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DQUOREL_BUILD_TESTS=ON -DQUOREL_LOG_ASSERTIONS=ON \
    -DJUCE_MODULES_DIR="$modules" >/dev/null
cmake --build build/test -j"$(nproc)" --target quorel-screenshots quorel-client quorel-director-sim
scripts/with-display.sh build/test/bin/quorel-screenshots docs
