#!/usr/bin/env bash
# Builds the 32-bit Windows core (platform, the presentation arithmetic,
# SysENV, components, devices, the manager core and their tests) with the
# i686 mingw cross compiler and runs every test under Wine in a temporary
# prefix: quiet, headless, wineserver stopped at the end. The window tests
# (tests/win32/template_shell_walk.sh, tests/win32/manager_walk.sh) bring
# their own virtual display and prefix each and end both; the Windows
# program's station check (tests/win32/station_check.sh) needs no display.
# Installs the cross compiler and 32-bit Wine first when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${NIMLA_WIN32_BUILD_DIR:-$root/build-win32}

scripts/ensure-windows-packages.sh

# A prefix of our own, thrown away at the end; no display, no dialogs.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/nimla-wine-XXXXXX")
prefix=$scratch/prefix
export NIMLA_WINEPREFIX=$prefix NIMLA_WINE_LOCPATH=$scratch/locale
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# The first start makes the prefix (scripts/wine-run.sh); do it once, before
# the build runs test programs to list their cases and before tests start
# side by side.
scripts/wine-run.sh cmd /c exit >/dev/null 2>&1 || true

# NIMLA_JOBS caps the parallel jobs on a machine shared with other builds.
jobs=${NIMLA_JOBS:-$(nproc)}
[ "$jobs" -gt 8 ] && jobs=8
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-w64-mingw32.cmake" \
  -DNIMLA_BUILD_UI=OFF -DNIMLA_BUILD_BENCH=OFF >/dev/null
# The core beneath the front ends (the manager core driven through a
# recording view against the 32-bit fixtures), the presentation arithmetic
# both front ends share, and their tests; the Windows front end's resources
# with the driver and the template shell that prove them; the Windows program
# itself and the screen component its walk (tests/win32/manager_walk.sh, on a
# display and prefix of its own like the shell's) loads; the demo station's
# Windows pieces (SysENV stand-in, components, login, device libraries over
# Windows serial) with the bench simulator, a Linux program built with the
# host's compiler that they reach through the prefix's COM links.
targets=(platform_tests presentation_tests sysenv_tests component_tests devices_tests manager_tests
  manager_core_tests
  win32_resource_tests nimla_template_shell nimla_win32_driver NimlaCalibManager win32_fixture_screen)
targets+=(station_Brannoc station_Fyrdel station_Pomvel station_Skaldor station_Quelmir station_Tirrow station_Marrowin station_CalibTools station_components_win32_tests)
targets+=(nimla_notice_check)
targets+=(nimla_console_parent)
targets+=(station_Login nimla-add-operator station_login_file_tests station_login_window_tests)
targets+=(station_sysenv station_DynoSerial station_Inverter station_GasBench station_SmokeBench station_devices_tests nimla_host_bench_sim)
known=$(cmake --build "$build" --target help)
for t in "${targets[@]}"; do
  if ! grep -q "^$t:" <<<"$known"; then
    echo "check-windows: the Windows build has no target $t" >&2
    exit 1
  fi
done
cmake --build "$build" -j "$jobs" --target "${targets[@]}"
# gtest_discover_tests stands in a placeholder for every test program that was
# not built: those are the Linux-only ones.
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300 -E '_NOT_BUILT$'
station/components/login/tests/login_walk.sh "$build"
tests/win32/demo_walk.sh "$build"
