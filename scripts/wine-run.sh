#!/usr/bin/env bash
# Runs a 32-bit Windows program under Wine, quiet and without any dialog.
# The prefix is NIMLA_WINEPREFIX (or WINEPREFIX), else a per-user one under
# the temporary directory, made on first use.
set -euo pipefail
prefix=${NIMLA_WINEPREFIX:-${WINEPREFIX:-${TMPDIR:-/tmp}/nimla-wine-$(id -u)}}
mkdir -p "$prefix"
export WINEPREFIX=$prefix
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Console programs need no display; never let Wine try to open one.
unset DISPLAY WAYLAND_DISPLAY
exec wine "$@"
