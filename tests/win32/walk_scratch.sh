# Sourced first by the Windows walks and by the other Wine scripts that keep
# a prefix of their own. walk_scratch NAME makes the scratch directory with a
# Wine prefix of its own (and a compiled locale, unless one is given in
# NIMLA_WINE_LOCPATH); walk_teardown, the last step of a cleanup, ends that
# prefix's wineserver, the virtual display if there is one ($xvfb_pid, set by
# walk_display.sh) and the scratch directory.

walk_scratch() {
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/$1-XXXXXX")
  export NIMLA_WINEPREFIX=$scratch/prefix
  export NIMLA_WINE_LOCPATH=${NIMLA_WINE_LOCPATH:-$scratch/locale}
  xvfb_pid=
}

walk_teardown() {
  WINEPREFIX=$NIMLA_WINEPREFIX wineserver -k >/dev/null 2>&1 || true
  WINEPREFIX=$NIMLA_WINEPREFIX wineserver -w >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
