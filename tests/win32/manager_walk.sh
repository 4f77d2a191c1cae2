#!/usr/bin/env bash
# The manager's own window under Wine on a virtual display of its own, driven
# from outside by the Win32 test driver against a station of 32-bit recording
# fixtures: a placed start (geometry, no login, the buttons' states with no
# marker file there), a launch pressed by message with the device calls in
# order, the tool message posted by another program reaching the tool
# component, initialise removing the loss data and not one byte more, the
# exit confirmed and the end flag written; a second instance bringing the
# first forward and ending; a plain start refused for its rights, then one
# logging in through the login component; a placed start offering what its
# one marker serves; the supervisor
# bringing the window back after its process is killed inside a component's
# screen (the component named, the bench made safe) and after a fault in a
# component's own screen (same
# arguments, login kept, the bench made safe once more from a process of its
# own, the fault log) and giving up after the third fault within a minute.
#
# usage: manager_walk.sh <NimlaCalibManager.exe> <driver.exe> <screenshot dir>
#          <function> <login> <tool> <data> <serial> <inverter> <bench> <smoke bench> <SysENV dir>
#          <TemplateShell.exe> <screen component> <NoticeCheck.exe>
set -euo pipefail
manager_exe=$1 driver_exe=$2 shots=$3
fx_function=$4 fx_login=$5 fx_tool=$6 fx_data=$7
fx_serial=$8 fx_inverter=$9 fx_bench=${10} fx_smoke=${11} sysenv_dir=${12} shell_exe=${13} fx_screen=${14} notice_exe=${15}
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../scripts/wine-run.sh
mkdir -p "$shots"

# shellcheck source=walk_scratch.sh
source "$here/walk_scratch.sh"
walk_scratch nimla-win32-manager
manager_pid= shell_pid= pids=()
cleanup() {
  [ -n "$manager_pid" ] && kill "$manager_pid" 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "$shell_pid" ] && kill "$shell_pid" 2>/dev/null || true
  walk_teardown
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; [ -f "${calls:-}" ] && { echo "call log:" >&2; cat "$calls" >&2; }; exit 1; }
step() { echo "-- $*"; }
# Wine's drive Z: is the Unix root.
winpath() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }

# shellcheck source=walk_display.sh
source "$here/walk_display.sh"
# The station: components under the station's names, the data directory,
# the station file the SysENV stand-in reads, one call log for all.
station=$scratch/station
components=$station/components calib=$station/calib calls=$station/calls.log markers=$station/markers
mkdir -p "$components" "$calib" "$markers"
for name in Brannoc Fyrdel Pomvel Skaldor Quelmir Tirrow; do cp "$fx_function" "$components/$name.cal"; done
cp "$fx_data" "$components/Marrowin.cal"
cp "$fx_login" "$components/Login.cal"
cp "$fx_tool" "$components/Tool.cal"
{
  printf '[SysEnv]\r\n'
  printf 'componentDir=%s\r\n' "$(winpath "$components")"
  printf 'calibDataDir=%s\r\n' "$(winpath "$calib")"
  printf 'serialLibPath=%s\r\n' "$(winpath "$fx_serial")"
  printf 'inverterLibPath=%s\r\n' "$(winpath "$fx_inverter")"
  printf 'benchLibPath=%s\r\n' "$(winpath "$fx_bench")"
  printf 'smokeBenchLibPath=%s\r\n' "$(winpath "$fx_smoke")"
  printf 'dynoPortSettings=COM1,9600,NONE,8,1\r\n'
  printf 'inverterPortSettings=COM2,19200,EVEN,7,2\r\n'
  printf 'analyserPortSettings=COM3,9600,NONE,8,1\r\n'
  printf 'flowMeterPortSettings=COM4,9600,NONE,8,1\r\n'
  printf 'benchAuxPortSettings=COM5,4800,NONE,8,1\r\n'
  printf 'smokeMeterPortSettings=COM6,9600,NONE,8,1\r\n'
  printf 'loginComponentPath=%s\r\n' "$(winpath "$components/Login.cal")"
  printf 'toolComponentPath=%s\r\n' "$(winpath "$components/Tool.cal")"
  printf 'toolScreenText=screen-text\r\n'
  printf 'managerFilePath=%s\r\n' "$(winpath "$manager_exe")"
  # Every marker named, none there: a walk step makes the one it wants.
  for key in markerDynoGas markerDynoSmokeA markerDynoSmokeB markerSmoke markerDynoGasFlow markerDyno markerGas; do
    printf '%s=%s\r\n' "$key" "$(winpath "$markers/$key.mrk")"
  done
  printf '[Versions]\r\n[Texts]\r\n'
} >"$station/station.ini"
export NIMLA_STATION_FILE=$(winpath "$station/station.ini")
export NIMLA_SYSTEM_DIR=$(winpath "$sysenv_dir")
export NIMLA_COMPONENT_CALL_LOG=$(winpath "$calls") NIMLA_DEVICE_CALL_LOG=$(winpath "$calls")
export NIMLA_LOGIN_RIGHTS=2
export NIMLA_END_FLAG_FILE=$(winpath "$calib/CalibEnd.flg")

