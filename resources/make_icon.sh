#!/usr/bin/env bash
# Regenerates glimmerwick.ico (icon 101) from drawing commands alone, so the icon can be rebuilt
# on any machine with ImageMagick: a night-blue disc with a warm glow and three sparks.
# The output is byte-for-byte the same on every run (no dates, no metadata in ICO frames).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/glimmerwick.ico}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert_bin=$(command -v convert-im6.q16 || command -v convert)

"$convert_bin" -size 256x256 xc:none \
  -fill '#0b1430' -draw 'circle 128,128 128,6' \
  \( -size 256x256 radial-gradient:'#ffd36a'-none \) -compose over -composite \
  -fill '#fff6d8' -draw 'circle 128,128 128,104' \
  -fill '#ffe9a8' -draw 'circle 70,72 70,62' -draw 'circle 190,84 190,77' -draw 'circle 172,186 172,180' \
  -define png:exclude-chunks=date,time +set date:create +set date:modify \
  "PNG32:$tmp/master.png"

frames=()
for size in 16 24 32 48; do
  "$convert_bin" "$tmp/master.png" -resize "${size}x${size}" \
    -define png:exclude-chunks=date,time +set date:create +set date:modify \
    "PNG32:$tmp/icon-$size.png"
  frames+=("$tmp/icon-$size.png")
done
"$convert_bin" "${frames[@]}" "$out"
echo "wrote $out"
