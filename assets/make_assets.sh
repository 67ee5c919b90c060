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
#   211  fog.png         a soft patch of mist (fog)
#   212  flash.png       a lightning flash with its glow
#   213  grass.png       a grass blade standing on its foot
#   214  sparkle.png     a four-pointed twinkle
#   215  ray.png         a soft vertical shaft of light (god rays)
#   216  fish.png        a fish facing right
#   217  bird.png        a gull gliding to the right
#   218  ghost.png       a ghost
#  2016  sound_icon.png  the sound objects' icon
#    95  arc.png       two jagged electric arcs, one above the other (glowing discharges)
#    98  arc_plain.png two smooth arcs of light, one above the other
#   242  explosion_gradient.png  cold smoke to white heat, left to right (explosions)
#   243  explosion_noise.png     a tileable grey cloud (explosions)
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
# === swimmers, fliers and atmosphere (211-218) and the media of scenes/wildlife.json ==========
# Sprites are mostly white so that an object's colour tints them; their alpha is their shape.

# --- 211: fog patch --------------------------------------------------------------------------
# Seeded plasma for a cloudy texture; its grey becomes the alpha inside an elliptical falloff.
png PNG32:"$here/fog.png" -seed 211 -size 256x128 plasma:grey50-grey50 -colorspace gray -blur 0x5 -auto-level -level 10%,100% \
  \( -size 256x256 radial-gradient:white-black -resize 256x128! -evaluate pow 0.8 \) -compose multiply -composite \
  -alpha copy -fill white -colorize 100

# --- 212: lightning flash --------------------------------------------------------------------
# A seeded zigzag from the top with one branch: a wide blue glow, a pale core and a white
# centre line, one segment at a time (ImageMagick strokes open paths as closed ones). The
# brightness is the alpha, for additive drawing.
RANDOM=212
lines=""; thin=""; x=64; y=2
for ny in $(seq 14 12 254); do
  nx=$((x + RANDOM % 31 - 15)); [ $nx -lt 28 ] && nx=28; [ $nx -gt 100 ] && nx=100
  lines+="line $x,$y $nx,$ny "
  if [ "$ny" -eq 86 ]; then
    bx=$nx; by=$ny
    for _ in 1 2 3 4 5; do cx=$((bx + 5 + RANDOM % 9)); cy=$((by + 8 + RANDOM % 8)); thin+="line $bx,$by $cx,$cy "; bx=$cx; by=$cy; done
  fi
  x=$nx; y=$ny
done
flash_rgb=$(mktemp --suffix=.png)
convert -size 128x256 xc:black -fill none \
  -stroke '#3050ff' -strokewidth 16 -draw "$lines" -strokewidth 9 -draw "$thin" -blur 0x10 \
  -stroke '#b0c0ff' -strokewidth 5 -draw "$lines" -strokewidth 3 -draw "$thin" -blur 0x1.5 \
  -stroke white -strokewidth 2 -draw "$lines" -strokewidth 1 -draw "$thin" -alpha off "$flash_rgb"
png PNG32:"$here/flash.png" "$flash_rgb" \( +clone -colorspace gray -level 0,60% \) -alpha off -compose copy_opacity -composite
rm -f "$flash_rgb"

# --- 213: grass blade -----------------------------------------------------------------------
# Foot at the bottom, tip at the top, darker green at the foot.
png PNG32:"$here/grass.png" -size 32x128 gradient:'#b8e070-#2f6a1c' \
  \( -size 32x128 xc:black -fill white -draw "path 'M 10,127 C 11,80 14,40 20,2 C 21,40 22,80 24,127 Z'" -blur 0x0.6 \) \
  -alpha off -compose copy_opacity -composite

# --- 214: sparkle ---------------------------------------------------------------------------
# A four-pointed star in a soft halo; brightness is alpha.
png PNG32:"$here/sparkle.png" -size 64x64 xc:black \
  \( -size 64x64 radial-gradient:'#606060-black' \) -compose screen -composite \
  -fill white -draw "polygon 32,2 35,29 62,32 35,35 32,62 29,35 2,32 29,29" -blur 0x0.8 \
  -fill white -draw "circle 32,32 32,27" \
  \( +clone -colorspace gray \) -alpha off -compose copy_opacity -composite

