#!/usr/bin/env bash
# Draws the common resources (assets/*.png) and the media of the default scene
# (scenes/media/*) from nothing but this script: gradients, shapes and seeded random numbers, so
# running it again gives the same pictures and sounds. Needs ImageMagick 6 (convert) and sox.
#
# Common resources, by their id in common_res.dll (assets/common_res.rc):
#     5  background.png  the layer's default background picture (1024 x 640)
#     6  border.png      the border bars around the picture
#    40  glyphs.png      the matrix-code glyph strip: 32 glyphs of 32 x 32, one above the other
#   201  raindrop.png    a falling streak for rain
#   202  glow.png        a soft round light (fireflies, sparks, snow)
#   203  leaf.png        a leaf for drifting flows
#    89  bump.png        the water effect's bump picture: two tiled smooth noises (red, green)
#  2016  sound_icon.png  the sound objects' icon
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
media=$here/../scenes/media
mkdir -p "$media"

# PNGs without time stamps (so the bytes only change when the drawing does), 8 bits per channel.
png() {
  local out=$1
  shift
  convert "$@" -strip -define png:exclude-chunks=date,time -depth 8 "$out"
}

# --- 5: night landscape with moon, stars and hills -------------------------------------------
RANDOM=5
stars=""
for _ in $(seq 160); do
  x=$((RANDOM % 1024)); y=$((RANDOM % 330)); r=$((RANDOM % 3 == 0 ? 2 : 1))
  stars+="circle $x,$y $((x + r)),$y "
done
png PNG24:"$here/background.png" -size 1024x640 gradient:'#05061a-#3a2b5c' \
  \( -size 440x440 radial-gradient:'rgba(255,246,208,0.45)-rgba(255,246,208,0)' \) -geometry +522-70 -compose over -composite \
  -fill '#ffffffcc' -draw "$stars" \
  -fill '#fffbe8' -draw "circle 742,150 742,112" \
  -fill '#120e26' -draw "path 'M 0,470 C 160,380 300,430 420,400 C 560,360 700,440 820,410 C 920,385 980,400 1024,390 L 1024,640 L 0,640 Z'" \
  -fill '#0a0818' -draw "path 'M 0,540 C 180,480 360,520 520,500 C 700,478 860,530 1024,505 L 1024,640 L 0,640 Z'"

# --- 6: border bars: plain black ---------------------------------------------------------------
png PNG24:"$here/border.png" -size 16x16 xc:black

# --- 40: glyph strip -------------------------------------------------------------------------
# Each glyph is three to five strokes between the points of a 3 x 4 grid, chosen at random.
RANDOM=40
strip=()
for g in $(seq 0 31); do
  strokes=""
  n=$((3 + RANDOM % 3))
  for _ in $(seq "$n"); do
    a=$((RANDOM % 12)); b=$((RANDOM % 12))
    [ "$a" -eq "$b" ] && b=$(((b + 5) % 12))
    x1=$((7 + (a % 3) * 9)); y1=$((4 + (a / 3) * 8)); x2=$((7 + (b % 3) * 9)); y2=$((4 + (b / 3) * 8))
    strokes+="line $x1,$y1 $x2,$y2 "
  done
  tile=$(mktemp --suffix=.png)
  convert -size 32x32 xc:none -stroke white -strokewidth 3 -fill none -draw "$strokes" "$tile"
  strip+=("$tile")
done
png PNG32:"$here/glyphs.png" "${strip[@]}" -append
rm -f "${strip[@]}"

# --- 201: rain streak ------------------------------------------------------------------------
# White, with an alpha that is a thin ellipse fading in from the top.
png PNG32:"$here/raindrop.png" -size 16x128 xc:white \
  \( -size 16x128 gradient:black-white \( -size 16x128 xc:black -fill white -draw "ellipse 8,64 3,62 0,360" -blur 0x1.2 \) -compose multiply -composite \) \
  -alpha off -compose copy_opacity -composite

# --- 202: soft light ---------------------------------------------------------------------------
png PNG32:"$here/glow.png" -size 64x64 radial-gradient:white-black -alpha copy -fill white -colorize 100

