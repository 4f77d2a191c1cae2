#!/usr/bin/env bash
# Builds the tree for speed (Release) and runs every benchmark program under
# bench/, each printing its figures and its ratios against the baseline it
# measures in the same run.
#
#   bench/run.sh [extra Google Benchmark arguments]
#
# Build directory: NIMLA_BENCH_BUILD, else build-bench-release in the tree.
# Start-up rounds of app_startup_bench: NIMLA_STARTUP_ROUNDS (default 15).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${NIMLA_BENCH_BUILD:-$root/build-bench-release}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMLA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"${NIMLA_BENCH_JOBS:-6}" >/dev/null

# The figures mean little without the machine they came from.
echo "=== machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg), $(date -u '+%Y-%m-%d %H:%M UTC')"
echo

status=0
for dir in "$build"/bench/*/; do
  for program in "$dir"*; do
    [ -f "$program" ] && [ -x "$program" ] || continue
    name=$(basename "$program")
    case "$name" in *_baseline | *.*) continue ;; esac  # run by its benchmark, or a library
    echo "=== $name"
    case "$name" in
      app_startup_bench) "$program" "${NIMLA_STARTUP_ROUNDS:-15}" || status=1 ;;
      *) "$program" --benchmark_color=false "$@" || status=1 ;;
    esac
    echo
  done
done
exit $status
