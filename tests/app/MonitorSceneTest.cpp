/*
 * Checks a MonitorScene from its splash to a playing document. The splash rectangle is tested as
 * plain arithmetic, then as pixels on a device, by comparing the bright area of the loading
 * picture with the bright area on screen. The stage tests feed DrawFrame a counting document
 * source, which shows in which frame the document is read and what a failed read leaves behind.
 * The last suite stores sound settings, loads a scene and reads the primary buffer's volume back.
 * The current device, resource manager and sound system are shared state, so the tests set them
 * before use.
 */
#include <gtest/gtest.h>

#include <d3dx9.h>

#include <algorithm>

#include "app/MonitorScene.h"
#include "document/DocResManager.h"
#include "host/SaverErrors.h"
#include "platform/CurrentDevice.h"
#include "platform/OwnResourceTexture.h"
#include "sound/SoundSystem.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestDevice.h"

namespace {

using gwtest::TestDevice;

struct SplashCase {
    UINT width, height;
    float left, top, side;
};

class SplashGeometry : public ::testing::TestWithParam<SplashCase> {};

// The side is two thirds of the height, and the width only centres it: 800x600 gives side 400,
// left (800 - 400) / 2 = 200 and top (600 - 400) / 2 = 100.
TEST_P(SplashGeometry, IsACentredSquareTwoThirdsOfTheHeight) {
    const SplashCase& c = GetParam();
    const ScreenQuad quad = MonitorScene::SplashQuad(c.width, c.height);
    EXPECT_FLOAT_EQ(quad.Left(), c.left);
    EXPECT_FLOAT_EQ(quad.Top(), c.top);
    EXPECT_FLOAT_EQ(quad.Width(), c.side);
    EXPECT_FLOAT_EQ(quad.Height(), c.side);
    // Strip order: lower-left, upper-left, lower-right, upper-right, picture upright.
    EXPECT_FLOAT_EQ(quad.corners[0].y, c.top + c.side);
    // Texture v grows downwards, so the lower corners carry v = 1; swapped values would draw the
    // picture upside down.
    EXPECT_FLOAT_EQ(quad.corners[0].v, 1.0f);
    EXPECT_FLOAT_EQ(quad.corners[1].u, 0.0f);
    EXPECT_FLOAT_EQ(quad.corners[1].v, 0.0f);
    EXPECT_FLOAT_EQ(quad.corners[3].x, c.left + c.side);
    EXPECT_FLOAT_EQ(quad.corners[3].u, 1.0f);
}

// The 300x900 case is narrower than its square: the side stays 600 and left becomes -150, so the
// picture overhangs both edges instead of shrinking.
INSTANTIATE_TEST_SUITE_P(Cases, SplashGeometry,
                         ::testing::Values(SplashCase{800, 600, 200, 100, 400}, SplashCase{1920, 1080, 600, 180, 720},
                                           SplashCase{600, 400, 600.0f / 2 - 400.0f / 3, 400.0f / 6, 800.0f / 3},
                                           SplashCase{300, 900, -150, 150, 600}));

// Bounding box of bright texels of the loading picture, in texels.
struct Box {
    // The empty box is inside out, so the first Add sets all four bounds, and right < left means
    // that nothing was added. Bounds are inclusive.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    void Add(int x, int y) {
        left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
    }
};

// On failure the box comes back empty, and size keeps the caller's value if the texture could not
// be created.
Box BrightTexels(IDirect3DDevice9* device, UINT& size) {
    Microsoft::WRL::ComPtr<IDirect3DTexture9> texture;
    Box box;
    if (FAILED(CreateOwnResourceTexture(device, 5, false, texture.GetAddressOf()))) return box;
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    size = desc.Width;
    Microsoft::WRL::ComPtr<IDirect3DSurface9> level, copy;
    texture->GetSurfaceLevel(0, level.GetAddressOf());
    // The copy has a fixed 32-bit format, so its rows can be read as uint32_t whatever format the
    // texture has.
    device->CreateOffscreenPlainSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, copy.GetAddressOf(),
                                        nullptr);
    D3DXLoadSurfaceFromSurface(copy.Get(), nullptr, nullptr, level.Get(), nullptr, nullptr, D3DX_FILTER_NONE, 0);
    D3DLOCKED_RECT locked;
    if (FAILED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return box;
    for (UINT y = 0; y < desc.Height; ++y) {
        // Pitch counts bytes and may exceed Width * 4, so the row offset is applied to a BYTE
        // pointer before the cast.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < desc.Width; ++x)
            if (gwtest::Red(row[x]) > 128) box.Add(static_cast<int>(x), static_cast<int>(y));
    }
    copy->UnlockRect();
    return box;
}

