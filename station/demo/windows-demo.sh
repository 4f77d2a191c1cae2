#!/usr/bin/env bash
# ./demo.sh --windows: builds the Windows program and the Windows station
# pieces in scripts/check-windows.sh's build directory with its toolchain
# (only what the demo needs), then runs the manager on the demo station under
# Wine (prepare-windows.sh), on the user's display or a virtual one.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
build=${NIMLA_WIN32_BUILD_DIR:-$root/build-win32}

# The host's build tools (the bench simulator is a Linux program), then the
# cross compiler, Wine and the rest of what the Windows build needs.
scripts/ensure-packages.sh
scripts/ensure-windows-packages.sh
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-w64-mingw32.cmake" \
  -DNIMLA_BUILD_UI=OFF -DNIMLA_BUILD_BENCH=OFF >/dev/null
# The station's components and login come with their own targets when this
# tree has them; the rest are always there.
wanted=(NimlaCalibManager station_sysenv station_DynoSerial station_Inverter station_GasBench station_SmokeBench
  nimla_host_bench_sim station_Brannoc station_Fyrdel station_Pomvel station_Skaldor station_Quelmir
  station_Tirrow station_Marrowin station_CalibTools station_Login nimla-add-operator)
known=$(cmake --build "$build" --target help)
targets=()
for t in "${wanted[@]}"; do
  grep -q "^$t:" <<<"$known" && targets+=("$t")
done
jobs=${NIMLA_JOBS:-$(nproc)}
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

if [ -z "${DISPLAY:-}" ]; then
  # A free display number of the server's own choosing.
  displayfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null || true; rm -f "$displayfile"' EXIT
  for _ in $(seq 1 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
  [ -s "$displayfile" ] || { echo "demo.sh --windows: the virtual display did not start" >&2; exit 1; }
  export DISPLAY=:$(cat "$displayfile")
  echo "demo.sh --windows: no display; started a virtual one ($DISPLAY). Connect a VNC viewer or set DISPLAY to see it." >&2
fi
station/demo/prepare-windows.sh --build "$build" "$@"
