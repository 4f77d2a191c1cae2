#!/usr/bin/env bash
# Runs a 32-bit Windows program under Wine, quiet and without any dialog.
# The prefix is NIMLA_WINEPREFIX (or WINEPREFIX), else a per-user one under
# the temporary directory, made on first use.
#
# The stations run Chinese Windows, whose ANSI code page is 936 (GBK): the
# profile API, the file names and every "A" call read bytes in that code page.
# Wine takes its code page from the Unix locale, so the program runs in
# zh_CN.UTF-8, compiled once into a private directory when the system has no
# such locale (no root needed).
set -euo pipefail
prefix=${NIMLA_WINEPREFIX:-${WINEPREFIX:-${TMPDIR:-/tmp}/nimla-wine-$(id -u)}}
mkdir -p "$prefix"
export WINEPREFIX=$prefix
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Console programs need no display; never let Wine try to open one. A window
# test names the (virtual) display its windows go to.
unset DISPLAY WAYLAND_DISPLAY
if [ -n "${NIMLA_WINE_DISPLAY:-}" ]; then
  export DISPLAY=$NIMLA_WINE_DISPLAY
fi

if ! locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8'; then
  locales=${NIMLA_WINE_LOCPATH:-$prefix.locale}
  if [ ! -d "$locales/zh_CN.UTF-8" ]; then
    # Made beside and renamed into place: tests start side by side.
    mkdir -p "$locales"
    work=$(mktemp -d "$locales/.make-XXXXXX")
    localedef -i zh_CN -f UTF-8 "$work/zh_CN.UTF-8" >/dev/null 2>&1 || true
    mv -T "$work/zh_CN.UTF-8" "$locales/zh_CN.UTF-8" 2>/dev/null || true
    rm -rf "$work"
  fi
  export LOCPATH=$locales
fi
# One server for the prefix that stays up between test programs: a program
# starting just as an idle server is going away loses its connection ("wine
# client error: recvmsg"). It ends by itself a minute after the last program
# (scripts/check-windows.sh stops it at once). The first program of a new
# server also starts Wine's own background services, which keep whatever
# output they were given for as long as the server lives; they are started
# here with none, or a caller reading the program's output (ctest listing the
# cases) would wait for them.
server_running() {
  local ids name socket
  ids=$(stat -c '%d %i' "$prefix") || return 1
  # shellcheck disable=SC2086
  name=$(printf 'server-%x-%x' $ids)
  # Upstream keeps the server's directory in /tmp/.wine-<uid>, Debian's
  # build in a private /tmp/wine-XXXXXX.
  for socket in "/tmp/.wine-$(id -u)/$name/socket" /tmp/wine-*/"$name"/socket; do
    [ -S "$socket" ] && return 0
  done
  return 1
}
if ! server_running; then
  wineserver -p60 </dev/null >/dev/null 2>&1 || true
  env LC_ALL=zh_CN.UTF-8 wine cmd /c exit </dev/null >/dev/null 2>&1 || true
fi

# A new prefix is made once, before any test program runs in it: a program
# that dies of an unhandled exception (the tests that must see one) would
# otherwise start the debugger and wait a minute for it.
if [ ! -e "$prefix/.nimla-ready" ]; then
  if mkdir "$prefix/.nimla-making" 2>/dev/null; then
    env LC_ALL=zh_CN.UTF-8 wineboot -i >/dev/null 2>&1 || true
    for value in "Debugger /t REG_SZ /d \"\"" "Auto /t REG_SZ /d 0"; do
      eval "env LC_ALL=zh_CN.UTF-8 wine reg add 'HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug' /v $value /f" \
        >/dev/null 2>&1 || true
    done
    touch "$prefix/.nimla-ready"
    rmdir "$prefix/.nimla-making"
  else
    for _ in $(seq 1 600); do
      [ -e "$prefix/.nimla-ready" ] && break
      sleep 0.1
    done
  fi
fi

# The stations' dialog faces, "宋体" and "幼圆", stand for the CJK face that is
# installed, so windows show real glyphs. Kept apart from the making above so
# that a prefix made before gets them too.
if [ ! -e "$prefix/.nimla-fonts" ]; then
  if mkdir "$prefix/.nimla-fonts-making" 2>/dev/null; then
    for face in 宋体 幼圆; do
      env LC_ALL=zh_CN.UTF-8 wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ \
        /d "WenQuanYi Zen Hei" /f >/dev/null 2>&1 || true
    done
    touch "$prefix/.nimla-fonts"
    rmdir "$prefix/.nimla-fonts-making"
  else
    for _ in $(seq 1 600); do
      [ -e "$prefix/.nimla-fonts" ] && break
      sleep 0.1
    done
  fi
fi

# Through env: the shell itself need not (and may not) know the locale.
#
# A Windows program's own faults come back from Wine as exit codes
# (0xC0000005 gives 5), never as a signal. A signal means the emulator's own
# process died; now and then it does so at process exit under heavy parallel
# load. Such a run proves nothing either way: it is run once more, and said so.
status=0
env LC_ALL=zh_CN.UTF-8 wine "$@" || status=$?
if [ "$status" -gt 128 ] && [ "$status" -lt 160 ]; then
  echo "wine-run: the emulator died with signal $((status - 128)); running again" >&2
  status=0
  env LC_ALL=zh_CN.UTF-8 wine "$@" || status=$?
fi
exit "$status"
