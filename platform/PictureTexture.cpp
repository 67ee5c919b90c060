/*
 * Makes Direct3D 9 textures from picture bytes, files or decoded pictures, and reads and copies
 * surfaces through the processor. Files and bytes end in TextureFromPictureBytes, which keeps DXT
 * blocks where request and device allow it and otherwise decodes and joins the path of decoded
 * pictures in TextureFromPicture: colour key, size, scaling, then MakeTexture with a function that
 * fills the levels. Surface copies run through ReadSurface, ScalePicture and WriteTexels. No state
 * outlives a call. The internal helpers let std::bad_alloc through, and the public functions that
 * create, read or copy turn it into an error code.
 */
#include "platform/PictureTexture.h"

#include <wrl/client.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <utility>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {

// Bytes that are no picture (the utility library's code for the same, so callers see one value).
constexpr HRESULT kNotAPicture = MAKE_HRESULT(SEVERITY_ERROR, 0x876, 2905);

// 300 gives 512, 256 stays, and 0 gives 1. The second condition stops at 2^31, because one more
// shift would make power 0 and the loop endless.
UINT NextPowerOfTwo(UINT value) {
    UINT power = 1;
    while (power < value && power < 0x80000000u) power <<= 1;
    return power;
}

// Counts the levels down to 1 × 1, the longer side deciding: 512 × 512 has 10, and 8 × 2 has 4 (8
// × 2, 4 × 1, 2 × 1, 1 × 1).
UINT FullChainLength(UINT width, UINT height) {
    UINT levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        ++levels;
    }
    return levels;
}

// Source texels and weights that make up one destination coordinate along an axis.
struct Tap {
    UINT index;
    float weight;
};

// Gives each destination coordinate its source texels, with weights that add up to 1 apart from
// rounding. Both lengths must be above 0, which ScalePicture ensures by returning early; it also
// deals with PictureFilter::None itself, so that filter does not get here.
std::vector<std::vector<Tap>> AxisTaps(UINT from, UINT to, PictureFilter filter) {
    std::vector<std::vector<Tap>> taps(to);
    const double scale = double(from) / to;
    for (UINT i = 0; i < to; ++i) {
        if (filter == PictureFilter::Point) {
            // Takes the texel under the middle of the destination texel: from 4 to 2 these are
            // texels 1 and 3. The minimum keeps a result rounded up at the far end inside the
            // source.
            taps[i].push_back({std::min(from - 1, UINT((i + 0.5) * scale)), 1.0f});
        } else if (from >= to) {
            // Shrinking: every source texel the destination texel covers, by the length covered.
            const double start = i * scale, end = (i + 1) * scale;
            // From 3 to 2 the scale is 1.5: destination 0 covers 0 to 1.5, so it takes source 0
            // with weight 1 / 1.5 = 0.667 and source 1 with 0.333. At equal lengths each texel
            // maps to itself.
            for (UINT s = UINT(start); s < from && s < end; ++s) {
                const double covered = std::min(end, s + 1.0) - std::max(start, double(s));
                if (covered > 0) taps[i].push_back({s, float(covered / scale)});
            }
        } else {
            // Enlarging blends the two source texels whose middles lie around the destination's
            // middle. From 2 to 4, destination 1 has its centre at 1.5 * 0.5 - 0.5 = 0.25, so it
            // takes 0.75 of texel 0 and 0.25 of texel 1.
            const double centre = (i + 0.5) * scale - 0.5;
            const double floorCentre = std::floor(centre);
            const float fraction = float(centre - floorCentre);
            const long first = long(floorCentre);
            // At the edges a neighbour can lie outside, as -1 does for destination 0, so the index
            // is clamped while still signed and the edge texel is repeated.
            const UINT a = UINT(std::clamp(first, 0L, long(from) - 1));
            const UINT b = UINT(std::clamp(first + 1, 0L, long(from) - 1));
            taps[i].push_back({a, 1.0f - fraction});
            taps[i].push_back({b, fraction});
        }
    }
    return taps;
}

bool IsBlockFormat(D3DFORMAT format) {
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
}