# --- 203: leaf -------------------------------------------------------------------------------
png PNG32:"$here/leaf.png" -size 64x64 xc:none \
  -fill '#e0a030' -draw "path 'M 6,58 C 10,20 40,4 60,4 C 58,30 40,56 6,58 Z'" \
  -stroke '#8a5018' -strokewidth 2 -fill none -draw "path 'M 6,58 C 24,40 40,22 58,6'"

# --- 2016: sound icon ------------------------------------------------------------------------
png PNG32:"$here/sound_icon.png" -size 32x32 xc:none -fill white -draw "polygon 4,12 10,12 18,5 18,27 10,20 4,20" \
  -stroke white -strokewidth 2 -fill none -draw "arc 14,9 26,23 -60,60" -draw "arc 12,4 31,28 -60,60"

# --- default scene: a dusk lake for the second slide ------------------------------------------
RANDOM=7
ripples=""
for _ in $(seq 60); do
  x=$((RANDOM % 1024)); y=$((430 + RANDOM % 200)); w=$((20 + RANDOM % 80))
  ripples+="line $x,$y $((x + w)),$y "
done
png PNG24:"$media/dusk_lake.png" -size 1024x640 gradient:'#1b2a5a-#f08a4b' \
  -fill '#ffd27a' -draw "circle 512,400 512,352" \
  -fill '#2b1e3a' -draw "path 'M 0,420 L 140,300 L 240,360 L 380,250 L 520,370 L 640,290 L 800,380 L 900,320 L 1024,400 L 1024,420 Z'" \
  \( -size 1024x220 gradient:'#f08a4b-#1b2a5a' -fill '#ffd27a80' -draw "ellipse 512,0 60,30 0,360" \) -geometry +0+420 -compose over -composite \
  -stroke '#ffe6b055' -strokewidth 2 -draw "$ripples"

# --- default scene: a loop of soft rain ------------------------------------------------------
# sox -R makes the noise repeatable; a short fade at both ends keeps the loop free of clicks.
sox -R -n -r 22050 -c 1 -b 16 "$media/rain_loop.wav" synth 6 pinknoise vol 0.35 \
  highpass 300 lowpass 5000 fade q 0.05 6 0.05

# --- effects scene: a leaded-glass tile for the pattern brush and the background copy's mask ---
# The tile is a diamond of pale glass between dark lead lines that meet at the tile's edges, so
# that tiles side by side make a continuous lattice; a thin light line along two edges catches
# the light. The mask is red (leave the picture as it is) except for a soft oval window.
png PNG32:"$media/lattice.png" -size 128x128 xc:none \
  -fill 'rgba(170,210,255,0.14)' -draw "polygon 64,0 128,64 64,128 0,64" \
  -fill 'rgba(255,225,170,0.10)' -draw "polygon 0,0 64,0 0,64" -draw "polygon 128,128 64,128 128,64" \
  -stroke 'rgba(28,22,18,0.9)' -strokewidth 5 -fill none -draw "polygon 64,0 128,64 64,128 0,64" \
  -stroke 'rgba(255,244,214,0.55)' -strokewidth 1.5 -draw "line 68,8 120,60" -draw "line 8,68 60,120"
png PNG24:"$media/window_mask.png" -size 256x160 xc:red -fill black -draw "ellipse 122,38 19,15 0,360" -blur 0x2

# --- 89: water bump picture ------------------------------------------------------------------
# Red and green are two independent smooth noises that tile (blurred with the picture wrapped
# around), read by the water effect as the surface's offsets; blue stays at the middle.
png PNG24:"$here/bump.png" \
  \( -size 256x256 xc:gray50 -seed 89 +noise Random -channel R -separate +channel -virtual-pixel tile -blur 0x9 -auto-level \) \
  \( -size 256x256 xc:gray50 -seed 189 +noise Random -channel G -separate +channel -virtual-pixel tile -blur 0x9 -auto-level \) \
  \( -size 256x256 xc:gray50 \) -combine

# --- water scene: the lake of dusk_lake.png as a mask (red above the shore keeps the sky and
# the hills as they are; the water below takes the effect), with a soft shore line.
png PNG24:"$media/lake_mask.png" -size 256x160 xc:black -fill red -draw "rectangle 0,0 255,104" -blur 0x1.5
