#!/bin/sh
# Fails when a tracked C++ source differs from the root .clang-format.
set -eu
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    files=$(git ls-files '*.cpp' '*.hpp' '*.h')
else
    files=$(find sg qle kestrova tests bench examples -name '*.cpp' -o -name '*.hpp' -o -name '*.h')
fi
echo "$files" | xargs clang-format --dry-run -Werror
