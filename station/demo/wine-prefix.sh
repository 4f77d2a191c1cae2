#!/usr/bin/env bash
# The Wine side of the Windows demo station, written once for ./demo.sh
# --windows, the Windows demo walk and the device libraries' Wine test.
# Every command works on the prefix NIMLA_WINEPREFIX.
#
#   wine-prefix.sh make
#       makes the prefix as the walks do (scripts/wine-run.sh): code page 936
#       through a private zh_CN.UTF-8 locale, no debugger dialog, the faces
#       "宋体" and "幼圆" standing for the installed CJK face.
#   wine-prefix.sh ports MAP [COMn=/dev/pts/N ...]
#       links the prefix's COM ports to the lines of the bench simulator's
#       port map MAP ([Ports] COMn=<pseudo-terminal>), and the further
#       name=path pairs given; every other COM link of the prefix is removed,
#       so a port the station names but nobody serves does not open.
#   wine-prefix.sh station TEMPLATE OUT DATA BUILD PROGRAM
#       writes the Windows station file OUT from the Linux one's TEMPLATE:
#       @DATA@, @BUILD@ and @PROGRAM@ become Z:\ paths (Wine's Z: is the Unix
#       root), the paths' separators backslashes, the device libraries .dll.
#       The file stays UTF-8, as the SysENV stand-in reads it; the stand-in
#       hands the values on in GBK.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

winpath() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }

need_prefix() {
  if [ -z "${NIMLA_WINEPREFIX:-}" ]; then
    echo "wine-prefix.sh: NIMLA_WINEPREFIX names no prefix" >&2
    exit 2
  fi
}

case "${1:-}" in
  make)
    need_prefix
    "$root/scripts/wine-run.sh" cmd /c exit >/dev/null 2>&1 || true
    [ -e "$NIMLA_WINEPREFIX/.nimla-ready" ] || { echo "wine-prefix.sh: the prefix was not made" >&2; exit 1; }
    ;;
  ports)
    need_prefix
    map=${2:?usage: wine-prefix.sh ports MAP [COMn=PATH ...]}
    shift 2
    devices=$NIMLA_WINEPREFIX/dosdevices
    [ -d "$devices" ] || { echo "wine-prefix.sh: $devices is missing (make the prefix first)" >&2; exit 1; }
    find "$devices" -maxdepth 1 -iname 'com[0-9]*' -type l -delete
    pairs=()
    if [ -f "$map" ]; then
      while IFS= read -r pair; do pairs+=("$pair"); done < <(
        awk -F= '/^\[/ { section = tolower($0) } section == "[ports]" && /^[Cc][Oo][Mm][0-9]+=/ { print }' "$map" | tr -d '\r')
    fi
    pairs+=("$@")
    [ ${#pairs[@]} -gt 0 ] || { echo "wine-prefix.sh: no ports in $map" >&2; exit 1; }
    for pair in "${pairs[@]}"; do
      name=${pair%%=*} target=${pair#*=}
      case "$name" in [Cc][Oo][Mm][0-9]*) ;; *) echo "wine-prefix.sh: $name is no COM port" >&2; exit 1 ;; esac
      [ -c "$target" ] || { echo "wine-prefix.sh: $target ($name) is not a character device" >&2; exit 1; }
      # Wine looks the device up in lower case.
      ln -sfn "$target" "$devices/$(tr '[:upper:]' '[:lower:]' <<<"$name")"
    done
    ;;
  station)
    template=${2:?} out=${3:?} data=${4:?} build=${5:?} program=${6:?}
    # Only values that hold a placeholder are paths: their slashes turn,
    # nothing else of the file changes. The paths reach awk through its
    # environment, where backslashes are taken as they are.
    NIMLA_W_DATA=$(winpath "$data") NIMLA_W_BUILD=$(winpath "$build") NIMLA_W_PROGRAM=$(winpath "$program") \
    awk '
      function swap(s, key, value,   i, out) {
        out = ""
        while ((i = index(s, key)) > 0) { out = out substr(s, 1, i - 1) value; s = substr(s, i + length(key)) }
        return out s
      }
      /^[^;#].*=.*@(DATA|BUILD|PROGRAM)@/ {
        eq = index($0, "=")
        key = substr($0, 1, eq); value = substr($0, eq + 1)
        value = swap(value, "/", "\\")
        value = swap(value, "@DATA@", ENVIRON["NIMLA_W_DATA"])
        value = swap(value, "@BUILD@", ENVIRON["NIMLA_W_BUILD"])
        value = swap(value, "@PROGRAM@", ENVIRON["NIMLA_W_PROGRAM"])
        sub(/\.so$/, ".dll", value)
        print key value
        next
      }
      { print }
    ' "$template" >"$out.tmp"
    mv -f "$out.tmp" "$out"
    ;;
  *)
    echo "usage: wine-prefix.sh make | ports MAP [COMn=PATH ...] | station TEMPLATE OUT DATA BUILD PROGRAM" >&2
    exit 2
    ;;
esac
