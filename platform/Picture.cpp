/*
 * Turns the bytes of a picture file into rows of 0xAARRGGBB texels. Decode looks at the first four
 * bytes: DDS data passes the header reader and then either the block decoder or the masked-texel
 * decoder, and anything else goes to the Windows Imaging Component. CompressedDds stops half way
 * and hands out the stored blocks; Decode uses its level 0, and a caller can upload the blocks
 * unchanged. A size has to pass SizeHoldable before texels are allocated for it, and an allocation
 * that fails ends as false, not as an exception. The functions share no state.
 */
#include "platform/Picture.h"

#include <objbase.h>
#include <shlwapi.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/ComOwnership.h"

using Microsoft::WRL::ComPtr;

namespace {

// Reads byte by byte, so p needs no alignment but must have four readable bytes. The last byte is
// made unsigned before the shift, because 0x80 or more shifted by 24 would not fit an int.
uint32_t ReadU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// --- DDS ------------------------------------------------------------------------------------

constexpr size_t kDdsHeaderEnd = 128;  // "DDS " and the 124-byte header
constexpr uint32_t kPixelAlpha = 0x1, kPixelAlphaOnly = 0x2, kPixelFourCC = 0x4, kPixelRgb = 0x40,
                   kPixelLuminance = 0x20000;
// Either of these bits in the second caps field makes ReadDdsHeader refuse the file.
constexpr uint32_t kCubeMap = 0x200, kVolume = 0x200000;

// Filled by ReadDdsHeader, which writes most fields before its last checks: the values count only
// when it returned true.
struct DdsHeader {
    UINT width = 0, height = 0, mipCount = 1;
    uint32_t pixelFlags = 0, fourCC = 0, bitCount = 0, masks[4] = {};  // r, g, b, a
};

bool ReadDdsHeader(const uint8_t* bytes, size_t size, DdsHeader& header) {
    // The length test comes first so that the reads at fixed offsets stay inside the buffer; the
    // furthest one ends at byte 4 + 108 + 4 = 116.
    if (size < kDdsHeaderEnd || std::memcmp(bytes, "DDS ", 4) != 0 || ReadU32(bytes + 4) != 124) return false;
    const uint8_t* h = bytes + 4;
    header.height = ReadU32(h + 8);
    header.width = ReadU32(h + 12);
    // A stored count of 0 still means that the top level is there.
    header.mipCount = std::max<uint32_t>(1, ReadU32(h + 24));
    header.pixelFlags = ReadU32(h + 76);
    header.fourCC = ReadU32(h + 80);
    header.bitCount = ReadU32(h + 84);
    for (int i = 0; i < 4; ++i) header.masks[i] = ReadU32(h + 88 + 4 * i);
    const uint32_t caps2 = ReadU32(h + 108);
    if (caps2 & (kCubeMap | kVolume)) return false;  // only flat pictures become 2D textures
    // After this check width * height is at most 2^25, so even at 4 bytes a texel the byte count
    // is 2^27 and fits a 32-bit size_t.
    if (!PictureDecoder::SizeHoldable(header.width, header.height)) return false;
    // 15 levels are the full chain of the largest side allowed: 16384 is 2^14, which is 14
    // halvings and the top level.
    header.mipCount = std::min<UINT>(header.mipCount, 15);
    return true;
}

// DXT2 and DXT4 have the same block layout as DXT3 and DXT5, so they are decoded alike. Any other
// code gives D3DFMT_UNKNOWN, on which CompressedDds returns false.
D3DFORMAT BlockFormat(uint32_t fourCC) {
    switch (fourCC) {
    case MAKEFOURCC('D', 'X', 'T', '1'): return D3DFMT_DXT1;
    case MAKEFOURCC('D', 'X', 'T', '2'):
    case MAKEFOURCC('D', 'X', 'T', '3'): return D3DFMT_DXT3;
    case MAKEFOURCC('D', 'X', 'T', '4'):
    case MAKEFOURCC('D', 'X', 'T', '5'): return D3DFMT_DXT5;
    default: return D3DFMT_UNKNOWN;
    }
}

size_t BlockBytes(D3DFORMAT format) { return format == D3DFMT_DXT1 ? 8 : 16; }

// Sides are rounded up to whole 4 × 4 blocks, so the smallest level still takes one block: 1 × 1
// in DXT1 is 8 bytes, 10 × 6 in DXT5 is 3 * 2 * 16 = 96.
size_t LevelBytes(D3DFORMAT format, UINT width, UINT height) {
    return size_t((width + 3) / 4) * ((height + 3) / 4) * BlockBytes(format);
}

// One channel of a masked texel widened to 8 bits (0 for an empty mask).
uint32_t Channel(uint32_t value, uint32_t mask) {
    // Without this the search for the lowest set bit would never end.
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const uint32_t top = mask >> shift;
    // Adding top / 2 rounds to the nearest value: 16 in a 5-bit mask gives (16 * 255 + 15) / 31 =
    // 132. The product needs 64 bits when the mask is wide.
    return static_cast<uint32_t>((uint64_t((value & mask) >> shift) * 255 + top / 2) / top);
}

// Decodes the top level only, reading rows that follow each other without padding. The header must
// have passed ReadDdsHeader, which also guarantees that size - kDdsHeaderEnd does not wrap.
bool DecodeMaskedDds(const uint8_t* bytes, size_t size, const DdsHeader& header, Picture& picture) {
    const uint32_t bits = header.bitCount;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    const size_t pixelBytes = bits / 8;
    const size_t needed = size_t(header.width) * header.height * pixelBytes;
    if (size - kDdsHeaderEnd < needed) return false;
    const bool luminance = header.pixelFlags & kPixelLuminance;
    const bool alphaOnly = (header.pixelFlags & kPixelAlphaOnly) && !(header.pixelFlags & (kPixelRgb | kPixelLuminance));
    // Both the flag and a non-empty mask are needed; otherwise every texel is made opaque.
    const bool alpha = (header.pixelFlags & (kPixelAlpha | kPixelAlphaOnly)) && header.masks[3] != 0;
    try {
        picture.texels.resize(size_t(header.width) * header.height);
    } catch (const std::bad_alloc&) {
        picture = Picture();
        return false;
    }
    picture.width = header.width;
    picture.height = header.height;
    picture.hasAlpha = alpha;
    const uint8_t* p = bytes + kDdsHeaderEnd;
    for (size_t i = 0; i < picture.texels.size(); ++i, p += pixelBytes) {
        uint32_t value = 0;
        // The lowest byte comes first, as the masks expect: the 24-bit texel 11 22 33 becomes
        // 0x332211.
        for (size_t b = 0; b < pixelBytes; ++b) value |= uint32_t(p[b]) << (8 * b);
        const uint32_t a = alpha ? Channel(value, header.masks[3]) : 255;
        uint32_t r, g, b;
        if (alphaOnly) {
            r = g = b = 0;
        } else if (luminance) {
            // The single brightness value is described by the first mask and spread over all three
            // colours.
            r = g = b = Channel(value, header.masks[0]);
        } else {
            r = Channel(value, header.masks[0]);
            g = Channel(value, header.masks[1]);
            b = Channel(value, header.masks[2]);
        }
        picture.texels[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    return true;
}

// Rounds each field to the nearest 8-bit value, so 31 and 63 both become 255 and a green of 32
// becomes (32 * 255 + 31) / 63 = 130. The alpha byte stays 0; DecodeBlocks puts it in per texel.
uint32_t Expand565(uint16_t c) {
    const uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return ((r * 255 + 15) / 31) << 16 | ((g * 255 + 31) / 63) << 8 | ((b * 255 + 15) / 31);
}

// Averages each colour channel by itself and rounds down: 255 and 0 with weights 2 and 1 of 3 give
// 170. The alpha byte of the result is 0.
uint32_t Mix(uint32_t a, uint32_t b, int wa, int wb, int total) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= ((ca * wa + cb * wb) / total) << shift;
    }
    return out;
}

// The four colours of a block's colour half; DXT1 with c0 <= c1 has three and transparent black.
void BlockColours(const uint8_t* block, bool dxt1, uint32_t colours[4], bool& transparentFourth) {
    const uint16_t c0 = block[0] | (block[1] << 8), c1 = block[2] | (block[3] << 8);
    colours[0] = Expand565(c0);
    colours[1] = Expand565(c1);
    transparentFourth = false;
    // In DXT1 the order of the two raw 16-bit endpoints selects the mode, so they must be compared
    // before they are expanded.
    if (!dxt1 || c0 > c1) {
        colours[2] = Mix(colours[0], colours[1], 2, 1, 3);
        colours[3] = Mix(colours[0], colours[1], 1, 2, 3);
    } else {
        colours[2] = Mix(colours[0], colours[1], 1, 1, 2);
        colours[3] = 0;
        transparentFourth = true;
    }
}

}  // namespace

