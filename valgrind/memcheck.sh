#!/usr/bin/env bash
# Runs the real NimlaCalibManager under valgrind memcheck through a scripted
# offscreen session: a placed start on a station of its own (the stand-in
# SysENV, the station's device libraries, the process tests' recording tool
# component), tool requests over the station channel (tool screens 1 to 12
# and one without a screen), a second start handing over, then the end.
#
#   valgrind/memcheck.sh [BUILD-DIR]     (default build-robust; a Debug build
#                                         without the sanitizers)
# Exit 0 when memcheck saw no error; the full log is kept as
# BUILD-DIR/valgrind-memcheck.log.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "${1:-$root/build-robust}" && pwd)
program=$build/app/NimlaCalibManager
tool=$build/tests/process/ProcessTool.cal
for f in "$program" "$tool" "$build/station/sysenv/SysENV.dll" "$build/station/lib/DynoSerial.so"; do
  [ -e "$f" ] || { echo "memcheck: $f is missing; build the tree first" >&2; exit 1; }
done
command -v valgrind >/dev/null || { echo "memcheck: valgrind is missing (apt-get install valgrind)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run" "$work/calib" "$work/components"
chmod 700 "$work/run"
cat > "$work/station.ini" <<INI
[SysEnv]
calibDataDir=$work/calib
componentDir=$work/components
toolComponentPath=$tool
toolScreenText=memcheck
serialLibPath=$build/station/lib/DynoSerial.so
inverterLibPath=$build/station/lib/Inverter.so
benchLibPath=$build/station/lib/GasBench.so
smokeBenchLibPath=$build/station/lib/SmokeBench.so
dynoPortSettings=COM6,9600,NONE,8,1
inverterPortSettings=COM7,9600,NONE,8,1
[Versions]
NimlaCalibManager=1.0.0.1
INI
export XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=offscreen
# The window process itself, not a supervisor around it: valgrind follows no children.
export NIMLA_SUPERVISE=0
export NIMLA_SYSTEM_DIR=$build/station/sysenv NIMLA_STATION_FILE=$work/station.ini
export NIMLA_PROCESS_CALL_LOG=$work/calls.log
log=$build/valgrind-memcheck.log

valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite \
  --show-leak-kinds=definite --track-origins=yes --num-callers=30 \
  --suppressions="$here/toolkit.supp" --log-file="$log" \
  "$program" -1 0 0 800 600 3 demo D01 &
pid=$!

post() { "$program" --post-message 0x46E 1 "$1" >/dev/null 2>&1; }
for _ in $(seq 600); do post 1 && break; sleep 0.1; done
screens() { local n; n=$(grep -c '^ExtPrintScreen' "$work/calls.log" 2>/dev/null) || true; echo "${n:-0}"; }
# Each request waits for the screen before it: a newer request replaces one
# not yet run, and every screen should run once under memcheck.
for _ in $(seq 100); do [ "$(screens)" -ge 1 ] && break; sleep 0.1; done
for f in $(seq 2 12) 15; do
  post "$f" || { echo "memcheck: the program stopped taking messages" >&2; break; }
  for _ in $(seq 100); do [ "$(screens)" -ge "$f" ] || [ "$f" -gt 12 ] && break; sleep 0.1; done
done
sleep 2
"$program" >/dev/null 2>&1 || true   # a second start hands over and ends
sleep 1
run=$(screens)
kill -TERM "$pid" 2>/dev/null || true
status=0
wait "$pid" || status=$?
echo "memcheck: tool screens run: $run of 12"
grep -E 'ERROR SUMMARY|definitely lost' "$log" | sed 's/^==[0-9]*== /memcheck: /'
if grep -q 'ERROR SUMMARY: 0 errors' "$log"; then
  exit 0
fi
echo "memcheck: errors found; see $log" >&2
exit 1
