#!/usr/bin/env bash
# The Windows setup program's round trip under Wine, as CI runs it after the
# Debian packages' (.ci/run): builds the setup program (target nimla_setup of
# the 32-bit Windows build, scripts/check-windows.sh's build directory), then
# in one fresh prefix in code page 936 and on a virtual display of its own,
# twice (the manager alone into a folder named in Chinese, given with /D=;
# with the demo station into the default folder):
#   - installs silently (/S) and checks every staged file, the uninstall key
#     in Add/Remove Programs and the Start-menu entries are there;
#   - starts the installed program: the station check (--check-station
#     --json) and the window. The manager alone finds no SysENV.dll in the
#     system folder (a station brings its own) and says so; through the demo's
#     starter it meets the demo's own, found nowhere near the program;
#   - uninstalls silently and checks that the install folder (all but a file
#     of the station's own put there), the Start-menu entries and the
#     uninstall key are gone.
# The demo is added by a second run over an install of the manager alone;
# last, the starter copied away from any manager ends with 9 and says why.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${NIMLA_WIN32_BUILD_DIR:-$root/build-win32}
wine_run=$root/scripts/wine-run.sh
started_all=$(date +%s)

if ! command -v makensis >/dev/null 2>&1; then
  if [ "$(id -u)" -eq 0 ]; then sudo=(); elif command -v sudo >/dev/null 2>&1; then sudo=(sudo); else
    echo "check-installer: makensis is missing (Debian package nsis); run as root or install sudo" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends nsis
fi
for tool in wine i686-w64-mingw32-g++-posix Xvfb iconv python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "check-installer: $tool is missing; scripts/check-windows.sh installs the Windows build's tools" >&2
    exit 1
  fi
done

jobs=${NIMLA_JOBS:-$(nproc)}
[ "$jobs" -gt 8 ] && jobs=8
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-w64-mingw32.cmake" \
    -DNIMLA_BUILD_UI=OFF -DNIMLA_BUILD_BENCH=OFF >/dev/null
else
  # The tree may have been configured before makensis was installed above:
  # configuring again looks for a tool the cache holds as not found.
  cmake -S "$root" -B "$build" >/dev/null
fi
cmake --build "$build" -j "$jobs" --target nimla_setup nimla_win32_driver nimla_template_shell
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
setup=$build/NimlaCalibManager-$version-setup.exe
stage=$build/packaging/windows/stage
driver_exe=$build/tests/win32/nimla_win32_driver.exe
shell_exe=$build/tests/win32/nimla_template_shell.exe
[ -f "$setup" ] || { echo "check-installer: no $setup" >&2; exit 1; }

# The starter and its station file look for the demo's pieces where the
# build tree has them (DemoStarter.cpp): a piece staged elsewhere would be
# installed and never found.
misplaced=$(cd "$stage/demo" && find . -type f \( -iname 'SysENV*.dll' -a ! -path './demo/station/sysenv/*' \
  -o -iname '*.cal' -a ! -path './demo/station/components/*' \) | tr '\n' ' ')
[ -z "$misplaced" ] || { echo "check-installer: demo pieces outside the starter's layout: $misplaced" >&2; exit 1; }

