#pragma once
#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <cstdint>

#include "tests/support/TestDevice.h"

namespace gwtest {

// Fixed-function states for drawing geometry by its vertex colour (or its texture) with a
// picture-pixel projection: world and view identity, orthographic projection of
// 0..width × 0..height with y down.
void UsePixelProjection(IDirect3DDevice9* device, UINT width, UINT height);
void UseVertexColourOnly(IDirect3DDevice9* device);
void UseTextureOnly(IDirect3DDevice9* device);

// A width × height A8R8G8B8 managed texture split into four quadrants of the given colours
// (top-left, top-right, bottom-left, bottom-right).
Microsoft::WRL::ComPtr<IDirect3DTexture9> QuadrantTexture(IDirect3DDevice9* device, UINT size, uint32_t topLeft,
                                                          uint32_t topRight, uint32_t bottomLeft,
                                                          uint32_t bottomRight);

}  // namespace gwtest
