#!/usr/bin/env bash
# Makes the 3D objects' common resources and the leaf of the 3D scene from nothing but this
# script: meshes as text .x files written by a small generator (python3), pictures drawn with
# ImageMagick 6. Running it again gives the same bytes.
#
# Common resources, by their id in common_res.dll (assets/common_res.rc):
#    68  butterfly_body.x    a butterfly's body: a slim spindle along z, head at +z
#    69  butterfly_wing.x    one wing in the x-z plane, hinged on the z axis, reaching out along +x
#    70  clock.x             a disc of radius 50 in the x-z plane: the dial, and (scaled) each hand
#    71  clock_face.png      the dial: ivory face, gilt rim, hour and minute marks
#    72  clock_hand.png      the hands' dark blued steel
#    73  butterfly_wing.png  a wing's colours (u along the span, v from the front edge back)
# Scene media (scenes/media): leaf.x, a gently curled leaf, and autumn_leaf.png, its picture.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
media=$here/../scenes/media
mkdir -p "$media"

python3 - "$here" "$media" <<'PY'
import math, sys

assets, media = sys.argv[1], sys.argv[2]

TEMPLATES = """template Vector { <3D82AB5E-62DA-11cf-AB39-0020AF71E433> FLOAT x; FLOAT y; FLOAT z; }
template MeshFace { <3D82AB5F-62DA-11cf-AB39-0020AF71E433> DWORD nFaceVertexIndices; array DWORD faceVertexIndices[nFaceVertexIndices]; }
template Mesh { <3D82AB44-62DA-11cf-AB39-0020AF71E433> DWORD nVertices; array Vector vertices[nVertices]; DWORD nFaces; array MeshFace faces[nFaces]; [...] }
template MeshNormals { <F6F23F43-7686-11cf-8F52-0040333594A3> DWORD nNormals; array Vector normals[nNormals]; DWORD nFaceNormals; array MeshFace faceNormals[nFaceNormals]; }
template Coords2d { <F6F23F44-7686-11cf-8F52-0040333594A3> FLOAT u; FLOAT v; }
template MeshTextureCoords { <F6F23F40-7686-11cf-8F52-0040333594A3> DWORD nTextureCoords; array Coords2d textureCoords[nTextureCoords]; }
"""

def num(v):
    s = "%.5f" % v
    return "0.00000" if s == "-0.00000" else s

def write_mesh(path, name, vertices, uvs, faces, normals):
    """vertices, normals: (x, y, z); uvs: (u, v); faces: index triples, clockwise from the front."""
    out = ["xof 0303txt 0032", TEMPLATES.rstrip("\n"), "Mesh %s {" % name, " %d;" % len(vertices)]
    out.append(",\n".join(" %s;%s;%s;" % tuple(num(c) for c in v) for v in vertices) + ";")
    out.append(" %d;" % len(faces))
    out.append(",\n".join(" 3;%d,%d,%d;" % f for f in faces) + ";")
    out.append(" MeshNormals {")
    out.append("  %d;" % len(normals))
    out.append(",\n".join("  %s;%s;%s;" % tuple(num(c) for c in n) for n in normals) + ";")
    out.append("  %d;" % len(faces))
    out.append(",\n".join("  3;%d,%d,%d;" % f for f in faces) + ";")
    out.append(" }")
    out.append(" MeshTextureCoords {")
    out.append("  %d;" % len(uvs))
    out.append(",\n".join("  %s;%s;" % tuple(num(c) for c in t) for t in uvs) + ";")
    out.append(" }")
    out.append("}")
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(out) + "\n")

def unit(v):
    l = math.sqrt(sum(c * c for c in v)) or 1.0
    return tuple(c / l for c in v)

def grid(columns, rows, point, normal, uv):
    """A sheet of (columns × rows) quads; point(i, j), normal(i, j), uv(i, j) per grid corner."""
    vertices, normals, uvs, faces = [], [], [], []
    for j in range(rows + 1):
        for i in range(columns + 1):
            vertices.append(point(i, j))
            normals.append(unit(normal(i, j)))
            uvs.append(uv(i, j))
    for j in range(rows):
        for i in range(columns):
            a = j * (columns + 1) + i
            b, c, d = a + 1, a + columns + 1, a + columns + 2
            faces += [(a, c, b), (b, c, d)]
    return vertices, uvs, faces, normals

# 68: body, a spindle of revolution about z from the tail (z = -30) to the head (z = +26), with a
# round head; thickest at the thorax.
def body_radius(z):
    if z > 16:  # head
        return 5.5 * math.sqrt(max(0.0, 1 - ((z - 20) / 6.2) ** 2))
    if z > 4:   # thorax
        return 6.5 * math.sqrt(max(0.0, 1 - ((z - 10) / 7.5) ** 2)) + 0.3
    return 4.6 * math.sqrt(max(0.0, 1 - ((z - 4) / 34.5) ** 2)) + 0.2  # abdomen
rings, sides = 28, 14
zs = [-30 + 56 * k / rings for k in range(rings + 1)]
body = grid(sides, rings,
            lambda i, j: (body_radius(zs[j]) * math.cos(2 * math.pi * i / sides),
                          body_radius(zs[j]) * math.sin(2 * math.pi * i / sides), zs[j]),
            lambda i, j: (math.cos(2 * math.pi * i / sides), math.sin(2 * math.pi * i / sides), 0.0),
            lambda i, j: (i / sides, j / rings))
write_mesh(assets + "/butterfly_body.x", "ButterflyBody", *body)