TEST(MonitorSceneSplash, DrawsTheLoadingPictureInTheSquareOnBlack) {
    TestDevice test(800, 600);
    ASSERT_TRUE(test.ok());
    UINT pictureSize = 0;
    const Box texels = BrightTexels(test.device(), pictureSize);
    // The scale further down is worked out from 512 texels, so another picture size must stop the
    // test here.
    ASSERT_EQ(pictureSize, 512u);
    ASSERT_GE(texels.right, texels.left) << "the loading picture has no bright text";

    // Something left on the target must be cleared away.
    test.device()->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(200, 50, 50), 1.0f, 0);
    MonitorScene scene;
    D3DSURFACE_DESC backBuffer = {};
    backBuffer.Width = 800;
    backBuffer.Height = 600;
    ASSERT_EQ(scene.DrawSplash(test.device(), backBuffer), S_OK);
    const auto pixels = test.ReadBackBuffer();
    test.SaveBackBuffer(gwtest::ArtefactPath(L"app_splash_800x600.png"));

    // The earlier clear colour has red 200, above the threshold of 128. If DrawSplash left it
    // standing, this box would grow to the screen's edges.
    Box screen;
    for (UINT y = 0; y < 600; ++y)
        for (UINT x = 0; x < 800; ++x) {
            const uint32_t p = test.Pixel(pixels, x, y);
            if (gwtest::Red(p) > 128) screen.Add(static_cast<int>(x), static_cast<int>(y));
            else
                ASSERT_LE(gwtest::Red(p) + gwtest::Green(p) + gwtest::Blue(p), 3 * 128) << x << "," << y;
        }
    // The picture's 512 texels map onto the 400-pixel square at (200, 100).
    const float scale = 400.0f / 512.0f;
    // Texel 256 would land at 200 + 256 * 0.78125 = 400, the middle of the screen. Two pixels of
    // tolerance allow for filtering and rounding at the edges of the text.
    EXPECT_NEAR(screen.left, 200 + texels.left * scale, 2.0);
    EXPECT_NEAR(screen.top, 100 + texels.top * scale, 2.0);
    EXPECT_NEAR(screen.right, 200 + texels.right * scale, 2.0);
    EXPECT_NEAR(screen.bottom, 100 + texels.bottom * scale, 2.0);
    // Both points lie outside the square, which covers x 200 to 600 and y 100 to 500.
    EXPECT_TRUE(gwtest::ColorNear(test.Pixel(pixels, 100, 300), 0xFF000000u));
    EXPECT_TRUE(gwtest::ColorNear(test.Pixel(pixels, 700, 50), 0xFF000000u));
}

// A document source that counts its calls and hands out an empty scene, or fails.
struct CountingSource {
    int calls = 0;
    bool fail = false;
    // The function holds a pointer to this object, so the object must outlive it. Functions from
    // several Source() calls share one counter.
    MonitorScene::DocumentSource Source() {
        return [this]() -> SceneDocument {
            // Counted before the throw, so failed reads show up in calls too.
            ++calls;
            if (fail) throw SAVER_E_MEDIANOTFOUND;
            SceneDocument document;
            document.root = std::make_unique<DS_SlideShow_Light>();
            document.resources = std::make_unique<DS_DocResManager>();
            // Returning the document hands over ownership without moving the manager itself, so
            // this raw pointer stays valid as long as the document's resources do.
            SetCurrentResManager(document.resources.get());
            return document;
        };
    }
};

// The first DrawFrame only shows the splash, the second reads the document, and later ones play it
// without calling the source again.
TEST(MonitorSceneStages, SplashThenLoadThenPlay) {
    TestDevice test(320, 240);
    ASSERT_TRUE(test.ok());
    SetCurrentDevice(test.device());
    gwtest::FreshSettingsKey fresh;
    D3DSURFACE_DESC backBuffer = {};
    backBuffer.Width = 320;
    backBuffer.Height = 240;
    CountingSource source;
    MonitorScene scene;

    EXPECT_EQ(scene.DrawFrame(test.device(), backBuffer, 0.0f, source.Source()), S_OK);
    EXPECT_TRUE(scene.SplashShown());
    EXPECT_FALSE(scene.Loaded());
    EXPECT_EQ(source.calls, 0) << "nothing is loaded before the first frame shows";
    EXPECT_TRUE(scene.Splash().HasVertices());

    EXPECT_EQ(scene.DrawFrame(test.device(), backBuffer, 0.1f, source.Source()), S_OK);
    EXPECT_TRUE(scene.Loaded());
    EXPECT_EQ(source.calls, 1);
    ASSERT_NE(scene.SlideShow(), nullptr);
    ASSERT_NE(scene.ResourceManager(), nullptr);
    EXPECT_EQ(CurrentResManager(), scene.ResourceManager());

    for (float t : {0.2f, 0.3f, 5.0f}) EXPECT_EQ(scene.DrawFrame(test.device(), backBuffer, t, source.Source()), S_OK);
    EXPECT_EQ(source.calls, 1) << "the document is read once per unit";
    scene.ReleaseDeviceResources();
}

