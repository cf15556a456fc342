#!/usr/bin/env bash
# Rebuilds the demo's hierarchy listings data/demo/PART1, PART2, GEN1 and GEN2
# from the newsgroups list in data/newsgroups, leaving out the groups that
# data/exclude.txt names and those with a word of data/exclude-words.txt in
# their name or description.
#
#   scripts/build-demo-listings.sh [BUILD_DIR]
#
# BUILD_DIR is where buildlistings is built (default build/release); it is
# configured there when it does not exist yet.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DNAVMENU_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target buildlistings -j "$(nproc 2>/dev/null || echo 2)" >/dev/null

"$build/buildlistings" --exclude "$root/data/exclude.txt" --exclude-words "$root/data/exclude-words.txt" \
  "$root/data/newsgroups/newsgroups.utf8" "$root/data/demo"
