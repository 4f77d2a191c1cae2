#!/usr/bin/env bash
# The station check of the Windows program under Wine, from a Unix shell as
# an integrator's script would call it: the output reaches the caller's pipe,
# the lines name what the station has and lacks, and the status says whether
# the station is whole (0), lacks something (1), or the arguments are
# malformed (2). No display: the check makes no window.
#
# Last, started from a console of its own as a user would from cmd.exe (the
# console parent, on a virtual display: Wine's console needs one), the check
# writes on that console.
#
# usage: station_check.sh <NimlaCalibManager.exe> <function> <login> <tool> <data>
#          <serial> <inverter> <bench> <smoke bench> <SysENV dir> <console parent>
set -euo pipefail
manager_exe=$1 fx_function=$2 fx_login=$3 fx_tool=$4 fx_data=$5
fx_serial=$6 fx_inverter=$7 fx_bench=$8 fx_smoke=$9 sysenv_dir=${10} console_parent=${11}
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../scripts/wine-run.sh

scratch=$(mktemp -d "${TMPDIR:-/tmp}/nimla-win32-check-XXXXXX")
export NIMLA_WINEPREFIX=${NIMLA_WINEPREFIX:-$scratch/prefix}
export NIMLA_WINE_LOCPATH=${NIMLA_WINE_LOCPATH:-$scratch/locale}
# The console case's own prefix: a Wine server started without a display
# (the cases above, or the other tests of scripts/check-windows.sh sharing
# its prefix) gives every console of its prefix a screen that cannot be
# written or read.
console_prefix=$scratch/console-prefix xvfb_pid=
cleanup() {
  if [ -d "$console_prefix" ]; then
    WINEPREFIX=$console_prefix wineserver -k >/dev/null 2>&1 || true
    WINEPREFIX=$console_prefix wineserver -w >/dev/null 2>&1 || true
  fi
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; [ -f "${out:-}" ] && { echo "output:" >&2; cat "$out" >&2; }; exit 1; }
winpath() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }

# The walk's station (tests/win32/manager_walk.sh), every file in place.
station=$scratch/station
components=$station/components calib=$station/calib
mkdir -p "$components" "$calib"
for name in Brannoc Fyrdel Pomvel Skaldor Quelmir Tirrow; do cp "$fx_function" "$components/$name.cal"; done
cp "$fx_data" "$components/Marrowin.cal"
cp "$fx_login" "$components/Login.cal"
cp "$fx_tool" "$components/Tool.cal"
{
  printf '[SysEnv]\r\n'
  printf 'componentDir=%s\r\n' "$(winpath "$components")"
  printf 'calibDataDir=%s\r\n' "$(winpath "$calib")"
  printf 'serialLibPath=%s\r\n' "$(winpath "$fx_serial")"
  printf 'inverterLibPath=%s\r\n' "$(winpath "$fx_inverter")"
  printf 'benchLibPath=%s\r\n' "$(winpath "$fx_bench")"
  printf 'smokeBenchLibPath=%s\r\n' "$(winpath "$fx_smoke")"
  printf 'loginComponentPath=%s\r\n' "$(winpath "$components/Login.cal")"
  printf 'toolComponentPath=%s\r\n' "$(winpath "$components/Tool.cal")"
  printf 'managerFilePath=%s\r\n' "$(winpath "$manager_exe")"
  printf '[Versions]\r\n[Texts]\r\n'
} >"$station/station.ini"
export NIMLA_STATION_FILE=$(winpath "$station/station.ini")
export NIMLA_SYSTEM_DIR=$(winpath "$sysenv_dir")

