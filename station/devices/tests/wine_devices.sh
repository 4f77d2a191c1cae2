#!/usr/bin/env bash
# The device libraries' cases under Wine against the real bench simulator: a
# Linux program on pseudo-terminals, so the test cannot start it itself. For
# each case a fresh simulator (the bad set-ups, which leave the bench as it
# was, share one), the prefix's COM ports linked to its lines
# (station/demo/wine-prefix.sh), COM9 linked to a pseudo-terminal nobody
# answers on whose other side records what arrives; then the case alone.
#
# usage: wine_devices.sh <station_devices_tests.exe> <nimla-bench-sim> [case pattern]
set -euo pipefail
test_exe=$1 simulator=$2 only=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
wine_run=$root/scripts/wine-run.sh

# A prefix of its own: the COM links are the prefix's, and other tests
# running beside this one must not see them change.
# shellcheck source=../../../tests/win32/walk_scratch.sh
source "$root/tests/win32/walk_scratch.sh"
walk_scratch nimla-wine-devices
sim_pid= recorder_pid= killer_pid=
stop_case() {
  [ -n "$killer_pid" ] && { kill "$killer_pid" 2>/dev/null || true; wait "$killer_pid" 2>/dev/null || true; }
  [ -n "$sim_pid" ] && { kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; }
  [ -n "$recorder_pid" ] && { kill "$recorder_pid" 2>/dev/null || true; wait "$recorder_pid" 2>/dev/null || true; }
  sim_pid= recorder_pid= killer_pid=
}
cleanup() {
  stop_case
  walk_teardown
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
winpath() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }
wait_for() {  # file, text
  for _ in $(seq 1 100); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}

"$root/station/demo/wine-prefix.sh" make

mapfile -t cases < <("$wine_run" "$test_exe" --gtest_list_tests | tr -d '\r' | awk '
  /^[^ ]/ { suite = $1; next }
  /^  / { print suite $1 }' | grep -E -- "${only:-.}")
[ ${#cases[@]} -gt 0 ] || fail "the test program lists no cases"
runs=()
for case in "${cases[@]}"; do
  case "$case" in *BadPort*) ;; *) runs+=("$case") ;; esac
done
bad=$(printf '%s\n' "${cases[@]}" | grep BadPort | paste -sd: || true)
[ -n "$bad" ] && runs+=("$bad")

failed=0 n=0
for case in "${runs[@]}"; do
  bench=$scratch/bench-$((++n))
  mkdir -p "$bench"
  "$simulator" --dir "$bench" --dyno COM6 --inverter COM7 --analyser COM3 --analyser COM4 --smoke COM5 \
    >"$bench/simulator.out" 2>&1 &
  sim_pid=$!
  wait_for "$bench/simulator.out" '^ready$' || fail "the simulator did not start: $(cat "$bench/simulator.out")"
  python3 -c '
import os, pty, sys, tty
master, slave = pty.openpty()
tty.setraw(slave)
print(os.ttyname(slave), flush=True)
with open(sys.argv[1], "ab", buffering=0) as log:
    while True:
        data = os.read(master, 256)
        if not data:
            break
        log.write(data)
' "$bench/silent.log" >"$bench/silent.name" &
  recorder_pid=$!
  wait_for "$bench/silent.name" '^/dev/' || fail "the silent line did not open"
  "$root/station/demo/wine-prefix.sh" ports "$bench/ports.ini" "COM9=$(cat "$bench/silent.name")"
  # A case playing a simulator that vanishes asks for SIGKILL (SimulatorProcess::Kill).
  (
    until [ -e "$bench/kill.request" ]; do sleep 0.05; done
    kill -KILL "$sim_pid"
    # Dead once a zombie: its lines are closed then, reaped or not.
    until [ ! -e "/proc/$sim_pid" ] || grep -q '^State:[[:space:]]*Z' "/proc/$sim_pid/status" 2>/dev/null; do
      sleep 0.05
    done
    touch "$bench/killed"
  ) &
  killer_pid=$!
  # Each answer crosses the Wine server twice; a loaded machine must not turn
  # a slow answer into a refusal.
  status=0
  NIMLA_TEST_BENCH_DIR=$(winpath "$bench") NIMLA_PORT_TIMEOUT_MS=1000 \
    "$wine_run" "$test_exe" --gtest_filter="$case" --gtest_brief=1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAILED: $case (status $status)" >&2
    failed=$((failed + 1))
  fi
  stop_case
done
[ "$failed" -eq 0 ] || fail "$failed of ${#runs[@]} runs failed"
echo "device libraries under Wine: every case passed or was skipped"
