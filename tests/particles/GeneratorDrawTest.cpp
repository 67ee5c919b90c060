// Particle generators drawn by a real layer on a real device: each class at its place, blocks
// that grow and shrink without leaking buffers, and drawing that survives a device reset.
#include <gtest/gtest.h>

#include <windows.h>
#include <d3dx9.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/DocResManager.h"
#include "layers/Light2D.h"
#include "particles/LightningGenerator.h"
#include "particles/OriginGenerator.h"
#include "particles/ParticlesObj.h"
#include "particles/PlantGenerator.h"
#include "particles/SingleRectGenerator.h"
#include "particles/SmokeGenerator.h"
#include "particles/StringGenerator.h"
#include "platform/CurrentDevice.h"
#include "platform/EffectLog.h"
#include "scene/SharedHandle.h"
#include "tests/support/TestDevice.h"

namespace {

// The back buffer and the grey picture share this size, so generator coordinates can be read
// directly as pixel positions: a quad from (100, 50) starts at column 100, row 50.
constexpr UINT kWidth = 400, kHeight = 300;
// Changed() measures against this colour, so the pictures given to generators must stay clearly
// away from it or their pixels would count as untouched.
constexpr uint32_t kGrey = 0xFF404040;

using PixelFunction = std::function<uint32_t(UINT x, UINT y)>;

std::string EffectLogText() {
    std::string text;
    for (const std::string& line : EffectLog::Lines()) text += line + "\n";
    return text;
}

class GeneratorsOnLayer : public ::testing::Test {
protected:
    // Picture() needs both the device and the manager, so those come first. The layer takes the
    // same grey picture for its content and for the camera's border, so whatever a generator
    // leaves uncovered reads back as kGrey.
    void SetUp() override {
        ASSERT_TRUE(device_.ok());
        SetCurrentDevice(device_.device());
        manager_ = std::make_unique<DS_DocResManager>(device_.device());
        SetCurrentResManager(manager_.get());
        const LinkKey background = Picture(L"C:\\pictures\\grey.png", kWidth, kHeight, [](UINT, UINT) { return kGrey; });
        layer_ = std::make_unique<DS_2D_Light>();
        layer_->PictureLink().Assign(background);
        layer_->Camera().BorderPicture().Assign(background);
        layer_->CreateDeviceResources();
        layer_->SetScreenSize(1, 1);
        layer_->SetPicturePosition(0);
        layer_->SetScreenSize(static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight));
        layer_->StartCamera();
        layer_->RestoreDeviceResources();
        layer_->AdvanceFrame(0.0f);
        white_ = Picture(L"C:\\pictures\\white.png", 16, 16, [](UINT, UINT) { return 0xFFFFFFFFu; });
        // Generators draw from rand(), so a fixed seed keeps the pictures, and the pixel counts
        // taken from them, the same from run to run.
        std::srand(11);
    }
    // The layer goes first, while the manager and the device are still current. Both globals are
    // cleared here because the fixture's members are destroyed only after TearDown, and the
    // pointers would otherwise outlive them.
    void TearDown() override {
        layer_.reset();
        SetCurrentResManager(nullptr);
        SetCurrentDevice(nullptr);
    }

