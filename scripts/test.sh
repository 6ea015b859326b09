#!/bin/sh
# Sets up, builds and runs every test (unit, offscreen widget and end-to-end).
# The tests labelled artifacts only write pictures for a person to look at:
# they run afterwards, and their failure is reported without failing the run.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh --test
cd build
ctest --output-on-failure --no-tests=error --timeout 600 -LE artifacts "$@"
if ! ctest --output-on-failure --timeout 600 -L artifacts "$@"; then
    echo "note: a test that only writes pictures (label artifacts) failed; the tests above passed" >&2
fi