// Works block by block: builds the colour and alpha tables of the block, then looks up each of its
// 16 texels by index. Blocks must follow each other without row padding. A refused format, size or
// length leaves picture as it was; running out of memory empties it.
bool PictureDecoder::DecodeBlocks(D3DFORMAT format, const uint8_t* blocks, size_t size, UINT width, UINT height,
                                  Picture& picture) {
    if (format != D3DFMT_DXT1 && format != D3DFMT_DXT3 && format != D3DFMT_DXT5) return false;
    if (!SizeHoldable(width, height) || size < LevelBytes(format, width, height)) return false;
    try {
        picture.texels.assign(size_t(width) * height, 0);
    } catch (const std::bad_alloc&) {
        picture = Picture();
        return false;
    }
    picture.width = width;
    picture.height = height;
    picture.hasAlpha = format != D3DFMT_DXT1;
    const size_t blockBytes = BlockBytes(format);
    const UINT blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
    for (UINT by = 0; by < blocksHigh; ++by) {
        for (UINT bx = 0; bx < blocksWide; ++bx) {
            const uint8_t* block = blocks + (size_t(by) * blocksWide + bx) * blockBytes;
            // A DXT3 or DXT5 block has 8 bytes of alpha in front of the same colour half that
            // makes up a whole DXT1 block.
            const uint8_t* colourHalf = format == D3DFMT_DXT1 ? block : block + 8;
            uint32_t colours[4];
            bool transparentFourth = false;
            BlockColours(colourHalf, format == D3DFMT_DXT1, colours, transparentFourth);
            uint32_t alphas[8] = {};
            if (format == D3DFMT_DXT5) {
                const uint32_t a0 = block[0], a1 = block[1];
                alphas[0] = a0;
                alphas[1] = a1;
                // The order of the endpoints selects the table: 255 and 0 give six steps between
                // them, the first (6 * 255) / 7 = 218, while 0 and 255 give four, the first 255 /
                // 5 = 51, followed by fixed 0 and 255.
                if (a0 > a1) {
                    for (int i = 1; i < 7; ++i) alphas[i + 1] = ((7 - i) * a0 + i * a1) / 7;
                } else {
                    for (int i = 1; i < 5; ++i) alphas[i + 1] = ((5 - i) * a0 + i * a1) / 5;
                    alphas[6] = 0;
                    alphas[7] = 255;
                }
            }
            // Sixteen 3-bit indices in 48 bits, used for DXT5 alone. For the other formats the
            // bytes read, 2 to 7, still lie inside the block.
            uint64_t alphaBits = 0;
            for (int i = 0; i < 6; ++i) alphaBits |= uint64_t(block[2 + i]) << (8 * i);
            const uint32_t indices = ReadU32(colourHalf + 4);
            for (UINT py = 0; py < 4; ++py) {
                for (UINT px = 0; px < 4; ++px) {
                    const UINT x = bx * 4 + px, y = by * 4 + py;
                    // Edge blocks reach past a picture whose sides are no multiple of 4: at width
                    // 10 the third block covers 8 to 11, and 10 and 11 are dropped.
                    if (x >= width || y >= height) continue;
                    const int n = int(py * 4 + px);
                    const uint32_t index = (indices >> (2 * n)) & 3;
                    uint32_t alpha = 255;
                    if (format == D3DFMT_DXT1) {
                        if (transparentFourth && index == 3) alpha = 0;
                    } else if (format == D3DFMT_DXT3) {
                        // Two texels share a byte, the even one in the low half; times 17 maps 15
                        // to 255.
                        const uint32_t nibble = (block[n / 2] >> (4 * (n & 1))) & 0xF;
                        alpha = nibble * 17;
                    } else {
                        alpha = alphas[(alphaBits >> (3 * n)) & 7];
                    }
                    picture.texels[size_t(y) * width + x] = (alpha << 24) | (colours[index] & 0xFFFFFF);
                }
            }
        }
    }
    return true;
}

