#!/usr/bin/env bash
# Prepares the demo station in a per-user directory and runs the manager on it.
#
#   prepare.sh --build BUILD --program PROGRAM [--placed] [ARG...]
#       prepare, start the bench simulator, run PROGRAM (a plain start; with
#       --placed a placed start as the line's main program does it), stop the
#       simulator when PROGRAM ends. Further ARGs replace the placed start's
#       arguments.
#   prepare.sh --build BUILD [--program PROGRAM] --print-env
#       prepare, start the simulator in the background and print the
#       environment (export lines) the manager needs; stop it with --stop.
#   prepare.sh --stop
#       stop a simulator started with --print-env.
#   prepare.sh --build BUILD --start-simulator
#       (re)start only the bench simulator in the background, with BUILD's
#       simulator; the Windows demo starts its simulator so.
#
# The per-user copy is NIMLA_DEMO_HOME, else ${XDG_DATA_HOME:-~/.local/share}/nimla-demo.
# Nothing is ever written into the source tree. The demo operator is "demo"
# (tag D01, rights level 3); its password is NIMLA_DEMO_PASSWORD when set
# (stored again at every run), else one made up at the first run and printed
# once. Only its hash is stored.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
home=${NIMLA_DEMO_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/nimla-demo}
build=""
program=""
mode=run
placed=0
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --program) program=$2; shift 2 ;;
    --placed) placed=1; shift ;;
    --print-env) mode=env; shift ;;
    --stop) mode=stop; shift ;;
    --start-simulator) mode=simulator; shift ;;
    *) extra+=("$1"); shift ;;
  esac
done

say() { echo "demo: $*" >&2; }

stop_simulator() {
  local pidfile=$home/bench/simulator.pid
  if [ -f "$pidfile" ]; then
    local pid
    pid=$(cat "$pidfile")
    if kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    rm -f "$pidfile"
  fi
}

# Started afresh in the background; it writes the port map once its ports
# are up.
start_simulator() {
  stop_simulator
  mkdir -p "$home/bench"
  rm -f "$home/bench/ports.ini"
  "$build/station/bin/nimla-bench-sim" --dir "$home/bench" \
    --dyno COM6 --inverter COM7 --analyser COM3 --analyser COM4 --smoke COM5 \
    > "$home/bench/simulator.log" 2>&1 &
  echo $! > "$home/bench/simulator.pid"
  for _ in $(seq 50); do [ -e "$home/bench/ports.ini" ] && break; sleep 0.1; done
  if [ ! -e "$home/bench/ports.ini" ]; then
    say "the bench simulator did not start; see $home/bench/simulator.log"
    stop_simulator
    return 1
  fi
}

if [ "$mode" = stop ]; then
  stop_simulator
  exit 0
fi

if [ -z "$build" ]; then
  say "usage: prepare.sh --build BUILD-DIR [--program PROGRAM] [--placed | --print-env | --start-simulator] | --stop"
  exit 2
fi
build=$(cd "$build" && pwd)
case "$home" in
  "$here"*|"$(cd "$here/../.." && pwd)"/station*) say "NIMLA_DEMO_HOME must not be inside the source tree"; exit 2 ;;
esac
if [ "$mode" = simulator ]; then
  start_simulator
  exit
fi

need=(
  "$build/station/sysenv/SysENV.dll"
  "$build/station/bin/nimla-bench-sim"
  "$build/station/bin/nimla-add-operator"
  "$build/station/lib/DynoSerial.so"
  "$build/station/components/Brannoc.cal"
  "$build/station/components/Login.cal"
)
for f in "${need[@]}"; do
  if [ ! -e "$f" ]; then
    say "$f is missing: build the tree first (cmake --build $build)"
    exit 1
  fi
done

mkdir -p "$home/system" "$home/calib" "$home/markers" "$home/bench"
chmod 700 "$home"

# The station file, with this machine's paths.
ln -sf "$build/station/sysenv/SysENV.dll" "$home/system/SysENV.dll"
sed -e "s|@DATA@|$home|g" -e "s|@BUILD@|$build|g" -e "s|@PROGRAM@|${program:-$build/app/NimlaCalibManager}|g" \
  "$here/template/station.ini.in" > "$home/system/station.ini"

# Calibration data and the marker: created once, then the operator's own.
for f in calib.ini CalibResult.ini; do
  [ -e "$home/calib/$f" ] || cp "$here/template/$f" "$home/calib/$f"
done
[ -e "$home/markers/dyno_gas_flow.mrk" ] || cp "$here/template/dyno_gas_flow.mrk" "$home/markers/"

# The demo operator.
operators=$home/operators.ini
adder=$build/station/bin/nimla-add-operator
if [ -n "${NIMLA_DEMO_PASSWORD:-}" ]; then
  printf '%s\n' "$NIMLA_DEMO_PASSWORD" | "$adder" "$operators" demo D01 3
elif [ ! -e "$operators" ]; then
  password=$("$adder" --generate "$operators" demo D01 3)
  say "first run: the demo operator is \"demo\" with the password   $password"
  say "it is shown this once; $operators keeps only its hash."
  say "(set NIMLA_DEMO_PASSWORD to choose your own; delete $operators to get a new one)"
fi

# The bench simulator.
start_simulator || exit 1

export NIMLA_SYSTEM_DIR=$home/system
export NIMLA_STATION_FILE=$home/system/station.ini
export NIMLA_PORT_MAP=$home/bench/ports.ini
export NIMLA_OPERATOR_FILE=$operators

if [ "$mode" = env ]; then
  for v in NIMLA_SYSTEM_DIR NIMLA_STATION_FILE NIMLA_PORT_MAP NIMLA_OPERATOR_FILE; do
    printf 'export %s=%q\n' "$v" "${!v}"
  done
  printf 'export NIMLA_DEMO_HOME=%q\n' "$home"
  exit 0
fi

if [ -z "$program" ]; then
  say "--program is needed to run the manager"
  stop_simulator
  exit 2
fi
trap stop_simulator EXIT
say "station copy: $home   (bench state: $home/bench/bench-state.ini)"
if [ "$placed" -eq 1 ]; then
  # Border switch, left, top, width, height, rights level, operator name, tag.
  if [ ${#extra[@]} -eq 0 ]; then extra=(0 40 40 1100 760 3 demo D01); fi
  "$program" "${extra[@]}"
else
  "$program" "${extra[@]}"
fi
