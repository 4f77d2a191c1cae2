#!/usr/bin/env bash
# Builds NimlaCalibManager and runs every test.
#   ./check.sh              the normal build (build/) and all its tests
#   ./check.sh --sanitize   the same with AddressSanitizer + UBSan (build-asan/)
#   ./check.sh --no-windows skip the 32-bit Windows build under Wine
set -euo pipefail
cd "$(dirname "$0")"

sanitize=0
windows=1
for arg in "$@"; do
  case "$arg" in
    --sanitize) sanitize=1 ;;
    --no-windows) windows=0 ;;
    *) echo "usage: $0 [--sanitize] [--no-windows]" >&2; exit 2 ;;
  esac
done

scripts/ensure-packages.sh

jobs=$(nproc)
if [ "$sanitize" -eq 1 ]; then
  dir=build-asan
  options=(-DNIMLA_SANITIZE=ON -DNIMLA_BUILD_BENCH=OFF)
else
  dir=build
  options=()
fi

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${options[@]}"
cmake --build "$dir" -j "$jobs"
ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300

if [ "$windows" -eq 1 ] && [ "$sanitize" -eq 0 ] && [ -x scripts/check-windows.sh ]; then
  scripts/check-windows.sh
fi
