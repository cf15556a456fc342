#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz/*.cpp) with clang, AddressSanitizer
# and UndefinedBehaviorSanitizer in build/fuzz, and runs them side by side, as
# many at once as there are cores, printing how many inputs each ran.
#
#   scripts/fuzz.sh [--seconds N | --runs N | --build-only] [--jobs N] [TARGET...]
#
# --seconds N runs each target for N seconds (default 20); --runs N for N
# executions; --build-only builds them and runs none. --jobs N runs at most N
# at once (default and most: as many as there are cores). TARGET is a file
# name of tests/fuzz without .cpp; default all.
# The seeds in tests/fuzz/corpus/TARGET stay as they are: what a run finds
# goes to build/fuzz/corpus/TARGET, a failing input to build/fuzz/artifacts/.
# Any crash, hang (over 5 s for one input), leak or broken check fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

limit=(-max_total_time=20)
build_only=0
cores=$(nproc 2>/dev/null || echo 2)
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) limit=(-max_total_time="$2"); shift 2 ;;
    --runs)    limit=(-runs="$2"); shift 2 ;;
    --build-only) build_only=1; shift ;;
    --jobs)    [ "$2" -lt "$cores" ] && cores="$2"; shift 2 ;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *)         targets+=("$1"); shift ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  for source in tests/fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

# The longest input worth trying: long enough for every grammar rule and
# lines past 200 characters; longer inputs only repeat what these reach.
max_len() {
  case "$1" in
    keys) echo 512 ;;
    *) echo 4096 ;;
  esac
}

scripts/deps.sh fuzz
build=$PWD/build/fuzz  # absolute: the targets work in a directory of their own
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNAVMENU_FUZZ=ON -DNAVMENU_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" \
  --target "${targets[@]/#/fuzz_}" >/dev/null
[ "$build_only" -eq 1 ] && exit 0

# Runs one target; its output goes to its log, its exit status after it.
run_target() {
  local target=$1
  local corpus=$build/corpus/$target artifacts=$build/artifacts/$target log=$build/logs/$target.log
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  local dict=()
  [ -f "tests/fuzz/dict/$target.dict" ] && dict=(-dict="$PWD/tests/fuzz/dict/$target.dict")
  local status=0
  "$build/fuzz_$target" "${limit[@]}" -timeout=5 -max_len="$(max_len "$target")" \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "${dict[@]}" \
    "$corpus" "$PWD/tests/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  echo "$status" >"$log.status"
}

# The targets side by side, one a core: each runs as long and as fast as it
# would alone, and with fewer cores than targets the rest wait their turn.
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$cores" ]; do wait -n || true; done
  run_target "$target" &
done
wait

passed=0 failed=0
for target in "${targets[@]}"; do
  log=$build/logs/$target.log
  status=$(cat "$log.status")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  seconds=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  if [ "$status" -ne 0 ]; then
    echo "fuzz $target: FAILED after ${runs:-?} executions (exit $status); log: $log" >&2
    grep -E 'ERROR|SUMMARY|navmenu fuzz:|Test unit written' "$log" | head -20 >&2 || true
    failed=$((failed + 1))
  else
    echo "fuzz $target: ${runs:-?} executions in ${seconds:-?} s (${rate:-?}/s), no fault"
    passed=$((passed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