# shellcheck source=../tests/win32/walk_scratch.sh
source "$root/tests/win32/walk_scratch.sh"
walk_scratch nimla-installer
# A locale of its own too, whatever the caller's.
export NIMLA_WINE_LOCPATH=$scratch/locale
prefix=$NIMLA_WINEPREFIX
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  walk_teardown
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "-- $* (at $(( $(date +%s) - started_all )) s)"; }
# C:\a\b as the Unix path inside the prefix.
unix_path() {
  local p=${1#[Cc]:\\}
  printf '%s/drive_c/%s' "$prefix" "${p//\\//}"
}
# shellcheck source=../tests/win32/walk_display.sh
source "$root/tests/win32/walk_display.sh"
# No window manager runs on the virtual display: windows Wine takes for
# managed wait for one on every close.
"$wine_run" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 || true

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\NimlaCalibManager'
menu=$prefix/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/NimlaCalibManager
# reg.exe writes to a pipe in the ANSI code page.
reg_value() {
  "$wine_run" reg query "$uninstall_key" /v "$1" 2>/dev/null | iconv -f GBK -t UTF-8 |
    sed -n "s/^ *$1 *REG_[A-Z_]* *//p" | tr -d '\r'
}
# Whether a shortcut leads to the file: its link target is kept as the
# shell was given it, in UTF-16 or in the ANSI code page.
link_to() {
  python3 -c 'import sys; b=open(sys.argv[1],"rb").read(); t=sys.argv[2]
sys.exit(0 if t.encode("utf-16-le") in b or t.encode("gbk") in b else 1)' "$1" "$2"
}
# The station check's JSON facts, one query each: json <file> <python expression over j>
json() { python3 -c 'import json,sys; j=json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' "$1" "$2"; }

# round <label> <install folder, Windows path> <with demo: 0|1> <setup arguments...>
round() {
  local label=$1 folder=$2 demo=$3
  shift 3
  local dir
  dir=$(unix_path "$folder")
  local started
  started=$(date +%s)

  step "$label: silent install ($*)"
  "$wine_run" "$setup" "$@" || fail "the setup program ended with $?"
  [ -f "$dir/uninstall.exe" ] || fail "no uninstaller in $dir"
  local file
  while IFS= read -r -d '' file; do
    cmp -s "$stage/manager/$file" "$dir/$file" || fail "$file is not installed as staged"
  done < <(cd "$stage/manager" && find . -type f -print0)
  if [ "$demo" -eq 1 ]; then
    while IFS= read -r -d '' file; do
      cmp -s "$stage/demo/$file" "$dir/$file" || fail "the demo's $file is not installed as staged"
    done < <(cd "$stage/demo" && find . -type f -print0)
    link_to "$menu/标定管理工具 演示站.lnk" "$folder\demo\NimlaDemo.exe" ||
      fail "no Start-menu entry for the demo leading to its starter"
  else
    [ ! -e "$dir/demo" ] || fail "the demo was installed without being chosen"
    [ ! -e "$menu/标定管理工具 演示站.lnk" ] || fail "a demo Start-menu entry without the demo"
  fi
  link_to "$menu/标定管理工具.lnk" "$folder\NimlaCalibManager.exe" ||
    fail "no Start-menu entry for the manager leading to its program"
  # Nothing of a station's beside the program, where the loader looks first.
  [ -z "$(find "$dir" -maxdepth 1 -iname 'SysENV*.dll')" ] || fail "a SysENV library lies beside the program"

  [ "$(reg_value DisplayName)" = NimlaCalibManager ] || fail "DisplayName reads \"$(reg_value DisplayName)\""
  [ "$(reg_value DisplayVersion)" = "$version" ] || fail "DisplayVersion reads \"$(reg_value DisplayVersion)\""
  [ "$(reg_value InstallLocation)" = "$folder" ] || fail "InstallLocation reads \"$(reg_value InstallLocation)\""
  [ "$(reg_value UninstallString)" = "\"$folder\\uninstall.exe\"" ] ||
    fail "UninstallString reads \"$(reg_value UninstallString)\""
  [ "$(reg_value QuietUninstallString)" = "\"$folder\\uninstall.exe\" /S" ] ||
    fail "QuietUninstallString reads \"$(reg_value QuietUninstallString)\""

  local program=$dir/NimlaCalibManager.exe sysenv
  if [ "$demo" -eq 1 ]; then
    program=$dir/demo/NimlaDemo.exe
    sysenv="$folder\\demo\\station\\sysenv\\SysENV.dll"
  else
    sysenv='C:\windows\system32\SysENV.dll'
  fi
  step "$label: the installed station check"
  local status=0
  "$wine_run" "$program" --check-station --json </dev/null >"$scratch/check.json" 2>"$scratch/check.err" || status=$?
  [ "$status" -le 1 ] || { cat "$scratch/check.err" >&2; fail "the station check ended with $status"; }
  [ "$(json "$scratch/check.json" 'j["sysenv"]["path"]')" = "$sysenv" ] ||
    fail "the check looked for SysENV at $(json "$scratch/check.json" 'j["sysenv"]["path"]'), not $sysenv"
  local has_sysenv=0
  [ -f "$(unix_path "$sysenv")" ] && has_sysenv=1
  if [ "$has_sysenv" -eq 1 ]; then
    [ "$(json "$scratch/check.json" 'j["sysenv"]["loads"]')" = True ] || fail "the installed SysENV.dll does not load"
    # The version the station file gives the program's file, not the
    # manager's own fallback "Ver ...": the record names the installed program.
    local given
    given=$(sed -n 's/^NimlaCalibManager\.exe=//p' "$dir/demo/template/station.ini.in" | tr -d '\r')
    [ "$(json "$scratch/check.json" 'j["sysenv"]["managerVersion"]')" = "$given" ] ||
      fail "the manager version reads $(json "$scratch/check.json" 'j["sysenv"]["managerVersion"]'), not the station file's $given"
  else
    [ "$status" -eq 1 ] || fail "the check passed without a SysENV.dll"
    [ "$(json "$scratch/check.json" 'j["sysenv"]["present"]')" = False ] || fail "the check found a SysENV.dll that is not there"
  fi
  if [ "$demo" -eq 1 ]; then
    local home station_file
    home=$prefix/drive_c/users/$(id -un)/AppData/Local/NimlaDemo
    station_file=$home/station.ini
    [ -f "$station_file" ] || fail "the starter wrote no station file in $home"
    ! grep -q '@[A-Z]*@' "$station_file" || fail "the station file keeps a placeholder: $(grep '@[A-Z]*@' "$station_file")"
    grep -qxF "componentDir=$folder\\demo\\station\\components" "$station_file" ||
      fail "the station file names another component folder: $(grep componentDir "$station_file")"
    [ -f "$home/calib/calib.ini" ] && [ -f "$home/markers/dyno_gas_flow.mrk" ] ||
      fail "the starter did not seed the per-user calibration data and marker"
    if [ -f "$dir/demo/station/bin/nimla-add-operator.exe" ]; then
      # The first start made the demo operator and said its password once;
      # the file keeps only its hash.
      local password
      password=$(iconv -f GBK -t UTF-8 <"$scratch/check.err" | sed -n 's/.*the password   \([^ ]*\).*/\1/p; s/.*密码为   \([^ ]*\).*/\1/p' | tr -d '\r')
      [ -n "$password" ] || fail "the first start said no demo password: $(cat "$scratch/check.err")"
      [ -f "$home/operators.ini" ] || fail "the starter made no operator file"
      tr -d '\r' <"$home/operators.ini" | grep -qx 'Name=demo' || fail "the operator file holds no demo operator"
      ! grep -qF -- "$password" "$home/operators.ini" || fail "the operator file holds the password in the clear"
      "$wine_run" "$program" --check-station --json </dev/null >/dev/null 2>"$scratch/again.err" || true
      ! grep -q 'password\|密码' "$scratch/again.err" || fail "a second start said a password again"
    fi
    if [ "$has_sysenv" -eq 1 ]; then
      # Every component the demo installs is found where the record says and loads.
      local cal name
      for cal in "$dir"/demo/station/components/*.cal; do
        [ -e "$cal" ] || continue
        name=$(basename "$cal")
        case "$name" in
          Brannoc.cal|Fyrdel.cal|Pomvel.cal|Skaldor.cal|Quelmir.cal|Tirrow.cal|Marrowin.cal)
            [ "$(json "$scratch/check.json" "[c for c in j['components'] if c['file']=='$name'][0]['loads']")" = True ] ||
              fail "the installed demo's $name does not load" ;;
        esac
      done
    fi
  fi

  step "$label: the installed program's window"
  if [ "$has_sysenv" -eq 1 ]; then
    # The line's placed start, through the starter as the Start-menu entry does.
    "$wine_run" "$program" 0 0 0 851 587 3 demo D01 >"$scratch/program.out" 2>&1 &
    program_pid=$!
    if [ -z "$(find "$dir/demo/station/lib" -maxdepth 1 -iname '*.dll' 2>/dev/null)" ]; then
      # A demo without device libraries yet: the manager says so and goes on.
      local notice
      notice=$(driver_utf8 answer CalibManager 1 30000) || fail "no message about the missing device libraries"
      case "$notice" in *通讯库加载失败*) ;; *) fail "the program's message reads \"$notice\"" ;; esac
    fi
    driver wait-window NIMLA_CALIB 30000 || fail "the installed program showed no window"
    driver click NIMLA_CALIB 1015
    driver answer CalibManager 1 10000 >/dev/null || fail "no exit question"
    driver wait-gone NIMLA_CALIB 10000 || fail "OK did not end the window"
    status=0
    wait "$program_pid" || status=$?
    program_pid=
    [ "$status" -eq 0 ] || fail "the installed program ended with $status"
  else
    # A station's SysENV.dll is its own: the program says it is missing and ends.
    "$wine_run" "$program" >"$scratch/program.out" 2>&1 &
    program_pid=$!
    local text
    # No caption is given: the system's own, "Error" in the user's language.
    text=$(driver_utf8 answer 错误 1 30000) || fail "the installed program showed no message about SysENV.dll"
    case "$text" in *系统库不存在或者版本错误!*) ;; *) fail "the program's message reads \"$text\"" ;; esac
    status=0
    wait "$program_pid" || status=$?
    program_pid=
    [ "$status" -eq 255 ] || fail "the program ended with $status after the missing SysENV.dll, not -1"
  fi

  if [ "$demo" -eq 0 ]; then
    # The template shell carries the manager's title, which is all the setup
    # program and the uninstaller look for.
    step "$label: setup and uninstall refused while a manager window is up"
    "$wine_run" "$shell_exe" 102 >/dev/null 2>&1 &
    program_pid=$!
    driver wait-window NIMLA_CALIB 30000 || fail "the template shell showed no window"
    status=0
    "$wine_run" "$setup" /S "/D=$folder" || status=$?
    [ "$status" -eq 2 ] || fail "the setup program beside a running manager ended with $status, not 2"
    # In place (_?=), so that it is the uninstaller's own status that comes back.
    status=0
    "$wine_run" "$dir/uninstall.exe" /S "_?=$folder" || status=$?
    [ "$status" -eq 2 ] || fail "the uninstaller beside a running manager ended with $status, not 2"
    [ -f "$dir/NimlaCalibManager.exe" ] && [ -f "$dir/uninstall.exe" ] || fail "a refused run removed files"
    [ "$(reg_value DisplayName)" = NimlaCalibManager ] || fail "a refused run removed the uninstall key"
    driver click NIMLA_CALIB 1015
    driver answer CalibManager 1 10000 >/dev/null || fail "no exit question from the template shell"
    wait "$program_pid" || true
    program_pid=
  fi

  step "$label: silent uninstall"
  # A file of the station's own in the install folder stays, and so does the
  # folder that holds it; everything the setup program put there goes.
  local own="$dir/station/own.ini"
  if [ "$demo" -eq 0 ]; then
    mkdir -p "$dir/station"
    printf '[Station]\r\n' >"$own"
  fi
  "$wine_run" "$dir/uninstall.exe" /S || fail "the uninstaller ended with $?"
  # It goes on from a copy of itself in the temporary folder, so that it can
  # remove its own file: the call returns at once. The key goes last.
  local deadline=$(( $(date +%s) + 60 ))
  while "$wine_run" reg query "$uninstall_key" >/dev/null 2>&1; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "the uninstall key is left"
    sleep 0.2
  done
  [ ! -e "$menu" ] || fail "left in the Start menu: $(find "$menu" | tr '\n' ' ')"
  if [ "$demo" -eq 0 ]; then
    local left
    left=$(cd "$dir" && find . -mindepth 1 | sort | tr '\n' ' ')
    [ "$left" = "./station ./station/own.ini " ] || fail "the uninstall left \"$left\" instead of the station's own file"
    rm -r "$dir"
  else
    [ ! -e "$dir" ] || fail "left after the uninstall: $(find "$dir" | tr '\n' ' ')"
  fi
  echo "$label: round trip in $(( $(date +%s) - started )) s"
}

# The demo round keeps to an ASCII folder: under Wine 8, GetEnvironmentVariableA
# cuts a value holding double-byte characters short (by one byte for each),
# and the manager reads NIMLA_SYSTEM_DIR through it.
round "manager alone" 'C:\标定站\NimlaCalibManager' 0 /S '/D=C:\标定站\NimlaCalibManager'
# A station that has the manager and adds the demo later: the second run
# over the first, one uninstall for both.
step "the manager alone into the default folder, before the demo is added"
"$wine_run" "$setup" /S || fail "the setup program ended with $?"
[ ! -e "$(unix_path 'C:\Program Files\NimlaCalibManager')/demo" ] || fail "the demo was installed without being chosen"
round "with the demo" 'C:\Program Files\NimlaCalibManager' 1 /S /DEMO
step "the demo's starter with no manager beside it"
lonely=$prefix/drive_c/lonely/demo
mkdir -p "$lonely"
cp "$stage/demo/demo/NimlaDemo.exe" "$lonely/"
status=0
"$wine_run" "$lonely/NimlaDemo.exe" --check-station </dev/null >/dev/null 2>"$scratch/lonely.err" || status=$?
[ "$status" -eq 9 ] || fail "the starter without a manager ended with $status, not 9"
grep -qF 'C:\lonely\NimlaCalibManager.exe' "$scratch/lonely.err" ||
  fail "the starter's message names no missing manager: $(cat "$scratch/lonely.err")"

echo "check-installer: both round trips passed in $(( $(date +%s) - started_all )) s (setup program $(du -k "$setup" | cut -f1) KiB)"
