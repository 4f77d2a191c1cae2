#!/usr/bin/env bash
# Runs demo_walk.py against the real program on the demo station: a private
# X server (Xvfb, real xcb platform), a D-Bus session whose accessibility bus
# is up before the program starts, the bench simulator, a fresh per-user
# station copy in a temporary directory.
#   run_demo_walk.sh SOURCE-DIR BUILD-DIR SCREENSHOT-DIR
set -euo pipefail
source_dir=$1
build_dir=$2
shots=$3

if [ -z "${E2E_INSIDE_SESSION:-}" ]; then
  mkdir -p "$shots"
  rm -f "$shots"/*.png "$shots"/manager.log
  work=$(mktemp -d /tmp/nimla-e2e-XXXXXX)
  cleanup() {
    NIMLA_DEMO_HOME=$work/home "$source_dir/station/demo/prepare.sh" --stop || true
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
  }
  trap cleanup EXIT
  exec 5> "$work/display"
  Xvfb -displayfd 5 -screen 0 1280x860x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  export DISPLAY=:$(head -n1 "$work/display")
  export NIMLA_DEMO_HOME=$work/home
  # A password for this run only; nothing of it is kept.
  NIMLA_DEMO_PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  export NIMLA_DEMO_PASSWORD
  eval "$("$source_dir/station/demo/prepare.sh" --build "$build_dir" --program "$build_dir/app/NimlaCalibManager" --print-env)"
  export E2E_PROGRAM=$build_dir/app/NimlaCalibManager E2E_SHOTS=$shots E2E_INSIDE_SESSION=1
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  status=0
  dbus-run-session -- "$0" "$@" || status=$?
  exit $status
fi

export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
/usr/libexec/at-spi-bus-launcher --launch-immediately > /dev/null 2>&1 &
bus=$!
trap 'kill $bus 2>/dev/null || true' EXIT
sleep 0.5
/usr/bin/python3 "$source_dir/tests/e2e/demo_walk.py"
