#!/bin/sh
# Sets up, builds and starts Vivivodod.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
exec build/app/vivivodod "$@"