// Asks about a plain texture on the device's own adapter and type, under the adapter's current
// display format. A query that fails counts as no, which sends the caller to the decoded path.
bool DeviceTakesFormat(IDirect3DDevice9* device, D3DFORMAT format) {
    ComPtr<IDirect3D9> d3d;
    D3DDEVICE_CREATION_PARAMETERS creation{};
    D3DDISPLAYMODE mode{};
    if (FAILED(device->GetDirect3D(d3d.GetAddressOf())) || FAILED(device->GetCreationParameters(&creation)) ||
        FAILED(d3d->GetAdapterDisplayMode(creation.AdapterOrdinal, &mode)))
        return false;
    return SUCCEEDED(d3d->CheckDeviceFormat(creation.AdapterOrdinal, creation.DeviceType, mode.Format, 0,
                                            D3DRTYPE_TEXTURE, format));
}

// For the two 32-bit formats only: any format other than X8R8G8B8 is copied as it is. The locked
// level must be at least as large as the picture. Rows are placed by Pitch, which may be larger
// than width * 4.
void WriteTexels(const Picture& picture, D3DFORMAT format, const D3DLOCKED_RECT& locked) {
    for (UINT y = 0; y < picture.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + ptrdiff_t(y) * locked.Pitch);
        const uint32_t* from = picture.texels.data() + size_t(y) * picture.width;
        if (format == D3DFMT_X8R8G8B8) {
            // The unused byte is set to 0xFF, so that the texel still reads as opaque where it is
            // taken for alpha.
            for (UINT x = 0; x < picture.width; ++x) row[x] = from[x] | 0xFF000000u;
        } else {
            std::memcpy(row, from, picture.width * sizeof(uint32_t));
        }
    }
}

// Fills every level of a lockable texture: level 0 is `top`, each next one shrunk from the last.
HRESULT FillLevels(IDirect3DTexture9* texture, D3DFORMAT format, Picture top) {
    const UINT levels = texture->GetLevelCount();
    for (UINT level = 0; level < levels; ++level) {
        D3DSURFACE_DESC desc;
        if (FAILED(texture->GetLevelDesc(level, &desc))) return E_FAIL;
        // Each level is made from the one before, so top is overwritten on the way down, which is
        // why it is passed by value. The sizes come from the texture itself, so they match the
        // rectangle locked below.
        if (level > 0) top = ScalePicture(top, desc.Width, desc.Height, PictureFilter::Smooth);
        D3DLOCKED_RECT locked;
        if (FAILED(texture->LockRect(level, &locked, nullptr, 0))) return E_FAIL;
        WriteTexels(top, format, locked);
        texture->UnlockRect(level);
    }
    return S_OK;
}

// Copies stored blocks into the texture without decoding them. The texture must not have more
// levels than compressed holds, since levels is indexed without a check; TextureFromPictureBytes
// limits the count for that reason.
HRESULT FillBlockLevels(IDirect3DTexture9* texture, const CompressedLevels& compressed) {
    const UINT levels = texture->GetLevelCount();
    for (UINT level = 0; level < levels; ++level) {
        D3DSURFACE_DESC desc;
        if (FAILED(texture->GetLevelDesc(level, &desc))) return E_FAIL;
        const size_t rowBytes = size_t((desc.Width + 3) / 4) * (compressed.format == D3DFMT_DXT1 ? 8 : 16);
        const UINT rows = (desc.Height + 3) / 4;
        const std::vector<uint8_t>& blocks = compressed.levels[level];
        // The size the texture states decides how much is copied, so a level with fewer bytes is
        // refused before the lock.
        if (blocks.size() < rowBytes * rows) return E_FAIL;
        D3DLOCKED_RECT locked;
        if (FAILED(texture->LockRect(level, &locked, nullptr, 0))) return E_FAIL;
        // For block formats Pitch is the distance between rows of blocks, not rows of texels: a
        // level 64 high has 16 of them.
        for (UINT row = 0; row < rows; ++row)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + ptrdiff_t(row) * locked.Pitch, blocks.data() + row * rowBytes,
                        rowBytes);
        texture->UnlockRect(level);
    }
    return S_OK;
}

