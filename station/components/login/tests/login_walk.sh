#!/usr/bin/env bash
# The Windows login component's window under Wine, on a virtual display and
# in a prefix of its own: station_login_window_tests loads Login.cal and
# drives its window from another thread while ExtDoModal runs it.
#
# usage: login_walk.sh <Windows build dir>
set -euo pipefail
build=$1
tests_exe=$build/station/components/login/tests/station_login_window_tests.exe
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
wine_run=$root/scripts/wine-run.sh
[ -f "$tests_exe" ] || { echo "FAIL: no $tests_exe" >&2; exit 1; }

# shellcheck source=../../../../tests/win32/walk_scratch.sh
source "$root/tests/win32/walk_scratch.sh"
walk_scratch nimla-login-walk
cleanup() {
  walk_teardown
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# shellcheck source=../../../../tests/win32/walk_display.sh
source "$root/tests/win32/walk_display.sh"

# No window manager runs on the virtual display: windows Wine thinks one
# manages wait seconds for it on every close.
"$wine_run" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 || true

echo "-- the login window, driven from another thread"
# GoogleTest's own output carries GBK texts from the window: shown as UTF-8.
status=0
"$wine_run" "$tests_exe" 2>&1 | iconv -f GBK -t UTF-8 -c || status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || fail "the login window's tests ended with $status"
echo "login walk done in $(( $(date +%s) - started )) s"
