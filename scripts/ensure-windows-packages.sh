#!/usr/bin/env bash
# What the 32-bit Windows build and its walks need on a Debian machine: the
# mingw cross compiler (posix threads), 32-bit Wine, GoogleTest's sources,
# the Chinese locale's sources (Wine runs in code page 936 as the stations
# do), the tools that draw the resources' pictures, a virtual display and the
# CJK face the dialog faces stand for. Installs only what is missing.
set -euo pipefail
need_install=0
command -v i686-w64-mingw32-g++-posix >/dev/null 2>&1 || need_install=1
command -v i686-w64-mingw32-gcc-posix >/dev/null 2>&1 || need_install=1
command -v wine >/dev/null 2>&1 || need_install=1
dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q 'install ok installed' || need_install=1
[ -d /usr/src/googletest/googletest ] || need_install=1
# The Chinese locale's sources: Wine runs in code page 936 as the stations do.
[ -f /usr/share/i18n/locales/zh_CN ] && command -v localedef >/dev/null 2>&1 || need_install=1
# The resources' pictures are drawn at build time; the window test runs on a
# virtual display with the CJK face the dialog faces stand for.
for tool in rsvg-convert convert Xvfb xdotool; do
  command -v "$tool" >/dev/null 2>&1 || need_install=1
done
[ -f /usr/share/fonts/truetype/wqy/wqy-zenhei.ttc ] || need_install=1
if [ "$need_install" -eq 1 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    sudo=()
  elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
  else
    echo "the Windows build needs the mingw cross compiler and 32-bit Wine; run as root or install sudo" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
  fi
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix wine wine32 googletest locales \
    librsvg2-bin imagemagick xvfb xauth xdotool fonts-wqy-zenhei
fi