    // A picture embedded as the document would carry it.
    LinkKey Picture(const std::wstring& path, UINT width, UINT height, const PixelFunction& pixel) {
        // Stays empty if locking or encoding fails, in which case the record is still added, with
        // size 0.
        std::vector<uint8_t> bytes;
        Microsoft::WRL::ComPtr<IDirect3DSurface9> surface;
        // The format has an alpha channel because the plant's picture relies on transparent
        // margins, and system memory lets the CPU write the pixels directly.
        EXPECT_TRUE(SUCCEEDED(device_.device()->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8,
                                                                          D3DPOOL_SYSTEMMEM, surface.GetAddressOf(), nullptr)));
        D3DLOCKED_RECT locked;
        if (surface && SUCCEEDED(surface->LockRect(&locked, nullptr, 0))) {
            for (UINT y = 0; y < height; ++y) {
                // Pitch is in bytes and may exceed width × 4, so the row address is computed on a
                // byte pointer before the cast.
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
                for (UINT x = 0; x < width; ++x) row[x] = pixel(x, y);
            }
            surface->UnlockRect();
            Microsoft::WRL::ComPtr<ID3DXBuffer> file;
            if (SUCCEEDED(D3DXSaveSurfaceToFileInMemory(file.GetAddressOf(), D3DXIFF_PNG, surface.Get(), nullptr, nullptr))) {
                const auto* data = static_cast<const uint8_t*>(file->GetBufferPointer());
                bytes.assign(data, data + file->GetBufferSize());
            }
        }
        ResourceRecord record;
        record.path = path;
        record.size = static_cast<int32_t>(bytes.size());
        record.data = RecordBytes::CopyOf(bytes.data(), bytes.size());
        return manager_->AddRecord(std::move(record));
    }

    // Draws one object over the grey picture in a scene of its own and returns the back buffer.
    // Nothing is presented, so the pixels are read from the buffer just drawn. The saved image is
    // for looking at after a failure. Call Advance on the object first if its contents should move
    // on.
    std::vector<uint32_t> Draw(DS_ABObj& object, const std::wstring& name) {
        std::vector<SharedHandle<DS_ABObj>> objects;
        objects.push_back(SharedHandle<DS_ABObj>(&object, [](DS_ABObj*) {}));  // the test owns it
        EXPECT_TRUE(SUCCEEDED(device_.device()->BeginScene()));
        layer_->BeginDraw(false);
        // An object that reads the picture gets the picture itself (nothing lies before it).
        layer_->DrawObjects(object.UsesSceneTexture() ? 1 : 0, objects);
        layer_->EndDraw(false);
        device_.device()->EndScene();
        device_.SaveBackBuffer(gwtest::ArtefactPath(name));
        return device_.ReadBackBuffer();
    }

    // The references the device holds: one for each device object.
    ULONG DeviceReferences() {
        // Release returns the count left after its own decrement, so this pair reads the count
        // without changing it.
        device_.device()->AddRef();
        return device_.device()->Release();
    }

    // Direct3D 9 refuses Reset while resources in the default pool are alive, so the object, the
    // layer and the manager must let go of theirs first. Restoring runs in the opposite order, the
    // manager before the layer and the object that draw with its pictures.
    void ResetDevice(DS_ABObj& object) {
        object.ReleaseDeviceObjects();
        layer_->ReleaseDeviceResources();
        manager_->ReleaseDeviceObjects();
        // A copy, because Reset takes a pointer it may write through.
        D3DPRESENT_PARAMETERS params = device_.params();
        ASSERT_EQ(device_.device()->Reset(&params), D3D_OK);
        manager_->RestoreDeviceObjects();
        layer_->RestoreDeviceResources();
        object.RestoreDeviceObjects();
    }

    uint32_t At(const std::vector<uint32_t>& pixels, UINT x, UINT y) const { return device_.Pixel(pixels, x, y); }

    // Pixels of a rectangle that differ from the grey picture.
    size_t Changed(const std::vector<uint32_t>& pixels, UINT left, UINT top, UINT right, UINT bottom) const {
        // Right and bottom are exclusive, so (0, 0, 400, 48) covers rows 0 to 47. The tolerance of
        // 12 keeps slight colour differences from counting as drawing.
        size_t n = 0;
        for (UINT y = top; y < bottom; ++y)
            for (UINT x = left; x < right; ++x) n += gwtest::ColorNear(At(pixels, x, y), kGrey, 12) ? 0 : 1;
        return n;
    }

    // Declared first so that it is destroyed last, after the manager and the layer that were
    // created on it.
    gwtest::TestDevice device_{kWidth, kHeight};
    std::unique_ptr<DS_DocResManager> manager_;
    std::unique_ptr<DS_2D_Light> layer_;
    LinkKey white_;
};

