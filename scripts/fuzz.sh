#!/usr/bin/env bash
# Builds the fuzz programs (fuzz/, clang's libFuzzer) and runs each of them.
#
#   scripts/fuzz.sh --ci            every target for 60 s (FUZZ_SECONDS to change)
#   scripts/fuzz.sh --long          every target until 10 million executions
#                                   (FUZZ_RUNS to change), all four at once
#   scripts/fuzz.sh --run TARGET... only those targets, for FUZZ_SECONDS
#
# The seeds in fuzz/corpus/<target>/ are copied into a work directory first:
# a run never writes into the source tree. An input that breaks an invariant
# or faults is kept as build-fuzz/findings/<target>/crash-*, the run fails,
# and the input replays with: build-fuzz/fuzz_<target> <file>.
# Build directory: NIMLA_FUZZ_BUILD, else build-fuzz in the tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${NIMLA_FUZZ_BUILD:-$root/build-fuzz}
targets=(profile_text command_line station_message serial_settings)
mode=ci
selected=()
while [ $# -gt 0 ]; do
  case "$1" in
    --ci) mode=ci; shift ;;
    --long) mode=long; shift ;;
    --run) mode=ci; shift; while [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; do selected+=("$1"); shift; done ;;
    *) echo "usage: fuzz.sh --ci | --long | --run TARGET..." >&2; exit 2 ;;
  esac
done
[ ${#selected[@]} -gt 0 ] && targets=("${selected[@]}")
seconds=${FUZZ_SECONDS:-60}
runs=${FUZZ_RUNS:-10000000}

for tool in clang clang++ cmake ninja; do
  command -v "$tool" >/dev/null || { echo "fuzz: $tool is missing (apt-get install clang libclang-rt-14-dev cmake ninja-build)" >&2; exit 1; }
done
CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target fuzz_all -j8 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_one() {
  local t=$1 limit
  mkdir -p "$work/$t" "$build/findings/$t"
  cp "$root/fuzz/corpus/$t/"* "$work/$t/" 2>/dev/null || true
  if [ "$mode" = long ]; then limit=(-runs="$runs"); else limit=(-max_total_time="$seconds"); fi
  local start=$SECONDS status=0
  "$build/fuzz_$t" "${limit[@]}" -print_final_stats=1 -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$build/findings/$t/" "$work/$t" > "$work/$t.log" 2>&1 || status=$?
  local elapsed=$((SECONDS - start))
  local execs rate units
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/$t.log" | tail -1)
  units=$(find "$work/$t" -type f | wc -l)
  if [ "$status" -eq 0 ]; then
    printf '%-16s ok      %12s executions  %9s/s  %5ss  corpus %s inputs\n' "$t" "${execs:-?}" "${rate:-?}" "$elapsed" "$units"
  else
    printf '%-16s FAILED  (status %s) after %ss; input kept in %s\n' "$t" "$status" "$elapsed" "$build/findings/$t/" 
    grep -E 'invariant broken|ERROR|SUMMARY' "$work/$t.log" | head -5 | sed 's/^/    /'
    return 1
  fi
}

failed=0
if [ "$mode" = long ]; then
  pids=()
  for t in "${targets[@]}"; do run_one "$t" > "$work/$t.result" & pids+=($!); done
  for i in "${!pids[@]}"; do wait "${pids[$i]}" || failed=1; cat "$work/${targets[$i]}.result"; done
else
  for t in "${targets[@]}"; do run_one "$t" || failed=1; done
fi
exit $failed
