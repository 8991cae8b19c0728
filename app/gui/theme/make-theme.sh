#!/usr/bin/env bash
# Builds the default theme archive: Tango icons under our image names plus
# the pictures that theme-art.ps draws, zipped with the folder layout the
# art provider reads ("Images/Main/run16.png", ...).
#
# usage: make-theme.sh <output.zip> <work folder> <tango folder> <gs> <convert>
set -euo pipefail
out="$1"; work="$2"; tango="$3"; gs="$4"; convert="$5"
here="$(cd "$(dirname "$0")" && pwd)"

rm -rf "$work"
mkdir -p "$work"

while read -r name size icon pixels; do
  case "$name" in ''|'#'*) continue ;; esac
  src="$tango/$size/$icon.png"
  [ -f "$src" ] || { echo "make-theme: missing icon $src" >&2; exit 1; }
  mkdir -p "$work/$(dirname "$name")"
  if [ -n "${pixels:-}" ]; then
    "$convert" "$src" -filter Lanczos -resize "${pixels}x${pixels}" "PNG32:$work/$name"
  else
    cp "$src" "$work/$name"
  fi
done < "$here/tango-icons.txt"

while read -r name width height; do
  case "$name" in ''|'#'*) continue ;; esac
  mkdir -p "$work/$(dirname "$name")"
  picture="$(basename "$name" .png)"
  "$gs" -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pngalpha -r72 \
        -dTextAlphaBits=4 -dGraphicsAlphaBits=4 \
        "-g${width}x${height}" "-sPicture=$picture" \
        "-sOutputFile=$work/$name" "$here/theme-art.ps"
done < "$here/drawn-pictures.txt"

# Fixed dates and order keep the archive the same from build to build.
find "$work" -exec touch -h -d '2024-01-01 00:00:00' {} +
mkdir -p "$(dirname "$out")"
rm -f "$out.tmp"
(cd "$work" && find Images -type f | LC_ALL=C sort | zip -q -X -D "$out.tmp" -@)
mv "$out.tmp" "$out"