// Creates the texture in the requested pool; the default pool cannot be locked, so its content
// goes through a system-memory copy.
template <class Fill>
HRESULT MakeTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT levels, D3DFORMAT format, D3DPOOL pool,
                    Fill fill, IDirect3DTexture9** texture) {
    ComPtr<IDirect3DTexture9> made;
    const D3DPOOL fillPool = pool == D3DPOOL_DEFAULT ? D3DPOOL_SYSTEMMEM : pool;
    HRESULT hr = device->CreateTexture(width, height, levels, 0, format, fillPool, made.GetAddressOf(), nullptr);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = fill(made.Get()))) return hr;
    if (pool == D3DPOOL_DEFAULT) {
        ComPtr<IDirect3DTexture9> target;
        // Both textures get the same number of levels, as UpdateTexture copies level by level from
        // the system-memory texture to this one.
        hr = device->CreateTexture(width, height, made->GetLevelCount(), 0, format, D3DPOOL_DEFAULT,
                                   target.GetAddressOf(), nullptr);
        if (FAILED(hr) || FAILED(hr = device->UpdateTexture(made.Get(), target.Get()))) return hr;
        // Drops the system-memory texture, leaving the default-pool one as the reference handed
        // out. Errors before this point release what was made and leave *texture alone.
        made = target;
    }
    *texture = made.Detach();
    return S_OK;
}

}  // namespace

// Finds the size the device can hold for a picture; without a device or its capabilities the
// picture's own size is returned. The order matters: sides are rounded up first, then made equal,
// and limited last. Where powers of two are required, 300 × 200 becomes 512 × 256, and 512 × 512
// if textures must be square as well.
void TextureSizeFor(IDirect3DDevice9* device, UINT width, UINT height, bool mipmapped, UINT& textureWidth,
                    UINT& textureHeight) {
    textureWidth = width;
    textureHeight = height;
    D3DCAPS9 caps{};
    if (!device || FAILED(device->GetDeviceCaps(&caps))) return;
    // With the conditional capability other sizes are allowed, but only without mip levels, so a
    // mipmapped texture is still rounded.
    const bool powerOfTwo = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) &&
                            (!(caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) || mipmapped);
    if (powerOfTwo) {
        textureWidth = NextPowerOfTwo(textureWidth);
        textureHeight = NextPowerOfTwo(textureHeight);
    }
    if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) textureWidth = textureHeight = std::max(textureWidth, textureHeight);
    // A limit of 0 is taken as no limit stated; applying it would make the side 0.
    if (caps.MaxTextureWidth) textureWidth = std::min<UINT>(textureWidth, caps.MaxTextureWidth);
    if (caps.MaxTextureHeight) textureHeight = std::min<UINT>(textureHeight, caps.MaxTextureHeight);
}

// Returns a new picture of exactly the size asked for, with the alpha flag of the source. An empty
// source gives texels that are all 0. It can throw std::bad_alloc, which callers have to expect.
Picture ScalePicture(const Picture& picture, UINT width, UINT height, PictureFilter filter) {
    Picture scaled;
    scaled.width = width;
    scaled.height = height;
    scaled.hasAlpha = picture.hasAlpha;
    scaled.texels.assign(size_t(width) * height, 0);
    if (picture.Empty() || width == 0 || height == 0) return scaled;
    if (width == picture.width && height == picture.height) return picture;
    // No scaling here: the top left part both sizes share is copied, the rest is cut off or stays
    // 0. A 3 × 3 picture put into 4 × 4 leaves the last column and row transparent black.
    if (filter == PictureFilter::None) {
        for (UINT y = 0; y < std::min(height, picture.height); ++y)
            for (UINT x = 0; x < std::min(width, picture.width); ++x) scaled.texels[size_t(y) * width + x] = picture.At(x, y);
        return scaled;
    }
    // Separable, one destination row at a time (so that large pictures need one row of floats):
    // the source rows it takes mixed down into a row, then that row mixed across.
    const auto across = AxisTaps(picture.width, width, filter);
    // Weights depend on the column or the row alone, so they are worked out once per axis and used
    // again for the whole picture.
    const auto down = AxisTaps(picture.height, height, filter);
    std::vector<float> mixedRow(size_t(picture.width) * 4);
    for (UINT y = 0; y < height; ++y) {
        // The row is reused and added to, so what the last destination row left must go first.
        std::fill(mixedRow.begin(), mixedRow.end(), 0.0f);
        for (const Tap& tap : down[y]) {
            const uint32_t* source = picture.texels.data() + size_t(tap.index) * picture.width;
            for (UINT x = 0; x < picture.width; ++x)
                for (int c = 0; c < 4; ++c) mixedRow[size_t(x) * 4 + c] += tap.weight * float((source[x] >> (8 * c)) & 0xFF);
        }
        for (UINT x = 0; x < width; ++x) {
            float sum[4] = {};
            for (const Tap& tap : across[x])
                for (int c = 0; c < 4; ++c) sum[c] += tap.weight * mixedRow[size_t(tap.index) * 4 + c];
            uint32_t texel = 0;
            // Float weights may add up to slightly more or less than 1, so the sum is rounded and
            // held to 0 to 255 before it is packed; a value of 256 would spill into the next
            // channel.
            for (int c = 0; c < 4; ++c) texel |= uint32_t(std::clamp(std::lround(sum[c]), 0L, 255L)) << (8 * c);
            scaled.texels[size_t(y) * width + x] = texel;
        }
    }
    return scaled;
}

