#!/bin/sh
# Sets up, builds and runs every test (unit, offscreen widget and end-to-end).
# All but the end-to-end tests run in parallel, one per core; the end-to-end
# tests, which each start a private X server and time the program's answers,
# run one after another afterwards. The tests labelled artifacts only write
# pictures for a person to look at: they run last, and their failure is
# reported without failing the run. Arguments (-R name, -L label, ...) run
# those tests alone, in one ctest call.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh --test
cd build
jobs=$(nproc)
if [ "$#" -gt 0 ]; then
    # Tests chosen by the caller (-R name, -L label, ...): one run, as asked.
    ctest --output-on-failure --no-tests=error --timeout 600 -LE artifacts "$@"
    exit
fi
ctest --output-on-failure --no-tests=error --timeout 600 -j"$jobs" -LE 'artifacts|e2e'
ctest --output-on-failure --no-tests=error --timeout 600 -L e2e
if ! ctest --output-on-failure --timeout 600 -j"$jobs" -L artifacts; then
    echo "note: a test that only writes pictures (label artifacts) failed; the tests above passed" >&2
fi