# The call log's lines without Windows line ends, from line $1 on.
calls_from() { tail -n +"$1" "$calls" 2>/dev/null | tr -d '\r'; }
wait_call() {
  local from=$1 line=$2 deadline=$(( $(date +%s) + 10 ))
  until calls_from "$from" | grep -qxF -- "$line"; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "no call \"$line\" in the log"
    sleep 0.1
  done
}
log_lines() { [ -f "$calls" ] && wc -l <"$calls" || echo 0; }

step "a placed start: its geometry, no login"
"$wine_run" "$manager_exe" 0 40 40 900 700 3 demo D01 &
manager_pid=$!
driver wait-window NIMLA_CALIB 60000 || fail "the manager's window did not appear"
[ "$(driver rect NIMLA_CALIB)" = "40 40 900 700" ] || fail "the placed window is at $(driver rect NIMLA_CALIB)"
[ "$(driver property NIMLA_CALIB NimlaCalibManager)" = "1" ] || fail "the window lacks its property"
[ "$(driver_utf8 text NIMLA_CALIB 1019)" = "demo[D01]3" ] || fail "the operator line reads $(driver_utf8 text NIMLA_CALIB 1019)"
calls_from 1 | grep -q '^ExtDoModal' && fail "a placed start called the login component"
driver_utf8 controls NIMLA_CALIB >"$shots/manager-controls.txt"
# The buttons' enabled and visible flags as two digits, from a controls list.
expect_states() {  # list want what id...
  local list=$1 want=$2 what=$3 id got; shift 3
  for id in "$@"; do
    got=$(awk -F'\t' -v id="$id" '$1 == id { print $3 $4 }' "$list")
    [ "$got" = "$want" ] || fail "button $id is $got (enabled, visible), not $want, $what"
  done
}
# With every marker file named and none there, a placed start offers no
# function: the column is off, initialise and return stay on, 1016 hidden.
expect_states "$shots/manager-controls.txt" 01 "with no marker" 1001 1003 1004 1005 1006 1007 1010 1011 1012 1013 1018 1008
expect_states "$shots/manager-controls.txt" 11 "with no marker" 1021 1015
expect_states "$shots/manager-controls.txt" 00 "with no marker" 1016
expect_status 3 click NIMLA_CALIB 1001
# The layout scaler took the template's controls to the placed size: the
# outermost frame, the template's whole area, now ends inside the window.
read -r fw fh < <(awk -F'\t' '$1 == -1 { w = $5 + $7; h = $6 + $8 } END { print w, h }' "$shots/manager-controls.txt")
[ "$fw" -le 900 ] && [ "$fh" -le 700 ] && [ "$fw" -gt 850 ] && [ "$fh" -gt 600 ] \
  || fail "the outer frame reaches $fw x $fh in a 900 x 700 window"
driver screenshot NIMLA_CALIB "$shots/manager-placed.bmp" >/dev/null || fail "no screenshot"
convert "$shots/manager-placed.bmp" "$shots/manager-placed.png" && rm -f "$shots/manager-placed.bmp"
# The dressed title strip: its text fitted large in flat blue, none of it
# outside the strip.
read -r sx sy sw sh < <(awk -F'\t' '$1 == 1020 { print $5, $6, $7, $8 }' "$shots/manager-controls.txt")
blue_in() { convert "$shots/manager-placed.png" -crop "$1" +repage txt:- | grep -c '#0000FF' || true; }
strip_blue=$(blue_in "${sw}x${sh}+${sx}+${sy}")
below_blue=$(blue_in "${sw}x200+${sx}+$(( sy + sh + 4 ))")
[ "$strip_blue" -gt 500 ] || fail "the title strip shows $strip_blue blue pixels"
[ "$below_blue" -eq 0 ] || fail "blue text reaches below the strip ($below_blue pixels)"
# The skinned background and the dressed strip, pixel by pixel against the
# tiles the shared arithmetic places: bitmap 159 from the client area's
# corner wherever no control lies, and from the strip's own corner under its
# blue text.
driver check-background NIMLA_CALIB >"$scratch/background.txt" || fail "$(cat "$scratch/background.txt")"
driver check-strip NIMLA_CALIB 1020 dressed >"$scratch/strip.txt" || fail "$(cat "$scratch/strip.txt")"
# The operator line's text in the default dialog font (no loginset.ini in
# the working directory: 12 points), for the font step further on.
read -r _ _ default_ink_width default_ink_height < <(driver ink NIMLA_CALIB 1019)
[ "$default_ink_width" -gt 20 ] || fail "the operator line shows no blue text"