# --- 215: god ray ---------------------------------------------------------------------------
# A soft vertical shaft, brightest down its middle, fading towards both ends.
png PNG32:"$here/ray.png" -size 64x256 xc:white \
  \( \( -size 256x64 gradient:black-white -rotate 90 \) \( +clone -flop \) -compose multiply -composite -evaluate multiply 4 -evaluate pow 1.5 \
     \( -size 64x256 gradient:black-white \( +clone -flip \) -compose multiply -composite -evaluate multiply 4 -evaluate pow 0.7 \) -compose multiply -composite \
     -evaluate multiply 0.8 \) -alpha off -compose copy_opacity -composite

# --- 216: fish ------------------------------------------------------------------------------
# Facing right: orange body with a paler belly, a white stripe, tail and fins, an eye.
png PNG32:"$here/fish.png" -size 128x64 xc:none \
  -fill '#e8701c' -draw "polygon 6,10 34,32 6,54 14,32" \
  -fill '#f08c2c' -draw "ellipse 70,32 50,21 0,360" \
  -fill '#ffd0a0' -draw "ellipse 74,40 38,9 0,180" \
  -fill white -draw "path 'M 52,12 C 58,24 58,40 52,52 L 60,52 C 66,40 66,24 60,12 Z'" \
  -fill '#d05a10' -draw "polygon 62,12 80,2 88,13" -draw "polygon 70,52 80,62 86,51" \
  -fill white -draw "circle 100,26 100,20" -fill '#101018' -draw "circle 101,26 101,23" \
  -blur 0x0.5

# --- 217: bird ------------------------------------------------------------------------------
# A gull gliding to the right, wings raised.
png PNG32:"$here/bird.png" -size 128x64 xc:none \
  -fill '#f4f4f0' -draw "path 'M 20,40 C 40,30 50,12 66,4 C 62,20 64,30 70,36 C 80,30 92,18 112,14 C 98,28 90,40 86,44 C 96,44 108,42 120,44 C 108,48 96,50 86,50 C 70,52 46,52 34,48 C 26,46 20,44 20,40 Z'" \
  -fill '#404048' -draw "polygon 112,14 104,21 100,17" -draw "polygon 66,4 63,14 60,10" \
  -fill '#f0b020' -draw "polygon 120,44 126,46 120,47" -fill '#101010' -draw "circle 112,44 112,42" \
  -blur 0x0.5

# --- 218: ghost -----------------------------------------------------------------------------
# A round head, a wavy hem, dark eyes and mouth; soft edges.
png PNG32:"$here/ghost.png" -size 96x128 xc:none \
  -fill '#f4f8ff' -draw "path 'M 10,120 L 10,48 C 10,4 86,4 86,48 L 86,120 C 80,110 74,110 68,120 C 62,110 54,110 48,120 C 42,110 34,110 28,120 C 22,110 16,110 10,120 Z'" \
  -fill '#1a1c30' -draw "ellipse 34,48 7,10 0,360" -draw "ellipse 62,48 7,10 0,360" -draw "ellipse 48,76 6,8 0,360" \
  -blur 0x1.2

# --- wildlife scene: a reef (deep water lit from above, sand, rocks and weed) ----------------
RANDOM=21
weed=""
for _ in $(seq 14); do
  x=$((RANDOM % 1024)); h=$((90 + RANDOM % 160)); s=$((RANDOM % 60 - 30))
  weed+="path 'M $x,640 C $((x + s)),$((640 - h / 3)) $((x - s)),$((640 - 2 * h / 3)) $((x + s / 2)),$((640 - h))' "
done
png PNG24:"$media/reef.png" -size 1024x640 gradient:'#2a8cb8-#04203c' \
  \( -size 1024x640 xc:black -fill '#5a9cb8' -draw "ellipse 512,0 460,330 0,360" -blur 0x90 \) -compose screen -composite \
  -fill '#c8b47a' -draw "path 'M 0,585 C 200,560 380,600 560,575 C 760,550 900,590 1024,570 L 1024,640 L 0,640 Z'" \
  -fill '#3a3046' -draw "ellipse 180,600 120,60 180,360" -draw "ellipse 860,590 90,70 180,360" \
  -stroke '#1e6a3a' -strokewidth 7 -fill none -draw "$weed"