// Quadrants: red upper left, blue upper right, green lower left, white lower right.
uint32_t Quadrants(UINT x, UINT y) {
    if (y < 32) return x < 32 ? 0xFFFF0000u : 0xFF0000FFu;
    return x < 32 ? 0xFF00FF00u : 0xFFFFFFFFu;
}

// Corners are stored lower left, upper left, lower right, upper right, with y growing downwards.
// Texture coordinates are tied to these indices: unflipped, corner 1 gets (0, 0) and corner 2 gets
// (1, 1), so another order would turn the picture.
void SetRect(DS_SingleRectGN& rect, float left, float top, float right, float bottom) {
    rect.Quad().corners[0].Store(D3DXVECTOR3(left, bottom, 0));
    rect.Quad().corners[1].Store(D3DXVECTOR3(left, top, 0));
    rect.Quad().corners[2].Store(D3DXVECTOR3(right, bottom, 0));
    rect.Quad().corners[3].Store(D3DXVECTOR3(right, top, 0));
}

TEST_F(GeneratorsOnLayer, ASingleQuadShowsItsPictureAtItsCornersAndTurnsWithBothFlips) {
    const LinkKey quadrants = Picture(L"C:\\pictures\\quadrants.png", 64, 64, Quadrants);
    // Both flips together make a half turn, which swaps red and white. A flip on one axis alone
    // would bring blue or green to the sampled points and fail either case.
    struct Case {
        int flips;
        uint32_t upperLeft, lowerRight;
    } cases[] = {{0, 0xFFFF0000u, 0xFFFFFFFFu}, {1, 0xFFFFFFFFu, 0xFFFF0000u}};
    for (const Case& c : cases) {
        DS_SingleRectGN rect;
        rect.Pictures().assign(1, DS_ImageFileLink());
        rect.Pictures()[0].Assign(quadrants);
        SetRect(rect, 100, 50, 300, 250);
        rect.FlipHorizontal().Set(c.flips);
        rect.FlipVertical().Set(c.flips);
        // Settings have to be complete by now: the render object works on a generator of its own,
        // and later changes to rect would not reach it.
        std::unique_ptr<DS_ABObj> object = rect.CreateRenderObject();
        object->Advance(0.1f);
        const auto pixels = Draw(*object, c.flips ? L"generator-rect-flipped.png" : L"generator-rect.png");
        // The sample lies 40 pixels inside a 200 pixel quad, at 0.2 of the picture, which is texel
        // 12.8 of 64 and well within the upper left quadrant. The other sample sits at 0.8, texel
        // 51.2, in the lower right one.
        EXPECT_TRUE(gwtest::ColorNear(At(pixels, 140, 90), c.upperLeft, 8)) << std::hex << At(pixels, 140, 90);
        EXPECT_TRUE(gwtest::ColorNear(At(pixels, 260, 210), c.lowerRight, 8)) << std::hex << At(pixels, 260, 210);
        EXPECT_EQ(Changed(pixels, 0, 0, 400, 48), 0u);
        EXPECT_EQ(Changed(pixels, 0, 0, 98, 300), 0u);
        EXPECT_EQ(Changed(pixels, 302, 0, 400, 300), 0u);
        // The quad covers 200 × 200 = 40000 pixels, and no quadrant colour is near grey, so 1000
        // pixels are left as slack.
        EXPECT_GT(Changed(pixels, 100, 50, 300, 250), 39000u);
    }
}

