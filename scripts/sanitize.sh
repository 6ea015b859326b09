#!/bin/sh
# Builds the program and every test with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ and runs the whole suite there
# (unit, offscreen widget and end-to-end tests; the program started by the
# end-to-end tests runs under the sanitizers too). A finding fails its test.
# Leaks that belong to the libraries below the program are suppressed by
# tests/sanitizers/lsan.supp. Arguments go to ctest (-L e2e, -R name, ...)
# in one call.
# The picture-only tests (label artifacts) are left out; VIVIVODOD_SANITIZE_SKIP
# names other labels to leave out as one regular expression. What is left out
# is not built, nor are the benchmarks. The end-to-end tests run after the
# others, one at a time; the rest run in parallel, one per core.
# "scripts/sanitize.sh thread [ctest arguments]" builds with ThreadSanitizer
# into build-tsan/ instead and runs the tests that need no display (unit and
# offscreen widget tests; by default neither the end-to-end nor the picture
# tests are built), with Qt's libraries passed over as tests/sanitizers/tsan.supp
# says. A race or a lock-order inversion fails its test.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
if [ "${1:-}" = thread ]; then
    shift
    build=build-tsan
    sanitize=thread
    skip=${VIVIVODOD_SANITIZE_SKIP:-artifacts|e2e}
    # Neither the format and include checks nor the package build run code
    # of the program's.
    leave_out="$skip|habits|packaging"
else
    build=build-asan
    sanitize=ON
    skip=${VIVIVODOD_SANITIZE_SKIP:-artifacts}
    leave_out=$skip
fi
scripts/setup.sh --test >/dev/null
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIVIVODOD_TESTS=ON "-DVIVIVODOD_SANITIZE=$sanitize" \
    -DVIVIVODOD_BENCHMARKS=OFF "-DVIVIVODOD_SKIP_LABELS=$skip" ${VIVIVODOD_CMAKE_ARGS:-}
# Set before the build too: it runs tools of its own (the icon's renderer)
# that carry the sanitizers.
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/sanitizers/lsan.supp
export TSAN_OPTIONS="suppressions=$root/tests/sanitizers/tsan.supp second_deadlock_stack=1"
cmake --build "$build"
run=
if [ "$sanitize" = thread ] && [ "$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 0)" -gt 28 ]; then
    # This compiler's ThreadSanitizer finds no room for its shadow memory
    # among addresses randomised over more bits (newer kernels' setting): the
    # tests run without that randomisation.
    run="setarch $(uname -m) -R"
fi
cd "$build"
if [ "$#" -gt 0 ]; then
    $run ctest --output-on-failure --no-tests=error --timeout 900 -LE "$leave_out" "$@"
    exit
fi
$run ctest --output-on-failure --no-tests=error --timeout 900 -j"$(nproc)" -LE "$leave_out|e2e"
if ! printf 'e2e\n' | grep -Eqx "$skip"; then
    $run ctest --output-on-failure --no-tests=error --timeout 900 -L e2e
fi