# --- wildlife scene: evening sky over the sea, seeded clouds fading towards the horizon -------
png PNG24:"$media/sky.png" -size 1024x640 gradient:'#3c78c8-#f8c890' \
  \( -seed 22 -size 1024x400 plasma:grey50-grey50 -colorspace gray -blur 0x12 -auto-level -level 55%,100% \
     \( -size 1024x400 gradient:white-black \) -compose multiply -composite \
     -fill white -colorize 0 \( +clone \) -alpha off -compose copy_opacity -composite \) -geometry +0+0 -compose screen -composite \
  -fill '#1c3a64' -draw "rectangle 0,500 1024,640" \
  -fill '#ffe0a0' -draw "circle 760,470 760,440" \
  \( -size 1024x140 gradient:'#f0b070-#1c3a64' \) -geometry +0+500 -compose over -composite

# --- wildlife scene: a moor under storm clouds, bare hills, a lone tree ----------------------
png PNG24:"$media/moor.png" -size 1024x640 gradient:'#3a3a54-#141420' \
  \( -seed 23 -size 1024x380 plasma:grey40-grey40 -colorspace gray -blur 0x10 -auto-level -level 30%,100% \
     \( -size 1024x380 gradient:white-black \) -compose multiply -composite \
     \( +clone \) -alpha off -compose copy_opacity -composite -fill '#8a8aa8' -colorize 60 \) -geometry +0+0 -compose over -composite \
  -fill '#1a1a22' -draw "path 'M 0,470 C 200,420 340,470 520,440 C 700,410 860,460 1024,430 L 1024,640 L 0,640 Z'" \
  -fill '#0c0c12' -draw "path 'M 0,560 C 260,520 520,570 760,540 C 880,525 960,545 1024,540 L 1024,640 L 0,640 Z'" \
  -stroke '#0c0c12' -strokewidth 9 -draw "line 300,470 305,380" -strokewidth 5 -draw "line 304,400 270,360 line 304,410 340,370 line 302,385 318,350" \
  -strokewidth 3 -draw "line 270,360 255,350 line 340,370 360,362 line 318,350 322,336"

# --- wildlife scene: dusk over a meadow --------------------------------------------------------
png PNG24:"$media/meadow.png" -size 1024x640 gradient:'#28305c-#f09858' \
  -fill '#fff0c0' -draw "circle 300,420 300,395" \
  -fill '#2e4a24' -draw "path 'M 0,450 C 240,410 480,460 700,430 C 860,410 960,430 1024,425 L 1024,640 L 0,640 Z'" \
  -fill '#1c3016' -draw "path 'M 0,520 C 300,490 600,530 1024,500 L 1024,640 L 0,640 Z'"

# --- 95 and 98: electric arcs ----------------------------------------------------------------
# Two arcs of 256 x 32 one above the other (an arc segment shows one half at a time); their
# rounded ends lie in the outer fifths, which only the first and last segment of an arc show.
# Brightness is the alpha, for additive drawing. 95 is a jagged bolt with a blue glow, 98 a
# smooth tube of light.
RANDOM=95
bolts=""; cores=""
for half in 0 1; do
  cy=$((16 + 32 * half)); x=12; y=$cy
  for nx in $(seq 28 16 236) 244; do
    ny=$((cy + RANDOM % 13 - 6)); [ "$nx" -eq 244 ] && ny=$cy
    bolts+="line $x,$y $nx,$ny "
    x=$nx; y=$ny
  done
done
arc_rgb=$(mktemp --suffix=.png)
convert -size 256x64 xc:black -fill none -stroke '#3a60ff' -strokewidth 12 -draw "$bolts" -blur 0x6 \
  -stroke '#a8c8ff' -strokewidth 4 -draw "$bolts" -blur 0x1.2 \
  -stroke white -strokewidth 2 -draw "$bolts" -alpha off "$arc_rgb"
