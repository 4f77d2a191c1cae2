# Sourced by the Windows window walks after walk_scratch (walk_scratch.sh)
# and after they set wine_run, driver_exe and fail(): a virtual display of the
# walk's own, the prefix made on it before the programs start side by side,
# and the driver.

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$scratch/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start"
  sleep 0.1
done
[ -s "$scratch/display" ] || fail "Xvfb gave no display within 10 s"
export NIMLA_WINE_DISPLAY=:$(cat "$scratch/display")

started=$(date +%s)
"$wine_run" cmd /c exit >/dev/null 2>&1 || true
echo "prefix ready in $(( $(date +%s) - started )) s"

driver() { "$wine_run" "$driver_exe" "$@"; }
# Driver output is GBK, as the window holds it.
driver_utf8() { driver "$@" | iconv -f GBK -t UTF-8; }
expect_status() {
  local want=$1; shift
  local got=0
  driver "$@" || got=$?
  [ "$got" -eq "$want" ] || fail "driver $* gave $got, expected $want"
}

# The operator's confirmed exit: 返回, OK to the question, the window gone.
# $1 says when, for the failure text.
confirm_exit() {
  driver click NIMLA_CALIB 1015
  driver answer CalibManager 1 10000 >/dev/null || fail "no exit question $1"
  driver wait-gone NIMLA_CALIB 10000 || fail "OK did not end the window $1"
}
# After it: the manager ($manager_pid) ended with 0 and wrote the end flag
# into $calib.
expect_clean_end() {
  local status=0
  wait "$manager_pid" || status=$?
  manager_pid=
  [ "$status" -eq 0 ] || fail "the manager ended with $status $1"
  [ -e "$calib/CalibEnd.flg" ] || fail "no end flag $1"
}
