#!/usr/bin/env bash
# The Debian packages' round trip: builds them from a Release build
# (build-package/), installs them, starts the installed manager on the
# installed demo station (offscreen), and removes them again, leaving nothing.
#   scripts/check-package.sh            dpkg -i and dpkg --purge on this machine (root)
#   scripts/check-package.sh --extract  dpkg -x into a temporary root instead
# Without root the second form is taken. Parallel jobs: NIMLA_JOBS, else nproc.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-package
jobs=${NIMLA_JOBS:-$(nproc)}
manager_pkg=nimla-calib-manager
demo_pkg=nimla-calib-manager-demo

mode=install
[ "$(id -u)" -eq 0 ] || mode=extract
for arg in "$@"; do
  case "$arg" in
    --extract) mode=extract ;;
    *) echo "usage: $0 [--extract]" >&2; exit 2 ;;
  esac
done

say() { echo "check-package: $*" >&2; }
fail() { say "FAIL: $*"; exit 1; }

# dpkg-shlibdeps and file(1) are what CPack derives the dependencies with.
"$root/scripts/ensure-packages.sh" dpkg-dev file

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DNIMLA_BUILD_TESTS=OFF -DNIMLA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
version=$(dpkg-deb -f "$build"/${manager_pkg}_*.deb Version)
arch=$(dpkg --print-architecture)
manager_deb=$build/${manager_pkg}_${version}_${arch}.deb
demo_deb=$build/${demo_pkg}_${version}_${arch}.deb
[ -f "$manager_deb" ] && [ -f "$demo_deb" ] || fail "cpack made $(ls "$build"/*.deb)"

# --- what the packages hold and declare ------------------------------------

contents() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's|^\./|/|; s|/$||'; }
expect_in() {
  local deb=$1; shift
  local listing
  listing=$(contents "$deb")
  for path in "$@"; do
    grep -qxF "$path" <<< "$listing" || fail "$(basename "$deb") lacks $path"
  done
}
expect_in "$manager_deb" /usr/bin/NimlaCalibManager /usr/lib/nimla \
  /usr/share/applications/NimlaCalibManager.desktop \
  /usr/share/icons/hicolor/scalable/apps/nimla-calib-manager.svg
station=/usr/lib/nimla-demo/station
expect_in "$demo_deb" /usr/bin/nimla-demo "$station/sysenv/SysENV.dll" \
  "$station/bin/nimla-bench-sim" "$station/bin/nimla-add-operator" "$station/demo/prepare.sh" \
  "$station/demo/template/station.ini.in" "$station/components/Login.cal" "$station/components/CalibTools.cal" \
  "$station/lib/DynoSerial.so" "$station/lib/Inverter.so" "$station/lib/GasBench.so" "$station/lib/SmokeBench.so"
[ -z "$(contents "$manager_deb" | grep -v '^/usr')" ] || fail "$manager_pkg installs outside /usr"
[ -z "$(contents "$demo_deb" | grep -v '^/usr')" ] || fail "$demo_pkg installs outside /usr"
# The station's SysENV.dll goes into /usr/lib/nimla; a package of ours there
# would stand in the way of it.
if grep -q '^/usr/lib/nimla/' <<< "$(contents "$demo_deb")"; then fail "$demo_pkg puts files into /usr/lib/nimla"; fi