TEST_F(GeneratorsOnLayer, APlantSwaysAtItsTopAndStandsAtItsFoot) {
    // A green trunk down the middle of its picture, with clear margins.
    const LinkKey plant = Picture(L"C:\\pictures\\plant.png", 64, 64, [](UINT x, UINT) {
        return x >= 28 && x < 36 ? 0xFF20C020u : 0x00000000u;
    });
    DS_Plant original;
    original.Pictures()[0].Assign(plant);
    SetRect(original, 100, 50, 300, 250);
    original.WindMagnitude().Set(100);  // 0.2 of the quad's width
    original.BendMagnitude().Set(0);
    original.Frequency().Set(20);      // 2 radians per second
    std::unique_ptr<DS_ABObj> object = original.CreateRenderObject();
    auto& generator = static_cast<DS_Plant&>(static_cast<DS_ParticlesObj&>(*object).Generator());
    ASSERT_TRUE(generator.GeneratorEffect()) << "the plant's effect did not load: " << EffectLogText();
    // The middle of the trunk's top row, at two moments a quarter period apart.
    auto trunkTop = [&](const std::vector<uint32_t>& pixels) {
        // Averages the columns whose green exceeds 150: the trunk has 192 and the grey only 64.
        // Without such a pixel the result is −1, which the caller's check for a positive value
        // catches.
        long sum = 0, n = 0;
        for (UINT x = 100; x < 300; ++x)
            if (gwtest::Green(At(pixels, x, 55)) > 150) sum += x, ++n;
        return n ? static_cast<float>(sum) / n : -1.0f;
    };
    auto trunkFoot = [&](const std::vector<uint32_t>& pixels) {
        long sum = 0, n = 0;
        // Row 247 is three pixels above the lower edge at 250, where the sway should have almost
        // died out.
        for (UINT x = 100; x < 300; ++x)
            if (gwtest::Green(At(pixels, x, 247)) > 150) sum += x, ++n;
        return n ? static_cast<float>(sum) / n : -1.0f;
    };
    float tops[3], feet[3];
    const float times[3] = {0.0f, 0.785f, 2.356f};  // sway 0, nearly +1, nearly −1 (phase 2t)
    // Time runs on across the three pictures in steps of 0.05 s. One jump to 0.785 would not do,
    // as the plant's clock counts at most 0.2 s per frame. The steps stop at about 0.80 and 2.40,
    // phases 1.6 and 4.8, close to the sine's peak and trough.
    float t = 0.0f;
    for (int i = 0; i < 3; ++i) {
        while (t < times[i]) object->Advance(t += 0.05f);
        const auto pixels = Draw(*object, L"generator-plant-" + std::to_wstring(i) + L".png");
        tops[i] = trunkTop(pixels);
        feet[i] = trunkFoot(pixels);
        ASSERT_GT(tops[i], 0.0f) << i;
        EXPECT_NEAR(feet[i], 200.0f, 3.0f) << i;
        EXPECT_EQ(Changed(pixels, 0, 0, 98, 300), 0u);
    }
    // A sway of 0.2 × 200 = 40 pixels to each side puts the extremes up to about 80 apart, so half
    // of that is required.
    EXPECT_GT(std::fabs(tops[1] - tops[2]), 40.0f) << tops[1] << " " << tops[2];
}

TEST_F(GeneratorsOnLayer, SmokeShowsAWholePlumeInItsFirstFrameAndKeepsRising) {
    DS_Smoke smoke;
    smoke.Pictures()[0].Assign(white_);
    smoke.Position().Set(D3DXVECTOR3(200, 280, 0));
    smoke.Drift().Set(50);  // none
    smoke.ParticleSize().Set(24);
    smoke.Lifetime().Set(60);  // 2.4 s: 240 pixels up
    smoke.EmissionRate().Set(8);
    // Without spread or drift the puffs stay in one column around x = 200, which is why everything
    // left of 120 and right of 280 must remain grey.
    smoke.Sector().spread.Set(0);
    smoke.Colour().Set(0xFFFFFF);
    std::unique_ptr<DS_ABObj> object = smoke.CreateRenderObject();
    auto& plume = static_cast<DS_Smoke&>(static_cast<DS_ParticlesObj&>(*object).Generator());
    // Checked before the first Advance, so the plume must already exist when the object is
    // created. Eight puffs a second over 2.4 s make about 19, and 17 leaves room for rounding.
    EXPECT_GE(plume.Particles().size(), 17u);
    object->Advance(0.0f);
    const auto first = Draw(*object, L"generator-smoke-1.png");
    // Lit along the column above the emitter, from near the emitter up to about 200 pixels.
    EXPECT_GT(Changed(first, 180, 240, 220, 290), 200u);
    EXPECT_GT(Changed(first, 170, 80, 230, 160), 200u);
    EXPECT_EQ(Changed(first, 0, 0, 120, 300), 0u);
    EXPECT_EQ(Changed(first, 280, 0, 400, 300), 0u);
    // Runs the plume for about a second before the reset, so the reset has to preserve particles
    // in mid life.
    for (float t = 0.05f; t < 1.0f; t += 0.05f) object->Advance(t);
    ResetDevice(*object);
    object->Advance(1.05f);
    const auto later = Draw(*object, L"generator-smoke-after-reset.png");
    EXPECT_GT(Changed(later, 170, 80, 230, 160), 200u);
    size_t moved = 0;
    // Exact comparison of both frames: a plume that survived the reset but stood still would fail
    // here.
    for (size_t i = 0; i < first.size(); ++i) moved += first[i] != later[i] ? 1 : 0;
    EXPECT_GT(moved, 200u);
}

