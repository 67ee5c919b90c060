/*
 * Fills small vertex buffers from a ScreenQuad: four-vertex strips in several vertex formats, and
 * a finer grid for distortion. The functions returning HRESULT can create the buffer, while those
 * returning bool only rewrite a mesh that already has its vertices. Quad writes go through
 * ForEachCorner, which handles the lock and passes the corner index. A quad must therefore be
 * created with its colour before its corners, alpha or colour are changed on their own.
 */
#include "particles/ScreenQuadMesh.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr UINT kQuadVertices = 4;

// Lock, write four vertices with fn(vertex, corner index), unlock.
template <class V, class Fn>
bool ForEachCorner(DS_SimpleMesh<V>& mesh, Fn fn) {
    // A mesh with fewer than four vertices is refused before the lock, so fn is not run past its
    // end.
    if (mesh.VertexCount() < kQuadVertices) return false;
    V* vertices = mesh.LockVertices();
    if (!vertices) return false;
    for (UINT i = 0; i < kQuadVertices; ++i) fn(vertices[i], i);
    mesh.UnlockVertices();
    return true;
}

template <class V>
HRESULT CreateQuadBuffer(IDirect3DDevice9* device, DS_SimpleMesh<V>& mesh) {
    const HRESULT hr = mesh.CreateVertexBuffer(device, kQuadVertices);
    // Four strip vertices make two triangles. Both settings are applied even when creation failed;
    // callers look at hr before writing.
    mesh.SetPrimitiveType(D3DPT_TRIANGLESTRIP);
    mesh.SetPrimitiveCount(2);
    return hr;
}

// The CopyCorner overloads leave the colour alone, which lets WriteQuadCorners move a quad without
// losing its tint or alpha.
void CopyCorner(DX_V::TPCT& v, const ScreenQuad::Corner& c) {
    v.x = c.x;
    v.y = c.y;
    v.z = 0.0f;
    v.rhw = c.rhw;
    v.u = c.u;
    v.v = c.v;
}

void CopyCorner(DX_V::TPC& v, const ScreenQuad::Corner& c) {
    v.x = c.x;
    v.y = c.y;
    v.z = 0.0f;
    v.rhw = c.rhw;
}

void CopyCorner(DX_V::PC& v, const ScreenQuad::Corner& c) {
    v.x = c.x;
    v.y = c.y;
    v.z = 0.0f;
}

template <class V>
HRESULT WriteColoured(IDirect3DDevice9* device, DS_SimpleMesh<V>& mesh, D3DCOLOR colour, const ScreenQuad& quad) {
    const HRESULT hr = CreateQuadBuffer(device, mesh);
    if (FAILED(hr)) return hr;
    const bool written = ForEachCorner(mesh, [&](V& v, UINT i) {
        CopyCorner(v, quad.corners[i]);
        v.color = colour;
    });
    return written ? S_OK : E_FAIL;
}

template <class V>
bool WriteCorners(DS_SimpleMesh<V>& mesh, const ScreenQuad& quad) {
    return ForEachCorner(mesh, [&](V& v, UINT i) { CopyCorner(v, quad.corners[i]); });
}

template <class V>
bool WriteAlpha(DS_SimpleMesh<V>& mesh, float a, float b, float c, float d) {
    // Corners 0 and 2 form the lower edge (a, b), corners 1 and 3 the upper edge (c, d).
    const uint8_t alphas[4] = {AlphaFromFraction(a), AlphaFromFraction(c), AlphaFromFraction(b),
                               AlphaFromFraction(d)};
    // The colour is read back from the vertex, so it must have been written before. With a = b = 1
    // and c = d = 0 the alphas are 255, 0, 255, 0: opaque at the lower edge, clear at the upper.
    return ForEachCorner(mesh, [&](V& v, UINT i) { v.color = WithAlpha(v.color, alphas[i]); });
}

}  // namespace

uint8_t AlphaFromFraction(float fraction) {
    if (!(fraction > 0.0f)) return 0;  // also not-a-number
    if (fraction >= 1.0f) return 255;
    // The tests above keep the cast in range. It cuts off the fraction, so 0.5 gives 127.
    return static_cast<uint8_t>(fraction * 255.0f);
}

HRESULT WriteTexturedQuad(IDirect3DDevice9* device, DS_SimpleMesh<DX_V::TPCT>& mesh, IDirect3DTexture9* texture,
                          const ScreenQuad& quad) {
    // Set before the buffer is made, so the mesh has the new texture even when creation fails.
    mesh.SetTexture(texture);
    const HRESULT hr = CreateQuadBuffer(device, mesh);
    if (FAILED(hr)) return hr;
    const bool written = ForEachCorner(mesh, [&](DX_V::TPCT& v, UINT i) {
        CopyCorner(v, quad.corners[i]);
        v.color = 0xFFFFFFFFu;
    });
    return written ? S_OK : E_FAIL;
}

HRESULT WriteUntexturedQuad(IDirect3DDevice9* device, DS_SimpleMesh<DX_V::TPCT>& mesh, const ScreenQuad& quad) {
    return WriteTexturedQuad(device, mesh, nullptr, quad);
}

