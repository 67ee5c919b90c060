#pragma once
#include <windows.h>
#include <d3d9.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A decoded picture: width × height texels of 0xAARRGGBB, row by row.
struct Picture {
    UINT width = 0;
    UINT height = 0;
    std::vector<uint32_t> texels;
    // True when the source format carries alpha (a PNG with an alpha channel or transparent
    // palette entries, a DDS with an alpha mask or DXT3/5...): the texture then keeps it.
    bool hasAlpha = false;

    bool Empty() const { return width == 0 || height == 0; }
    uint32_t At(UINT x, UINT y) const { return texels[static_cast<size_t>(y) * width + x]; }
};

// A DDS file's block-compressed levels as stored, for textures that keep them compressed.
struct CompressedLevels {
    D3DFORMAT format = D3DFMT_UNKNOWN;  // D3DFMT_DXT1, DXT3 or DXT5
    UINT width = 0, height = 0;
    std::vector<std::vector<uint8_t>> levels;  // level 0 first, blocks row by row
};

// Bytes of a picture file, whichever format: PNG, JPEG, BMP, GIF (first frame), TIFF, ICO through
// the Windows Imaging Component; DDS with own code.
//
// A header states a size in a few bytes, and decoding takes that size in memory several times
// over (the texels, a copy scaled for the device, the texture's levels): a size beyond what the
// 32-bit program can hold is refused before anything is allocated, and a decode that runs out
// of memory all the same fails like a damaged file. Either way the picture's owner shows the
// default texture.
class PictureDecoder {
public:
    // At most 16384 texels on a side and 32 Mi texels in all (128 MB decoded; a 30-megapixel
    // photograph still fits).
    static constexpr UINT kLargestSide = 16384;
    static constexpr uint64_t kLargestTexels = uint64_t{1} << 25;
    static bool SizeHoldable(UINT width, UINT height) {
        return width > 0 && height > 0 && width <= kLargestSide && height <= kLargestSide &&
               uint64_t{width} * height <= kLargestTexels;
    }

    // False for bytes that are no picture or are damaged.
    static bool Decode(const void* data, size_t size, Picture& picture);
    // True when the bytes are a DDS file with DXT1/3/5 content, filled with its stored levels.
    static bool CompressedDds(const void* data, size_t size, CompressedLevels& levels);
    // Texels of one block-compressed level (width × height of the level).
    static bool DecodeBlocks(D3DFORMAT format, const uint8_t* blocks, size_t size, UINT width, UINT height,
                             Picture& picture);
};
