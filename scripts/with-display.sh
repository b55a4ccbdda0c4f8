#!/usr/bin/env bash
# Runs a command under a virtual X display of its own (Xvfb on a free display number), never the
# user's display, and stops the display again afterwards. Exits with the command's status.
set -euo pipefail

[ $# -gt 0 ] || { echo "usage: $0 command [argument...]" >&2; exit 2; }

displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -f "$displayfile"' EXIT

for _ in $(seq 100); do
    [ -s "$displayfile" ] && break
    kill -0 "$xvfb" 2>/dev/null || { echo "with-display: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done
[ -s "$displayfile" ] || { echo "with-display: Xvfb gave no display number" >&2; exit 1; }

export DISPLAY=":$(head -n 1 "$displayfile")"
unset WAYLAND_DISPLAY
status=0
"$@" || status=$?
exit "$status"
