#!/usr/bin/env bash
# The Windows demo station walked under Wine on a virtual display of its own:
# the Windows manager, the Windows device libraries and the SysENV stand-in
# against the bench simulator, reached through the prefix's COM ports
# (station/demo/prepare-windows.sh prepares it all as ./demo.sh --windows
# does). The station check finds the station whole; a launch drives the
# rollers through the inverter library and the bench's readings change while
# the component's screen runs; the lift is refused while the rollers turn and
# taken once they stand; initialise removes the loss data; the exit writes the
# end flag.
#
# The station's components come from the build when it has them
# (station/components); a name it lacks is filled with a test fixture of the
# same kind, and the walk says which.
#
# usage: demo_walk.sh <Windows build dir>
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
wine_run=$root/scripts/wine-run.sh
manager_exe=$build/win32/NimlaCalibManager.exe
driver_exe=$build/tests/win32/nimla_win32_driver.exe
shots=$build/tests/win32/screenshots
mkdir -p "$shots"

# shellcheck source=walk_scratch.sh
source "$root/tests/win32/walk_scratch.sh"
walk_scratch nimla-win32-demo
export NIMLA_DEMO_HOME=$scratch/demo
# The operator's password chosen here, so none is made up and printed.
NIMLA_DEMO_PASSWORD=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
export NIMLA_DEMO_PASSWORD
manager_pid=
cleanup() {
  [ -n "$manager_pid" ] && kill "$manager_pid" 2>/dev/null || true
  "$root/station/demo/prepare-windows.sh" --stop || true
  walk_teardown
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "${bench:-}/simulator.log" ] && { echo "simulator log:" >&2; cat "$bench/simulator.log" >&2; }
  exit 1
}
step() { echo "-- $* (at $(( $(date +%s) - ${started:-$(date +%s)} )) s)"; }

# shellcheck source=walk_display.sh
source "$here/walk_display.sh"
# No window manager runs on the virtual display: windows Wine thinks one
# manages wait seconds for it on every close.
"$wine_run" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 || true

