#pragma once
// Drawing helpers shared by the effect tests: textures filled from a function, a quad over the
// whole back buffer in the picture-quad format (position and one texture pair), and a draw of
// it through every pass of an effect.
#include <d3d9.h>
#include <wrl/client.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/Effect.h"
#include "tests/support/TestDevice.h"

namespace effecttest {

using Microsoft::WRL::ComPtr;

struct PTVertex {
    float x, y, z, u, v;
};
constexpr DWORD kPTFormat = D3DFVF_XYZ | D3DFVF_TEX1;

// A width × height A8R8G8B8 texture in the given pool whose texel (x, y) is colour(x, y).
inline ComPtr<IDirect3DTexture9> MakeTexture(IDirect3DDevice9* device, UINT width, UINT height,
                                             const std::function<D3DCOLOR(UINT, UINT)>& colour,
                                             D3DPOOL pool = D3DPOOL_MANAGED) {
    ComPtr<IDirect3DTexture9> texture;
    if (FAILED(device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, pool, texture.GetAddressOf(), nullptr)))
        return nullptr;
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return nullptr;
    for (UINT y = 0; y < height; ++y) {
        auto row = reinterpret_cast<D3DCOLOR*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < width; ++x) row[x] = colour(x, y);
    }
    texture->UnlockRect(0);
    return texture;
}

// Identity transforms and a clip-space quad over the whole target (texture (0, 0) at the top
// left), shifted by half a pixel so that texels land on pixels.
inline void SetUpPictureQuad(gwtest::TestDevice& device) {
    D3DMATRIX identity{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    device.device()->SetTransform(D3DTS_WORLD, &identity);
    device.device()->SetTransform(D3DTS_VIEW, &identity);
    device.device()->SetTransform(D3DTS_PROJECTION, &identity);
    device.device()->SetRenderState(D3DRS_LIGHTING, FALSE);
    device.device()->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device.device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

inline void DrawQuadVertices(IDirect3DDevice9* device, float left, float top, float right, float bottom,
                             float halfPixelX, float halfPixelY) {
    const PTVertex quad[4] = {{left - halfPixelX, top + halfPixelY, 0.5f, 0, 0},
                              {right - halfPixelX, top + halfPixelY, 0.5f, 1, 0},
                              {left - halfPixelX, bottom + halfPixelY, 0.5f, 0, 1},
                              {right - halfPixelX, bottom + halfPixelY, 0.5f, 1, 1}};
    device->SetFVF(kPTFormat);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(PTVertex));
}

// Clears to `clear`, then draws the quad (clip-space rectangle, default the whole target)
// through every pass of the effect's current technique; returns the back buffer.
inline std::vector<uint32_t> DrawThrough(gwtest::TestDevice& device, Effect& effect, D3DCOLOR clear,
                                         float left = -1, float top = 1, float right = 1, float bottom = -1) {
    IDirect3DDevice9* d = device.device();
    d->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.0f, 0);
    d->BeginScene();
    UINT passes = 0;
    if (SUCCEEDED(effect.Begin(&passes, 0))) {
        for (UINT i = 0; i < passes; ++i) {
            effect.BeginPass(i);
            DrawQuadVertices(d, left, top, right, bottom, 1.0f / device.width(), 1.0f / device.height());
            effect.EndPass();
        }
        effect.End();
    }
    d->EndScene();
    return device.ReadBackBuffer();
}

inline std::shared_ptr<Effect> MakeEffect(gwtest::TestDevice& device, const std::string& source) {
    return CreateEffectFromSource(device.device(), source.data(), source.size());
}

}  // namespace effecttest