# Every Qt library an installed program or library links must be named by a
# package in Depends (as dpkg -S finds it on this machine).
check_qt_depends() {
  local deb=$1 unpacked depends needed lib file pkg
  unpacked=$(mktemp -d)
  dpkg-deb -x "$deb" "$unpacked"
  depends=$(dpkg-deb -f "$deb" Depends)
  needed=$(find "$unpacked" -type f -exec sh -c 'file -b "$1" | grep -q ^ELF && readelf -d "$1"' _ {} \; |
    sed -n 's/.*Shared library: \[\(libQt6[^]]*\)\].*/\1/p' | sort -u)
  [ -n "$needed" ] || fail "$(basename "$deb"): no Qt library found among its files"
  for lib in $needed; do
    # Read to the end: an early exit would kill the writer (pipefail).
    file=$(ldconfig -p | awk -v l="$lib" '$1 == l && !seen {print $NF; seen = 1}')
    [ -n "$file" ] || fail "$lib is not installed here"
    pkg=$(dpkg -S "$(readlink -f "$file")" | sed -n '1s/:.*//p')
    grep -Eq "(^|, )$pkg( |,|$)" <<< "$depends" || fail "$(basename "$deb") links $lib ($pkg) but Depends is: $depends"
  done
  rm -rf "$unpacked"
}
check_qt_depends "$manager_deb"
check_qt_depends "$demo_deb"
grep -qF "$manager_pkg (= $version)" <<< "$(dpkg-deb -f "$demo_deb" Depends)" || fail "$demo_pkg does not depend on $manager_pkg $version"

# --- install ----------------------------------------------------------------

work=$(mktemp -d /tmp/nimla-package-XXXXXX)
manager_pid=""
ours_before=$(find /usr /opt -iname '*nimla*' 2>/dev/null | sort || true)
cleanup() {
  [ -n "$manager_pid" ] && kill -KILL "$manager_pid" 2>/dev/null || true
  if [ -n "${prefix:-}" ] && [ -x "$prefix/bin/nimla-demo" ]; then
    NIMLA_DEMO_HOME=$work/home/.local/share/nimla-demo "$prefix/bin/nimla-demo" --stop || true
  fi
  if [ "$mode" = install ]; then
    rm -f /usr/lib/nimla/SysENV.dll
    dpkg --purge "$demo_pkg" "$manager_pkg" >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}

if [ "$mode" = install ]; then
  for p in "$manager_pkg" "$demo_pkg"; do
    if grep -q installed <<< "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)"; then
      fail "$p is installed on this machine already; remove it first (dpkg --purge $p)"
    fi
  done
  # The check puts a SysENV.dll there and removes it: never on a station.
  [ ! -e /usr/lib/nimla ] || fail "/usr/lib/nimla exists on this machine; the check leaves a station's system directory alone (use --extract)"
  trap cleanup EXIT
  dpkg -i "$manager_deb" "$demo_deb" >/dev/null
  prefix=/usr
  installed=$(dpkg -L "$manager_pkg" "$demo_pkg" | grep '^/' | sort -u)
else
  trap cleanup EXIT
  dpkg -x "$manager_deb" "$work/root"
  dpkg -x "$demo_deb" "$work/root"
  prefix=$work/root/usr
fi

# The desktop entry names a program and an icon that are there.
desktop=$prefix/share/applications/NimlaCalibManager.desktop
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
[ -x "$prefix/bin/$exec_name" ] || fail "the desktop entry starts $exec_name, which is not installed"
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon_name.svg" ] || fail "the desktop entry's icon $icon_name is not installed"

# --- start the installed manager on the installed demo station -------------

export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
unset NIMLA_DEMO_HOME NIMLA_DEMO_PASSWORD NIMLA_SYSTEM_DIR NIMLA_STATION_FILE NIMLA_PORT_MAP NIMLA_OPERATOR_FILE
export QT_QPA_PLATFORM=offscreen
cd "$work"
program=$prefix/bin/NimlaCalibManager
eval "$("$prefix/bin/nimla-demo" --print-env 2> "$work/demo.log")" || { cat "$work/demo.log" >&2; fail "nimla-demo --print-env"; }
[ "$NIMLA_DEMO_HOME" = "$XDG_DATA_HOME/nimla-demo" ] || fail "the per-user copy went to $NIMLA_DEMO_HOME"
simulator=$(cat "$NIMLA_DEMO_HOME/bench/simulator.pid")
[ "$(readlink -f "/proc/$simulator/exe")" = "$(readlink -f "$prefix/lib/nimla-demo/station/bin/nimla-bench-sim")" ] ||
  fail "the running simulator is not the installed one"