step "the buttons' looks: disabled, under the pointer, the tooltip"
# The icons are drawn in two colours: normal, and the hover colour for the
# icon under the mouse; the caption under the mouse is RGB(200, 128, 0).
normal=1f4e79 hover=c87800 hover_caption=c88000
count() { driver colour-count NIMLA_CALIB "$1" "$2"; }
pointer() { DISPLAY=$NIMLA_WINE_DISPLAY xdotool mousemove "$1" "$2"; }
wait_count() {  # id colour test value: polls until the count passes the test
  local id=$1 colour=$2 op=$3 value=$4 deadline=$(( $(date +%s) + 5 )) n
  while :; do
    n=$(count "$id" "$colour")
    [ "$n" "$op" "$value" ] && return 0
    [ "$(date +%s)" -lt "$deadline" ] || fail "button $id shows $n pixels of #$colour (wanted $op $value)"
    sleep 0.1
  done
}
# Return is enabled and shows its normal icon; the disabled torque button
# shows its icon greyed, none of it in the icon's colour.
[ "$(count 1015 $normal)" -gt 20 ] || fail "the return button shows no normal icon"
[ "$(count 1015 $hover)" -eq 0 ] || fail "the return button shows its hover icon with no pointer over it"
[ "$(count 1001 $normal)" -eq 0 ] || fail "the disabled torque button shows its icon in colour"
[ "$(count 1001 808080)" -gt 20 ] || fail "the disabled torque button shows no greyed icon"
read -r x y < <(driver centre NIMLA_CALIB 1015)
pointer "$x" "$y"
wait_count 1015 $hover -gt 20
[ "$(count 1015 $normal)" -eq 0 ] || fail "the return button shows both icons under the pointer"
[ "$(driver_utf8 tooltip - 5000)" = "返回" ] || fail "the return button's tooltip is not 返回"
# Initialise has the focus: its dotted mark is drawn in the hover caption's
# colour already; under the pointer the caption takes that colour too.
resting=$(count 1021 $hover_caption)
[ "$resting" -gt 20 ] || fail "the focused initialise button shows no focus mark"
read -r x y < <(driver centre NIMLA_CALIB 1021)
pointer "$x" "$y"
# Leaving one button for another: the first goes back to its normal icon.
wait_count 1015 $hover -eq 0
wait_count 1021 $hover_caption -gt $(( resting + 20 ))
[ "$(driver_utf8 tooltip - 5000)" = "初始化" ] || fail "the initialise button's tooltip is not 初始化"
driver screenshot NIMLA_CALIB "$shots/manager-hover.bmp" >/dev/null || fail "no screenshot under the pointer"
convert "$shots/manager-hover.bmp" "$shots/manager-hover.png" && rm -f "$shots/manager-hover.bmp"
read -r x y < <(driver centre NIMLA_CALIB 1020)
pointer "$x" "$y"
wait_count 1021 $hover_caption -eq "$resting"

step "the credits scroll in the host area"
first=$(driver signature NIMLA_CALIB 1009)
deadline=$(( $(date +%s) + 5 ))
until [ "$(driver signature NIMLA_CALIB 1009)" != "$first" ]; do
  [ "$(date +%s)" -lt "$deadline" ] || fail "the host area did not change in 5 s"
  sleep 0.1
done
echo "placed start in $(( $(date +%s) - started )) s"

step "a second instance brings the first forward and ends"
# Another program's window in front first: the about box of the template shell.
"$wine_run" "$shell_exe" 100 >/dev/null 2>&1 &
shell_pid=$!
driver wait-window "关于 NimlaCalibManager" 30000 || fail "the other program's window did not appear"
deadline=$(( $(date +%s) + 10 ))
until driver foreground "关于 NimlaCalibManager"; do
  [ "$(date +%s)" -lt "$deadline" ] || fail "the other program's window did not come in front"
  sleep 0.2
