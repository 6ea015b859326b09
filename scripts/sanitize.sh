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
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
skip=${VIVIVODOD_SANITIZE_SKIP:-artifacts}
scripts/setup.sh --test >/dev/null
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIVIVODOD_TESTS=ON -DVIVIVODOD_SANITIZE=ON \
    -DVIVIVODOD_BENCHMARKS=OFF "-DVIVIVODOD_SKIP_LABELS=$skip" ${VIVIVODOD_CMAKE_ARGS:-}
cmake --build build-asan
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/sanitizers/lsan.supp
cd build-asan
if [ "$#" -gt 0 ]; then
    ctest --output-on-failure --no-tests=error --timeout 900 -LE "$skip" "$@"
    exit
fi
ctest --output-on-failure --no-tests=error --timeout 900 -j"$(nproc)" -LE "$skip|e2e"
if ! printf 'e2e\n' | grep -Eqx "$skip"; then
    ctest --output-on-failure --no-tests=error --timeout 900 -L e2e
fi