png PNG32:"$here/arc.png" "$arc_rgb" \( +clone -colorspace gray -level 0,70% \) -alpha off -compose copy_opacity -composite
convert -size 256x64 xc:black -fill none -stroke '#ff9a30' -strokewidth 14 -draw "line 14,16 242,16" -strokewidth 10 -draw "line 14,48 242,48" -blur 0x6 \
  -stroke '#ffe8b0' -strokewidth 5 -draw "line 14,16 242,16" -strokewidth 3 -draw "line 14,48 242,48" -blur 0x1.5 \
  -alpha off "$arc_rgb"
png PNG32:"$here/arc_plain.png" "$arc_rgb" \( +clone -colorspace gray -level 0,75% \) -alpha off -compose copy_opacity -composite
rm -f "$arc_rgb"

# --- 242 and 243: explosion gradient and noise -------------------------------------------------
# The gradient runs from clear smoke through deep red, orange and yellow to white heat (left to
# right); alpha rises over the first third. The noise is a tileable soft cloud, grey.
png PNG32:"$here/explosion_gradient.png" \
  \( -size 64x8 -define gradient:direction=east gradient:'#201008-#a01808' \) \
  \( -size 64x8 -define gradient:direction=east gradient:'#a01808-#f06818' \) \
  \( -size 64x8 -define gradient:direction=east gradient:'#f06818-#ffd040' \) \
  \( -size 64x8 -define gradient:direction=east gradient:'#ffd040-#fffbe8' \) +append \
  \( -size 256x8 -define gradient:direction=east gradient:black-white -level 0,30% \) -alpha off -compose copy_opacity -composite
png PNG24:"$here/explosion_noise.png" -seed 243 -size 256x256 xc: +noise Random -channel G -separate +channel \
  -virtual-pixel tile -blur 0x9 -auto-level -virtual-pixel tile -blur 0x2 -auto-level

# --- statics scene: a flower on its stalk and a strip of four sparks --------------------------
png PNG32:"$media/flower.png" -size 96x192 xc:none \
  -stroke '#2f6a1c' -strokewidth 5 -fill none -draw "path 'M 48,190 C 44,150 52,110 48,62'" \
  -stroke none -fill '#3f8a2a' -draw "ellipse 36,140 16,6 30,360" -draw "ellipse 60,120 16,6 150,360" \
  -fill '#f06aa0' -draw "ellipse 48,30 13,22 0,360" -draw "ellipse 48,62 13,22 0,360" -draw "ellipse 32,46 22,13 0,360" -draw "ellipse 64,46 22,13 0,360" \
  -fill '#ffd84a' -draw "circle 48,46 48,36" -blur 0x0.6
RANDOM=246
sparks=""
for frame in 0 1 2 3; do
  ox=$((64 * frame)); x=$((ox + 32)); y=4
  for ny in 20 36 52 68 84 100 116 124; do
    nx=$((ox + 32 + RANDOM % 25 - 12)); sparks+="line $x,$y $nx,$ny "; x=$nx; y=$ny
  done
done
spark_rgb=$(mktemp --suffix=.png)
convert -size 256x128 xc:black -fill none -stroke '#6a40ff' -strokewidth 10 -draw "$sparks" -blur 0x5 \
  -stroke '#d8d0ff' -strokewidth 3 -draw "$sparks" -blur 0x1 -stroke white -strokewidth 1 -draw "$sparks" -alpha off "$spark_rgb"
png PNG32:"$media/spark_strip.png" "$spark_rgb" \( +clone -colorspace gray -level 0,65% \) -alpha off -compose copy_opacity -composite
rm -f "$spark_rgb"
# --- particle generators ----------------------------------------------------------------------
#   230  plant.png        a fern with three flowers, foot at the bottom middle, clear margins
#   231  smoke.png        a soft, lumpy puff of smoke
#   232  bolt_core.png    a lightning core strip: white along its length, fading across
#   233  bolt_glow.png    a lightning glow strip: a soft band across
#   234  bolt_cap.png     the glow at a bolt's ends: a soft round spot
#   235  trail.png        a shooting star's trail: a thin streak brightening towards its head
# The plant sways by shifting its picture sideways inside the quad, so the picture keeps a
# clear margin at both sides that the sway never uncovers.
RANDOM=230
fronds=""
for side in -1 1; do
  for k in 0 1 2 3 4; do
    y=$((238 - 38 * k)); len=$((58 - 9 * k)); bend=$((18 + RANDOM % 10))
    tipx=$((128 + side * len)); tipy=$((y - bend))
    fronds+="path 'M 128,$y C $((128 + side * len / 3)),$((y - bend - 6)) $((128 + side * 2 * len / 3)),$((y - bend - 4)) $tipx,$tipy' "
  done