done
expect_status 3 foreground NIMLA_CALIB
status=0
timeout 60 "$wine_run" "$manager_exe" || status=$?
[ "$status" -eq 0 ] || fail "the second instance ended with $status"
kill -0 "$manager_pid" 2>/dev/null || fail "the first instance ended"
driver foreground NIMLA_CALIB || fail "the first instance's window is not in front"
driver click "关于 NimlaCalibManager" 1
wait "$shell_pid" || fail "the other program ended badly"
shell_pid=

step "the tool message posted by another program"
status=0
"$wine_run" "$manager_exe" --post-message 0x46E 12 >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "the sender took two numbers (status $status)"
from=$(( $(log_lines) + 1 ))
"$wine_run" "$manager_exe" --post-message 0x46E 3 2 || fail "the sender did not post to the running window"
wait_call "$from" "ExtRelease()"
calls_from "$from" | iconv -f GBK -t UTF-8 >"$scratch/tool.txt"
grep -qxF "ExtUseDB(0)" "$scratch/tool.txt" || fail "the tool component was not told its data use"
grep -qx 'ExtPrintScreen(静态力标定,screen-text,.*)' "$scratch/tool.txt" || fail "the tool screen was not shown for function 2"
[ "$(driver_utf8 text NIMLA_CALIB 1020)" = "变负荷测试" ] || fail "the title strip reads $(driver_utf8 text NIMLA_CALIB 1020)"

step "initialise: cancelled, then confirmed; only the loss data goes"
# The calibration files as a station keeps them: CRLF, GBK comments and
# values, the loss section between two others in one and last (its header in
# other letters) in the other, a key of its name elsewhere. Removing the
# section must leave every other byte as it was. No blank line and no blanks
# around '=': the platform's own API under Wine drops those on any write, the
# reviewed difference the platform's profile tests state.
gbk_file() { printf "$2" | iconv -f UTF-8 -t GBK >"$1"; }
calib_text='; 标定数据, 请勿手工修改\r\n[TORQUECALIB]\r\nFactor=1.025\r\n'
calib_loss='[SUPERLOSEPOWER]\r\nLossPower=3.20\r\n; 寄生损耗\r\nTime=2026-12-18 09:00:00\r\n'
calib_rest='[COASTDOWN]\r\n; 滑行结果\r\nSUPERLOSEPOWER=kept\r\nSpeed=48\r\n'
result_text='[CalibResult]\r\nOperator=测试员\r\n'
result_loss='[SuperLosePower]\r\nLossPower=3.10\r\n'
gbk_file "$calib/calib.ini" "$calib_text$calib_loss$calib_rest"
gbk_file "$calib/CalibResult.ini" "$result_text$result_loss"
cp "$calib/calib.ini" "$scratch/calib.before" && cp "$calib/CalibResult.ini" "$scratch/result.before"
gbk_file "$scratch/calib.expected" "$calib_text$calib_rest"
gbk_file "$scratch/result.expected" "$result_text"
driver click NIMLA_CALIB 1021 || fail "initialise is not pressable"
question=$(driver_utf8 answer 初始化系统 2 10000) || fail "no initialise question to cancel"
[ "$question" = $'1.删除损耗数据\n\r' ] || fail "the initialise question reads \"$question\""
# A message the window's thread answers only once back in a loop: a taken
# Cancel's removal, were there one, would have run before it.
driver text NIMLA_CALIB 1019 >/dev/null || fail "the window did not answer after Cancel"
driver wait-window 初始化系统结束 0 2>/dev/null && fail "Cancel went on to initialise"
cmp "$scratch/calib.before" "$calib/calib.ini" || fail "Cancel changed calib.ini"
cmp "$scratch/result.before" "$calib/CalibResult.ini" || fail "Cancel changed CalibResult.ini"
driver click NIMLA_CALIB 1021 || fail "initialise is not pressable after Cancel"
driver answer 初始化系统 1 10000 >/dev/null || fail "no initialise question to confirm"
done_text=$(driver_utf8 answer 初始化系统结束 1 10000) || fail "no closing message after initialise"
[ "$done_text" = $'已经进行初始化如下项目\n\r\n\r1.删除损耗数据\n\r' ] || fail "the closing message reads \"$done_text\""
cmp "$scratch/calib.expected" "$calib/calib.ini" || fail "calib.ini after initialise: $(od -c "$calib/calib.ini")"
cmp "$scratch/result.expected" "$calib/CalibResult.ini" || fail "CalibResult.ini after initialise: $(od -c "$calib/CalibResult.ini")"

