/*
 * Makes textures of signed du/dv offsets for bump mapping, either from a picture's red and green
 * or from a function called for each texel. Both ways check the format with the adapter, create a
 * single-level managed texture, lock it, fill it row by row and unlock it. They differ on failure:
 * the first hands back the picture itself, the second null.
 */
#include "layers/BumpTexture.h"

#include <vector>

#include "platform/Picture.h"
#include "platform/PictureTexture.h"

using Microsoft::WRL::ComPtr;

namespace {

// Whether the device's adapter can sample textures of the format in its current display mode.
bool TextureFormatAvailable(IDirect3DDevice9* device, D3DFORMAT format) {
    ComPtr<IDirect3D9> d3d;
    D3DDEVICE_CREATION_PARAMETERS creation{};
    D3DDISPLAYMODE mode{};
    if (FAILED(device->GetDirect3D(d3d.GetAddressOf())) || FAILED(device->GetCreationParameters(&creation)) ||
        FAILED(device->GetDisplayMode(0, &mode)))
        return false;
    // Support depends on the display mode's format as well, so the answer holds for the current
    // mode only.
    return SUCCEEDED(
        d3d->CheckDeviceFormat(creation.AdapterOrdinal, creation.DeviceType, mode.Format, 0, D3DRTYPE_TEXTURE, format));
}

}  // namespace

ComPtr<IDirect3DTexture9> SignedOffsetsFromPicture(IDirect3DDevice9* device, IDirect3DTexture9* picture) {
    // Takes its own reference to the picture, so each early return below gives the caller a
    // pointer to release independently; a null picture comes back as null.
    ComPtr<IDirect3DTexture9> result(picture);
    if (!device || !picture || !TextureFormatAvailable(device, D3DFMT_V8U8)) return result;
    ComPtr<IDirect3DSurface9> level;
    Picture texels;
    if (FAILED(picture->GetSurfaceLevel(0, level.GetAddressOf())) || FAILED(ReadSurface(level.Get(), texels)) ||
        texels.Empty())
        return result;
    ComPtr<IDirect3DTexture9> offsets;
    if (FAILED(device->CreateTexture(texels.width, texels.height, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED,
                                     offsets.GetAddressOf(), nullptr)))
        return result;
    D3DLOCKED_RECT locked;
    if (FAILED(offsets->LockRect(0, &locked, nullptr, 0))) return result;
    for (UINT y = 0; y < texels.height; ++y) {
        // Pitch counts bytes and may exceed the row's texels, so the row is found in bytes before
        // the cast.
        auto* row = reinterpret_cast<int8_t*>(static_cast<uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch);
        for (UINT x = 0; x < texels.width; ++x) {
            const uint32_t texel = texels.At(x, y);
            // Moves 0..255 to -128..127, with 128 as no offset: texel 0x0080FF00 gives du 0 and dv
            // 127.
            row[2 * x] = static_cast<int8_t>(static_cast<int>((texel >> 16) & 0xFF) - 128);    // du from red
            row[2 * x + 1] = static_cast<int8_t>(static_cast<int>((texel >> 8) & 0xFF) - 128);  // dv from green
        }
    }
    offsets->UnlockRect(0);
    return offsets;
}

ComPtr<IDirect3DTexture9> CreateOffsetTexture16(IDirect3DDevice9* device, UINT width, UINT height,
                                               const std::function<uint32_t(UINT x, UINT y)>& offset) {
    ComPtr<IDirect3DTexture9> texture;
    if (!device || !TextureFormatAvailable(device, D3DFMT_V16U16)) return texture;
    if (FAILED(device->CreateTexture(width, height, 1, 0, D3DFMT_V16U16, D3DPOOL_MANAGED, texture.GetAddressOf(),
                                     nullptr)))
        return texture;
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) {
        // Dropped so that the caller gets null and not a texture whose texels were never written.
        texture.Reset();
        return texture;
    }
    for (UINT y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch);
        // The function's result is stored unchanged, so it must already be packed with u in the
        // low 16 bits and v in the high: u = 1, v = -1 is 0xFFFF0001.
        for (UINT x = 0; x < width; ++x) row[x] = offset(x, y);
    }
    texture->UnlockRect(0);
    return texture;
}
