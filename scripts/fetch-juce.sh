#!/usr/bin/env bash
# Puts the JUCE 8.0.6 module sources of Debian's juce-modules-source-data package into the cache and
# prints the modules folder. The package comes from Debian 13 through a private apt
# configuration, so the machine's own apt state is never touched; the mirror is the one this
# machine is already configured with. A cache that is already filled is reused without any
# network access.
set -euo pipefail

# The one JUCE that the mends in cmake/juce-patches are made for (cmake/JuceLibrary.cmake checks
# the modules' own version number too).
juce_version=8.0.6

cache=${QUOREL_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quorel-client}
dest=$cache/juce
modules=$dest/usr/share/juce/modules
stamp=$dest/.complete

if [ -f "$stamp" ] && [ -f "$modules/juce_core/juce_core.h" ] && grep -q "^$juce_version+" "$stamp"; then
    printf '%s\n' "$modules"
    exit 0
fi

# The machine's own Debian mirror: the first URI of a deb822 source whose suites name the
# release, else the first plain "deb" line. Security and update archives are skipped.
mirror_from_config() {
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk '
            /^[[:space:]]*$/ { if (uri != "" && suites ~ /(^| )[a-z]+( |$)/ && uri !~ /security/) { print uri; exit } uri=""; suites=""; next }
            /^URIs:/   { uri=$2 }
            /^Suites:/ { $1=""; suites=$0 }
            END { if (uri != "" && uri !~ /security/) print uri }
        ' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -n -E 's/^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([a-z]+:\/\/[^[:space:]]+)[[:space:]]+[a-z]+[[:space:]].*/\2/p' "$f" \
            | grep -v security || true
    done
}

mirror=$(mirror_from_config | head -n 1)
if [ -z "$mirror" ]; then
    echo "fetch-juce: no Debian mirror found in this machine's apt sources" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/archives/partial"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
printf 'deb [signed-by=%s] %s trixie main\n' "$keyring" "$mirror" > "$work/sources.list"
opts=(
    -o "Dir::Etc::SourceList=$work/sources.list"
    -o "Dir::Etc::SourceParts=/dev/null"
    -o "Dir::State::Lists=$work/lists"
    -o "Dir::Cache=$work/cache"
    -o "Dir::Cache::archives=$work/archives"
    -o "APT::Get::List-Cleanup=false"
    -o "Debug::NoLocking=true"
    -o "APT::Sandbox::User=root"
)

echo "fetch-juce: downloading juce-modules-source-data from Debian 13" >&2
apt-get "${opts[@]}" -q update >&2
(cd "$work" && apt-get "${opts[@]}" -q download juce-modules-source-data >&2)
deb=$(ls "$work"/juce-modules-source-data_*.deb)
version=$(dpkg-deb -f "$deb" Version)
case "$version" in
    "$juce_version"+*) ;;
    *)
        echo "fetch-juce: Debian 13 now has juce-modules-source-data $version; the client's mends of the" >&2
        echo "fetch-juce: framework (cmake/juce-patches) are made for JUCE $juce_version only. Move them to" >&2
        echo "fetch-juce: the new version (scripts/juce-patches.sh), or point the build at JUCE $juce_version" >&2
        echo "fetch-juce: with cmake -DJUCE_MODULES_DIR=..." >&2
        exit 1
        ;;
esac

rm -rf "$dest"
mkdir -p "$dest"
dpkg-deb -x "$deb" "$dest"
printf '%s\n' "$version" > "$stamp"
printf '%s\n' "$modules"
