#pragma once
#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <cstdint>
#include <functional>

// Bump maps for the fixed-function bump-environment stage, which reads signed offsets (du, dv).
//
// A picture file can only hold unsigned bytes: a normal map stores its offsets around 128. Read
// as they are, every offset would be positive and the whole picture behind the bumps would
// drift to one side; SignedOffsetsFromPicture re-centres red and green on 0.
Microsoft::WRL::ComPtr<IDirect3DTexture9> SignedOffsetsFromPicture(IDirect3DDevice9* device,
                                                                  IDirect3DTexture9* picture);

// A managed one-level texture of signed 16-bit offset pairs (V16U16) filled by offset(x, y),
// which returns du in its low and dv in its high 16 bits. Null when the device offers no such
// format or creation fails.
Microsoft::WRL::ComPtr<IDirect3DTexture9> CreateOffsetTexture16(IDirect3DDevice9* device, UINT width, UINT height,
                                                               const std::function<uint32_t(UINT x, UINT y)>& offset);
