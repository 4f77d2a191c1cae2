#!/usr/bin/env bash
# The first window test of the Windows build: the template shell shows dialogs
# 102 and 100 from the resources under Wine on a virtual display of its own,
# and the driver, a separate Windows program in the same prefix, checks every
# control against the template table, photographs the window, presses
# buttons (by message and with the X server's pointer), posts the tool
# message and answers the exit question.
#
# usage: template_shell_walk.sh <TemplateShell.exe> <driver.exe> <screenshot dir>
set -euo pipefail
shell_exe=$1 driver_exe=$2 shots=$3
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../scripts/wine-run.sh
mkdir -p "$shots"

# A prefix and a display of its own: the console tests' prefix runs with no
# display at all, and Wine's desktop keeps the display it first started on.
# shellcheck source=walk_scratch.sh
source "$here/walk_scratch.sh"
walk_scratch nimla-win32-gui
shell_pid=
cleanup() {
  [ -n "$shell_pid" ] && kill "$shell_pid" 2>/dev/null || true
  walk_teardown
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "-- $*"; }

# shellcheck source=walk_display.sh
source "$here/walk_display.sh"
# A picture of the window has more than the few colours of an empty or
# black capture: the glyphs' smoothing alone brings dozens.
screenshot() {
  local name=$1 title=$2 colours
  driver screenshot "$title" "$shots/$name.bmp" >/dev/null || fail "no screenshot of $title"
  colours=$(convert "$shots/$name.bmp" -format %k info:)
  [ "$colours" -gt 16 ] || fail "the screenshot of $title has only $colours colours"
  convert "$shots/$name.bmp" "$shots/$name.png" && rm -f "$shots/$name.bmp"
}

step "dialog 102 as the main window"
"$wine_run" "$shell_exe" 102 &
shell_pid=$!
driver wait-window NIMLA_CALIB 60000 || fail "the shell's window did not appear"
driver check-template NIMLA_CALIB 102 || fail "dialog 102 differs from its template"
# The undressed title strip: every pixel the colour of its band from white
# towards black, as the shared arithmetic lays the bands out.
driver check-strip NIMLA_CALIB 1020 bands >"$shots/strip-bands.txt" || fail "$(cat "$shots/strip-bands.txt")"
[ "$(driver_utf8 text NIMLA_CALIB 1001)" = "力矩校准" ] || fail "button 1001 does not read 力矩校准 in GBK"
driver_utf8 controls NIMLA_CALIB >"$shots/controls-102.txt"
grep -q $'^1016\tButton\t0\t0\t' "$shots/controls-102.txt" || fail "1016 is not listed hidden and disabled"
screenshot template-102 NIMLA_CALIB

step "presses, refusals and the tool message"
driver click NIMLA_CALIB 1001
driver wait-text NIMLA_CALIB 1014 "pressed 1001" 5000 || fail "the press of 1001 did not arrive"
expect_status 3 click NIMLA_CALIB 1008
expect_status 3 click NIMLA_CALIB 1016
driver post NIMLA_CALIB 0x46E 2 5
driver wait-text NIMLA_CALIB 1014 "message 0x46E 2 5" 5000 || fail "the posted tool message did not arrive"
# A real pointer through the X server, as an operator presses.
read -r x y < <(driver centre NIMLA_CALIB 1003)
DISPLAY=$NIMLA_WINE_DISPLAY xdotool mousemove "$x" "$y" click 1
driver wait-text NIMLA_CALIB 1014 "pressed 1003" 5000 || fail "the pointer's press of 1003 did not arrive"

step "the exit question, cancelled then confirmed"
driver click NIMLA_CALIB 1015
question=$(driver_utf8 answer CalibManager 2 10000) || fail "no exit question to cancel"
[ "$question" = "确定要退出标定操作 , 确定(退出),取消" ] || fail "the exit question reads \"$question\""
driver wait-text NIMLA_CALIB 1014 "exit cancelled" 5000 || fail "Cancel did not come back to the window"
driver click NIMLA_CALIB 1015
driver answer CalibManager 1 10000 >/dev/null || fail "no exit question to confirm"
driver wait-gone NIMLA_CALIB 10000 || fail "OK did not end the run"
status=0
wait "$shell_pid" || status=$?
shell_pid=
[ "$status" -eq 0 ] || fail "the shell ended with $status"

step "dialog 100, the about box"
"$wine_run" "$shell_exe" 100 &
shell_pid=$!
driver wait-window "关于 NimlaCalibManager" 30000 || fail "the about box did not appear"
driver check-template "关于 NimlaCalibManager" 100 || fail "dialog 100 differs from its template"
screenshot template-100 "关于 NimlaCalibManager"
driver click "关于 NimlaCalibManager" 1
driver wait-gone "关于 NimlaCalibManager" 10000 || fail "确定 did not close the about box"
wait "$shell_pid" || fail "the shell ended badly after the about box"
shell_pid=

echo "walk done in $(( $(date +%s) - started )) s; screenshots in $shots"
