#pragma once
#include <windows.h>
#include <d3d9.h>

#include <cstddef>
#include <string>

#include "platform/Picture.h"

// How a picture is resampled to another size: not at all (copied into the top-left corner, the
// rest transparent black), the nearest texel, or smoothly (an area average when it shrinks,
// bilinear when it grows).
enum class PictureFilter { None, Point, Smooth };

// What the texture made from a picture should be.
struct TextureRequest {
    // 0: the picture's size, rounded up to powers of two (and made square) only where the device
    // needs that; larger than the device takes is clamped.
    UINT width = 0, height = 0;
    UINT mipLevels = 1;  // 0: the full chain down to 1 × 1
    D3DPOOL pool = D3DPOOL_MANAGED;
    PictureFilter filter = PictureFilter::Smooth;  // from the picture to level 0
    // 0: none. Texels of exactly this colour (0xAARRGGBB, opaque pictures read alpha 255)
    // become transparent black.
    D3DCOLOR colorKey = 0;
};

// Textures from picture files (PNG, JPEG, BMP, GIF, DDS ...), made the same way on every machine.
// A8R8G8B8 for pictures with alpha or a colour key, X8R8G8B8 otherwise; DXT1/3/5 files whose size
// the device takes as it is keep their blocks (and stored levels). `pictureWidth/Height` receive
// the picture's own size, which the texture's may differ from.
HRESULT CreateTextureFromPictureBytes(IDirect3DDevice9* device, const void* data, size_t size,
                                      const TextureRequest& request, UINT* pictureWidth, UINT* pictureHeight,
                                      IDirect3DTexture9** texture);
// The same from a picture decoded before (no picture: the "not a picture" error).
HRESULT CreateTextureFromPicture(IDirect3DDevice9* device, const Picture& picture, const TextureRequest& request,
                                 IDirect3DTexture9** texture);
HRESULT CreateTextureFromPictureFile(IDirect3DDevice9* device, const std::wstring& path, const TextureRequest& request,
                                     UINT* pictureWidth, UINT* pictureHeight, IDirect3DTexture9** texture);

// The size a texture for a width × height picture gets on this device (see TextureRequest).
void TextureSizeFor(IDirect3DDevice9* device, UINT width, UINT height, bool mipmapped, UINT& textureWidth,
                    UINT& textureHeight);

// `picture` resampled to width × height.
Picture ScalePicture(const Picture& picture, UINT width, UINT height, PictureFilter filter);

// The whole of `source` resampled into the whole of `destination`, any pools: render targets are
// read back and default-pool surfaces written through system memory. Reads 32-bit, 16-bit and
// DXT surfaces; writes A8R8G8B8 and X8R8G8B8 ones.
HRESULT CopySurfaceScaled(IDirect3DSurface9* destination, IDirect3DSurface9* source, PictureFilter filter);

// The texels of a surface (render targets read back), for copies and for tests.
HRESULT ReadSurface(IDirect3DSurface9* surface, Picture& picture);