TEST_F(GeneratorsOnLayer, AStringLiesAlongItsLine) {
    DS_StringGenerator string;
    string.Pictures().assign(1, DS_ImageFileLink());
    string.Pictures()[0].Assign(white_);  // 16 pixels high: 16 pixels thick
    string.Start().Set(D3DXVECTOR3(50, 100, 0));
    string.End().Set(D3DXVECTOR3(350, 100, 0));
    std::unique_ptr<DS_ABObj> object = string.CreateRenderObject();
    object->Advance(0.1f);
    const auto pixels = Draw(*object, L"generator-string.png");
    // With 16 pixels of thickness around y = 100 the string covers rows 92 to 108. The counted box
    // stays two pixels inside it on each side, 296 × 12 = 3552 pixels, of which 50 may be missing.
    EXPECT_GT(Changed(pixels, 52, 94, 348, 106), 296u * 12u - 50u);
    EXPECT_EQ(Changed(pixels, 0, 0, 400, 90), 0u);
    EXPECT_EQ(Changed(pixels, 0, 110, 400, 300), 0u);
    EXPECT_EQ(Changed(pixels, 0, 0, 46, 300), 0u);
}

// White pictures leave the colouring to the two colour settings, and the fixed seed gives each
// blend mode the same bolt. Colours hold blue in the high byte and red in the low one, so 0xFF8040
// is red 0x40, green 0x80, blue 0xFF.
DS_LightningGN MakeBolt(const LinkKey& white) {
    DS_LightningGN bolt;
    for (DS_ImageFileLink& picture : bolt.Pictures()) picture.Assign(white);
    bolt.Start().Set(D3DXVECTOR3(50, 150, 0));
    bolt.End().Set(D3DXVECTOR3(350, 150, 0));
    bolt.CoreWidth().Set(4);
    bolt.GlowWidth().Set(20);
    bolt.Passes().Set(4);
    bolt.Jaggedness().Set(40);
    bolt.Seed().Set(3);
    bolt.Colour().Set(0xFFFFFF);
    bolt.SecondColour().Set(0xFF8040);  // blue glow
    bolt.SecondTransparency().Set(40);
    return bolt;
}