done
png PNG32:"$here/plant.png" -size 256x256 xc:none \
  -stroke '#2f6a24' -strokewidth 5 -fill none -draw "path 'M 128,255 C 126,190 132,120 127,34'" \
  -stroke '#3f8a2c' -strokewidth 9 -draw "$fronds" \
  -stroke '#6fb84a' -strokewidth 3 -draw "$fronds" \
  -stroke none -fill '#f4c8e8' -draw "circle 127,30 127,16" -draw "circle 86,120 86,110" -draw "circle 170,92 170,82" \
  -fill '#e070b0' -draw "circle 127,30 127,22" -draw "circle 86,120 86,114" -draw "circle 170,92 170,86" \
  -fill '#ffe27a' -draw "circle 127,30 127,26" -draw "circle 86,120 86,117" -draw "circle 170,92 170,89" \
  -blur 0x0.6 -gravity center -background none -extent 384x256

# --- 231: smoke puff ---------------------------------------------------------------------------
# Seeded cloudy noise inside a soft round edge; pale grey, denser in the middle.
png PNG32:"$here/smoke.png" \( -size 128x128 xc:'#e8e4e0' \) \
  \( -seed 231 -size 128x128 plasma:grey50-grey50 -colorspace gray -blur 0x5 -auto-level \
     \( -size 128x128 radial-gradient:white-black -evaluate pow 1.1 \) -compose multiply -composite -level 0,45% \) \
  -alpha off -compose copy_opacity -composite

# --- 232: lightning core -----------------------------------------------------------------------
# White along the whole length (the strip repeats along a bolt), opaque in the middle and
# fading to nothing at both sides.
png PNG32:"$here/bolt_core.png" -size 64x32 xc:white \
  \( -size 32x32 gradient:black-white \( +clone -flip \) -compose multiply -composite -evaluate multiply 4 -evaluate pow 0.6 -resize 64x32! \) \
  -alpha off -compose copy_opacity -composite

# --- 233: lightning glow -----------------------------------------------------------------------
# A soft band: brightest down the middle, a long gentle fall-off to both sides.
png PNG32:"$here/bolt_glow.png" -size 64x64 xc:white \
  \( -size 64x64 gradient:black-white \( +clone -flip \) -compose multiply -composite -evaluate multiply 4 -evaluate pow 2.2 \) \
  -alpha off -compose copy_opacity -composite

# --- 234: lightning end glow -------------------------------------------------------------------
png PNG32:"$here/bolt_cap.png" -size 64x64 xc:white \
  \( -size 64x64 radial-gradient:white-black -evaluate pow 2.0 \) -alpha off -compose copy_opacity -composite

# --- 235: shooting-star trail -----------------------------------------------------------------
# Laid along a line from its start to its end: faint at the start, a bright head at the end.
png PNG32:"$here/trail.png" -size 256x12 xc:'#fff8e0' \
  \( \( -size 12x256 gradient:black-white -rotate -90 -evaluate pow 2.5 \) \
     \( -size 256x12 gradient:black-white \( +clone -flip \) -compose multiply -composite -evaluate multiply 4 \) \
     -compose multiply -composite \
     \( -size 256x12 xc:black -fill white -draw "circle 248,6 248,1" -blur 0x2 \) -compose lighten -composite \) \
  -alpha off -compose copy_opacity -composite
# === fire and distortions (8, 93) ==============================================================

