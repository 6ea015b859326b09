#!/bin/sh
# No include cycles in the program's code (app/, controls/, platform/): every
# project include line is an edge between files, X.h and X.cpp being one
# node, and tsort refuses a graph with a loop (naming its members).
set -eu
root=${1:?usage: check_include_cycles.sh <source root>}
cd "$root"
folders="app controls platform"
edges=$(grep -rHo '^[[:space:]]*#[[:space:]]*include[[:space:]]*"\(app\|controls\|platform\)/[^"]*"' $folders \
    --include='*.h' --include='*.cpp' |
    sed -E 's/^([^:]*)\.(h|cpp):.*"([^"]*)\.(h|cpp)"$/\1 \3/' |
    awk '$1 != $2')
[ -n "$edges" ] || { echo "no include lines found under $root ($folders)" >&2; exit 1; }
if ! printf '%s\n' "$edges" | tsort >/dev/null; then
    echo "include cycle among the files named above" >&2
    exit 1
fi
echo "no include cycles in $(printf '%s\n' "$edges" | wc -l) include lines"