// Copies the levels, so the result does not depend on data staying alive. False also when not even
// level 0 is complete.
bool PictureDecoder::CompressedDds(const void* data, size_t size, CompressedLevels& levels) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    DdsHeader header;
    if (!data || !ReadDdsHeader(bytes, size, header) || !(header.pixelFlags & kPixelFourCC)) return false;
    const D3DFORMAT format = BlockFormat(header.fourCC);
    if (format == D3DFMT_UNKNOWN) return false;
    levels.format = format;
    levels.width = header.width;
    levels.height = header.height;
    levels.levels.clear();
    size_t offset = kDdsHeaderEnd;
    UINT w = header.width, h = header.height;
    for (UINT level = 0; level < header.mipCount; ++level) {
        const size_t bytesOfLevel = LevelBytes(format, w, h);
        // offset never passes size, since the header and each level before were checked, so the
        // subtraction cannot wrap.
        if (size - offset < bytesOfLevel) break;  // a chain cut short keeps the levels it has
        try {
            levels.levels.emplace_back(bytes + offset, bytes + offset + bytesOfLevel);
        } catch (const std::bad_alloc&) {
            break;  // the levels copied so far, or none
        }
        offset += bytesOfLevel;
        if (w == 1 && h == 1) break;
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    return !levels.levels.empty();
}