# --- 93: flame pattern -------------------------------------------------------------------------
# Upright flame tongues of different heights side by side, their foot on the bottom row, soft and
# brightest at the foot. Tongues that cross the left or right edge are drawn on the other side
# too, so that the pattern tiles across. The fire effect reads the red channel as intensity.
RANDOM=93
tongues=""
x=14
while [ "$x" -lt 256 ]; do
  w=$((11 + RANDOM % 9)); top=$((30 + RANDOM % 100)); lean=$((RANDOM % 21 - 10))
  for dx in -256 0 256; do
    cx=$((x + dx))
    tongues+="path 'M $((cx - w)),256 C $((cx - w - 4)),$((top + 110)) $((cx + lean - 6)),$((top + 40)) $((cx + lean)),$top C $((cx + lean + 6)),$((top + 40)) $((cx + w + 4)),$((top + 110)) $((cx + w)),256 Z' "
  done
  x=$((x + 26 + RANDOM % 20))
done
png PNG24:"$here/flame_pattern.png" -size 256x256 xc:black -fill white -draw "$tongues" \
  -virtual-pixel tile -blur 0x7 \
  \( -size 256x256 gradient:'gray25-white' -evaluate pow 1.6 \) -compose multiply -composite -auto-level

# --- 8: noise ----------------------------------------------------------------------------------
# Three independent smooth noises that tile (blurred with the picture wrapped around): red and
# green bend the flames, blue is spare.
png PNG24:"$here/noise.png" \
  \( -size 256x256 xc:gray50 -seed 8 +noise Random -channel R -separate +channel -virtual-pixel tile -blur 0x5 -auto-level \) \
  \( -size 256x256 xc:gray50 -seed 108 +noise Random -channel G -separate +channel -virtual-pixel tile -blur 0x5 -auto-level \) \
  \( -size 256x256 xc:gray50 -seed 208 +noise Random -channel B -separate +channel -virtual-pixel tile -blur 0x8 -auto-level \) -combine

# --- distortions scene: a harbour at night -----------------------------------------------------
# A row of coloured houses with lit windows along the quay, a lighthouse with its lamp, and the
# dark water: sharp edges everywhere, so that every move of the picture shows.
RANDOM=31
houses=""
x=0
while [ "$x" -lt 1024 ]; do
  w=$((70 + RANDOM % 50)); h=$((120 + RANDOM % 90)); top=$((470 - h))
  # The numbers are drawn here, not inside $(...): a subshell draws from a fresh seed.
  red=$((90 + RANDOM % 120)); green=$((50 + RANDOM % 90)); blue=$((40 + RANDOM % 80))
  colour=$(printf '#%02x%02x%02x' "$red" "$green" "$blue")
  houses+="fill $colour rectangle $x,$top $((x + w - 4)),470 fill #2a1c18 polygon $((x - 4)),$top $((x + w / 2 - 2)),$((top - 36)) $((x + w)),$top "
  for wy in $((top + 18)) $((top + 62)); do
    [ $((wy + 26)) -lt 460 ] && houses+="fill #ffd98a rectangle $((x + 12)),$wy $((x + 30)),$((wy + 26)) rectangle $((x + w - 34)),$wy $((x + w - 16)),$((wy + 26)) "
  done
  x=$((x + w))
done
png PNG24:"$media/harbour.png" -size 1024x640 gradient:'#0e3a4a-#2a5a78' \
  -fill '#ffffffb0' -draw "circle 120,70 121,70 circle 300,40 301,40 circle 520,90 521,90 circle 880,50 881,50 circle 960,120 961,120" \
  -draw "$houses" \
  -fill '#e8e0d0' -draw "polygon 880,470 900,250 930,250 950,470" -fill '#c03028' -draw "rectangle 894,330 936,350 rectangle 888,400 942,420" \
  -fill '#fff4c0' -draw "circle 915,235 915,222" \
  -fill '#061a26' -draw "rectangle 0,470 1024,640" \
  -stroke '#ffd98a70' -strokewidth 3 -draw "line 100,500 160,500 line 380,520 470,520 line 700,505 760,505 line 900,540 940,540"