// The code thrown by the source comes back as DrawFrame's result, in the second frame only. The
// third frame returns S_OK without another read, so a failed load is not retried.
TEST(MonitorSceneStages, FailedLoadReportsMissingMediaOnceAndDrawsNothingMore) {
    TestDevice test(320, 240);
    ASSERT_TRUE(test.ok());
    D3DSURFACE_DESC backBuffer = {};
    backBuffer.Width = 320;
    backBuffer.Height = 240;
    CountingSource source;
    source.fail = true;
    // Stands for whatever manager was current before the load; the failed load must leave it
    // current.
    DS_DocResManager before;
    SetCurrentResManager(&before);
    MonitorScene scene;
    EXPECT_EQ(scene.DrawFrame(test.device(), backBuffer, 0.0f, source.Source()), S_OK);
    EXPECT_EQ(scene.DrawFrame(test.device(), backBuffer, 0.0f, source.Source()), SAVER_E_MEDIANOTFOUND);
    EXPECT_EQ(scene.SlideShow(), nullptr);
    EXPECT_EQ(CurrentResManager(), &before);
    EXPECT_EQ(scene.DrawFrame(test.device(), backBuffer, 1.0f, source.Source()), S_OK);
    EXPECT_EQ(source.calls, 1);
    // The manager is a local, so the global pointer to it is withdrawn before it is destroyed.
    SetCurrentResManager(nullptr);
}

// An empty volume or mute means that the value is not stored at all. primaryVolume is in
// DirectSound's hundredths of a decibel, from -10000 (silent) to 0 (full).
struct LoadVolumeCase {
    const char* what;
    std::optional<DWORD> volume, mute;
    LONG primaryVolume;
};

class VolumeAtLoad : public ::testing::TestWithParam<LoadVolumeCase> {};

TEST_P(VolumeAtLoad, ReachesThePrimaryBuffer) {
    const LoadVolumeCase& c = GetParam();
    gwtest::FreshSettingsKey fresh;
    if (c.volume) gwtest::StoreRawValue(gwsettings::kSoundVolumeName, *c.volume);
    if (c.mute) gwtest::StoreRawValue(gwsettings::kMuteSoundName, *c.mute);
    TestDevice test(64, 64);
    ASSERT_TRUE(test.ok());
    SoundSystem sound;
    ASSERT_TRUE(sound.Create(test.window())) << "DirectSound needs the ALSA sink of the test environment";
    SoundSystem::MakeCurrent(&sound);
    // No case expects a value near -1234, so a Load that never set the volume would fail every
    // case.
    sound.SetPrimaryVolume(-1234);
    CountingSource source;
    MonitorScene scene;
    EXPECT_EQ(scene.Load(source.Source()), S_OK);
    // 1 lies outside DirectSound's range, so it cannot pass for a volume that was read.
    LONG volume = 1;
    ASSERT_TRUE(SUCCEEDED(sound.PrimaryBuffer()->GetVolume(&volume)));
    // 32-bit Wine keeps the primary buffer's volume as a linear gain (-5000 reads back as -5005).
    EXPECT_NEAR(volume, c.primaryVolume, 10);
    SoundSystem::MakeCurrent(nullptr);
}

// Each percent below 100 costs 50 units: 70 gives (70 - 100) * 50 = -1500 and 0 gives -5000. 250
// counts as 100, nothing stored means full volume, and mute gives -10000 whatever the volume.
INSTANTIATE_TEST_SUITE_P(Cases, VolumeAtLoad,
                         ::testing::Values(LoadVolumeCase{"fresh", std::nullopt, std::nullopt, 0},
                                           LoadVolumeCase{"seventy", 70, 0, -1500},
                                           LoadVolumeCase{"zero", 0, std::nullopt, -5000},
                                           LoadVolumeCase{"too_loud", 250, 0, 0},
                                           LoadVolumeCase{"muted", 100, 1, -10000},
                                           LoadVolumeCase{"muted_quiet", 20, 1, -10000}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
