#!/usr/bin/env bash
# Installs what is missing, builds a Release build and starts Quorel Client.
#   ./run.sh          the client
#   ./run.sh --demo   the client beside the Quorel Director simulator with a few sample sessions
set -euo pipefail
cd "$(dirname "$0")"

demo=false
case "${1:-}" in
    "") ;;
    --demo) demo=true ;;
    *) echo "usage: $0 [--demo]" >&2; exit 2 ;;
esac

modules=$(scripts/setup.sh | tail -n 1)
build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DJUCE_MODULES_DIR="$modules" >/dev/null
cmake --build "$build" -j"$(nproc)" --target quorel-client quorel-director-sim

if $demo; then
    "$build/bin/quorel-director-sim" --quiet \
        --session "name=Main Stage,id=main-stage,version=1.4.0,extra=FOH" \
        --session "name=Studio B,id=studio-b,version=1.3.2,interval=700" \
        --session "name=Rehearsal Room,id=rehearsal,version=1.1.0" >/dev/null </dev/null &
    simulator=$!
    trap 'kill "$simulator" 2>/dev/null; wait "$simulator" 2>/dev/null' EXIT
fi

status=0
"$build/bin/quorel-client" || status=$?
exit "$status"
