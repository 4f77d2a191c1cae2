#!/usr/bin/env bash
# The Windows components' screens under Wine on a virtual display of their
# own: the screen test program (Win32ScreensTest.cpp) loads the real .cal
# libraries against a station made here (the SysENV stand-in reading a station
# file, a calibration data directory, the rollers fixture for the dynamometer
# line, bench libraries that are not there).
#
# usage: screen_walk.sh <screens test.exe> <component dir> <SysENV dir> <rollers fixture dll>
set -euo pipefail
test_exe=$1 component_dir=$2 sysenv_dir=$3 rollers=$4
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../../scripts/wine-run.sh
driver_exe=

# shellcheck source=../../../tests/win32/walk_scratch.sh
source "$here/../../../tests/win32/walk_scratch.sh"
walk_scratch nimla-win32-screens
cleanup() {
  walk_teardown
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Wine's drive Z: is the Unix root.
winpath() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }

# shellcheck source=../../../tests/win32/walk_display.sh
source "$here/../../../tests/win32/walk_display.sh"

# No window manager runs on the display: Wine would wait two seconds for one
# at every screen that closes. Unmanaged windows close at once.
"$wine_run" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 ||
  fail "the prefix took no X11 setting"

station=$scratch/station
mkdir -p "$station/calib" "$station/empty"
printf '; kept as it is\r\n[TORQUECALIB]\r\nZeroForce=1.5\r\n' >"$station/calib/calib.ini"
{
  printf '[SysEnv]\r\n'
  printf 'calibDataDir=%s\r\n' "$(winpath "$station/calib")"
  printf 'serialLibPath=%s\r\n' "$(winpath "$rollers")"
  printf 'inverterLibPath=%s\r\n' "$(winpath "$rollers")"
  printf 'benchLibPath=%s\r\n' "$(winpath "$station/empty/GasBench.dll")"
  printf 'smokeBenchLibPath=%s\r\n' "$(winpath "$station/empty/SmokeBench.dll")"
  printf 'dynoPortSettings=COM1,9600,NONE,8,1\r\n'
  printf 'smokeMeterPortSettings=COM6,9600,NONE,8,1\r\n'
  printf '[Versions]\r\n[Texts]\r\n'
} >"$station/station.ini"
export NIMLA_STATION_FILE=$(winpath "$station/station.ini")
export NIMLA_SYSTEM_DIR=$(winpath "$sysenv_dir")
export NIMLA_TEST_COMPONENT_DIR=$(winpath "$component_dir")
export NIMLA_TEST_CALIB_DIR=$(winpath "$station/calib")
export NIMLA_TEST_EMPTY_DIR=$(winpath "$station/empty")
export NIMLA_TEST_ROLLERS=$(winpath "$rollers")

"$wine_run" "$test_exe" || fail "the screen tests failed"
echo "screens walked in $(( $(date +%s) - started )) s"
