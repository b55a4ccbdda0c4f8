#!/usr/bin/env bash
# Installs what building, running and testing the client need on Debian 12, then makes sure the
# JUCE modules are in the cache. Installs only what is missing, so a second run does nothing.
# Usage: scripts/setup.sh [--tests | --bench]   (--bench: the tests' packages and Chromium)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

packages=(
    # compiler and build (patch applies the framework's mends)
    cmake g++ make pkg-config patch
    # what JUCE's graphics, windowing and web view need
    libgtk-3-dev libwebkit2gtk-4.1-dev libegl-dev libfreetype-dev libfontconfig1-dev libx11-dev
    libxrandr-dev libxinerama-dev libxext-dev libxcursor-dev libxcomposite-dev libpng-dev
    libjpeg-dev zlib1g-dev fonts-dejavu-core
    # show mode: hiding the pointer
    libxfixes-dev
    # holding off the desktop's screen saver through the session bus
    libdbus-1-dev
    # the Director simulator's HTTP server
    libcpp-httplib-dev
    # the application icon's PNG sizes, rendered from its SVG at build time
    librsvg2-bin
    # pages of other servers, and the download folder, open in the desktop's own programs
    xdg-utils
)
if [ "${1:-}" = "--tests" ] || [ "${1:-}" = "--bench" ]; then
    packages+=(
        googletest libgtest-dev libgmock-dev libbenchmark-dev
        clang libclang-rt-14-dev clang-format git
        xvfb xdotool x11-utils xsettingsd dbus-daemon
        # monitors of a virtual display (xrandr --setmonitor), and the show unit checked
        x11-xserver-utils systemd
        # a desktop's secret store for a remembered login
        gnome-keyring
        # a desktop without a session bus, where libdbus would start one of its own
        dbus-x11
        # a window manager for the desktop tests, and a file manager's part in a drag
        openbox wmctrl python3-gi gir1.2-gtk-3.0
        dpkg-dev file lintian
        # a test that hangs prints its threads' stacks
        gdb
    )
fi
if [ "${1:-}" = "--bench" ]; then
    packages+=(chromium)
fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = "installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}" >&2
    if [ "$(id -u)" -eq 0 ]; then
        sudo=()
    elif command -v sudo >/dev/null 2>&1; then
        sudo=(sudo)
    else
        echo "setup: need root or sudo to install: ${missing[*]}" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get -q update >&2
    "${sudo[@]}" apt-get -q install -y --no-install-recommends "${missing[@]}" >&2
fi

"$here/fetch-juce.sh"
