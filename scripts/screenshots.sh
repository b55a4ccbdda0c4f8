#!/usr/bin/env bash
# Retakes the README's screenshots (docs/*.png) from the real client and the Director simulator,
# under a virtual display of its own.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --tests >/dev/null
cmake --preset test >/dev/null
cmake --build --preset test -j"$(nproc)" --target quorel-screenshots quorel-client quorel-director-sim
scripts/with-display.sh build/test/bin/quorel-screenshots docs
