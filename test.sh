#!/usr/bin/env bash
# Installs what is missing, builds the client and its tests with assertions on, and runs the
# whole suite under a virtual display of its own:
#   build/test   every test: unit, in-process, the real client and the simulator
#   build/asan   the unit and in-process tests again, with AddressSanitizer and UBSan
#   build/tsan   the session logic and the listener's hand-off, with ThreadSanitizer
#   build/fuzz   each libFuzzer target for a short while (clang)
# Exits non-zero when anything fails; every suite runs regardless.
set -euo pipefail
cd "$(dirname "$0")"

modules=$(scripts/setup.sh --tests | tail -n 1)
jobs=$(nproc)
failed=()

configure() {
    local build=$1
    shift
    cmake -S . -B "$build" -DJUCE_MODULES_DIR="$modules" -DQUOREL_LOG_ASSERTIONS=ON "$@" >/dev/null
}

suite() {
    local name=$1
    shift
    echo "== $name"
    "$@" || failed+=("$name")
}

configure build/test -DCMAKE_BUILD_TYPE=Debug -DQUOREL_BUILD_TESTS=ON
cmake --build build/test -j"$jobs"
(cd build/test && cpack -G DEB >/dev/null) # the package that the tests unpack and check
suite "tests" scripts/with-display.sh ctest --test-dir build/test --output-on-failure -j"$jobs"

configure build/asan -DCMAKE_BUILD_TYPE=Debug -DQUOREL_BUILD_TESTS=ON -DQUOREL_SANITIZE=address
cmake --build build/asan -j"$jobs" --target quorel_core_tests quorel_gui_tests
suite "AddressSanitizer" scripts/with-display.sh ctest --test-dir build/asan --output-on-failure -j"$jobs" -L "core|gui"

# The test that breaks the listener's socket from another thread, on purpose, is left out.
configure build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOREL_BUILD_TESTS=ON -DQUOREL_GUI=OFF -DQUOREL_SANITIZE=thread
cmake --build build/tsan -j"$jobs" --target quorel_core_tests
suite "ThreadSanitizer" ctest --test-dir build/tsan --output-on-failure -j"$jobs" -L core -E RebuildsTheSocket

configure build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOREL_FUZZ=ON -DQUOREL_GUI=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build/fuzz -j"$jobs"
suite "fuzzing" ctest --test-dir build/fuzz --output-on-failure -j"$jobs" -L fuzz

if [ ${#failed[@]} -gt 0 ]; then
    echo "FAILED: ${failed[*]}" >&2
    exit 1
fi
echo "All suites passed."
