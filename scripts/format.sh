#!/usr/bin/env bash
# Checks that every C++ file of the tree is laid out as .clang-format says;
# with --fix, lays them out so. The files are git's when the tree is a
# checkout, else every .cpp and .h outside build/.
#
#   scripts/format.sh [--fix]
#
# Exit status 0 when all follow it, 1 naming those that do not, 77 (a skip
# to ctest) without clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "format: no clang-format (scripts/deps.sh test)"; exit 77; }
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
clang-format --dry-run --Werror "${files[@]}" 2>/dev/null && exit 0
for file in "${files[@]}"; do
  clang-format "$file" | cmp -s - "$file" || echo "format: $file differs from .clang-format (scripts/format.sh --fix)"
done
exit 1