# --- distortions scene: a waterfall in a gorge at sunrise --------------------------------------
# Warm sky between dark rock walls, a back wall with a pale fall of water down its middle into
# a pool, a few ledges breaking the fall.
png PNG24:"$media/gorge.png" -size 1024x640 gradient:'#c89060-#f4d8a8' \
  -fill '#4a3e36' -draw "path 'M 250,640 C 300,400 330,240 360,120 L 680,120 C 700,260 730,420 780,640 Z'" \
  -fill '#3a3430' -draw "path 'M 0,0 L 300,0 C 330,160 300,380 360,640 L 0,640 Z'" \
  -fill '#2e2a28' -draw "path 'M 1024,0 L 730,0 C 700,180 740,380 690,640 L 1024,640 Z'" \
  \( -size 170x470 gradient:'#f0f8ff-#8ab4d0' \) -geometry +432+120 -compose over -composite \
  -fill '#5a4c40' -draw "polygon 420,260 470,252 468,266 418,272 polygon 560,380 612,372 614,386 562,392" \
  -fill '#4a7890' -draw "ellipse 516,600 220,46 0,360" -fill '#d8ecf8' -draw "ellipse 516,588 120,16 0,360"

# --- distortions scene: the night landscape's hills as a mask (red keeps them still while the
# starry sky turns), with a soft edge along the skyline.
png PNG24:"$media/hills_mask.png" -size 256x160 xc:black \
  -fill red -draw "path 'M 0,118 C 40,95 75,108 105,100 C 140,90 175,110 205,103 C 230,96 245,100 256,98 L 256,160 L 0,160 Z'" -blur 0x1.5
# --- campfire gallery scene: the fire's mask (red: no flames) leaves a flame-shaped opening over
# the fire's region (picture x 400-640, y 330-560, a quarter of that here), soft at its edges so
# that the flames fade out sideways instead of ending at the region's straight sides.
png PNG24:"$media/campfire_mask.png" -size 256x160 xc:red \
  -fill black -draw "path 'M 106,141 C 100,124 112,112 120,100 C 125,92 128,86 130,80 C 133,88 137,94 142,102 C 150,114 160,124 154,141 Z'" \
  -blur 0x2.5
# Crossed logs with pale cut ends over glowing embers, and a few stones, set over the foot of the
# flames: at the foot of a square picture, as a static object's sprite is square.
png PNG32:"$media/campfire_logs.png" -size 256x96 xc:none \
  -fill '#ff8a2080' -draw "ellipse 128,70 80,16 0,360" -channel A -blur 0x6 +channel \
  -fill none -stroke '#2e1c10' -strokewidth 24 -draw "stroke-linecap round line 44,78 212,44 line 44,44 212,78" \
  -stroke '#5e3c22' -strokewidth 19 -draw "stroke-linecap round line 44,78 212,44 line 44,44 212,78" \
  -stroke '#2e1c10' -strokewidth 22 -draw "stroke-linecap round line 52,76 204,76" \
  -stroke '#6a4428' -strokewidth 17 -draw "stroke-linecap round line 52,76 204,76" -stroke none \
  -fill '#d4ac78' -draw "ellipse 44,76 6,10 0,360 ellipse 212,76 6,10 0,360" \
  -fill '#8a6440' -draw "ellipse 44,76 3,5 0,360 ellipse 212,76 3,5 0,360" \
  -fill '#ffb050' -draw "ellipse 128,86 30,3 0,360" \
  -fill '#5c5c64' -draw "ellipse 16,88 15,8 0,360 ellipse 240,88 15,8 0,360 ellipse 80,92 12,5 0,360 ellipse 176,92 12,5 0,360" \
  -background none -gravity south -extent 256x256

# === layer variants: glass ball (58-60), flames and heat (7, 62) and the lake's ripples =========

# --- 58: glass ball shading ---------------------------------------------------------------------
# Over the ball quad (the ball is the disc of radius 254 about the middle): clear in the middle,
# darkening towards the rim like the edge of a glass sphere, with a deeper shadow on the lower
# right, away from the light.
ball_disc=$(mktemp --suffix=.png)
convert -size 512x512 xc:black -fill white -draw "circle 256,256 256,3" -blur 0x1 "$ball_disc"
png PNG32:"$here/ball_shading.png" -size 512x512 xc:black \
  \( -size 508x508 radial-gradient:black-white -evaluate pow 3.2 -evaluate multiply 0.5 -background black -gravity center -extent 512x512 \
     \( -size 720x720 radial-gradient:black-white -evaluate pow 2 -evaluate multiply 0.4 -gravity northwest -crop 512x512+40+40 +repage \) -compose plus -composite \
     "$ball_disc" -compose multiply -composite \) \
  -alpha off -compose copy_opacity -composite

