#!/usr/bin/env bash
# Installs what is missing, builds the client and its tests with assertions on, and runs the
# whole suite under a virtual display of its own. Builds and runs are the CMake presets:
#   format   the sources are as .clang-format has them (clang-format --dry-run)
#   test     every test: unit, in-process, the real client and its package, the simulator
#   asan     the unit and in-process tests again, with AddressSanitizer and UBSan
#   tsan     the session logic and the hand-offs between threads, with ThreadSanitizer
#   fuzz     each libFuzzer target for a short while (clang)
# Every suite runs, whatever became of the ones before; exits non-zero when anything failed.
set -uo pipefail
cd "$(dirname "$0")"

scripts/setup.sh --tests >/dev/null || exit 1
jobs=$(nproc)
failed=()

build() {
    cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j"$jobs"
}

format() {
    git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
}

tests() {
    # The tests unpack and check the Debian package, which is built first.
    build test && (cd build/test && cpack -G DEB >/dev/null) && scripts/with-display.sh ctest --preset test -j"$jobs"
}

asan() {
    build asan && scripts/with-display.sh ctest --preset asan -j"$jobs"
}

# The test that breaks the listener's socket from another thread, on purpose, is left out.
tsan() {
    build tsan && ctest --preset tsan -j"$jobs"
}

fuzz() {
    build fuzz && ctest --preset fuzz -j"$jobs"
}

for suite in format tests asan tsan fuzz; do
    echo "== $suite"
    "$suite" || failed+=("$suite")
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "FAILED: ${failed[*]}" >&2
    exit 1
fi
echo "All suites passed."