step "the exit, cancelled then confirmed; the end flag"
driver click NIMLA_CALIB 1015
question=$(driver_utf8 answer CalibManager 2 10000) || fail "no exit question to cancel"
[ "$question" = "确定要退出标定操作 , 确定(退出),取消" ] || fail "the exit question reads \"$question\""
driver wait-window NIMLA_CALIB 2000 || fail "Cancel ended the window"
[ -e "$calib/CalibEnd.flg" ] && fail "the end flag was written on Cancel"
confirm_exit "to confirm"
expect_clean_end "after the confirmed exit"

step "the sender with no window to post to"
status=0
"$wine_run" "$manager_exe" --post-message 0x46E 3 2 >/dev/null 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "the sender gave $status with no window running"

step "a plain start refused for its rights: the refusal, no window, no end flag"
# The end flag of the exit before is still there: the refused start deletes
# it before the login and, ending without an exit, writes none.
[ -e "$calib/CalibEnd.flg" ] || fail "no end flag left from the exit before"
from=$(( $(log_lines) + 1 ))
NIMLA_LOGIN_RIGHTS=-1 "$wine_run" "$manager_exe" &
manager_pid=$!
driver wait-window 提示 60000 || fail "no refusal after a login with rights -1"
driver wait-window NIMLA_CALIB 0 2>/dev/null && fail "the window was shown to an operator without rights"
refusal=$(driver_utf8 answer 提示 1 1000) || fail "the refusal could not be answered"
[ "$refusal" = "抱歉,权限限制,无法操作!" ] || fail "the refusal reads \"$refusal\""
status=0
wait "$manager_pid" || status=$?
manager_pid=
[ "$status" -eq 0 ] || fail "the refused start ended with $status"
[ "$(driver count NIMLA_CALIB)" = "0" ] || fail "a window is left (or came back) after the refusal"
[ -e "$calib/CalibEnd.flg" ] && fail "the refused start left an end flag"
# Refused before the device libraries: only the login component was called.
[ "$(calls_from "$from")" = "$(printf '%s\n' 'ExtDoModal(rights=-1)' 'ExtStop()')" ] \
  || fail "the refused start called: $(calls_from "$from")"

step "the next plain start logs in, a press launches the torque function"
rm -f "$calib/CalibEnd.flg"
from=$(( $(log_lines) + 1 ))
"$wine_run" "$manager_exe" &
manager_pid=$!
driver wait-window NIMLA_CALIB 60000 || fail "the manager's window did not appear on a plain start"
calls_from "$from" | grep -qx 'ExtDoModal(rights=-1)' || fail "the plain start did not log in"
[ "$(driver_utf8 text NIMLA_CALIB 1019)" = "login-op[login-tag]2" ] || fail "the operator line reads $(driver_utf8 text NIMLA_CALIB 1019)"
from=$(( $(log_lines) + 1 ))
driver click NIMLA_CALIB 1001 || fail "1001 is not pressable after the login"
wait_call "$from" "CloseFreb()"
calls_from "$from" | grep -E '^(SetSerial|OpenSerial|OpenFreb|SendFreb|ExtShow|CloseSerial|CloseFreb)' >"$scratch/launch.txt"
[ "$(sed -E 's/^ExtShow\(1,.*\)$/ExtShow(1,...)/' "$scratch/launch.txt")" = "$(printf '%s\n' \
  'SetSerial(COM1,9600,8,1,NONE)' 'OpenSerial()' 'OpenFreb(COM2)' 'SendFreb(50.00)' \
  'ExtShow(1,...)' 'ExtShow returned' 'CloseSerial()' 'CloseFreb()')" ] \
  || fail "the launch's calls were: $(cat "$scratch/launch.txt")"
confirm_exit "after the launch"
expect_clean_end "after the launch and the exit"

step "twenty starts at once: one window, in the working directory's dialog font, offering what its marker serves"
rm -f "$calib/CalibEnd.flg"
# One marker there, for a dynamometer with gas bench and flow meter: the
# dynamometer's functions, exhaust gas, flow and warm-up are offered; smoke
# (no smoke marker), 1008 (never) and 1016 (never on a placed start) are not.
: >"$markers/markerDynoGasFlow.mrk"
# loginset.ini in the directory the program starts in: 24 points, twice the
# default, for every control the placed start's layout scaler moves.
printf '[DLGFONT]\r\nFONTSIZE=240\r\n' >"$station/loginset.ini"
pids=()
for _ in $(seq 1 20); do
  (cd "$station" && exec "$wine_run" "$manager_exe" 0 40 40 900 700 3 demo D01) >/dev/null 2>&1 &
  pids+=($!)
done
driver wait-window NIMLA_CALIB 60000 || fail "none of the twenty starts showed a window"
deadline=$(( $(date +%s) + 90 ))
while :; do
  left=0
  for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && left=$(( left + 1 )); done
  [ "$left" -le 1 ] && break
  [ "$(date +%s)" -lt "$deadline" ] || fail "$left of the twenty starts still run"
  sleep 0.2