# 69: wing, x from the hinge (0) to the tip (80), z from the front edge (+60) back to -60, with
# a slight upward curve toward the tip.
wing = grid(8, 8,
            lambda i, j: (80 * i / 8, -0.0025 * (80 * i / 8) ** 2, 60 - 120 * j / 8),
            lambda i, j: (0.005 * 80 * i / 8, 1.0, 0.0),
            lambda i, j: (i / 8, j / 8))
write_mesh(assets + "/butterfly_wing.x", "ButterflyWing", *wing)

# 70: disc of radius 50 in the x-z plane facing +y; u follows x, v runs from +z (top of the
# picture) to -z.
segments = 64
vertices = [(0.0, 0.0, 0.0)] + [(50 * math.sin(2 * math.pi * k / segments), 0.0, 50 * math.cos(2 * math.pi * k / segments)) for k in range(segments)]
uvs = [(0.5 + x / 100, 0.5 - z / 100) for x, _, z in vertices]
faces = [(0, k + 1, (k + 1) % segments + 1) for k in range(segments)]
write_mesh(assets + "/clock.x", "ClockDisc", vertices, uvs, faces, [(0.0, 1.0, 0.0)] * len(vertices))

# Scene media: a leaf 40 long in the x-y plane (stem at -y), curled along its length and a
# little across.
leaf = grid(6, 6,
            lambda i, j: (40 * i / 6 - 20, 40 * j / 6 - 20, 4 * math.sin(math.pi * j / 6) - 2.5 * ((i - 3) / 3) ** 2),
            lambda i, j: (0.0, 0.0, 1.0),
            lambda i, j: (i / 6, 1 - j / 6))
write_mesh(media + "/leaf.x", "Leaf", *leaf)
PY

# PNGs without time stamps, 8 bits per channel.
png() {
  local out=$1
  shift
  convert "$@" -strip -define png:exclude-chunks=date,time -depth 8 "$out"
}

# --- 71: clock face ----------------------------------------------------------------------------
marks=""
for k in $(seq 0 59); do
  a=$(awk -v k="$k" 'BEGIN { printf "%.6f", k * 6 * 3.14159265358979 / 180 }')
  if [ $((k % 5)) -eq 0 ]; then r1=196; w=9; else r1=212; w=3; fi
  marks+=$(awk -v a="$a" -v r1="$r1" -v w="$w" 'BEGIN { s = sin(a); c = cos(a);
    printf "stroke-width %d line %.2f,%.2f %.2f,%.2f ", w, 256 + r1 * s, 256 - r1 * c, 256 + 226 * s, 256 - 226 * c }')
done
png PNG32:"$here/clock_face.png" -size 512x512 xc:none \
  -fill '#a77a26' -draw "circle 256,256 256,4" \
  -fill '#f3d98a' -draw "circle 256,256 256,11" \
  -fill '#8a6420' -draw "circle 256,256 256,18" \
  -fill '#fbf6e6' -draw "circle 256,256 256,22" \
  -fill none -stroke '#2a2a3a' -draw "$marks" \
  -stroke '#c9a24a' -strokewidth 3 -fill none -draw "circle 256,256 256,96" \
  -stroke none -fill '#2a2a3a' -draw "circle 256,256 256,244"

# --- 72: hands: blued steel ---------------------------------------------------------------------
png PNG24:"$here/clock_hand.png" -size 32x128 gradient:'#1a2a6a-#0a0f2a'

# --- 73: butterfly wing --------------------------------------------------------------------------
# u (x) runs from the body (left) to the wing tip (right), v (y) from the front edge (top) back.
# A forewing and a rounder hindwing in orange with black veins, a black border and white spots.
png PNG32:"$here/butterfly_wing.png" -size 256x256 xc:none \
  -fill '#141010' -draw "path 'M 2,100 C 30,30 120,2 250,8 C 246,60 210,120 150,132 C 100,140 40,130 2,128 Z'" \
  -fill '#141010' -draw "path 'M 2,126 C 60,130 150,140 190,180 C 200,220 160,252 110,250 C 60,246 20,210 2,160 Z'" \
  -fill '#f08a1c' -draw "path 'M 10,104 C 36,40 120,16 226,18 C 222,62 196,110 146,122 C 100,130 46,124 10,122 Z'" \
  -fill '#f59a2a' -draw "path 'M 10,134 C 62,136 140,146 176,182 C 184,214 152,240 112,238 C 70,234 32,204 10,162 Z'" \
  -stroke '#141010' -strokewidth 4 -fill none \
  -draw "path 'M 4,112 C 60,80 140,40 224,20'" -draw "path 'M 4,116 C 70,104 150,90 200,70'" \
  -draw "path 'M 4,120 C 70,118 130,116 170,110'" -draw "path 'M 4,140 C 60,160 110,190 150,232'" \
  -draw "path 'M 4,144 C 70,150 130,160 176,190'" \
  -stroke none -fill '#fff6e0' -draw "circle 222,30 226,30" -draw "circle 206,52 210,52" -draw "circle 188,78 191,78"

# --- scene media: an autumn leaf (stem at the bottom) -------------------------------------------
png PNG32:"$media/autumn_leaf.png" -size 128x128 xc:none \
  -fill '#c2401c' -draw "path 'M 64,124 C 40,110 8,84 10,52 C 12,30 40,8 64,2 C 88,8 116,30 118,52 C 120,84 88,110 64,124 Z'" \
  \( -size 128x128 radial-gradient:'#f2a23a-#b8301a' \) -compose src-atop -composite -compose over \
  -stroke '#6a2410' -strokewidth 3 -fill none -draw "line 64,126 64,10" \
  -strokewidth 2 -draw "line 64,90 26,62" -draw "line 64,90 102,62" -draw "line 64,64 30,36" -draw "line 64,64 98,36" \
  -draw "line 64,40 46,20" -draw "line 64,40 82,20"
