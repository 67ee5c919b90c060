#!/usr/bin/env bash
# Regenerates the program's own pictures (resource type "DDS") from drawing commands alone:
#   default_texture.png  "DDS" 2: the picture shown where a scene's own picture is missing,
#                        a soft white glow on transparent black, 512 × 512
#   loading.png          "DDS" 5: the loading picture, the word Loading and three dots,
#                        white on black, 512 × 512
# Both are 8-bit-per-channel PNGs (the utility library's decoder rejects 16-bit ones) without
# dates or other metadata, so every run writes the same bytes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
convert_bin=$(command -v convert-im6.q16 || command -v convert)
strip=(-define png:exclude-chunks=date,time,tIME -define png:bit-depth=8 +set date:create +set date:modify -strip)

"$convert_bin" -size 512x512 radial-gradient:'#ffffffff'-'#ffffff00' \
  "${strip[@]}" "PNG32:$here/default_texture.png"

font=$(fc-match -f '%{file}' 'DejaVu Sans:bold' 2>/dev/null || true)
font_args=()
[ -n "$font" ] && [ -f "$font" ] && font_args=(-font "$font")
"$convert_bin" -size 512x512 xc:black -fill white "${font_args[@]}" -pointsize 64 \
  -gravity center -annotate +0-30 'Loading' \
  -draw 'circle 206,300 206,312' -draw 'circle 256,300 256,312' -draw 'circle 306,300 306,312' \
  "${strip[@]}" "PNG24:$here/loading.png"
echo "wrote $here/default_texture.png and $here/loading.png"
