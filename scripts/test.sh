#!/bin/sh
# Sets up, builds and runs every test (unit, offscreen widget and end-to-end).
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh --test
cd build
ctest --output-on-failure --timeout 600 "$@"