namespace {

HRESULT TextureFromPicture(IDirect3DDevice9* device, Picture picture, const TextureRequest& request, UINT* pictureWidth,
                           UINT* pictureHeight, IDirect3DTexture9** texture);

// Tries to upload the blocks as stored, and decodes the picture when that does not apply. Once the
// stored path is chosen its result is final: an error there is returned without trying to decode.
HRESULT TextureFromPictureBytes(IDirect3DDevice9* device, const void* data, size_t size, const TextureRequest& request,
                                UINT* pictureWidth, UINT* pictureHeight, IDirect3DTexture9** texture) {

    // Block-compressed files whose size the device takes keep their blocks.
    CompressedLevels compressed;
    // A colour key has to be compared with single texels, which blocks do not offer, so it forces
    // decoding.
    if (request.colorKey == 0 && PictureDecoder::CompressedDds(data, size, compressed)) {
        UINT width = 0, height = 0;
        TextureSizeFor(device, compressed.width, compressed.height, request.mipLevels != 1, width, height);
        // Blocks cannot be scaled, so the request and the device must both accept the size of the
        // file. Direct3D 9 also wants the top level of a block format in multiples of 4. A 300 ×
        // 300 file on a device that needs powers of two would become 512 × 512 and is therefore
        // decoded and scaled.
        const bool asStored = (request.width == 0 || request.width == compressed.width) &&
                              (request.height == 0 || request.height == compressed.height) &&
                              width == compressed.width && height == compressed.height && width % 4 == 0 &&
                              height % 4 == 0 && DeviceTakesFormat(device, compressed.format);
        if (asStored) {
            const UINT wanted = request.mipLevels == 0 ? FullChainLength(width, height) : request.mipLevels;
            // Levels the file does not hold are left out rather than made up.
            const UINT levels = std::min<UINT>(wanted, UINT(compressed.levels.size()));
            const HRESULT hr = MakeTexture(
                device, width, height, levels, compressed.format, request.pool,
                [&](IDirect3DTexture9* made) { return FillBlockLevels(made, compressed); }, texture);
            if (SUCCEEDED(hr)) {
                if (pictureWidth) *pictureWidth = compressed.width;
                if (pictureHeight) *pictureHeight = compressed.height;
            }
            return hr;
        }
    }

    Picture picture;
    if (!PictureDecoder::Decode(data, size, picture)) return kNotAPicture;
    return TextureFromPicture(device, std::move(picture), request, pictureWidth, pictureHeight, texture);
}

// Takes its own copy of the picture, because the colour key changes texels. The key is applied
// before scaling, as blended edges would no longer equal it.
HRESULT TextureFromPicture(IDirect3DDevice9* device, Picture picture, const TextureRequest& request, UINT* pictureWidth,
                           UINT* pictureHeight, IDirect3DTexture9** texture) {
    if (picture.Empty()) return kNotAPicture;
    if (request.colorKey != 0) {
        // All 32 bits must match, alpha included: with the key 0xFF000000 opaque black becomes
        // transparent, while black with alpha 0x80 stays.
        for (uint32_t& texel : picture.texels)
            if (texel == request.colorKey) texel = 0;
        // Makes the texture format one with alpha; without it the cleared texels would be written
        // as opaque black.
        picture.hasAlpha = true;
    }
    UINT width = request.width, height = request.height;
    UINT roundedWidth = 0, roundedHeight = 0;
    // The device's rules are applied to the picture's size and used only for sides the request
    // leaves at 0. A side that is given is used as it stands.
    TextureSizeFor(device, picture.width, picture.height, request.mipLevels != 1, roundedWidth, roundedHeight);
    if (width == 0) width = roundedWidth;
    if (height == 0) height = roundedHeight;
    const D3DFORMAT format = picture.hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    const UINT levels = request.mipLevels == 0 ? FullChainLength(width, height) : request.mipLevels;
    const Picture top = ScalePicture(picture, width, height, request.filter);
    const HRESULT hr = MakeTexture(
        device, width, height, levels, format, request.pool,
        [&](IDirect3DTexture9* made) { return FillLevels(made, format, top); }, texture);
    if (SUCCEEDED(hr)) {
        // Callers get the size before scaling, which can differ from that of the texture.
        if (pictureWidth) *pictureWidth = picture.width;
        if (pictureHeight) *pictureHeight = picture.height;
    }
    return hr;
}

}  // namespace

