#!/bin/sh
# Every tracked C++ source is formatted as .clang-format says, its includes
# in their blocks and order: a file that drifts is named with its first
# differences and fails the check.
set -eu
root=${1:?usage: check_format.sh <source root>}
cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    files=$(git ls-files '*.cpp' '*.h')
else
    files=$(find app bench controls fuzz platform tests -name '*.cpp' -o -name '*.h')
fi
[ -n "$files" ] || { echo "no sources found under $root" >&2; exit 1; }
# shellcheck disable=SC2086 # one word per file: the names hold no blanks
clang-format --dry-run -Werror $files
echo "$(printf '%s\n' "$files" | wc -l) files formatted"
