#!/usr/bin/env bash
# Checks the system packages the build needs and installs a missing one with
# apt-get when running as root; otherwise stops and names it.
set -euo pipefail

# package : a file that shows it is installed
need=(
  "cmake:/usr/bin/cmake"
  "g++:/usr/bin/g++"
  "libncurses-dev:/usr/include/ncursesw/curses.h"
  "libgtest-dev:/usr/include/gtest/gtest.h"
  "tmux:/usr/bin/tmux"
)
case "${1:-base}" in
  bench) need+=("libbenchmark-dev:/usr/include/benchmark/benchmark.h") ;;
  fuzz)  need+=("clang:/usr/bin/clang++" "libclang-rt-dev:/usr/bin/clang++") ;;
esac

missing=()
for item in "${need[@]}"; do
  pkg=${item%%:*} file=${item#*:}
  [ -e "$file" ] || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "missing system packages: ${missing[*]}" >&2
  echo "install them (for example: sudo apt-get install ${missing[*]}) and run make again" >&2
  exit 1
fi
