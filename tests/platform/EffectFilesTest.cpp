/*
 * Renders two effect resources on a 64 × 64 device and compares pixels with colours worked out in
 * the test. OwnEffectSource reads the effect text and MakeEffect builds the effect; each table row
 * then sets the effect's own parameters before StandardPass::Draw sets the common ones, draws the
 * quad and returns the back buffer. One effect and one StandardPass serve a whole test, so a
 * parameter keeps its value from draw to draw until it is set again. Some results are also saved
 * as pictures.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/EffectLog.h"
#include "tests/platform/EffectTestSupport.h"

// The program's own effect files (RT_RCDATA 75 and 78, assets/effects) drawn the way screen
// effects draw them: the brush's own parameters, then the standard pass ("Scale", "Mask",
// "Background", the technique by the switch, the picture quad from a vertex buffer of
// position-and-texture vertices with the world matrix set and no vertex shader).
namespace {

using namespace effecttest;
using gwtest::ColorNear;
using gwtest::TestDevice;

// A multiple of 16, so the blocks, the pattern tiles and the quarter shifts all fall on whole
// pixels.
constexpr UINT kSize = 64;
// A dark grey that occurs in none of the test textures, so a pixel that was left undrawn can be
// told from a drawn one.
constexpr D3DCOLOR kClear = 0xff202020;

// Reads a raw data resource (type 10 is RT_RCDATA) from the module that started the process. The
// bytes carry no terminating zero that could be relied on, so the length comes from
// SizeofResource. A missing resource gives an empty string. Resource memory belongs to the module
// and needs no release.
std::string OwnEffectSource(int id) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));
    if (!found) return {};
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    return bytes ? std::string(static_cast<const char*>(bytes), SizeofResource(nullptr, found)) : std::string();
}

// The layer picture: 4 × 4 blocks of 16 texels; red grows with the block column, green with
// the block row.
D3DCOLOR Block(UINT column, UINT row) { return D3DCOLOR_XRGB(40 + 60 * column, 40 + 60 * row, 128); }
// Pixel (40, 8) lies in column 2, row 0 and so has red 160, green 40 and blue 128.
D3DCOLOR Picture(UINT x, UINT y) { return Block(x / 16, y / 16); }

// Holds the quad's vertex buffer and a reference to the device, which must outlive it. The
// constructor sets the states that stay the same for a test; Draw sets what changes with each
// picture.
class StandardPass {
public:
    explicit StandardPass(TestDevice& device) : device_(device) {
        SetUpPictureQuad(device);
        IDirect3DDevice9* d = device.device();
        d->CreateVertexBuffer(4 * sizeof(PTVertex), D3DUSAGE_WRITEONLY, kPTFormat, D3DPOOL_MANAGED,
                              quad_.GetAddressOf(), nullptr);
        // The quad is 2 units wide over the width in pixels, so 1 / width is half a pixel.
        // Direct3D 9 puts pixel centres on whole coordinates; moving the quad half a pixel left
        // and up makes texel centres meet pixel centres. Without it, samples would fall on the
        // borders between texels.
        const float hx = 1.0f / device.width(), hy = 1.0f / device.height();
        // Strip order: top left, top right, bottom left, bottom right, which gives the two
        // triangles drawn below.
        const PTVertex vertices[4] = {{-1 - hx, 1 + hy, 0.5f, 0, 0}, {1 - hx, 1 + hy, 0.5f, 1, 0},
                                      {-1 - hx, -1 + hy, 0.5f, 0, 1}, {1 - hx, -1 + hy, 0.5f, 1, 1}};
        void* data = nullptr;
        if (quad_ && SUCCEEDED(quad_->Lock(0, 0, &data, 0))) {
            std::memcpy(data, vertices, sizeof vertices);
            quad_->Unlock();
        }
        // The layer's common states.
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        // With these factors the result is source × alpha + target × (1 − alpha), which the
        // half-faded pattern case relies on.
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }

    // Draws one picture and returns its pixels. The effect's own parameters must be set
    // beforehand; Scale, Mask and Background are overwritten here. A null mask stands for no mask.
    std::vector<uint32_t> Draw(Effect& effect, int techniqueSwitch, float scale, IDirect3DBaseTexture9* mask,
                               IDirect3DBaseTexture9* background) {
        IDirect3DDevice9* d = device_.device();
        const float aspect = static_cast<float>(kSize) / static_cast<float>(kSize);
        effect.SetTechnique(techniqueSwitch == 0 ? "Main" : "MainFX");
        // The effect gets the reciprocal of the zoom: at scale 2 both values are 0.5, so half the
        // picture fills the target. The aspect is 1 because the target is square.
        const float scaleValues[2] = {aspect / scale, 1 / scale};
        effect.SetFloatArray("Scale", scaleValues, 2);
        effect.SetTexture("Mask", mask);
        effect.SetTexture("Background", background);
        // Clearing first keeps the row before from showing through where a mask or alpha leaves
        // the target visible.
        d->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0);
        d->BeginScene();
        D3DMATRIX world{};
        world._11 = world._22 = world._33 = world._44 = 1;
        d->SetTransform(D3DTS_WORLD, &world);
        d->SetFVF(kPTFormat);
        d->SetStreamSource(0, quad_.Get(), 0, sizeof(PTVertex));
        UINT passes = 0;
        // Begin reports the pass count of the chosen technique, so SetTechnique has to come before
        // it. Each draw goes between BeginPass and EndPass, where the pass's states are in force.
        effect.Begin(&passes, 0);
        for (UINT i = 0; i < passes; ++i) {
            effect.BeginPass(i);
            d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
            effect.EndPass();
        }
        effect.End();
        d->EndScene();
        return device_.ReadBackBuffer();
    }

private:
    TestDevice& device_;
    ComPtr<IDirect3DVertexBuffer9> quad_;
};

// Where the checks look: the centres of the 16-pixel blocks.
constexpr UINT kCentres[4] = {8, 24, 40, 56};

TEST(EffectFiles, BackgroundCopyShiftsWrapsZoomsAndMasksThePicture) {
    TestDevice device(kSize, kSize);
    ASSERT_TRUE(device.ok());
    auto effect = MakeEffect(device, OwnEffectSource(75));
    ASSERT_TRUE(effect) << ::testing::PrintToString(EffectLog::Lines());
    auto picture = MakeTexture(device.device(), kSize, kSize, Picture);
    // Full red on the left half, none on the right. The effect leaves out the pixels where the
    // mask's red is set.
    auto leftMask = MakeTexture(device.device(), kSize, kSize, [](UINT x, UINT) { return x < 32 ? 0xffff0000 : 0xff000000; });
    StandardPass pass(device);

    // Expected block for a sampled coordinate: mirrored beyond the edges.
    auto mirrored = [](float u) {
        // Mirroring repeats every 2 units: 1.25 becomes 0.75, and -0.25 becomes 0.25.
        u = std::fmod(std::fabs(u), 2.0f);
        return u > 1 ? 2 - u : u;
    };
    struct Case {
        const char* what;
        int techniqueSwitch;
        float shiftX, shiftY;  // rectangle shift in pixels
        bool wrapX, wrapY;
        float scale;
        bool masked;
    };
    const Case table[] = {
        {"no shift", 0, 0, 0, false, false, 1, false},
        {"shift right a quarter, mirrored at the edge", 0, 16, 0, false, false, 1, false},
        {"shift down a quarter", 0, 0, 16, false, false, 1, false},
        {"horizontal wrap", 0, 16, 0, true, false, 1, false},
        {"both wrapped", 0, 32, 16, true, true, 1, false},
        {"zoomed by two", 0, 0, 0, false, false, 2, false},
        {"MainFX", 1, 16, 16, false, false, 1, false},
        {"masked left half", 0, 16, 0, false, false, 1, true},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        // What the background copy's draw sends: the shift over the picture size, plus 1 per wrap flag.
        const float offset[2] = {c.shiftX / kSize + (c.wrapX ? 1 : 0), c.shiftY / kSize + (c.wrapY ? 1 : 0)};
        // Shift and wrap flag travel in one number: 0.25 is a shift of 16 pixels with mirrored
        // edges, 1.25 the same shift with wrapping. The expected coordinates below therefore use
        // the shift without the added 1.
        ASSERT_EQ(D3D_OK, effect->SetFloatArray("offset", offset, 2));
        auto pixels = pass.Draw(*effect, c.techniqueSwitch, c.scale, c.masked ? leftMask.Get() : nullptr, picture.Get());
        for (UINT y : kCentres) {
            for (UINT x : kCentres) {
                // Half a pixel is added to sample at the pixel's centre, matching the shifted
                // quad.
                float u = (x + 0.5f) / kSize, v = (y + 0.5f) / kSize;
                // The zoom works about the picture's centre and the shift is added after it.
                // Zoomed by two, x = 56 gives u = 0.883, then 0.383 / 2 + 0.5 = 0.691, which lies
                // in column 2.
                u = (u - 0.5f) / c.scale + 0.5f + c.shiftX / kSize;
                v = (v - 0.5f) / c.scale + 0.5f + c.shiftY / kSize;
                // Shifted by a quarter, x = 56 gives u = 1.133. Wrapped, that is 0.133 and column
                // 0; mirrored, it is 0.867 and column 3.
                u = c.wrapX ? u - std::floor(u) : mirrored(u);
                v = c.wrapY ? v - std::floor(v) : mirrored(v);
                // The limit of 3 catches a coordinate of exactly 1, which mirrored can return and
                // which would name a fifth block.
                D3DCOLOR expected = Block(std::min(3u, static_cast<UINT>(u * 4)), std::min(3u, static_cast<UINT>(v * 4)));
                if (c.masked && x < 32) expected = kClear;
                // The tolerance of 6 is far below the step of 60 between neighbouring blocks, so a
                // wrong block cannot pass.
                EXPECT_TRUE(ColorNear(device.Pixel(pixels, x, y), expected, 6))
                    << x << "," << y << ": " << std::hex << device.Pixel(pixels, x, y) << " instead of " << expected;
            }
        }
        if (c.wrapY) device.SaveBackBuffer(gwtest::ArtefactPath(L"effect-75-both-wrapped.png"));
        if (c.masked) device.SaveBackBuffer(gwtest::ArtefactPath(L"effect-75-masked.png"));
    }
}

// A 16 × 16 pattern of four 8 × 8 quarters.
constexpr D3DCOLOR kTopLeft = 0xffff0000, kTopRight = 0xff00ff00, kBottomLeft = 0xff0000ff, kBottomRight = 0xffffffff;
D3DCOLOR Quarters(UINT x, UINT y) {
    return y < 8 ? (x < 8 ? kTopLeft : kTopRight) : (x < 8 ? kBottomLeft : kBottomRight);
}

TEST(EffectFiles, PatternBrushTilesMirrorsRotatesShiftsAndFadesThePattern) {
    TestDevice device(kSize, kSize);
    ASSERT_TRUE(device.ok());
    auto effect = MakeEffect(device, OwnEffectSource(78));
    ASSERT_TRUE(effect) << ::testing::PrintToString(EffectLog::Lines());
    auto pattern = MakeTexture(device.device(), 16, 16, Quarters);
    // Red on the left and green on the right, so that the MainFX row can tell which part of the
    // picture tints the pattern.
    auto picture = MakeTexture(device.device(), kSize, kSize, [](UINT x, UINT) { return x < 32 ? 0xffff0000 : 0xff00ff00; });
    StandardPass pass(device);

    struct Case {
        const char* what;
        int techniqueSwitch;
        bool mirrorH, mirrorV;
        float rotation;  // degrees
        float offsetX, offsetY;
        float alpha;
        // expected colours at pixels (4, 4), (12, 4), (4, 12), (12, 12), (36, 4)
        D3DCOLOR expected[5];
    };
    // Red is 0.5 × 255 + 0.5 × 32 = 143.5, taken as 0x8f; green and blue are 0.5 × 32 = 0x10.
    const D3DCOLOR kHalfRed = 0xff8f1010;  // red at alpha 0.5 over kClear
    // MainFX multiplies pattern and picture: at (12, 4) green times red gives black, at (12, 12)
    // white times red gives red, and at (36, 4) the red quarter meets the picture's green half and
    // turns black.
    const Case table[] = {
        {"tiled", 0, false, false, 0, 0, 0, 1, {kTopLeft, kTopRight, kBottomLeft, kBottomRight, kTopLeft}},
        {"horizontal mirror", 0, true, false, 0, 0, 0, 1, {kTopRight, kTopLeft, kBottomRight, kBottomLeft, kTopRight}},
        {"vertical mirror", 0, false, true, 0, 0, 0, 1, {kBottomLeft, kBottomRight, kTopLeft, kTopRight, kBottomLeft}},
        {"rotated 90 degrees", 0, false, false, 90, 0, 0, 1, {kTopRight, kBottomRight, kTopLeft, kBottomLeft, kTopRight}},
        {"shifted half a tile", 0, false, false, 0, 0.5f, 0.5f, 1, {kBottomRight, kBottomLeft, kTopRight, kTopLeft, kBottomRight}},
        {"faded to half", 0, false, false, 0, 0, 0, 0.5f, {kHalfRed, 0, 0, 0, kHalfRed}},
        {"MainFX tints the picture", 1, false, false, 0, 0, 0, 1, {kTopLeft, 0xff000000, 0xff000000, kTopLeft, 0xff000000}},
    };
    // The first four points lie one in each quarter of the first tile. The fifth is 32 pixels, two
    // whole tiles, to the right of the first and shows that the pattern repeats.
    const UINT points[5][2] = {{4, 4}, {12, 4}, {4, 12}, {12, 12}, {36, 4}};
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        // What the pattern brush's draw sends for a 64 × 64 layer and a 16 × 16 pattern at scale 1.
        const float mix[4] = {1, 1, 1, c.alpha};
        const float patternScale[2] = {16.0f / 16.0f, 1};
        const float offset[2] = {c.offsetX, c.offsetY};
        // Tiles across the layer: 64 / 16 = 4, made negative to run the pattern backwards.
        const float h = (c.mirrorH ? -1.0f : 1.0f) * kSize / 16.0f, v = (c.mirrorV ? -1.0f : 1.0f) * kSize / 16.0f;
        const float angle = c.rotation * 3.1415927f / 180;
        // Tile counts and rotation in one 2 × 2 matrix. Without rotation it is {4, 0, 0, 4}; at 90
        // degrees it is {0, 4, -4, 0}.
        const float coord[4] = {h * std::cos(angle), h * std::sin(angle), -v * std::sin(angle), v * std::cos(angle)};
        ASSERT_EQ(D3D_OK, effect->SetFloatArray("mix_color", mix, 4));
        ASSERT_EQ(D3D_OK, effect->SetTexture("Pattern", pattern.Get()));
        ASSERT_EQ(D3D_OK, effect->SetFloatArray("scale", patternScale, 2));
        ASSERT_EQ(D3D_OK, effect->SetFloatArray("offset", offset, 2));
        ASSERT_EQ(D3D_OK, effect->SetFloatArray("coord_transf", coord, 4));
        auto pixels = pass.Draw(*effect, c.techniqueSwitch, 1, nullptr, picture.Get());
        for (int i = 0; i < 5; ++i) {
            // Zero marks a point the row does not check. The expected colours proper have alpha
            // ff, so none of them can be mistaken for it.
            if (c.expected[i] == 0) continue;
            const D3DCOLOR got = device.Pixel(pixels, points[i][0], points[i][1]);
            EXPECT_TRUE(ColorNear(got, c.expected[i], 8))
                << points[i][0] << "," << points[i][1] << ": " << std::hex << got << " instead of " << c.expected[i];
        }
        if (c.rotation != 0) device.SaveBackBuffer(gwtest::ArtefactPath(L"effect-78-rotated.png"));
        if (c.techniqueSwitch) device.SaveBackBuffer(gwtest::ArtefactPath(L"effect-78-mainfx.png"));
    }

    // A mask whose red channel is set keeps the brush off the left half.
    auto leftMask = MakeTexture(device.device(), kSize, kSize, [](UINT x, UINT) { return x < 32 ? 0xffff0000 : 0xff000000; });
    const float mix[4] = {1, 1, 1, 1}, zero[2] = {0, 0}, coord[4] = {4, 0, 0, 4};
    // Pattern and scale are not set again here; they keep the values from the last row of the
    // table.
    effect->SetFloatArray("mix_color", mix, 4);
    effect->SetFloatArray("offset", zero, 2);
    effect->SetFloatArray("coord_transf", coord, 4);
    auto pixels = pass.Draw(*effect, 0, 1, leftMask.Get(), picture.Get());
    EXPECT_TRUE(ColorNear(device.Pixel(pixels, 4, 4), kClear));
    // Pixel 36 is outside the mask and 4 pixels into the third tile, so the top left quarter
    // appears there.
    EXPECT_TRUE(ColorNear(device.Pixel(pixels, 36, 4), kTopLeft));
}

}  // namespace
