/*
 * Tests the path from the bytes of a picture file to a Direct3D texture. PictureDecoder turns
 * bytes into a Picture of 32-bit texels, CreateTextureFromPictureBytes makes a texture from the
 * same bytes, and ReadSurface brings surfaces back as a Picture for comparison. Expected values
 * come from a formula for the fixtures, from compressed blocks worked out by hand and, where it is
 * available, from the D3DX library. Further tests cover requested sizes and levels, colour keys,
 * damaged input and scaled copies between surfaces.
 */
#include <gtest/gtest.h>
#include <d3dx9.h>
#include <wrl/client.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/D3dxLibrary.h"
#include "platform/Picture.h"
#include "platform/PictureTexture.h"
#include "tests/platform/PictureBytes.h"
#include "tests/support/TestDevice.h"

// Pictures decoded and made into textures by the own code, against the gradient the fixtures
// were drawn from and against the utility library's reading of the same bytes.
namespace {

using Microsoft::WRL::ComPtr;
using gwtest::TestDevice;

// Binary mode keeps the bytes as they are, without newline translation on Windows. A file that
// cannot be opened gives an empty vector and no error, so the first test asserts that there are
// bytes before it decodes them.
std::vector<uint8_t> Fixture(const std::string& name) {
    std::ifstream file(std::string(GW_PICTURES_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The gradient of tests/fixtures/pictures (see its README).
uint32_t Gradient(UINT x, UINT y, bool alpha) {
    // For the 8 × 6 fixtures no channel leaves 0..255: alpha falls from 255 to 55, red reaches
    // 224, green 240, and blue falls from 200 to 88. With alpha, texel (2, 1) has a = 215, r = 64,
    // g = 48, b = 168, which is 0xD74030A8.
    const uint32_t a = alpha ? 255 - 40 * y : 255;
    return a << 24 | (32 * x) << 16 | (48 * y) << 8 | (200 - 16 * x);
}

// Compares the four bytes separately, alpha included, and keeps the worst. The casts to int come
// before the subtraction because an unsigned difference would wrap below zero: 0x10 against 0x12
// must give 2.
int LargestChannelDifference(uint32_t a, uint32_t b) {
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8)
        largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return largest;
}

// Level 0 of a texture read by the library into A8R8G8B8 at the picture's own size.
bool LibraryPicture(IDirect3DDevice9* device, const std::vector<uint8_t>& bytes, Picture& picture) {
    ComPtr<IDirect3DTexture9> texture;
    // D3DX_DEFAULT_NONPOW2 keeps the library from rounding the size up to powers of two. With one
    // level, no filter and a colour key of 0, which turns keying off, the texels arrive as the
    // library decoded them.
    if (FAILED(D3dxLibrary::Process().CreateTextureFromFileInMemoryEx(
            device, bytes.data(), UINT(bytes.size()), D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0,
            D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr, nullptr,
            texture.GetAddressOf())))
        return false;
    ComPtr<IDirect3DSurface9> surface;
    texture->GetSurfaceLevel(0, surface.GetAddressOf());
    return SUCCEEDED(ReadSurface(surface.Get(), picture));
}

TEST(PictureTexture, FixturesDecodeToTheGradientAndAsTheLibraryReadsThem) {
    TestDevice device(16, 16);
    ASSERT_TRUE(device.ok());
    // A DXT block stores two end colours for sixteen texels and blends the others between them,
    // while this gradient changes in several channels at once. That is why the DXT files need the
    // widest gradient tolerance. Against the library, which decodes the same blocks, small
    // rounding differences are all that is allowed.
    const struct {
        const char* file;
        bool alpha;           // the format keeps the gradient's alpha
        int gradientTolerance;  // lossy formats stray from the drawn gradient
        int libraryTolerance;  // < 0: the library under Wine cannot read the format
    } cases[] = {
        {"gradient_rgb.png", false, 0, 0},      {"gradient_alpha.png", true, 0, 0},
        {"gradient_palette.png", false, 0, 0},  {"gradient.jpg", false, 24, 3},
        {"gradient.bmp", false, 0, 0},          {"gradient.gif", false, 0, -1},
        {"gradient_argb.dds", true, 0, 0},      {"gradient_dxt1.dds", false, 80, 2},
        {"gradient_dxt5.dds", true, 80, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = Fixture(c.file);
        ASSERT_FALSE(bytes.empty());
        Picture picture;
        ASSERT_TRUE(PictureDecoder::Decode(bytes.data(), bytes.size(), picture));
        ASSERT_EQ(8u, picture.width);
        ASSERT_EQ(6u, picture.height);
        EXPECT_EQ(c.alpha, picture.hasAlpha);
        // Collects the worst texel of the picture first, so a failure reports one number to
        // compare with the tolerance instead of up to 48 messages.
        int worst = 0;
        for (UINT y = 0; y < 6; ++y)
            for (UINT x = 0; x < 8; ++x)
                worst = std::max(worst, LargestChannelDifference(Gradient(x, y, c.alpha), picture.At(x, y)));
        EXPECT_LE(worst, c.gradientTolerance);

        // The texture holds the same texels, at the picture's size (the device takes any size).
        ComPtr<IDirect3DTexture9> texture;
        UINT width = 0, height = 0;
        ASSERT_EQ(D3D_OK, CreateTextureFromPictureBytes(device.device(), bytes.data(), bytes.size(), TextureRequest{},
                                                        &width, &height, texture.GetAddressOf()));
        EXPECT_EQ(8u, width);
        EXPECT_EQ(6u, height);
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(8u, desc.Width);
        EXPECT_EQ(6u, desc.Height);
        // The DXT fixtures are expected uncompressed here too. Their height of 6 is not a multiple
        // of the block size of 4, which Direct3D 9 asks of the top level of a DXT texture.
        EXPECT_EQ(c.alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8, desc.Format);
        ComPtr<IDirect3DSurface9> surface;
        texture->GetSurfaceLevel(0, surface.GetAddressOf());
        Picture inTexture;
        ASSERT_EQ(D3D_OK, ReadSurface(surface.Get(), inTexture));
        // Equality is exact even for lossy formats, because both sides start from the same bytes
        // and must decode alike. It covers the top byte as well, so an X8R8G8B8 surface has to
        // read back with that byte as the decoder set it.
        EXPECT_EQ(picture.texels, inTexture.texels);

        if (D3dxLibrary::Process().Available() && c.libraryTolerance >= 0) {
            Picture library;
            ASSERT_TRUE(LibraryPicture(device.device(), bytes, library));
            // The loop below uses one index for both pictures, so a difference in size has to end
            // the test here.
            ASSERT_EQ(picture.texels.size(), library.texels.size());
            int worstAgainstLibrary = 0;
            for (size_t i = 0; i < library.texels.size(); ++i) {
                // The library reads into a format with alpha and reports opaque texels for files
                // that have none, so the own texels get the same 0xFF before the comparison.
                const uint32_t own = c.alpha ? picture.texels[i] : picture.texels[i] | 0xFF000000u;
                worstAgainstLibrary = std::max(worstAgainstLibrary, LargestChannelDifference(own, library.texels[i]));
            }
            EXPECT_LE(worstAgainstLibrary, c.libraryTolerance);
        }
    }
}

// Blocks written out by hand: the colour end points, the interpolated colours, DXT1's
// transparent fourth colour, DXT3's nibbles and DXT5's eight-step alpha ramp.
TEST(PictureTexture, CompressedBlocksDecodeToTheirColours) {
    // c0 red 0xF800, c1 blue 0x001F; texel n uses index n % 4.
    const uint8_t dxt1[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
    // Each 0xE4 byte is one row: binary 11 10 01 00, read from the low bits, gives indices 0, 1,
    // 2, 3. With c0 > c1, index 2 is (2·c0 + c1) / 3, so red is 2·255 / 3 = 170 (0xAA) and blue is
    // 255 / 3 = 85 (0x55); index 3 is the reverse.
    Picture picture;
    ASSERT_TRUE(PictureDecoder::DecodeBlocks(D3DFMT_DXT1, dxt1, sizeof dxt1, 4, 4, picture));
    EXPECT_EQ(0xFFFF0000u, picture.At(0, 0));
    EXPECT_EQ(0xFF0000FFu, picture.At(1, 0));
    EXPECT_EQ(0xFFAA0055u, picture.At(2, 0));
    EXPECT_EQ(0xFF5500AAu, picture.At(3, 0));
    // c0 <= c1: the third colour is the middle one, the fourth transparent black.
    const uint8_t dxt1Transparent[8] = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};
    ASSERT_TRUE(PictureDecoder::DecodeBlocks(D3DFMT_DXT1, dxt1Transparent, 8, 4, 4, picture));
    // Swapping the end points makes c0 the smaller number, which selects the three-colour mode.
    // The middle of 0 and 255 is truncated to 127, hence 0x7F in red and blue.
    EXPECT_EQ(0xFF7F007Fu, picture.At(2, 1));
    EXPECT_EQ(0x00000000u, picture.At(3, 1));

    // DXT3: explicit alpha nibbles 0, 1, 2 ... 15 over the sixteen texels.
    uint8_t dxt3[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    ASSERT_TRUE(PictureDecoder::DecodeBlocks(D3DFMT_DXT3, dxt3, sizeof dxt3, 4, 4, picture));
    // The low nibble of a byte belongs to the earlier texel, so 0x10 holds 0 and then 1.
    // Multiplying by 17 spreads four bits over the full range: 0 stays 0 and 15 becomes 255.
    for (UINT n = 0; n < 16; ++n) EXPECT_EQ(n * 17, picture.At(n % 4, n / 4) >> 24) << n;
    // All colour indices are 0, so the texels take c0, red. The mask drops the alpha, which is 0
    // at this texel.
    EXPECT_EQ(0xFF0000u, picture.At(0, 0) & 0xFFFFFF);

    // DXT5: a0 = 255, a1 = 0 (eight steps); texel n uses alpha index n % 8.
    uint8_t dxt5[16] = {255, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    uint64_t bits = 0;
    // The sixteen 3-bit indices form one 48-bit number with the first texel in the lowest bits.
    // The next loop stores it low byte first behind the two alpha end points; indices 0, 1 and 2
    // make the first byte 0x88.
    for (int n = 0; n < 16; ++n) bits |= uint64_t(n % 8) << (3 * n);
    for (int i = 0; i < 6; ++i) dxt5[2 + i] = uint8_t(bits >> (8 * i));
    ASSERT_TRUE(PictureDecoder::DecodeBlocks(D3DFMT_DXT5, dxt5, sizeof dxt5, 4, 4, picture));
    // Indices 0 and 1 are the end points themselves, and the others step between them in sevenths,
    // truncated: index 2 is 6·255 / 7 = 218 and index 7 is 255 / 7 = 36.
    const uint32_t ramp[8] = {255, 0, 218, 182, 145, 109, 72, 36};
    for (UINT n = 0; n < 16; ++n) EXPECT_EQ(ramp[n % 8], picture.At(n % 4, n / 4) >> 24) << n;
    // a0 <= a1: six steps, then 0 and 255.
    dxt5[0] = 0;
    // Only the end points change; the index bits from above stay in place. An end point of 250
    // divides evenly by five, so the short ramp has steps of exactly 50.
    dxt5[1] = 250;
    ASSERT_TRUE(PictureDecoder::DecodeBlocks(D3DFMT_DXT5, dxt5, sizeof dxt5, 4, 4, picture));
    const uint32_t shortRamp[8] = {0, 250, 50, 100, 150, 200, 0, 255};
    for (UINT n = 0; n < 16; ++n) EXPECT_EQ(shortRamp[n % 8], picture.At(n % 4, n / 4) >> 24) << n;

    // A 4 × 4 DXT1 picture is one block of 8 bytes, so 7 must be refused. The next call asks for 8
    // × 4 in DXT5, two blocks of 16 bytes, but passes one.
    EXPECT_FALSE(PictureDecoder::DecodeBlocks(D3DFMT_DXT1, dxt1, 7, 4, 4, picture)) << "too few bytes";
    EXPECT_FALSE(PictureDecoder::DecodeBlocks(D3DFMT_DXT5, dxt5, 16, 8, 4, picture)) << "too few blocks";
}

// A DXT file of a size the device takes keeps its blocks and its stored levels.
TEST(PictureTexture, CompressedFilesKeepTheirBlocksAndLevels) {
    TestDevice device(16, 16);
    ASSERT_TRUE(device.ok());
    const std::vector<uint8_t> bytes = Fixture("square_dxt5_mips.dds");
    TextureRequest request;
    // Zero asks for the whole mip chain instead of a fixed number of levels.
    request.mipLevels = 0;
    ComPtr<IDirect3DTexture9> texture;
    ASSERT_EQ(D3D_OK, CreateTextureFromPictureBytes(device.device(), bytes.data(), bytes.size(), request, nullptr,
                                                    nullptr, texture.GetAddressOf()));
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(D3DFMT_DXT5, desc.Format);
    EXPECT_EQ(4u, texture->GetLevelCount()) << "8 x 8 down to 1 x 1, all stored";
    // The file cut after its second level: the texture has the two levels the file holds.
    const std::vector<uint8_t> twoLevels(bytes.begin(), bytes.begin() + 128 + 64 + 16);
    ComPtr<IDirect3DTexture9> shorter;
    // The 208 bytes kept are 128 for the DDS magic and header, 64 for the 8 × 8 level of four
    // 16-byte blocks, and 16 for the single block of the 4 × 4 level. The request still asks for a
    // whole chain, so the file sets the limit.
    ASSERT_EQ(D3D_OK, CreateTextureFromPictureBytes(device.device(), twoLevels.data(), twoLevels.size(), request,
                                                    nullptr, nullptr, shorter.GetAddressOf()));
    EXPECT_EQ(2u, shorter->GetLevelCount()) << "levels the file does not hold are not made up";
    Picture decoded, stored;
    ASSERT_TRUE(PictureDecoder::Decode(bytes.data(), bytes.size(), decoded));
    ComPtr<IDirect3DSurface9> surface;
    texture->GetSurfaceLevel(0, surface.GetAddressOf());
    // The surface is still DXT5, so ReadSurface has to decode its blocks, and the result must
    // match what the decoder makes of the file itself.
    ASSERT_EQ(D3D_OK, ReadSurface(surface.Get(), stored));
    EXPECT_EQ(decoded.texels, stored.texels);
}

// Requested sizes, mip chains, pools and colour keys.
TEST(PictureTexture, SizesLevelsPoolsAndColourKeys) {
    TestDevice device(16, 16);
    ASSERT_TRUE(device.ok());
    // One colour over the whole picture means that scaling and mip filtering must not change it,
    // so every level that is read back can be compared exactly, whatever its size.
    const std::vector<uint8_t> bmp = gwtest::SolidBmp(8, 6, 0x20c040);
    // A width and height of 0 stand for the picture's own size, and 0 levels for a full chain: 8 ×
    // 6, 4 × 3, 2 × 1 and 1 × 1 make 4.
    const struct {
        UINT width, height, mipLevels;
        D3DPOOL pool;
        PictureFilter filter;
        UINT expectWidth, expectHeight, expectLevels;
    } cases[] = {
        {0, 0, 1, D3DPOOL_MANAGED, PictureFilter::Smooth, 8, 6, 1},
        {0, 0, 0, D3DPOOL_MANAGED, PictureFilter::Smooth, 8, 6, 4},
        {16, 16, 1, D3DPOOL_MANAGED, PictureFilter::Smooth, 16, 16, 1},
        {5, 3, 1, D3DPOOL_SYSTEMMEM, PictureFilter::Point, 5, 3, 1},
        {0, 0, 2, D3DPOOL_DEFAULT, PictureFilter::Smooth, 8, 6, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " levels " << c.mipLevels << " pool " << c.pool);
        TextureRequest request;
        request.width = c.width;
        request.height = c.height;
        request.mipLevels = c.mipLevels;
        request.pool = c.pool;
        request.filter = c.filter;
        ComPtr<IDirect3DTexture9> texture;
        UINT width = 0, height = 0;
        ASSERT_EQ(D3D_OK, CreateTextureFromPictureBytes(device.device(), bmp.data(), bmp.size(), request, &width,
                                                        &height, texture.GetAddressOf()));
        // The reported size is that of the picture in the file, even when the texture is made
        // larger or smaller, as in the 16 × 16 case.
        EXPECT_EQ(8u, width) << "the picture's own size";
        EXPECT_EQ(6u, height);
        EXPECT_EQ(c.expectLevels, texture->GetLevelCount());
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(c.expectWidth, desc.Width);
        EXPECT_EQ(c.expectHeight, desc.Height);
        EXPECT_EQ(c.pool, desc.Pool);
        // A texture in the default pool that is not dynamic cannot be locked, so for that case the
        // test stops at size, level count and pool.
        if (c.pool != D3DPOOL_DEFAULT)
            for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
                ComPtr<IDirect3DSurface9> surface;
                texture->GetSurfaceLevel(level, surface.GetAddressOf());
                Picture picture;
                ASSERT_EQ(D3D_OK, ReadSurface(surface.Get(), picture));
                for (uint32_t texel : picture.texels) ASSERT_EQ(0xFF20C040u, texel) << "level " << level;
            }
    }

    // A colour key clears exactly the texels of that colour.
    std::vector<uint8_t> keyed = gwtest::SolidBmp(4, 4, 0xFF00FF);
    TextureRequest request;
    // The key is compared with alpha included. A 24-bit BMP has no alpha and decodes as opaque, so
    // the key needs 0xFF in its top byte to match.
    request.colorKey = 0xFFFF00FF;
    ComPtr<IDirect3DTexture9> texture;
    ASSERT_EQ(D3D_OK, CreateTextureFromPictureBytes(device.device(), keyed.data(), keyed.size(), request, nullptr,
                                                    nullptr, texture.GetAddressOf()));
    // The whole texel becomes 0, colour as well as alpha. TexelOf sets the top byte of X8R8G8B8
    // texels to 0xFF, so this also calls for a texture format with alpha, although the BMP has
    // none.
    EXPECT_EQ(0u, gwtest::TexelOf(texture.Get(), 1, 1));
    request.colorKey = 0xFF00FF00;
    // The texture from the first key is still held here. ReleaseAndGetAddressOf lets it go before
    // the new pointer is written; GetAddressOf would overwrite it and leak a reference. The green
    // key matches no texel, so the colour must survive.
    ASSERT_EQ(D3D_OK, CreateTextureFromPictureBytes(device.device(), keyed.data(), keyed.size(), request, nullptr,
                                                    nullptr, texture.ReleaseAndGetAddressOf()));
    EXPECT_EQ(0xFFFF00FFu, gwtest::TexelOf(texture.Get(), 1, 1));
}

// Bytes that are no picture, or a picture cut short, give an error and no texture.
TEST(PictureTexture, DamagedBytesAreRefused) {
    TestDevice device(16, 16);
    ASSERT_TRUE(device.ok());
    const std::vector<uint8_t> png = Fixture("gradient_rgb.png");
    const std::vector<uint8_t> dds = Fixture("gradient_argb.dds");
    const std::vector<uint8_t> dxt = Fixture("gradient_dxt1.dds");
    std::vector<uint8_t> hugeDds = dds;
    // Bytes 12 to 15 of a DDS file hold the height, low byte first. Three bytes of 0xFF make it at
    // least 16,777,215 rows, far more than the file has data for, so the size has to be checked
    // against the bytes present.
    hugeDds[12] = 0xFF;  // a height of millions
    hugeDds[13] = 0xFF;
    hugeDds[14] = 0xFF;
    // The cuts fall at different stages: no bytes at all, a magic word without a header, a PNG
    // that ends halfway, and DDS files that end a few bytes after the 128 of magic and header. The
    // 8 × 6 pixels would need 192 bytes uncompressed or 32 as DXT1.
    const std::vector<std::vector<uint8_t>> damaged = {
        {},
        {'D', 'D', 'S', ' '},
        std::vector<uint8_t>(300, 0x5A),
        std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2),
        std::vector<uint8_t>(dds.begin(), dds.begin() + 140),
        std::vector<uint8_t>(dxt.begin(), dxt.begin() + 130),
        hugeDds,
    };
    for (size_t i = 0; i < damaged.size(); ++i) {
        Picture picture;
        EXPECT_FALSE(PictureDecoder::Decode(damaged[i].data(), damaged[i].size(), picture)) << i;
        ComPtr<IDirect3DTexture9> texture;
        EXPECT_TRUE(FAILED(CreateTextureFromPictureBytes(device.device(), damaged[i].data(), damaged[i].size(),
                                                         TextureRequest{}, nullptr, nullptr, texture.GetAddressOf())))
            << i;
        EXPECT_FALSE(texture) << i;
    }
}

// Surface copies: a render target filled from a managed picture, shrinking to exact averages and
// growing close to the library's triangle filter.
TEST(PictureTexture, SurfaceCopiesScaleAcrossPools) {
    TestDevice device(16, 16);
    ASSERT_TRUE(device.ok());
    IDirect3DDevice9* d = device.device();
    // Four quadrants of 32 × 32 into a 2 × 2 render target: one texel each.
    ComPtr<IDirect3DTexture9> quadrants;
    ASSERT_EQ(D3D_OK, d->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, quadrants.GetAddressOf(), nullptr));
    D3DLOCKED_RECT locked;
    ASSERT_EQ(D3D_OK, quadrants->LockRect(0, &locked, nullptr, 0));
    // The index (y / 32)·2 + x / 32 picks the quadrant, so x = 40, y = 10 gives 0 + 1, green. The
    // last colour is half transparent, to show that alpha is carried through the copy as well.
    const uint32_t colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF};
    for (UINT y = 0; y < 64; ++y)
        for (UINT x = 0; x < 64; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
                colours[(y / 32) * 2 + x / 32];
    quadrants->UnlockRect(0);
    ComPtr<IDirect3DTexture9> small;
    ASSERT_EQ(D3D_OK, d->CreateTexture(2, 2, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                       small.GetAddressOf(), nullptr));
    ComPtr<IDirect3DSurface9> from, to;
    quadrants->GetSurfaceLevel(0, from.GetAddressOf());
    small->GetSurfaceLevel(0, to.GetAddressOf());
    // Each target texel covers 32 × 32 source texels of a single colour, so a true average is
    // exact. A filter that reached into the next quadrant would mix in another colour and fail the
    // comparison below.
    ASSERT_EQ(D3D_OK, CopySurfaceScaled(to.Get(), from.Get(), PictureFilter::Smooth));
    Picture result;
    ASSERT_EQ(D3D_OK, ReadSurface(to.Get(), result));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(colours[i], result.texels[i]) << i;

    // The 8 × 6 gradient grown to 64 × 48: smoothly, and to the nearest texel against the library
    // (which under Wine samples the nearest texel whatever filter it is asked for).
    const std::vector<uint8_t> bytes = Fixture("gradient_rgb.png");
    ComPtr<IDirect3DTexture9> gradient, own, library;
    ASSERT_EQ(D3D_OK, CreateTextureFromPictureBytes(d, bytes.data(), bytes.size(), TextureRequest{}, nullptr, nullptr,
                                                    gradient.GetAddressOf()));
    ASSERT_EQ(D3D_OK, d->CreateTexture(64, 48, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, own.GetAddressOf(), nullptr));
    ComPtr<IDirect3DSurface9> gradientSurface, ownSurface;
    gradient->GetSurfaceLevel(0, gradientSurface.GetAddressOf());
    own->GetSurfaceLevel(0, ownSurface.GetAddressOf());
    // Red changes by 32 between neighbouring source texels, the largest horizontal step. Spread
    // over 8 target texels that is about 4 at a time, well under the limit of 16, while copying
    // the nearest texel would jump by 32 and fail.
    ASSERT_EQ(D3D_OK, CopySurfaceScaled(ownSurface.Get(), gradientSurface.Get(), PictureFilter::Smooth));
    Picture ownPicture;
    ASSERT_EQ(D3D_OK, ReadSurface(ownSurface.Get(), ownPicture));
    // Grown smoothly: neighbours differ by a fraction of a source step, never a whole one.
    for (UINT y = 0; y < 48; ++y)
        for (UINT x = 1; x < 64; ++x)
            ASSERT_LE(LargestChannelDifference(ownPicture.At(x, y), ownPicture.At(x - 1, y)), 16) << x << "," << y;
    if (D3dxLibrary::Process().Available()) {
        ASSERT_EQ(D3D_OK, d->CreateTexture(64, 48, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, library.GetAddressOf(), nullptr));
        ComPtr<IDirect3DSurface9> librarySurface;
        library->GetSurfaceLevel(0, librarySurface.GetAddressOf());
        ASSERT_EQ(D3D_OK, D3dxLibrary::Process().LoadSurfaceFromSurface(librarySurface.Get(), nullptr, nullptr,
                                                                        gradientSurface.Get(), nullptr, nullptr,
                                                                        D3DX_FILTER_POINT, 0));
        // Reuses the surface and the picture of the smooth copy, so this has to come after the
        // check on neighbouring texels.
        ASSERT_EQ(D3D_OK, CopySurfaceScaled(ownSurface.Get(), gradientSurface.Get(), PictureFilter::Point));
        ASSERT_EQ(D3D_OK, ReadSurface(ownSurface.Get(), ownPicture));
        Picture libraryPicture;
        ASSERT_EQ(D3D_OK, ReadSurface(librarySurface.Get(), libraryPicture));
        double total = 0;
        for (size_t i = 0; i < ownPicture.texels.size(); ++i)
            total += LargestChannelDifference(ownPicture.texels[i], libraryPicture.texels[i]);
        const double mean = total / ownPicture.texels.size();
        std::printf("grown gradient, nearest texel: mean largest channel difference to the library %.2f\n", mean);
        // The limit is on the mean, so a few texels may fall on a different source neighbour. A
        // slip of one source column costs 32, so over 64·48 = 3072 texels a mean of 1.0 leaves
        // room for 96 such texels.
        EXPECT_LE(mean, 1.0);
    }
}

}  // namespace
