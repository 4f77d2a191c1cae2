#!/usr/bin/env bash
# Draws the icon resources from our own pictures at build time: one .ico per
# line of the list the resource script generator writes ("<id> <picture>
# normal|hover"), each holding the picture at the sizes Windows asks for.
# A hover icon is the same picture in the hover colour, as the Qt window
# draws it.
#
# usage: make-icons.sh <icons.txt> <svg dir> <out dir> <stamp file>
set -euo pipefail
list=$1 svgs=$2 out=$3 stamp=$4
command -v rsvg-convert >/dev/null || { echo "make-icons: rsvg-convert is missing (package librsvg2-bin)" >&2; exit 1; }
command -v convert >/dev/null || { echo "make-icons: convert is missing (package imagemagick)" >&2; exit 1; }
mkdir -p "$out"
work=$(mktemp -d "$out/.draw-XXXXXX")
trap 'rm -rf "$work"' EXIT

read -r word normal hover <"$list"
[ "$word" = colours ] || { echo "make-icons: $list does not start with the colours" >&2; exit 1; }
tail -n +2 "$list" | while read -r id picture look; do
  svg=$svgs/$picture.svg
  [ -f "$svg" ] || { echo "make-icons: no picture $svg for icon $id" >&2; exit 1; }
  if [ "$look" = hover ]; then
    sed "s/$normal/$hover/g" "$svg" >"$work/$id.svg"
  else
    cp "$svg" "$work/$id.svg"
  fi
  sizes=()
  for size in 16 24 32 48; do
    rsvg-convert -w "$size" -h "$size" -f png -o "$work/$id-$size.png" "$work/$id.svg"
    sizes+=("$work/$id-$size.png")
  done
  # Below 256 pixels the entries are 32-bit bitmaps with their alpha, which
  # every icon reader takes.
  convert "${sizes[@]}" "$work/$id.ico"
  mv -f "$work/$id.ico" "$out/$id.ico"
done
touch "$stamp"
