#pragma once
#include <windows.h>
#include <d3d9.h>

#include <cstdint>

#include "particles/ScreenQuad.h"
#include "particles/SimpleMesh.h"

// Writing a ScreenQuad's corners into a four-vertex strip mesh (the layers' and the host's
// screen quads). Operations that (re)create the buffer take the device; the others write into
// the existing buffer and return false when there is none or it cannot be locked.

// Takes a reference to the texture, (re)creates the buffer and writes x, y, rhw, u, v of each
// corner (z 0) with colour 0xFFFFFFFF.
HRESULT WriteTexturedQuad(IDirect3DDevice9* device, DS_SimpleMesh<DX_V::TPCT>& mesh,
                          IDirect3DTexture9* texture, const ScreenQuad& quad);
// The same without a picture: the quad starts untextured until its owner sets a texture.
HRESULT WriteUntexturedQuad(IDirect3DDevice9* device, DS_SimpleMesh<DX_V::TPCT>& mesh, const ScreenQuad& quad);
// Positions and texture coordinates only; the colours are kept.
bool WriteQuadCorners(DS_SimpleMesh<DX_V::TPCT>& mesh, const ScreenQuad& quad);

// (Re)creates the buffer; positions from the quad (z 0), all four colours = colour.
HRESULT WriteColouredQuad(IDirect3DDevice9* device, DS_SimpleMesh<DX_V::TPC>& mesh, D3DCOLOR colour,
                          const ScreenQuad& quad);
HRESULT WriteColouredQuad(IDirect3DDevice9* device, DS_SimpleMesh<DX_V::PC>& mesh, D3DCOLOR colour,
                          const ScreenQuad& quad);
// Positions only; the colours are kept.
bool WriteQuadCorners(DS_SimpleMesh<DX_V::TPC>& mesh, const ScreenQuad& quad);
bool WriteQuadCorners(DS_SimpleMesh<DX_V::PC>& mesh, const ScreenQuad& quad);

// Alpha byte of corner 0 = trunc(a × 255), corner 1 = trunc(c × 255), corner 2 = trunc(b × 255),
// corner 3 = trunc(d × 255): a and b belong to the lower edge, c and d to the upper one. The
// fractions are clamped to [0, 1]; colour bytes are kept.
bool WriteCornerAlpha(DS_SimpleMesh<DX_V::TPC>& mesh, float a, float b, float c, float d);
bool WriteCornerAlpha(DS_SimpleMesh<DX_V::PC>& mesh, float a, float b, float c, float d);
// Replaces the colour (low 24 bits) of all four corners, keeping their alpha.
bool WriteColourKeepingAlpha(DS_SimpleMesh<DX_V::PC>& mesh, D3DCOLOR colour);
// Alpha of all four vertices = trunc(fraction × alpha), the fraction clamped to [0, 1].
bool WriteAlphaFromByte(DS_SimpleMesh<DX_V::TPCT>& mesh, uint8_t alpha, float fraction);

// A distortion grid over the quad with s × t cells: (s + 1)(t + 1) vertices, vertex
// i + (s + 1)m interpolating x, y, rhw (into the third coordinate), u and v bilinearly between
// the corners. The buffer is (re)created when its size differs and locked once.
HRESULT WriteDistortionGrid(IDirect3DDevice9* device, DS_SimpleMesh<DX_V::PT>& mesh, const ScreenQuad& quad,
                            UINT s, UINT t);

// trunc(fraction × 255) as an alpha byte, with the fraction clamped to [0, 1].
uint8_t AlphaFromFraction(float fraction);
inline D3DCOLOR WithAlpha(D3DCOLOR colour, uint8_t alpha) {
    return (colour & 0x00FFFFFFu) | (static_cast<D3DCOLOR>(alpha) << 24);
}