# --- 59: glass ball reflections -----------------------------------------------------------------
# Light caught by the glass: a bright crescent along the upper-left rim, a soft window
# reflection up left, and a faint blue glow along the lower rim.
png PNG32:"$here/ball_reflection.png" \
  \( -size 512x512 xc:none -fill none -stroke 'rgba(255,255,255,0.8)' -strokewidth 9 -draw "circle 256,256 256,22" \
     \( -size 512x512 gradient:black-white -rotate -45 -gravity center -crop 512x512+0+0 +repage -flip -flop -level 45%,75% -alpha copy \) \
     -compose dst_in -composite \) \
  \( -size 512x512 xc:none -fill none -stroke 'rgba(170,210,255,0.5)' -strokewidth 14 -draw "circle 256,256 256,14" \
     \( -size 512x512 gradient:black-white -level 60%,100% -alpha copy \) -compose dst_in -composite \) \
  -compose over -composite \
  -fill 'rgba(255,255,255,0.3)' -draw "roundrectangle 128,96 196,150 14,14" -draw "roundrectangle 206,96 256,150 14,14" \
  -blur 0x4 \( "$ball_disc" \) -compose dst_in -composite
rm -f "$ball_disc"

# --- 60: glass ball highlight -------------------------------------------------------------------
# A soft white cap of light for the top of the ball, brightest in its upper middle.
png PNG32:"$here/ball_highlight.png" -size 256x128 xc:none \
  -fill 'rgba(255,255,255,0.55)' -draw "ellipse 128,52 104,40 0,360" -blur 0x14 \
  -fill 'rgba(255,255,255,0.5)' -draw "ellipse 128,40 60,16 0,360" -blur 0x6

# --- 7: the flame layer's flame pattern ----------------------------------------------------------
# Tall tongues close together (the layer's band is 65 % of the picture high), foot on the bottom
# row, tiling across; red is the intensity.
RANDOM=7
tongues=""
x=10
while [ "$x" -lt 256 ]; do
  w=$((9 + RANDOM % 8)); top=$((12 + RANDOM % 90)); lean=$((RANDOM % 25 - 12))
  for dx in -256 0 256; do
    cx=$((x + dx))
    tongues+="path 'M $((cx - w)),256 C $((cx - w - 3)),$((top + 120)) $((cx + lean - 5)),$((top + 50)) $((cx + lean)),$top C $((cx + lean + 5)),$((top + 50)) $((cx + w + 3)),$((top + 120)) $((cx + w)),256 Z' "
  done
  x=$((x + 20 + RANDOM % 16))
done
png PNG24:"$here/flame_tongues.png" -size 256x256 xc:black -fill white -draw "$tongues" \
  -virtual-pixel tile -blur 0x6 \
  \( -size 256x256 gradient:'gray20-white' -evaluate pow 1.4 \) -compose multiply -composite -auto-level

# --- 62: heat shimmer bump picture ---------------------------------------------------------------
# Red and green are two smooth tiled noises around the middle grey, stretched upwards like
# rising air; the heat distortion reads them as offsets.
png PNG24:"$here/heat_bump.png" \
  \( -size 256x64 xc:gray50 -seed 62 +noise Random -channel R -separate +channel -virtual-pixel tile -blur 0x3 -auto-level -resize 256x256! \) \
  \( -size 256x64 xc:gray50 -seed 162 +noise Random -channel G -separate +channel -virtual-pixel tile -blur 0x3 -auto-level -resize 256x256! \) \
  \( -size 256x256 xc:gray50 \) -combine

# --- layers scene: the lake's ripple map (stored with the lake as its bump map) ----------------
# A normal map of soft, wide ripples: red and green around the middle grey, tiled.
png PNG24:"$media/lake_ripples.png" \
  \( -size 64x256 xc:gray50 -seed 23 +noise Random -channel R -separate +channel -virtual-pixel tile -blur 0x3 -auto-level -resize 256x256! \) \
  \( -size 64x256 xc:gray50 -seed 123 +noise Random -channel G -separate +channel -virtual-pixel tile -blur 0x3 -auto-level -resize 256x256! \) \
  \( -size 256x256 xc:gray50 \) -combine
