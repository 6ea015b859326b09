#!/bin/sh
# No include cycles inside platform/: every '#include "platform/..."' line is an
# edge between files, X.h and X.cpp being one node, and tsort refuses a graph
# with a loop (naming its members).
set -eu
root=${1:?usage: check_include_cycles.sh <source root>}
cd "$root"
edges=$(grep -rHo '^[[:space:]]*#[[:space:]]*include[[:space:]]*"platform/[^"]*"' platform \
    --include='*.h' --include='*.cpp' |
    sed -E 's/^([^:]*)\.(h|cpp):.*"(platform\/[^"]*)\.(h|cpp)"$/\1 \3/' |
    awk '$1 != $2')
[ -n "$edges" ] || { echo "no include lines found under $root/platform" >&2; exit 1; }
printf '%s\n' "$edges" | tsort >/dev/null
echo "no include cycles in $(printf '%s\n' "$edges" | wc -l) include lines"
