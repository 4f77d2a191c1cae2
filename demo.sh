#!/usr/bin/env bash
# Builds NimlaCalibManager and starts it against the bundled demo station.
#   ./demo.sh           a plain start: the operator logs in
#   ./demo.sh --placed  a placed start, as the line's main program starts it
#   ./demo.sh --windows [--placed]
#                       the 32-bit Windows program and station under Wine
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

if [ "${1:-}" = --windows ]; then
  shift
  exec station/demo/windows-demo.sh "$@"
fi

scripts/ensure-packages.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build -j "$(nproc)"

program=build/app/NimlaCalibManager
if [ ! -x "$program" ]; then
  echo "demo.sh: $program was not built" >&2
  exit 1
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "demo.sh: no display; starting a virtual one (Xvfb :77). Connect a VNC viewer or set DISPLAY to see it." >&2
  Xvfb :77 -screen 0 1280x800x24 >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null || true' EXIT
  export DISPLAY=:77
  sleep 1
fi

if [ -x station/demo/prepare.sh ]; then
  # Prepares the per-user copy of the demo station, starts the bench
  # simulator, and prints the environment the manager needs.
  exec station/demo/prepare.sh --build "$root/build" --program "$root/$program" "$@"
fi

echo "demo.sh: the demo station is not there yet; starting the manager on its own." >&2
exec "$program" "$@"