// Empties picture first and leaves it empty whenever it returns false.
bool PictureDecoder::Decode(const void* data, size_t size, Picture& picture) {
    picture = Picture();
    if (!data || size == 0 || size > std::numeric_limits<UINT>::max()) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (size >= 4 && std::memcmp(bytes, "DDS ", 4) == 0) {
        CompressedLevels compressed;
        if (CompressedDds(data, size, compressed))
            return DecodeBlocks(compressed.format, compressed.levels[0].data(), compressed.levels[0].size(),
                                compressed.width, compressed.height, picture);
        DdsHeader header;
        // A four-character code that CompressedDds did not accept ends here, so its data is never
        // read as masked texels.
        if (!ReadDdsHeader(bytes, size, header) || (header.pixelFlags & kPixelFourCC)) return false;
        return DecodeMaskedDds(bytes, size, header, picture);
    }

    // Declared before the COM pointers so that it is destroyed after they have released their
    // objects.
    ComApartment apartment;
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))))
        return false;
    const ComPtr<IStream> stream = AdoptComReference(SHCreateMemStream(bytes, static_cast<UINT>(size)));
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    if (!stream ||
        FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)))
        return false;
    UINT width = 0, height = 0;
    if (FAILED(frame->GetSize(&width, &height)) || !SizeHoldable(width, height)) return false;
    ComPtr<IWICFormatConverter> converter;
    // The bytes B, G, R, A read as a little-endian 32-bit number are 0xAARRGGBB, the layout of
    // Picture, so CopyPixels can write straight into the texels.
    if (FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return false;
    // The decoder's own buffers can run out of memory too: it then reports a failure.
    try {
        picture.texels.resize(size_t(width) * height);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(picture.texels.size() * 4),
                                     reinterpret_cast<BYTE*>(picture.texels.data())))) {
        picture = Picture();
        return false;
    }
    picture.width = width;
    picture.height = height;
    // Whether the source format has alpha is read from the texels: a format with an alpha
    // channel whose every texel is opaque draws the same either way.
    picture.hasAlpha = std::any_of(picture.texels.begin(), picture.texels.end(),
                                   [](uint32_t texel) { return (texel >> 24) != 0xFF; });
    return true;
}
