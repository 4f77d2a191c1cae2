#!/usr/bin/env bash
# Prepares the Windows demo station and runs the Windows manager on it under
# Wine, against the same bench simulator as the Linux demo.
#
#   prepare-windows.sh --build BUILD-WIN32 [--placed] [ARG...]
#       prepare, start the simulator, run NimlaCalibManager.exe (a plain
#       start; --placed: a placed start as the line's main program does it;
#       further ARGs replace the placed start's arguments), stop the
#       simulator when the program ends.
#   prepare-windows.sh --build BUILD-WIN32 --print-env
#       prepare, leave the simulator running in the background and print the
#       environment (export lines) that runs programs on the station.
#   prepare-windows.sh --stop
#       stop a simulator started with --print-env.
#
# BUILD-WIN32 is the Windows build (scripts/check-windows.sh's build dir);
# the simulator there is built for the host. The per-user copy is
# NIMLA_DEMO_HOME, else ${XDG_DATA_HOME:-~/.local/share}/nimla-demo-windows;
# the Wine prefix is NIMLA_WINEPREFIX, else the copy's prefix/. With
# NIMLA_DEMO_COMPONENT_DIR the station's components come from that directory
# instead of the build's. The program's window goes to NIMLA_WINE_DISPLAY,
# else DISPLAY.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
home=${NIMLA_DEMO_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/nimla-demo-windows}
build="" mode=run placed=0 extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --placed) placed=1; shift ;;
    --print-env) mode=env; shift ;;
    --stop) mode=stop; shift ;;
    *) extra+=("$1"); shift ;;
  esac
done

say() { echo "demo: $*" >&2; }
winpath() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }

# The simulator is started and kept as the Linux demo keeps it
# (bench/simulator.pid).
stop_simulator() { NIMLA_DEMO_HOME=$home "$here/prepare.sh" --stop; }

if [ "$mode" = stop ]; then
  stop_simulator
  exit 0
fi
if [ -z "$build" ]; then
  say "usage: prepare-windows.sh --build BUILD-WIN32 [--placed | --print-env] [ARG...] | --stop"
  exit 2
fi
build=$(cd "$build" && pwd)
case "$home" in
  "$root"/*) say "NIMLA_DEMO_HOME must not be inside the source tree"; exit 2 ;;
esac
program=$build/win32/NimlaCalibManager.exe
components=${NIMLA_DEMO_COMPONENT_DIR:-$build/station/components}
for f in "$program" "$build/station/sysenv/SysENV.dll" "$build/station/bin/nimla-bench-sim" \
  "$build/station/lib/DynoSerial.dll" "$build/station/lib/Inverter.dll" \
  "$build/station/lib/GasBench.dll" "$build/station/lib/SmokeBench.dll"; do
  if [ ! -e "$f" ]; then
    say "$f is missing: build the Windows station first (./demo.sh --windows does)"
    exit 1
  fi
done

mkdir -p "$home/system" "$home/calib" "$home/markers" "$home/bench"
chmod 700 "$home"
cp -f "$build/station/sysenv/SysENV.dll" "$home/system/SysENV.dll"
# The station file with this machine's paths as Windows sees them; the
# components' paths follow NIMLA_DEMO_COMPONENT_DIR.
sed -e "s|@BUILD@/station/components|$components|g" "$here/template/station.ini.in" >"$home/system/station.ini.in"
"$here/wine-prefix.sh" station "$home/system/station.ini.in" "$home/system/station.ini" "$home" "$build" "$program"
rm -f "$home/system/station.ini.in"
for f in calib.ini CalibResult.ini; do
  [ -e "$home/calib/$f" ] || cp "$here/template/$f" "$home/calib/$f"
done
[ -e "$home/markers/dyno_gas_flow.mrk" ] || cp "$here/template/dyno_gas_flow.mrk" "$home/markers/"

export NIMLA_WINEPREFIX=${NIMLA_WINEPREFIX:-$home/prefix}
export NIMLA_WINE_LOCPATH=${NIMLA_WINE_LOCPATH:-$home/locale}
started=$(date +%s)
"$here/wine-prefix.sh" make
[ "$(( $(date +%s) - started ))" -gt 3 ] && say "Wine prefix ready in $NIMLA_WINEPREFIX"

# The demo operator, when the station has a login component of its own and
# the Windows build brings the tool that stores an operator's hash.
operators=$home/operators.ini
adder=$build/station/bin/nimla-add-operator.exe
if [ -e "$adder" ]; then
  if [ -n "${NIMLA_DEMO_PASSWORD:-}" ]; then
    printf '%s\n' "$NIMLA_DEMO_PASSWORD" | "$root/scripts/wine-run.sh" "$adder" "$(winpath "$operators")" demo D01 3
  elif [ ! -e "$operators" ]; then
    password=$("$root/scripts/wine-run.sh" "$adder" --generate "$(winpath "$operators")" demo D01 3 | tr -d '\r')
    say "first run: the demo operator is \"demo\" with the password   $password"
    say "it is shown this once; $operators keeps only its hash."
  fi
fi

NIMLA_DEMO_HOME=$home "$here/prepare.sh" --build "$build" --start-simulator || exit 1
"$here/wine-prefix.sh" ports "$home/bench/ports.ini"

export NIMLA_SYSTEM_DIR=$(winpath "$home/system")
export NIMLA_STATION_FILE=$(winpath "$home/system/station.ini")
export NIMLA_OPERATOR_FILE=$(winpath "$operators")

if [ "$mode" = env ]; then
  for v in NIMLA_SYSTEM_DIR NIMLA_STATION_FILE NIMLA_OPERATOR_FILE NIMLA_WINEPREFIX NIMLA_WINE_LOCPATH; do
    printf 'export %s=%q\n' "$v" "${!v}"
  done
  printf 'export NIMLA_DEMO_HOME=%q\n' "$home"
  exit 0
fi

trap stop_simulator EXIT
export NIMLA_WINE_DISPLAY=${NIMLA_WINE_DISPLAY:-${DISPLAY:-}}
say "station copy: $home   (bench state: $home/bench/bench-state.ini)"
if [ ! -e "$components/Login.cal" ] && [ "$placed" -eq 0 ] && [ ${#extra[@]} -eq 0 ]; then
  say "this build has no Windows login component ($components/Login.cal): a placed start instead"
  placed=1
fi
if [ "$placed" -eq 1 ] && [ ${#extra[@]} -eq 0 ]; then
  # Border switch, left, top, width, height, rights level, operator name, tag.
  extra=(0 40 40 1100 760 3 demo D01)
fi
"$root/scripts/wine-run.sh" "$program" "${extra[@]}"