TEST_F(GeneratorsOnLayer, ALightningBoltGlowsAlongItsPathAndSurvivesAReset) {
    for (int blendMode : {0, 1, 2, 3}) {
        SCOPED_TRACE(blendMode);
        DS_LightningGN bolt = MakeBolt(white_);
        bolt.BlendMode().Set(blendMode);
        std::unique_ptr<DS_ABObj> object = bolt.CreateRenderObject();
        auto& generator = static_cast<DS_LightningGN&>(static_cast<DS_ParticlesObj&>(*object).Generator());
        ASSERT_TRUE(generator.GeneratorEffect()) << "the lightning effect did not load: " << EffectLogText();
        // Direct3D 9 keeps render targets in the default pool, so this one must be released and
        // made again around the reset below.
        ASSERT_TRUE(generator.RenderTarget());
        EXPECT_EQ(object->UsesSceneTexture(), blendMode == 1 || blendMode == 2);
        object->Advance(0.1f);
        const std::wstring mode = std::to_wstring(blendMode);
        const auto first = Draw(*object, L"generator-lightning-" + mode + L".png");
        // The bolt wanders at most J × the segment sideways per pass: well inside ±60 rows.
        EXPECT_GT(Changed(first, 60, 90, 340, 210), 800u);
        EXPECT_EQ(Changed(first, 0, 0, 400, 70), 0u);
        EXPECT_EQ(Changed(first, 0, 230, 400, 300), 0u);
        EXPECT_EQ(Changed(first, 0, 0, 30, 300), 0u);
        // Bright core: white pixels near the bolt.
        size_t white = 0;
        // The wide glow is tinted, so pixels within 40 of white show that the core was drawn as
        // well.
        for (UINT y = 90; y < 210; ++y)
            for (UINT x = 60; x < 340; ++x) white += gwtest::ColorNear(At(first, x, y), 0xFFFFFFFF, 40) ? 1 : 0;
        EXPECT_GT(white, 100u);
        ResetDevice(*object);
        object->Advance(0.2f);
        const auto later = Draw(*object, L"generator-lightning-" + mode + L"-after-reset.png");
        EXPECT_GT(Changed(later, 60, 90, 340, 210), 800u);
        EXPECT_EQ(Changed(later, 0, 0, 400, 70), 0u);
    }
}

TEST_F(GeneratorsOnLayer, BlocksGrowAndShrinkWithoutLeakingBuffers) {
    DS_ParticleOriginGenerator emitter;
    emitter.Pictures().assign(1, DS_ImageFileLink());
    emitter.Pictures()[0].Assign(white_);
    emitter.Position().Set(D3DXVECTOR3(200, 150, 0));
    // With lives of one second, the number alive settles near the emission rate.
    emitter.Lifetime().Set(25);  // one second
    std::unique_ptr<DS_ABObj> object = emitter.CreateRenderObject();
    auto& particles = static_cast<DS_ParticlesObj&>(*object);
    auto& generator = static_cast<DS_ParticleOriginGenerator&>(particles.Generator());
    // Whatever device objects drawing makes (the vertex ring) exist before the figures are taken.
    float t = 0.0f;
    object->Advance(t);
    Draw(*object, L"generator-emitter-start.png");
    // Each buffer holds a reference to the device, so one left behind during the growth below
    // would raise this figure.
    const ULONG references = DeviceReferences();
    int grown = 0;
    uint32_t capacity = particles.Capacity(0);
    uint32_t most = 0;
    // Rises and falls, including a full stop, so that the quad count shrinks as well as grows.
    // Each rate runs for 30 × 0.05 = 1.5 s, longer than one life, so the particles of the previous
    // rate die out.
    const unsigned rates[] = {5, 100, 400, 10, 0, 1000};
    for (unsigned rate : rates) {
        generator.EmissionRate().Set(rate);
        for (int i = 0; i < 30; ++i) {
            object->Advance(t += 0.05f);
            ASSERT_EQ(particles.QuadCount(0), generator.Particles().size());
            ASSERT_GE(particles.Capacity(0), particles.QuadCount(0));
            // Only the number of quads falls with the rate. The block keeps its size, for example
            // after going from 400 to 10 a second.
            ASSERT_GE(particles.Capacity(0), capacity) << "a block shrank";
            most = std::max(most, particles.QuadCount(0));
            if (particles.Capacity(0) != capacity) {
                ++grown;
                capacity = particles.Capacity(0);
            }
        }
    }
    // Without at least two replaced blocks the reference check below would prove little.
    EXPECT_GE(grown, 2) << "at most " << most << " particles";
    const auto pixels = Draw(*object, L"generator-emitter.png");
    // The replaced buffers left nothing behind on the device.
    EXPECT_EQ(DeviceReferences(), references);
    EXPECT_GT(Changed(pixels, 100, 0, 300, 150), 100u);
    // Out of range blocks have nothing to lock.
    EXPECT_EQ(particles.LockBlock(7), nullptr);
    particles.UnlockBlock(7);
}

}  // namespace