out=$scratch/out.txt
# The program's stdout is the pipe; the texts come in the code page Wine
# runs in (936 under the Chinese locale of scripts/wine-run.sh), the JSON
# object in UTF-8 as JSON is.
check() {
  local want=$1; shift
  local got=0
  "$wine_run" "$manager_exe" --check-station "$@" </dev/null >"$scratch/raw" 2>"$scratch/err" || got=$?
  if [ "${1:-}" = --json ]; then
    cp "$scratch/raw" "$out"
  else
    iconv -f GBK -t UTF-8 <"$scratch/raw" >"$out" || fail "--check-station $* wrote bytes that are not GBK"
  fi
  [ "$got" -eq "$want" ] || { cat "$scratch/err" >&2; fail "--check-station $* gave $got, expected $want"; }
}
has() { grep -qF -- "$1" "$out" || fail "no line \"$1\""; }

echo "-- the station whole"
check 0
has "SysENV"
has "componentDir = \"$(winpath "$components")\""
has "结果: 本站文件可提供的功能均已提供, 所有库均可加载"
has "1010 烟度校准: 可用"
has "Skaldor.cal: $(winpath "$components")\\Skaldor.cal 可加载, 入口齐全"

echo "-- a component file removed"
rm "$components/Skaldor.cal"
check 1
has "组件文件不存在: $(winpath "$components")\\Skaldor.cal"
has "结果: 发现 "
cp "$fx_function" "$components/Skaldor.cal"

echo "-- malformed arguments"
for bad in "--json --json" "--bogus"; do
  # shellcheck disable=SC2086
  check 2 $bad
  grep -qF -- "--check-station" "$scratch/err" || fail "no usage line for $bad"
done

echo "-- the same facts for tools"
check 0 --json
python3 -c 'import json,sys; json.load(sys.stdin)' <"$out" || fail "--json output does not parse"
has '"name":"烟度校准"'
rm "$components/Skaldor.cal"
check 1 --json
python3 -c 'import json,sys; json.load(sys.stdin)' <"$out" || fail "--json output does not parse"
cp "$fx_function" "$components/Skaldor.cal"

echo "-- on the console it was started from"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$scratch/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start"
  sleep 0.1
done
[ -s "$scratch/display" ] || fail "Xvfb gave no display within 10 s"
# The rows come back in UTF-8 from the console's characters. Wine's C
# library hands what a program writes to its console on widened byte by
# byte, as if Latin-1, instead of leaving the bytes to the console's code
# page: a row that is all such characters is taken back to its bytes and
# read as GBK, which the check wrote; any other row is the console's as it
# is.
on_console() {
  local mode=$1 want=$2 got=0
  shift 2
  out=$scratch/rows
  NIMLA_WINEPREFIX=$console_prefix NIMLA_WINE_DISPLAY=:$(cat "$scratch/display") \
    "$wine_run" "$console_parent" "$mode" "$(winpath "$out")" \
    "\"$(winpath "$manager_exe")\" --check-station $*" </dev/null >"$scratch/raw" 2>"$scratch/err" || got=$?
  [ "$got" -eq "$want" ] || { cat "$scratch/err" >&2; fail "--check-station on a console ($mode) gave $got, expected $want"; }
  python3 -c '
import sys
for row in open(sys.argv[1], encoding="utf-8"):
    try:
        row = row.encode("latin-1").decode("gbk")
    except UnicodeError:
        pass
    sys.stdout.write(row)
' "$out" >"$scratch/console.txt" || fail "the console rows are not UTF-8"
  out=$scratch/console.txt
}
on_console inherit 0
has "componentDir = \"$(winpath "$components")\""
has "结果: 本站文件可提供的功能均已提供, 所有库均可加载"
has "Skaldor.cal: $(winpath "$components")\\Skaldor.cal 可加载, 入口齐全"
# The usage goes to the standard error, the same console.
on_console inherit 2 --bogus
has "--check-station [--json]"
# Named and null standard handles leave the C library's streams with no
# descriptor: the program reopens them on the console, which Windows' C
# library does and Wine's refuses (its console stays empty). Either way the
# check runs to its end, and whatever reaches the console is the check's.
on_console no-handles 0
if grep -q . "$out"; then has "结果: 本站文件可提供的功能均已提供, 所有库均可加载"; fi
echo "station check under Wine: all steps passed"
