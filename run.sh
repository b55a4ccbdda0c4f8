#!/usr/bin/env bash
# Installs what is missing, builds a Release build (the "release" CMake preset, build/release) and
# starts Quorel Client; arguments after the options below go to the client.
#   ./run.sh          the client
#   ./run.sh --demo   the client beside the Quorel Director simulator with a few sample sessions
set -euo pipefail
cd "$(dirname "$0")"

demo=false
if [ "${1:-}" = "--demo" ]; then
    demo=true
    shift
fi

scripts/setup.sh >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target quorel-client quorel-director-sim
bin=build/release/bin

if $demo; then
    "$bin/quorel-director-sim" --quiet \
        --session "name=Main Stage,id=main-stage,version=1.4.0,extra=FOH" \
        --session "name=Studio B,id=studio-b,version=1.3.2,interval=700" \
        --session "name=Rehearsal Room,id=rehearsal,version=1.1.0" >/dev/null </dev/null &
    simulator=$!
    trap 'kill "$simulator" 2>/dev/null; wait "$simulator" 2>/dev/null' EXIT
fi

status=0
"$bin/quorel-client" "$@" || status=$?
exit "$status"
