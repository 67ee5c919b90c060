// Pictures whose header claims a size the program cannot hold (a PNG or BMP of a few bytes can declare
// 16384 x 16384 texels, a gigabyte once decoded), and pictures whose decoding runs out of memory
// as it does in the 32-bit program: the document still loads and such a picture shows the
// default texture, without the program asking for the claimed size or ending.
#include <gtest/gtest.h>

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/DocResManager.h"
#include "platform/CurrentDevice.h"
#include "platform/Picture.h"
#include "tests/app/AllocationWatch.h"
#include "tests/effects/EffectDevice.h"
#include "tests/layers/LayerTestObjects.h"
#include "tests/support/TestDevice.h"

namespace {

using Bytes = std::vector<uint8_t>;
using layertest::EmbedPicture;

uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBig32(Bytes& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}

void Chunk(Bytes& png, const char* type, const Bytes& body) {
    PutBig32(png, static_cast<uint32_t>(body.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    png.insert(png.end(), typed.begin(), typed.end());
    PutBig32(png, Crc32(typed.data(), typed.size()));
}

// A PNG of 8-bit RGB that states width x height in its header and holds one empty deflate
// stream: about 60 bytes whatever size it claims.
Bytes ClaimingPng(uint32_t width, uint32_t height) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBig32(header, width);
    PutBig32(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    Chunk(png, "IEND", {});
    return png;
}

void PutLittle(Bytes& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A 24-bit BMP that states width x height and holds 16 bytes of pixels.
Bytes ClaimingBmp(uint32_t width, uint32_t height) {
    Bytes bmp = {'B', 'M'};
    PutLittle(bmp, 54 + 16, 4);
    PutLittle(bmp, 0, 4);
    PutLittle(bmp, 54, 4);
    PutLittle(bmp, 40, 4);
    PutLittle(bmp, width, 4);
    PutLittle(bmp, height, 4);
    PutLittle(bmp, 1, 2);
    PutLittle(bmp, 24, 2);
    for (int i = 0; i < 6; ++i) PutLittle(bmp, 0, 4);
    bmp.insert(bmp.end(), 16, 0x80);
    return bmp;
}

class HugePicture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device_.ok());
        SetCurrentDevice(device_.device());
        manager_ = std::make_unique<DS_DocResManager>(device_.device());
        SetCurrentResManager(manager_.get());
        defaultTexture_ = manager_->Textures().DefaultTexture();
        ASSERT_TRUE(defaultTexture_) << "the program's default texture (resource 2) is linked into the tests";
    }
    void TearDown() override {
        SetCurrentResManager(nullptr);
        SetCurrentDevice(nullptr);
    }
    void ExpectDefaultTexture(const TextureSet& set) {
        ASSERT_EQ(set.frames.size(), 1u);
        EXPECT_EQ(set.frames[0].Get(), defaultTexture_.Get()) << "the default texture stands in";
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(defaultTexture_->GetLevelDesc(0, &desc), D3D_OK);
        EXPECT_EQ(set.width, desc.Width);
        EXPECT_EQ(set.height, desc.Height);
    }

    gwtest::TestDevice device_{64, 64};
    std::unique_ptr<DS_DocResManager> manager_;
    Microsoft::WRL::ComPtr<IDirect3DTexture9> defaultTexture_;
};

// Sizes beyond the limit are refused from the header: nothing near the claimed size is asked
// for (the document's own bytes and the decoder's working buffers stay far below 64 MB).
TEST_F(HugePicture, ClaimedSizesBeyondTheLimitAreRefusedBeforeAnythingIsAllocated) {
    struct Case {
        uint32_t width, height;
    };
    // The largest sides; a side beyond them; 36 million texels in a square; the 32-bit area's
    // worth in one long row.
    const Case cases[] = {{16384, 16384}, {16385, 16}, {6000, 6000}, {16384, 4096}, {65535, 65535}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_FALSE(PictureDecoder::SizeHoldable(c.width, c.height));
        for (const bool png : {true, false}) {
            SCOPED_TRACE(png ? "PNG" : "BMP");
            const Bytes bytes = png ? ClaimingPng(c.width, c.height) : ClaimingBmp(c.width, c.height);
            const std::wstring path = L"C:\\pictures\\huge" + std::to_wstring(c.width) + L"x" +
                                      std::to_wstring(c.height) + (png ? L".png" : L".bmp");
            gwtest::AllocationWatch watch;
            const TextureSet* set = nullptr;
            EXPECT_NO_THROW(set = &manager_->TextureSetFor(EmbedPicture(*manager_, path, bytes)));
            EXPECT_LT(watch.Largest(), size_t{64} << 20) << "asked for " << watch.Largest() << " bytes at once";
            if (set) ExpectDefaultTexture(*set);
        }
    }
    // Up to the limit a picture is a picture like any other.
    EXPECT_TRUE(PictureDecoder::SizeHoldable(16384, 2048));
    EXPECT_TRUE(PictureDecoder::SizeHoldable(6720, 4480));  // a 30-megapixel photograph
}

// Where the address space has no block as large as the texels (the 32-bit program after a
// while), decoding fails like a damaged file instead of ending the program: the picture shows
// the default texture, and the next picture that fits decodes as usual.
TEST_F(HugePicture, ADecodeThatRunsOutOfMemoryShowsTheDefaultTexture) {
    const Bytes large = effecttest::PngOf(device_.device(), 1024, 1024, [](UINT x, UINT y) {
        return 0xFF000000u | ((x & 0xFF) << 16) | (y & 0xFF);
    });
    const Bytes small = effecttest::PngOf(device_.device(), 32, 32, [](UINT, UINT) { return 0xFF20C040u; });
    {
        // Less than the 4 MB of texels the large picture needs, more than the small one's.
        gwtest::AllocationWatch watch(size_t{1} << 20);
        const TextureSet* set = nullptr;
        EXPECT_NO_THROW(set = &manager_->TextureSetFor(EmbedPicture(*manager_, L"C:\\pictures\\large.png", large)));
        if (set) ExpectDefaultTexture(*set);
        EXPECT_NO_THROW(set = &manager_->TextureSetFor(EmbedPicture(*manager_, L"C:\\pictures\\small.png", small)));
        ASSERT_TRUE(set);
        ASSERT_EQ(set->frames.size(), 1u);
        EXPECT_NE(set->frames[0].Get(), defaultTexture_.Get());
        EXPECT_EQ(set->width, 32u);
    }
}

}  // namespace