bool WriteQuadCorners(DS_SimpleMesh<DX_V::TPCT>& mesh, const ScreenQuad& quad) { return WriteCorners(mesh, quad); }
bool WriteQuadCorners(DS_SimpleMesh<DX_V::TPC>& mesh, const ScreenQuad& quad) { return WriteCorners(mesh, quad); }
bool WriteQuadCorners(DS_SimpleMesh<DX_V::PC>& mesh, const ScreenQuad& quad) { return WriteCorners(mesh, quad); }

HRESULT WriteColouredQuad(IDirect3DDevice9* device, DS_SimpleMesh<DX_V::TPC>& mesh, D3DCOLOR colour,
                          const ScreenQuad& quad) {
    return WriteColoured(device, mesh, colour, quad);
}

HRESULT WriteColouredQuad(IDirect3DDevice9* device, DS_SimpleMesh<DX_V::PC>& mesh, D3DCOLOR colour,
                          const ScreenQuad& quad) {
    return WriteColoured(device, mesh, colour, quad);
}

bool WriteCornerAlpha(DS_SimpleMesh<DX_V::TPC>& mesh, float a, float b, float c, float d) {
    return WriteAlpha(mesh, a, b, c, d);
}
bool WriteCornerAlpha(DS_SimpleMesh<DX_V::PC>& mesh, float a, float b, float c, float d) {
    return WriteAlpha(mesh, a, b, c, d);
}

bool WriteColourKeepingAlpha(DS_SimpleMesh<DX_V::PC>& mesh, D3DCOLOR colour) {
    // A vertex of 0x80FF0000 given the colour 0xFF00FF00 becomes 0x8000FF00; the alpha passed in
    // is ignored.
    return ForEachCorner(mesh, [&](DX_V::PC& v, UINT) { v.color = (v.color & 0xFF000000u) | (colour & 0x00FFFFFFu); });
}

bool WriteAlphaFromByte(DS_SimpleMesh<DX_V::TPCT>& mesh, uint8_t alpha, float fraction) {
    // Not-a-number is replaced first because std::clamp would let it through, and converting it to
    // a byte is undefined. An alpha of 200 at fraction 0.5 gives 100.
    const float clamped = std::clamp(std::isnan(fraction) ? 0.0f : fraction, 0.0f, 1.0f);
    const auto scaled = static_cast<uint8_t>(clamped * static_cast<float>(alpha));
    return ForEachCorner(mesh, [&](DX_V::TPCT& v, UINT) { v.color = WithAlpha(v.color, scaled); });
}

HRESULT WriteDistortionGrid(IDirect3DDevice9* device, DS_SimpleMesh<DX_V::PT>& mesh, const ScreenQuad& quad,
                            UINT s, UINT t) {
    // Zero cells in either direction would divide by zero in the interpolation below.
    if (s == 0 || t == 0) return E_INVALIDARG;
    // Counts points, not cells: s = 4 and t = 2 need 5 × 3 = 15 vertices.
    const uint64_t count = uint64_t{s + 1ull} * (t + 1ull);
    if (count > UINT_MAX / sizeof(DX_V::PT)) return E_OUTOFMEMORY;
    // A buffer of the right size is used again, since every vertex is rewritten below. Primitive
    // type and count are not set here, unlike for the four-vertex quads.
    if (!mesh.HasVertices() || mesh.VertexCount() != count) {
        const HRESULT hr = mesh.CreateVertexBuffer(device, static_cast<UINT>(count));
        if (FAILED(hr)) return hr;
    }
    DX_V::PT* vertices = mesh.LockVertices();
    if (!vertices) return E_FAIL;
    struct Five {
        float x, y, w, u, v;
    };
    auto five = [](const ScreenQuad::Corner& c) { return Five{c.x, c.y, c.rhw, c.u, c.v}; };
    auto lerp = [](const Five& a, const Five& b, float f) {
        return Five{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.w + f * (b.w - a.w), a.u + f * (b.u - a.u),
                    a.v + f * (b.v - a.v)};
    };
    const Five c0 = five(quad.corners[0]), c1 = five(quad.corners[1]);
    const Five c2 = five(quad.corners[2]), c3 = five(quad.corners[3]);
    for (UINT m = 0; m <= t; ++m) {
        const float fm = static_cast<float>(m) / static_cast<float>(t);
        // Point a runs along the lower edge and b along the upper, both from left to right as m
        // grows.
        const Five a = lerp(c0, c2, fm);
        const Five b = lerp(c1, c3, fm);
        for (UINT i = 0; i <= s; ++i) {
            const Five p = lerp(a, b, static_cast<float>(i) / static_cast<float>(s));
            // Each column of s + 1 points is stored together, from bottom to top. With s = 4 and t
            // = 2, i = 3 and m = 1 give index 8: halfway across and three quarters up. Index
            // builders must follow this layout.
            vertices[i + (s + 1) * m] = DX_V::PT{p.x, p.y, p.w, p.u, p.v};
        }
    }
    mesh.UnlockVertices();
    return S_OK;
}
