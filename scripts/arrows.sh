#!/usr/bin/env bash
# Fails when a file of a part includes a header of a part that the part's
# arrows (the links of CMakeLists.txt) do not reach. The link check sees
# calls only; an inline function or a constant crosses an arrow unseen.
#
#   scripts/arrows.sh BUILD/arrows.txt
#
# arrows.txt has a line a part: name|the parts it links|its files
# (relative to the source tree). A header belongs to the part that holds the
# source of the same name beside it, or names it among its files.
set -euo pipefail
table=${1:?usage: arrows.sh BUILD/arrows.txt}
cd "$(dirname "$0")/.."

declare -A links owner files
while IFS='|' read -r part linked list; do
  [ -n "$part" ] || continue
  [ -n "$list" ] || { echo "$table: no files for part $part"; exit 2; }
  links[$part]=$linked
  files[$part]=$list
  for file in $list; do
    case $file in
      *.cpp) header=${file%.cpp}.h; [ -f "$header" ] && owner[$header]=$part ;;
      *.h) owner[$file]=$part ;;
    esac
  done
done <"$table"

# What a part may use: itself and every part its links reach.
reach() {
  local -A seen=()
  local queue=("$1") part next
  while [ ${#queue[@]} -gt 0 ]; do
    part=${queue[0]}; queue=("${queue[@]:1}")
    [ -n "${seen[$part]:-}" ] && continue
    seen[$part]=1
    for next in ${links[$part]:-}; do queue+=("$next"); done
  done
  echo "${!seen[@]}"
}

# The folders a quoted include is looked up in, after the including file's own.
roots=(exchange platform navmenu setup ravlo tools)

found=0
for part in "${!files[@]}"; do
  allowed=" $(reach "$part") "
  checked=""
  for file in ${files[$part]}; do
    [[ $file == *.cpp && -f ${file%.cpp}.h ]] && checked+=" ${file%.cpp}.h"
    checked+=" $file"
  done
  for file in $checked; do
    while IFS=: read -r line name; do
      target=""
      for dir in "$(dirname "$file")" "${roots[@]}"; do
        if [ -f "$dir/$name" ]; then target=$(realpath --relative-to=. "$dir/$name"); break; fi
      done
      [ -n "$target" ] || continue
      used=${owner[$target]:-}
      if [ -z "$used" ]; then
        echo "$file:$line: includes $name, a header of no part (name it in a part's HEADERS)"
        found=1
      elif [[ $allowed != *" $used "* ]]; then
        echo "$file:$line: includes $name of part $used, which $part does not link"
        found=1
      fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
      sed 's/^\([0-9]*\):.*"\([^"]*\)".*/\1:\2/')
  done
done
if [ $found -eq 0 ]; then echo "every include follows the arrows"; fi
exit $found
