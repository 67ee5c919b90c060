#pragma once
#include <windows.h>
#include <d3d9.h>

#include <cstddef>

// The vertex layouts every two-dimensional object of the scene is drawn with. Each type names
// its flexible vertex format and whether it carries texture coordinates (textured meshes bind
// their texture to stage 0 when drawn).
namespace DX_V {

// Position in picture space, colour, texture coordinates: particle sprites, generator quads.
struct PCT {
    static constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    static constexpr bool kTextured = true;
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};

// Pre-transformed (back-buffer pixels) with colour and texture: screen quads, sprite chunks.
struct TPCT {
    static constexpr DWORD kFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    static constexpr bool kTextured = true;
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};

// Pre-transformed and coloured, untextured: fades and tints.
struct TPC {
    static constexpr DWORD kFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
    static constexpr bool kTextured = false;
    float x, y, z, rhw;
    D3DCOLOR color;
};

// Coloured quads in picture space.
struct PC {
    static constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;
    static constexpr bool kTextured = false;
    float x, y, z;
    D3DCOLOR color;
};

// Distortion-grid vertex: x, y, a third coordinate, u, v. Its users pick how the third
// coordinate is read (a depth with D3DFVF_XYZ by default, or a reciprocal w).
struct PT {
    static constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_TEX1;
    static constexpr bool kTextured = true;
    float x, y, z;
    float u, v;
};

// Picture-space position and texture: the layer's picture quad and the border bars.
struct XYZUV {
    static constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_TEX1;
    static constexpr bool kTextured = true;
    float x, y, z;
    float u, v;
};

static_assert(sizeof(PCT) == 24 && PCT::kFVF == 0x142);
static_assert(sizeof(TPCT) == 28 && TPCT::kFVF == 0x144);
static_assert(sizeof(TPC) == 20 && TPC::kFVF == 0x44);
static_assert(sizeof(PC) == 16 && PC::kFVF == 0x42);
static_assert(sizeof(PT) == 20);
static_assert(sizeof(XYZUV) == 20 && XYZUV::kFVF == 0x102);

}  // namespace DX_V