done
[ "$left" -eq 1 ] || fail "no start kept its window"
[ "$(driver count NIMLA_CALIB)" = "1" ] || fail "$(driver count NIMLA_CALIB) windows after twenty starts"
driver controls NIMLA_CALIB >"$scratch/marker-controls.txt"
expect_states "$scratch/marker-controls.txt" 11 "with markerDynoGasFlow" 1001 1003 1004 1005 1012 1013 1018 1006 1007 1011 1021 1015
expect_states "$scratch/marker-controls.txt" 01 "with markerDynoGasFlow" 1010 1008
expect_states "$scratch/marker-controls.txt" 00 "with markerDynoGasFlow" 1016
rm -f "$markers/markerDynoGasFlow.mrk"
read -r _ _ ink_width ink_height < <(driver ink NIMLA_CALIB 1019)
[ $(( ink_width * 10 )) -ge $(( default_ink_width * 17 )) ] && [ "$ink_height" -gt "$default_ink_height" ] \
  || fail "the operator line's text is ${ink_width}x$ink_height in 24 points, ${default_ink_width}x$default_ink_height in 12"
echo "operator line: ${default_ink_width}x$default_ink_height in 12 points, ${ink_width}x$ink_height in 24"
rm -f "$station/loginset.ini"
confirm_exit "after the twenty starts"
for pid in "${pids[@]}"; do
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "a start of the twenty ended with $status"
done

step "a component's own screen: no second call while it runs"
for name in Brannoc Fyrdel Pomvel Skaldor Quelmir Tirrow; do cp "$fx_screen" "$components/$name.cal"; done
"$wine_run" "$manager_exe" &
manager_pid=$!
driver wait-window NIMLA_CALIB 60000 || fail "the manager's window did not appear with the screen component"
from=$(( $(log_lines) + 1 ))
driver click NIMLA_CALIB 1001
driver wait-window FIXTURE_SCREEN 20000 || fail "the component's screen did not show"
# The screen covers the host area: once it has drawn itself, the credits
# behind it draw nothing there (they move a pixel every 40 ms, so a capture
# twice alike is the screen's alone).
covered=$(driver signature NIMLA_CALIB 1009) deadline=$(( $(date +%s) + 5 ))
until [ "$(driver signature NIMLA_CALIB 1009)" = "$covered" ]; do
  [ "$(date +%s)" -lt "$deadline" ] || fail "the host area kept changing under the component's screen"
  covered=$(driver signature NIMLA_CALIB 1009)
done
for _ in 1 2 3; do
  [ "$(driver signature NIMLA_CALIB 1009)" = "$covered" ] || fail "something moved over the component's screen"
done
# While the component's loop runs the column is off, and a close request is
# not taken: no exit question comes.
expect_status 3 click NIMLA_CALIB 1003
driver post NIMLA_CALIB 0x0010 0 0
if driver answer CalibManager 2 1500 >/dev/null 2>&1; then fail "a close request was taken during the screen"; fi
driver post FIXTURE_SCREEN 0x0111 1 0
wait_call "$from" "CloseFreb()"
[ "$(calls_from "$from" | grep -c '^ExtShow(')" -eq 1 ] || fail "a press during the screen launched again: $(calls_from "$from")"
calls_from "$from" | grep -qxF "ExtShow returned" || fail "the screen's call did not return"
confirm_exit "after the screen"
wait "$manager_pid" || fail "the manager ended badly after the screen"
manager_pid=