# The window runs in a child of the started program (its supervisor).
mapped() {
  local pid
  for pid in "$1" $(pgrep -P "$1" 2>/dev/null || true); do
    grep -qF "$2" "/proc/$pid/maps" 2>/dev/null && return 0
  done
  return 1
}

# start_and_serve SYSENV-FILE: a placed start that must come up, take a tool
# request over its channel (open only once the window is built) and load the
# installed SysENV-FILE, device libraries and tool component; then it is ended.
start_and_serve() {
  local sysenv=$1
  "$program" 0 0 0 851 587 3 demo D01 > "$work/manager.log" 2>&1 &
  manager_pid=$!
  local served=0
  for _ in $(seq 200); do
    kill -0 "$manager_pid" 2>/dev/null || break
    if "$program" --post-message 0x46E 5 1 2>/dev/null; then served=1; break; fi
    sleep 0.1
  done
  [ "$served" -eq 1 ] || { cat "$work/manager.log" >&2; fail "the installed manager did not come up and serve"; }
  local want=("$sysenv" "$prefix/lib/nimla-demo/station/lib/DynoSerial.so"
    "$prefix/lib/nimla-demo/station/lib/Inverter.so" "$prefix/lib/nimla-demo/station/lib/GasBench.so"
    "$prefix/lib/nimla-demo/station/lib/SmokeBench.so" "$prefix/lib/nimla-demo/station/components/CalibTools.cal")
  for lib in "${want[@]}"; do
    for _ in $(seq 100); do mapped "$manager_pid" "$lib" && break; sleep 0.05; done
    mapped "$manager_pid" "$lib" || { cat "$work/manager.log" >&2; fail "the manager has not loaded $lib"; }
  done
  kill -TERM "$manager_pid"
  wait "$manager_pid" 2>/dev/null || true
  manager_pid=""
}

# As the demo runs for a user: the system directory is the per-user copy's.
start_and_serve "$prefix/lib/nimla-demo/station/sysenv/SysENV.dll"
say "the installed manager served on the installed demo station"

if [ "$mode" = install ]; then
  # As a station runs: no setting, the station's own SysENV.dll in the
  # install's lib/nimla, which the program must find by itself.
  cp "$prefix/lib/nimla-demo/station/sysenv/SysENV.dll" /usr/lib/nimla/SysENV.dll
  demo_system_dir=$NIMLA_SYSTEM_DIR
  unset NIMLA_SYSTEM_DIR
  start_and_serve /usr/lib/nimla/SysENV.dll
  export NIMLA_SYSTEM_DIR=$demo_system_dir
  rm -f /usr/lib/nimla/SysENV.dll
  say "the installed manager found SysENV.dll in /usr/lib/nimla"
fi

"$prefix/bin/nimla-demo" --stop
# A process that ended but is not yet reaped still answers kill -0.
state=$(awk '{print $3}' "/proc/$simulator/stat" 2>/dev/null || true)
[ -z "$state" ] || [ "$state" = Z ] || fail "nimla-demo --stop left the simulator running"
cd "$root"

# --- remove -----------------------------------------------------------------

if [ "$mode" = install ]; then
  dpkg --purge "$demo_pkg" "$manager_pkg" >/dev/null
  for p in "$manager_pkg" "$demo_pkg"; do
    if dpkg -L "$p" >/dev/null 2>&1; then fail "$p is still installed"; fi
  done
  while read -r path; do
    [ -e "$path" ] || [ -L "$path" ] || continue
    # Shared directories (/usr/bin, /usr/share/applications) stay with their owners.
    if [ -d "$path" ] && [ ! -L "$path" ] && dpkg -S "$path" >/dev/null 2>&1; then continue; fi
    fail "$path is left after removal"
  done <<< "$installed"
  ours_after=$(find /usr /opt -iname '*nimla*' 2>/dev/null | sort || true)
  [ "$ours_after" = "$ours_before" ] || fail "left in /usr or /opt: $(comm -13 <(echo "$ours_before") <(echo "$ours_after"))"
  say "removed; nothing of the packages is left in /usr or /opt"
fi
say "OK: $(basename "$manager_deb"), $(basename "$demo_deb")"
