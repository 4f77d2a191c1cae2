#!/usr/bin/env bash
# The station check of the Windows program under Wine, from a Unix shell as
# an integrator's script would call it: the output reaches the caller's pipe,
# the lines name what the station has and lacks, and the status says whether
# the station is whole (0), lacks something (1), or the arguments are
# malformed (2). No display: the check makes no window.
#
# usage: station_check.sh <NimlaCalibManager.exe> <function> <login> <tool> <data>
#          <serial> <inverter> <bench> <smoke bench> <SysENV dir>
set -euo pipefail
manager_exe=$1 fx_function=$2 fx_login=$3 fx_tool=$4 fx_data=$5
fx_serial=$6 fx_inverter=$7 fx_bench=$8 fx_smoke=$9 sysenv_dir=${10}
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../scripts/wine-run.sh

scratch=$(mktemp -d "${TMPDIR:-/tmp}/nimla-win32-check-XXXXXX")
export NIMLA_WINEPREFIX=${NIMLA_WINEPREFIX:-$scratch/prefix}
export NIMLA_WINE_LOCPATH=${NIMLA_WINE_LOCPATH:-$scratch/locale}
cleanup() { rm -rf "$scratch"; }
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
echo "station check under Wine: all steps passed"