HRESULT CreateTextureFromPictureBytes(IDirect3DDevice9* device, const void* data, size_t size,
                                      const TextureRequest& request, UINT* pictureWidth, UINT* pictureHeight,
                                      IDirect3DTexture9** texture) {
    if (!device || !data || !texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // The decoded picture, its scaled copy and the levels may not fit where the address space
    // is short (the 32-bit program): such a picture is one that cannot be made, not the end of
    // the program.
    try {
        return TextureFromPictureBytes(device, data, size, request, pictureWidth, pictureHeight, texture);
    } catch (const std::bad_alloc&) {
        // An error must not leave a reference behind, so anything already stored is released and
        // the caller sees null.
        if (*texture) (*texture)->Release();
        *texture = nullptr;
        return E_OUTOFMEMORY;
    }
}

HRESULT CreateTextureFromPicture(IDirect3DDevice9* device, const Picture& picture, const TextureRequest& request,
                                 IDirect3DTexture9** texture) {
    if (!device || !texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // The picture is copied for the by-value parameter inside the try block, so running out of
    // memory during that copy is caught too.
    try {
        return TextureFromPicture(device, picture, request, nullptr, nullptr, texture);
    } catch (const std::bad_alloc&) {
        if (*texture) (*texture)->Release();
        *texture = nullptr;
        return E_OUTOFMEMORY;
    }
}

// Reads the whole file into memory and passes it on as bytes. A file that cannot be opened,
// measured, held or read completely gives D3DERR_NOTFOUND; errors about its content come from the
// call at the end.
HRESULT CreateTextureFromPictureFile(IDirect3DDevice9* device, const std::wstring& path, const TextureRequest& request,
                                     UINT* pictureWidth, UINT* pictureHeight, IDirect3DTexture9** texture) {
    if (!device || !texture || path.empty()) return D3DERR_INVALIDCALL;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return D3DERR_NOTFOUND;
    LARGE_INTEGER length{};
    std::vector<uint8_t> bytes;
    // Empty files are refused, and the limit of 1 GiB keeps the casts to size_t and DWORD below
    // free of loss.
    bool read = GetFileSizeEx(file, &length) && length.QuadPart > 0 && length.QuadPart < (LONGLONG(1) << 30);
    if (read) {
        try {
            bytes.resize(size_t(length.QuadPart));
        } catch (const std::bad_alloc&) {
            // Noted instead of returned, so that the file handle is still closed below.
            read = false;
        }
    }
    if (read) {
        DWORD got = 0;
        // ReadFile can succeed with fewer bytes than asked for; such a part of a file counts as
        // not read.
        read = ReadFile(file, bytes.data(), DWORD(bytes.size()), &got, nullptr) && got == bytes.size();
    }
    CloseHandle(file);
    if (!read) return D3DERR_NOTFOUND;
    return CreateTextureFromPictureBytes(device, bytes.data(), bytes.size(), request, pictureWidth, pictureHeight,
                                         texture);
}

namespace {
// The texels of a locked surface of desc's format.
HRESULT ReadLockedTexels(const D3DSURFACE_DESC& desc, const D3DLOCKED_RECT& locked, Picture& picture);
}  // namespace

// Gives the texels of a surface in the layout of Picture, first copying a render target to memory
// that can be locked. Use picture only on S_OK: early errors leave it as it was, later ones can
// leave it partly filled.
HRESULT ReadSurface(IDirect3DSurface9* surface, Picture& picture) {
    if (!surface) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc;
    if (FAILED(surface->GetDesc(&desc))) return D3DERR_INVALIDCALL;
    // Takes a reference of its own, so replacing it by the copy or leaving the function does not
    // use up the caller's.
    ComPtr<IDirect3DSurface9> readable(surface);
    if (desc.Pool == D3DPOOL_DEFAULT) {
        // Render targets come back through system memory; other default-pool surfaces cannot.
        if (!(desc.Usage & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
        ComPtr<IDirect3DDevice9> device;
        ComPtr<IDirect3DSurface9> copy;
        // GetRenderTargetData needs a system-memory surface of the same size and format, hence the
        // values taken from desc. That also lets desc describe the copy when it is read below.
        if (FAILED(surface->GetDevice(device.GetAddressOf())) ||
            FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                       copy.GetAddressOf(), nullptr)) ||
            FAILED(device->GetRenderTargetData(surface, copy.Get())))
            return D3DERR_INVALIDCALL;
        readable = copy;
    }
    D3DLOCKED_RECT locked;
    if (FAILED(readable->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return D3DERR_INVALIDCALL;
    HRESULT result = S_OK;
    picture = Picture();
    // The exception is caught here, between lock and unlock, so that the surface does not stay
    // locked when memory runs out.
    try {
        result = ReadLockedTexels(desc, locked, picture);
    } catch (const std::bad_alloc&) {
        picture = Picture();
        result = E_OUTOFMEMORY;
    }
    readable->UnlockRect();
    return result;
}

namespace {

HRESULT ReadLockedTexels(const D3DSURFACE_DESC& desc, const D3DLOCKED_RECT& locked, Picture& picture) {
    HRESULT result = S_OK;
    if (IsBlockFormat(desc.Format)) {
        const size_t rowBytes = size_t((desc.Width + 3) / 4) * (desc.Format == D3DFMT_DXT1 ? 8 : 16);
        const UINT rows = (desc.Height + 3) / 4;
        // DecodeBlocks expects rows of blocks without gaps, while the locked rows lie Pitch bytes
        // apart, so they are gathered first.
        std::vector<uint8_t> blocks(rowBytes * rows);
        for (UINT row = 0; row < rows; ++row)
            std::memcpy(blocks.data() + row * rowBytes, static_cast<const uint8_t*>(locked.pBits) + ptrdiff_t(row) * locked.Pitch,
                        rowBytes);
        if (!PictureDecoder::DecodeBlocks(desc.Format, blocks.data(), blocks.size(), desc.Width, desc.Height, picture))
            result = D3DERR_INVALIDCALL;
    } else {
        picture.width = desc.Width;
        picture.height = desc.Height;
        picture.texels.resize(size_t(desc.Width) * desc.Height);
        // Decided by the format alone, even if every texel turns out to be opaque.
        picture.hasAlpha = desc.Format == D3DFMT_A8R8G8B8 || desc.Format == D3DFMT_A1R5G5B5 || desc.Format == D3DFMT_A4R4G4B4;
        // Widens a field of the given bits to 8, rounding to the nearest: 31 of 5 bits gives 255,
        // and 16 gives (16 * 255 + 15) / 31 = 132.
        auto expand = [](uint32_t value, int bits) { return (value * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1); };
        for (UINT y = 0; y < desc.Height && SUCCEEDED(result); ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + ptrdiff_t(y) * locked.Pitch;
            uint32_t* out = picture.texels.data() + size_t(y) * desc.Width;
            for (UINT x = 0; x < desc.Width; ++x) {
                switch (desc.Format) {
                case D3DFMT_A8R8G8B8: out[x] = reinterpret_cast<const uint32_t*>(row)[x]; break;
                case D3DFMT_X8R8G8B8: out[x] = reinterpret_cast<const uint32_t*>(row)[x] | 0xFF000000u; break;
                case D3DFMT_R5G6B5: {
                    const uint32_t v = reinterpret_cast<const uint16_t*>(row)[x];
                    out[x] = 0xFF000000u | expand(v >> 11, 5) << 16 | expand((v >> 5) & 63, 6) << 8 | expand(v & 31, 5);
                    break;
                }
                case D3DFMT_A1R5G5B5:
                case D3DFMT_X1R5G5B5: {
                    const uint32_t v = reinterpret_cast<const uint16_t*>(row)[x];
                    // The single alpha bit becomes 0 or 255; in X1R5G5B5 that bit has no meaning
                    // and is ignored.
                    const uint32_t a = desc.Format == D3DFMT_X1R5G5B5 || (v & 0x8000) ? 0xFF : 0;
                    out[x] = a << 24 | expand((v >> 10) & 31, 5) << 16 | expand((v >> 5) & 31, 5) << 8 | expand(v & 31, 5);
                    break;
                }
                case D3DFMT_A4R4G4B4: {
                    const uint32_t v = reinterpret_cast<const uint16_t*>(row)[x];
                    // Times 17 repeats the four bits, so 15 becomes 255 and 8 becomes 136.
                    out[x] = ((v >> 12) & 15) * 17 << 24 | ((v >> 8) & 15) * 17 << 16 | ((v >> 4) & 15) * 17 << 8 | (v & 15) * 17;
                    break;
                }
                default: result = D3DERR_INVALIDCALL; break;
                }
                // The break in the switch leaves only the switch, so this one ends the row, and
                // the condition of the outer loop ends the rest. An unsupported format thus stops
                // at its first texel.
                if (FAILED(result)) break;
            }
        }
    }
    return result;
}

}  // namespace

// Reads the source, scales it to the size of the destination and writes it there. The source is
// read in full and unlocked before the destination is locked.
HRESULT CopySurfaceScaled(IDirect3DSurface9* destination, IDirect3DSurface9* source, PictureFilter filter) {
    if (!destination || !source) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc;
    if (FAILED(destination->GetDesc(&desc))) return D3DERR_INVALIDCALL;
    // These are the formats WriteTexels can write; others are refused before the costly read.
    if (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8) return D3DERR_INVALIDCALL;
    Picture picture;
    HRESULT hr = ReadSurface(source, picture);
    if (FAILED(hr)) return hr;
    Picture scaled;
    try {
        scaled = ScalePicture(picture, desc.Width, desc.Height, filter);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    ComPtr<IDirect3DSurface9> writable(destination);
    ComPtr<IDirect3DDevice9> device;
    // A default-pool destination is written through a system-memory surface of the same size and
    // format. ReleaseAndGetAddressOf gives up only the reference writable took, so destination
    // remains valid for the update at the end.
    if (desc.Pool == D3DPOOL_DEFAULT) {
        if (FAILED(destination->GetDevice(device.GetAddressOf())) ||
            FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                       writable.ReleaseAndGetAddressOf(), nullptr)))
            return D3DERR_INVALIDCALL;
    }
    D3DLOCKED_RECT locked;
    if (FAILED(writable->LockRect(&locked, nullptr, 0))) return D3DERR_INVALIDCALL;
    WriteTexels(scaled, desc.Format, locked);
    writable->UnlockRect();
    // Comes after the unlock, since UpdateSurface cannot copy from a locked surface. In the other
    // pools the texels were written straight into destination and nothing is left to do.
    if (desc.Pool == D3DPOOL_DEFAULT) return device->UpdateSurface(writable.Get(), nullptr, destination, nullptr);
    return S_OK;
}
