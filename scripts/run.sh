#!/bin/sh
# Sets up, builds and starts Vivivodod in the directory this was called from.
set -eu
start_dir="$(pwd)"
repo="$(cd "$(dirname "$0")/.." && pwd)"
"$repo/scripts/setup.sh"
cd "$start_dir"
exec "$repo/build/app/vivivodod" "$@"
