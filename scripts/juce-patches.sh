#!/usr/bin/env bash
# The framework's mends as a git history, for changing them: one commit a patch file, in order,
# on top of the unpacked JUCE modules. Edit, reorder or rebase the commits there (a new JUCE is a
# rebase onto its modules), then write them back as patch files.
#
#   scripts/juce-patches.sh import DIR   DIR becomes a git repository: the modules the client
#                                        builds (Windows line ends made plain, as the build does),
#                                        then one commit for each file in cmake/juce-patches, whose
#                                        message is the patch's header and whose subject is its name
#   scripts/juce-patches.sh export DIR   writes every commit after the modules back as
#                                        cmake/juce-patches/<subject>.patch (header, blank line,
#                                        diff), replacing the files there
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
patches=$here/cmake/juce-patches
modules=(juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra)

[ $# -eq 2 ] || { sed -n '2,14p' "$0" >&2; exit 2; }
action=$1
dir=$2
git=(git -C "$dir" -c user.name=juce-patches -c user.email=juce-patches@localhost -c core.autocrlf=false)

case "$action" in
import)
    [ ! -e "$dir" ] || { echo "juce-patches: $dir exists already" >&2; exit 1; }
    source=$("$here/scripts/fetch-juce.sh")
    mkdir -p "$dir"
    for module in "${modules[@]}"; do
        cp -r "$source/$module" "$dir/"
    done
    find "$dir" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.mm' -o -name '*.c' \) -exec sed -i 's/\r$//' {} +
    "${git[@]}" init -q
    "${git[@]}" add -A
    "${git[@]}" commit -q -m "JUCE modules $(cat "$source/../../../../.complete")"
    "${git[@]}" tag -f modules >/dev/null
    for patch in "$patches"/*.patch; do
        name=$(basename "$patch" .patch)
        patch -p1 --batch --forward --quiet -d "$dir" -i "$patch"
        header=$(sed -n '/^--- a\//q;p' "$patch")
        "${git[@]}" add -A
        "${git[@]}" commit -q -F - <<<"$name

$header"
    done
    echo "juce-patches: $(ls "$patches"/*.patch | wc -l) patches as commits in $dir (after the tag 'modules')"
    ;;
export)
    rm -f "$patches"/*.patch
    for commit in $("${git[@]}" rev-list --reverse modules..HEAD); do
        name=$("${git[@]}" log -1 --format=%s "$commit")
        {
            "${git[@]}" log -1 --format=%b "$commit" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
            echo
            "${git[@]}" diff --no-color --no-renames -U3 "$commit~1" "$commit" | grep -v -E '^(diff --git|index |new file mode|deleted file mode)'
        } >"$patches/$name.patch"
    done
    echo "juce-patches: wrote $(ls "$patches"/*.patch | wc -l) patches into cmake/juce-patches"
    ;;
*)
    sed -n '2,14p' "$0" >&2
    exit 2
    ;;
esac