step "the window process killed inside a component's screen: bench safe, named, the window back"
# The program the line started supervises: the window runs in a second
# process of it with the same command line and comes back from a new one.
# Wine shows a process's argv in /proc; this walk's are the ones in its
# prefix, the isolated bench-safety process aside.
manager_processes() {
  local pid
  for pid in $(pgrep -f 'NimlaCalibManager\.exe'); do
    grep -qz "^WINEPREFIX=$NIMLA_WINEPREFIX\$" "/proc/$pid/environ" 2>/dev/null || continue
    tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | head -1 | grep -q 'NimlaCalibManager\.exe$' || continue
    tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | sed -n 2p | grep -qx -- '--nimla-isolated-role' && continue
    echo "$pid"
  done
}
arguments_of() { tr '\0' '\n' <"/proc/$1/cmdline" | tail -n +2; }
window_process() {
  local pid
  for pid in $(manager_processes); do
    [ "$pid" != "$supervisor" ] && { echo "$pid"; return 0; }
  done
  return 1
}
# Until the window process that was there is gone and a new one shows the window.
wait_new_window() {
  local old=$1 what=$2 now deadline=$(( $(date +%s) + 60 ))
  while :; do
    now=$(window_process || true)
    [ -n "$now" ] && [ "$now" != "$old" ] && driver wait-window NIMLA_CALIB 100 2>/dev/null && return 0
    [ "$(date +%s)" -lt "$deadline" ] || fail "the window did not come back after $what: $(cat "$scratch/supervisor.err")"
    sleep 0.2
  done
}
# The supervisor's own bench calls, from log line $1 on: after the ExtShow,
# and after the window's own CloseFreb when it made one ($2 window-closed).
supervisor_bench_calls() {
  calls_from "$1" | sed -n '/^ExtShow(/,$p' >"$scratch/after-end.txt"
  if [ "$2" = window-closed ]; then
    sed -n '/^CloseFreb()$/,$p' "$scratch/after-end.txt" | sed 1d
  else
    cat "$scratch/after-end.txt"
  fi
}
expect_supervisor_bench_calls() {
  local call
  supervisor_bench_calls "$1" "$2" >"$scratch/supervisor-calls.txt"
  for call in 'OpenFreb(COM2)' 'CloseFreb()' 'SetSerial(COM1,9600,8,1,NONE)' 'OpenSerial()' 'CloseSerial()'; do
    grep -qxF "$call" "$scratch/supervisor-calls.txt" \
      || fail "the supervisor did not call $call after $3: $(tr '\n' ' ' <"$scratch/after-end.txt")"
  done
}
fault_log=$calib/CalibManagerFault.log
rm -f "$fault_log"
"$wine_run" "$manager_exe" 2>"$scratch/supervisor.err" &
manager_pid=$!
driver wait-window NIMLA_CALIB 60000 || fail "the manager's window did not appear for the kill"
supervisor=$(pgrep -P "$manager_pid" | head -1)
[ -n "$supervisor" ] || fail "no supervisor process"
from=$(( $(log_lines) + 1 ))
driver click NIMLA_CALIB 1001
driver wait-window FIXTURE_SCREEN 20000 || fail "the component's screen did not show for the kill"
window=$(window_process) || fail "no window process"
# Killed outright, as a component's exit() ends it: nothing of the window
# runs to stop the rollers; only the supervisor can.
kill -KILL "$window"
wait_new_window "$window" "the kill"
notice=$(driver_utf8 answer CalibManager 1 20000) || fail "no notice after the kill"
[[ "$notice" == *"在组件 Brannoc.cal 中异常结束"* ]] || fail "the notice after the kill reads: $notice"
calls_from "$from" | grep -qxF "ExtShow returned" && fail "the killed screen returned"
expect_supervisor_bench_calls "$from" window-killed "the kill"
tr -d '\r' <"$fault_log" | grep -q 'supervisor: manager (plain start) ended abnormally: exit status [0-9]* library=.*\\Brannoc\.cal$' \
  || fail "the fault log does not name the component the window was in: $(cat "$fault_log")"
driver click NIMLA_CALIB 1015
driver answer CalibManager 1 10000 >/dev/null || fail "no exit question after the kill"
status=0
wait "$manager_pid" || status=$?
manager_pid=
[ "$status" -eq 0 ] || fail "the supervisor ended with $status after a confirmed exit"
[ -z "$(manager_processes)" ] || fail "manager processes are left after the exit: $(manager_processes)"

