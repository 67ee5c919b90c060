/*
 * Puts a Direct3D 9 device into the fixed-function states that geometry tests draw with, and makes
 * a four-colour texture for them. The projection call and one of the two colour-source calls are
 * meant to be combined, since they set different states. The states stay on the device until
 * something else changes them, and results of the state calls are not checked.
 */
#include "tests/particles/GeometryTestSupport.h"

#include "platform/Math3D.h"

namespace gwtest {

void UsePixelProjection(IDirect3DDevice9* device, UINT width, UINT height) {
    D3DXMATRIX identity, projection;
    MatrixIdentity(&identity);
    // Passing the height as bottom and 0 as top makes y grow downwards. The depth range of -5000
    // to 5000 keeps vertices on both sides of z = 0.
    MatrixOrthoOffCenterLH(&projection, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -5000.0f,
                           5000.0f);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // The downward y axis reverses the apparent winding, and mirrored quads reverse it again, so
    // neither face may be culled.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

void UseVertexColourOnly(IDirect3DDevice9* device) {
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
}

// Binds no texture itself: the caller sets stage 0. Point filtering keeps neighbouring texels from
// mixing.
void UseTextureOnly(IDirect3DDevice9* device) {
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
}

Microsoft::WRL::ComPtr<IDirect3DTexture9> QuadrantTexture(IDirect3DDevice9* device, UINT size, uint32_t topLeft,
                                                          uint32_t topRight, uint32_t bottomLeft,
                                                          uint32_t bottomRight) {
    Microsoft::WRL::ComPtr<IDirect3DTexture9> texture;
    if (FAILED(device->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.GetAddressOf(),
                                     nullptr)))
        return nullptr;
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return nullptr;
    for (UINT y = 0; y < size; ++y) {
        // Pitch counts bytes and may exceed size * 4, so the row offset is added to a byte pointer
        // before the cast.
        auto row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < size; ++x) {
            // An odd size gives the extra row and column to the bottom and right: size 5 splits
            // into 2 and 3.
            const bool top = y < size / 2, left = x < size / 2;
            row[x] = top ? (left ? topLeft : topRight) : (left ? bottomLeft : bottomRight);
        }
    }
    texture->UnlockRect(0);
    return texture;
}

}  // namespace gwtest