step "the demo station under Wine"
components=$scratch/components
mkdir -p "$components"
stand_ins=()
fill() {  # station name, fixture standing in for it
  if [ -e "$build/station/components/$1.cal" ]; then
    cp "$build/station/components/$1.cal" "$components/$1.cal"
  else
    cp "$2" "$components/$1.cal"
    stand_ins+=("$1")
  fi
}
fixtures=$build/tests/fixtures/mainwindow
for name in Brannoc Fyrdel Pomvel Skaldor Quelmir Tirrow; do fill "$name" "$build/tests/win32/win32_fixture_screen.cal"; done
fill Marrowin "$fixtures/mainwindow_fixture_data.cal"
fill CalibTools "$fixtures/mainwindow_fixture_tool.cal"
fill Login "$fixtures/mainwindow_fixture_login.cal"
[ ${#stand_ins[@]} -eq 0 ] || echo "test fixtures stand in for: ${stand_ins[*]} (this build has no Windows ones)"
eval "$(NIMLA_DEMO_COMPONENT_DIR=$components "$root/station/demo/prepare-windows.sh" --build "$build" --print-env)"
bench=$NIMLA_DEMO_HOME/bench calib=$NIMLA_DEMO_HOME/calib
bench_value() { sed -n "s/^$1=//p" "$bench/bench-state.ini" 2>/dev/null | tr -d '\r'; }
wait_bench() {  # key, awk condition on the value v, what it means
  local deadline=$(( $(date +%s) + 10 ))
  until awk -v v="$(bench_value "$1")" "BEGIN { exit !($2) }"; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "the bench's $1 is \"$(bench_value "$1")\": $3"
    sleep 0.1
  done
}

step "the station check finds the station whole"
check_out=$scratch/check.txt
status=0
"$wine_run" "$manager_exe" --check-station </dev/null >"$scratch/check.raw" 2>&1 || status=$?
iconv -f GBK -t UTF-8 <"$scratch/check.raw" >"$check_out" || fail "the check wrote bytes that are not GBK"
[ "$status" -eq 0 ] || { cat "$check_out" >&2; fail "--check-station gave $status on the demo station"; }
grep -qF "结果: 本站文件可提供的功能均已提供, 所有库均可加载" "$check_out" || { cat "$check_out" >&2; fail "the check did not find the station whole"; }
for lib in DynoSerial Inverter GasBench SmokeBench; do
  grep -qF "$lib.dll" "$check_out" || { cat "$check_out" >&2; fail "the check does not name $lib.dll"; }
done

step "a placed start on the demo station"
"$wine_run" "$manager_exe" 0 40 40 1100 760 3 demo D01 &
manager_pid=$!
driver wait-window NIMLA_CALIB 60000 || fail "the manager's window did not appear"

step "a launch turns the rollers through the inverter library; the readings change"
driver click NIMLA_CALIB 1001 || fail "torque calibration is not pressable"
# SendFreb(50.0) went out on COM7 through Wine's serial and the rollers follow.
wait_bench Rate 'v == "50.0"' "the inverter library's rate did not reach the bench"
if [[ " ${stand_ins[*]} " == *" Brannoc "* ]]; then
  driver wait-window FIXTURE_SCREEN 20000 || fail "the component's screen did not show"
  wait_bench Speed 'v + 0 > 5' "the rollers did not speed up"
  first=$(bench_value Speed)
  wait_bench Speed "v + 0 > $first" "the speed stayed at $first"
  driver post FIXTURE_SCREEN 0x0111 1 0
else
  # The component's own screen reads the dynamometer through the serial
  # library on the port the manager opened: its speed label (the first value,
  # 1200) changes while the rollers run up.
  screen=静态力标定
  driver wait-window "$screen" 20000 || fail "the torque calibration screen did not show"
  speed_label() { driver_utf8 text "$screen" 1200 | tr -d '\r'; }
  deadline=$(( $(date +%s) + 15 ))
  first=$(speed_label)
  until [[ "$first" =~ ^[0-9] ]]; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "the screen shows no speed (\"$first\")"
    sleep 0.2
    first=$(speed_label)
  done
  second=$first
  until [ "$second" != "$first" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "the screen's speed stayed at \"$first\""
    sleep 0.2
    second=$(speed_label)
  done
  [[ "$second" =~ ^[0-9] ]] || fail "the screen's speed went from \"$first\" to \"$second\""
  echo "the screen's speed: $first, then $second km/h"
  driver screenshot "$screen" "$shots/demo-torque-screen.bmp" >/dev/null || fail "no screenshot of the screen"
  convert "$shots/demo-torque-screen.bmp" "$shots/demo-torque-screen.png" && rm -f "$shots/demo-torque-screen.bmp"
  driver click "$screen" 1 || fail "the screen's finish button is not pressable"
  driver wait-gone "$screen" 10000 || fail "the torque calibration screen did not end"
fi
# The launch ends with CloseFreb, which brings the rollers to rest.
wait_bench Rate 'v == "0.0"' "the inverter was not stopped at the launch's end"

step "the lift is refused while the rollers turn"
# The rollers turned by the bench's own inverter line, as another program on
# the bench would; the bench's state shows the rate was taken (its answer
# stays in the line's input, which the next library to open the port drops).
inverter_pty=$(sed -n 's/^COM7=//p' "$bench/ports.ini")
inverter() {
  python3 -c 'import os, sys; fd = os.open(sys.argv[1], os.O_WRONLY | os.O_NOCTTY); os.write(fd, sys.argv[2].encode() + b"\n")' \
    "$inverter_pty" "RATE $1" || fail "cannot reach the inverter line $inverter_pty"
  wait_bench Rate "v == \"$1\"" "the inverter did not take the rate $1"
}
inverter 5.0
wait_bench Speed 'v + 0 > 3' "the rollers did not turn"
driver click NIMLA_CALIB 1012 || fail "lift up is not pressable"
refusal=$(driver_utf8 answer CalibManager 1 10000) || fail "no message for the refused lift"
[[ "$refusal" == 举升器升失败* ]] || fail "the refused lift reads \"$refusal\""
[ "$(bench_value Lift)" = DOWN ] || fail "the lift moved with the rollers turning"
grep -qF '"CMD 30 0 0" -> ERR rollers turning' "$bench/simulator.log" || fail "the bench saw no refused lift"

step "the lift is taken once the rollers stand"
inverter 0.0
wait_bench Speed 'v + 0 < 1' "the rollers did not come to rest"
driver click NIMLA_CALIB 1012
wait_bench Lift 'v == "UP"' "lift up did not reach the bench"
if driver answer CalibManager 1 1000 >/dev/null 2>&1; then fail "a message came for a lift that was taken"; fi
driver click NIMLA_CALIB 1013
wait_bench Lift 'v == "DOWN"' "lift down did not reach the bench"

step "initialise removes the loss data"
grep -q '^\[SUPERLOSEPOWER\]' "$calib/calib.ini" || fail "the demo's calib.ini has no loss data to remove"
driver click NIMLA_CALIB 1021
driver answer "初始化系统" 1 10000 >/dev/null || fail "no initialise question"
done_text=$(driver_utf8 answer "初始化系统结束" 1 10000) || fail "no initialise report"
[[ "$done_text" == 已经进行初始化如下项目* ]] || fail "the initialise report reads \"$done_text\""
for f in calib.ini CalibResult.ini; do
  grep -q '^\[SUPERLOSEPOWER\]' "$calib/$f" && fail "$f still holds the loss data"
done
grep -q '^\[DYNO\]' "$calib/calib.ini" || fail "initialise took more than the loss data from calib.ini"
grep -q '^\[GAS\]' "$calib/CalibResult.ini" || fail "initialise took more than the loss data from CalibResult.ini"
driver screenshot NIMLA_CALIB "$shots/demo-station.bmp" >/dev/null || fail "no screenshot"
convert "$shots/demo-station.bmp" "$shots/demo-station.png" && rm -f "$shots/demo-station.bmp"

step "the exit writes the end flag"
confirm_exit "at the demo's end"
expect_clean_end "after the exit"
echo "demo walk done in $(( $(date +%s) - started )) s; screenshot in $shots"