step "a fault inside the component's own screen: bench safe, reported, the window back"
rm -f "$fault_log"
from=$(( $(log_lines) + 1 ))
# Arguments a plain start does not read, there to be carried: a blank, a
# quote, a trailing backslash.
NIMLA_COMPONENT_MODE=fault-in-screen "$wine_run" "$manager_exe" "a b" 'c"d' 'e\' 2>"$scratch/supervisor.err" &
manager_pid=$!
driver wait-window NIMLA_CALIB 60000 || fail "the manager's window did not appear for the fault"
# wine-run.sh runs the program it is given as its own child.
supervisor=$(pgrep -P "$manager_pid" | head -1)
[ -n "$supervisor" ] || fail "no supervisor process"
[ "$(manager_processes | wc -l)" -eq 2 ] || fail "not a supervisor and a window: $(manager_processes)"
expected_arguments=$(printf '%s\n' "a b" 'c"d' 'e\')
[ "$(calls_from "$from" | grep -c '^ExtDoModal')" -eq 1 ] || fail "the plain start did not log in once"
faults=0
for round in 1 2 3; do
  window=$(window_process) || fail "no window process in round $round"
  [ "$(arguments_of "$window")" = "$expected_arguments" ] \
    || fail "the window process runs with $(arguments_of "$window" | tr '\n' ' ') in round $round"
  round_from=$(( $(log_lines) + 1 ))
  driver click NIMLA_CALIB 1001 || fail "1001 is not pressable in round $round"
  faults=$(( faults + 1 ))
  [ "$round" -eq 3 ] && break
  # The window goes with its process and comes back from a new one.
  wait_new_window "$window" "fault $round"
  notice=$(driver_utf8 answer CalibManager 1 20000) || fail "no notice after the restart in round $round"
  grep -qF "Brannoc.cal" <<<"$notice" || fail "the notice does not name the component: $notice"
  calls_from "$round_from" | grep -q '^ExtDoModal' && fail "the restart asked for the login again"
  [ "$(driver_utf8 text NIMLA_CALIB 1019)" = "login-op[login-tag]2" ] \
    || fail "the operator line reads $(driver_utf8 text NIMLA_CALIB 1019) after the restart"
  calls_from "$round_from" | grep -qxF "ExtShow returned" && fail "the faulting screen returned"
  # The window stopped the inverter itself; then the supervisor, in a
  # process of its own, opened and closed the inverter and the port again.
  expect_supervisor_bench_calls "$round_from" window-closed "fault $round"
  # The window's own line names the component; the supervisor's follows it.
  tr -d '\r' <"$fault_log" >"$scratch/fault-log.txt"
  [ "$(grep -c 'library=.*\\Brannoc\.cal entry=ExtShow ' "$scratch/fault-log.txt")" -eq "$round" ] \
    || fail "the fault log does not name the component for fault $round: $(cat "$scratch/fault-log.txt")"
  [ "$(grep -c 'supervisor: manager (plain start) ended abnormally: exit status 75, after the unsafe fault it reported$' \
      "$scratch/fault-log.txt")" -eq "$round" ] || fail "the fault log lacks the supervisor's line: $(cat "$scratch/fault-log.txt")"
done

step "the third fault within a minute: no restart"
limit=$(driver_utf8 answer CalibManager 1 60000) || fail "no notice that the restarts stopped"
grep -qF "不再自动重新启动" <<<"$limit" || fail "the last notice reads: $limit"
status=0
wait "$manager_pid" || status=$?
manager_pid=
[ "$status" -eq 75 ] || fail "the supervisor ended with $status after three faults: $(cat "$scratch/supervisor.err")"
[ -z "$(manager_processes)" ] || fail "manager processes are left: $(manager_processes)"
[ "$(driver count NIMLA_CALIB)" = "0" ] || fail "a window is left after the restarts stopped"
[ "$(tr -d '\r' <"$fault_log" | grep -c 'supervisor: manager (plain start) ended abnormally')" -eq 3 ] \
  || fail "the fault log has not three supervisor lines: $(cat "$fault_log")"
tr -d '\r' <"$fault_log" | grep -q "3 abnormal ends within 60 s, not started again\$" \
  || fail "the fault log does not say the restarts stopped: $(cat "$fault_log")"
grep -q "ended abnormally 3 times within 60 s" "$scratch/supervisor.err" \
  || fail "standard error does not say the restarts stopped: $(cat "$scratch/supervisor.err")"

step "unsupervised (NIMLA_SUPERVISE=0): one process, ended by the fault with 75"
NIMLA_SUPERVISE=0 NIMLA_COMPONENT_MODE=fault-in-screen "$wine_run" "$manager_exe" 2>"$scratch/unsupervised.err" &
manager_pid=$!
driver wait-window NIMLA_CALIB 60000 || fail "the unsupervised window did not appear"
[ "$(manager_processes | wc -l)" -eq 1 ] || fail "an unsupervised start runs $(manager_processes | wc -l) processes"
driver click NIMLA_CALIB 1001
driver wait-gone NIMLA_CALIB 30000 || fail "the unsupervised window stayed after the fault"
status=0
wait "$manager_pid" || status=$?
manager_pid=
[ "$status" -eq 75 ] || fail "the unsupervised manager ended with $status: $(cat "$scratch/unsupervised.err")"
[ "$(driver count NIMLA_CALIB)" = "0" ] || fail "something started the unsupervised window again"

step "notices hold nobody up and go with the window"
"$wine_run" "$notice_exe" >"$scratch/notice.txt" 2>&1 || fail "$(cat "$scratch/notice.txt")"

echo "walk done in $(( $(date +%s) - started )) s; screenshots in $shots"
