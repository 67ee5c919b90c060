/*
 * Follows one monitor's scene from the loading picture to the slides: the splash's geometry and
 * pixels, the single document load on the frame after it, the stored volume applied at load, and
 * pictures that are ready when their slide is first drawn. A scene gets its document through a
 * callback, so some tests hand in an empty show that counts its loads, others a packed show read
 * from memory or from a module's resource. Drawing is judged by pixels read back from small test
 * devices. The current device, resource manager and sound system are set outside the scenes, so
 * the order of setting and clearing them matters.
 */
#include <gtest/gtest.h>

#include <d3dx9.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/MonitorScene.h"
#include "document/DocResManager.h"
#include "host/SaverErrors.h"
#include "platform/CurrentDevice.h"
#include "platform/OwnResourceTexture.h"
#include "platform/PictureTexture.h"
#include "sound/SoundSystem.h"
#include "scene/SlideShowDocument.h"
#include "tests/app/AppTestSupport.h"
#include "tests/platform/PictureBytes.h"
#include "tests/support/TestDevice.h"
#include "tools/SceneDocument.h"

namespace {

using gwtest::TestDevice;

// A back buffer size and the square expected on it, in pixels; left may be negative when the
// square is wider than the screen.
struct SplashCase {
    UINT width, height;
    float left, top, side;
};

class SplashGeometry : public ::testing::TestWithParam<SplashCase> {};

TEST_P(SplashGeometry, IsACentredSquareTwoThirdsOfTheHeight) {
    const SplashCase& c = GetParam();
    const ScreenQuad quad = MonitorScene::SplashQuad(c.width, c.height);
    EXPECT_FLOAT_EQ(quad.Left(), c.left);
    EXPECT_FLOAT_EQ(quad.Top(), c.top);
    EXPECT_FLOAT_EQ(quad.Width(), c.side);
    EXPECT_FLOAT_EQ(quad.Height(), c.side);
    // Strip order: lower-left, upper-left, lower-right, upper-right, picture upright.
    EXPECT_FLOAT_EQ(quad.corners[0].y, c.top + c.side);
    // v runs downwards, so the lower corner takes 1 and the upper one 0; swapped, the picture
    // would stand on its head.
    EXPECT_FLOAT_EQ(quad.corners[0].v, 1.0f);
    EXPECT_FLOAT_EQ(quad.corners[1].u, 0.0f);
    EXPECT_FLOAT_EQ(quad.corners[1].v, 0.0f);
    EXPECT_FLOAT_EQ(quad.corners[3].x, c.left + c.side);
    EXPECT_FLOAT_EQ(quad.corners[3].u, 1.0f);
}

// For 800 x 600 the side is 600 * 2 / 3 = 400, left (800 - 400) / 2 = 200 and top (600 - 400) / 2
// = 100. On the narrow 300 x 900 the side is 600, so left is (300 - 600) / 2 = -150 and the square
// hangs over both edges.
INSTANTIATE_TEST_SUITE_P(Cases, SplashGeometry,
                         ::testing::Values(SplashCase{800, 600, 200, 100, 400}, SplashCase{1920, 1080, 600, 180, 720},
                                           SplashCase{600, 400, 600.0f / 2 - 400.0f / 3, 400.0f / 6, 800.0f / 3},
                                           SplashCase{300, 900, -150, 150, 600}));

// Bounding box of bright texels of the loading picture, in texels.
struct Box {
    // An empty box has its edges the wrong way round, so the first Add sets all four, and right <
    // left afterwards means that nothing was added.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    void Add(int x, int y) {
        left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
    }
};

// Finds where the loading picture's bright texels lie, so the splash test can work out where they
// must appear on screen. Without a texture it returns an empty box and leaves size as the caller
// set it.
Box BrightTexels(IDirect3DDevice9* device, UINT& size) {
    Microsoft::WRL::ComPtr<IDirect3DTexture9> texture;
    Box box;
    if (FAILED(CreateOwnResourceTexture(device, 5, false, texture.GetAddressOf()))) return box;
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    size = desc.Width;
    Microsoft::WRL::ComPtr<IDirect3DSurface9> level, copy;
    texture->GetSurfaceLevel(0, level.GetAddressOf());
    // A scratch surface of 32-bit texels can be locked and read the same way whatever format and
    // pool the texture has.
    device->CreateOffscreenPlainSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, copy.GetAddressOf(),
                                        nullptr);
    // Both surfaces have the same size, so no filter is needed and the texels' positions are kept
    // exactly; the colour key of 0 turns keying off.
    D3DXLoadSurfaceFromSurface(copy.Get(), nullptr, nullptr, level.Get(), nullptr, nullptr, D3DX_FILTER_NONE, 0);
    D3DLOCKED_RECT locked;
    if (FAILED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return box;
    for (UINT y = 0; y < desc.Height; ++y) {
        // Rows are Pitch bytes apart, which may be more than width * 4, so the step is taken in
        // bytes before the cast.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < desc.Width; ++x)
            if (gwtest::Red(row[x]) > 128) box.Add(static_cast<int>(x), static_cast<int>(y));
    }
    copy->UnlockRect();
    return box;
}

// Compares the bounding box of bright pixels on screen with that of the bright texels, which
// checks place and scale together without a stored reference image.
TEST(MonitorSceneSplash, DrawsTheLoadingPictureInTheSquareOnBlack) {
    TestDevice test(800, 600);
    ASSERT_TRUE(test.ok());
    UINT pictureSize = 0;
    const Box texels = BrightTexels(test.device(), pictureSize);
    ASSERT_EQ(pictureSize, 512u);
    // An empty box here would make the comparison of edges below meaningless.
    ASSERT_GE(texels.right, texels.left) << "the loading picture has no bright text";

    // Something left on the target must be cleared away.
    test.device()->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(200, 50, 50), 1.0f, 0);
    MonitorScene scene;
    // Only the size is filled in; the splash is laid out from it.
    D3DSURFACE_DESC backBuffer = {};
    backBuffer.Width = 800;
    backBuffer.Height = 600;
    ASSERT_EQ(scene.DrawSplash(test.device(), backBuffer), S_OK);
    const auto pixels = test.ReadBackBuffer();
    test.SaveBackBuffer(gwtest::ArtefactPath(L"app_splash_800x600.png"));

    Box screen;
    for (UINT y = 0; y < 600; ++y)
        for (UINT x = 0; x < 800; ++x) {
            const uint32_t p = test.Pixel(pixels, x, y);
            // Brightness is judged by red alone, as for the texels. Any of the earlier fill left
            // over has red 200, so it would count as bright and stretch the box. A pixel that is
            // not bright must still add up to no more than 384 over its three channels.
            if (gwtest::Red(p) > 128) screen.Add(static_cast<int>(x), static_cast<int>(y));
            else
                ASSERT_LE(gwtest::Red(p) + gwtest::Green(p) + gwtest::Blue(p), 3 * 128) << x << "," << y;
        }
    // The picture's 512 texels map onto the 400-pixel square at (200, 100).
    const float scale = 400.0f / 512.0f;
    // A texel at x = 256 belongs at 200 + 256 * 0.78125 = 400, the middle of the screen. Two
    // pixels of slack allow for edges blurred by scaling.
    EXPECT_NEAR(screen.left, 200 + texels.left * scale, 2.0);
    EXPECT_NEAR(screen.top, 100 + texels.top * scale, 2.0);
    EXPECT_NEAR(screen.right, 200 + texels.right * scale, 2.0);
    EXPECT_NEAR(screen.bottom, 100 + texels.bottom * scale, 2.0);
    // Both points lie outside the square, which covers 200 to 600 across and 100 to 500 down: one
    // to its left, one above and to its right.
    EXPECT_TRUE(gwtest::ColorNear(test.Pixel(pixels, 100, 300), 0xFF000000u));
    EXPECT_TRUE(gwtest::ColorNear(test.Pixel(pixels, 700, 50), 0xFF000000u));
}

// The loading picture decoded ahead (while Direct3D starts) must make the texture its bytes make:
// same size, format, levels and texels; an id the program lacks decodes nothing.
TEST(MonitorSceneSplash, PictureDecodedAheadMakesTheTextureItsBytesMake) {
    TestDevice test(64, 64);
    ASSERT_TRUE(test.ok());
    const ModuleResourceBytes bytes = FindModuleResource(GetModuleHandleW(nullptr), 5, L"DDS");
    ASSERT_NE(bytes.data, nullptr);
    TextureRequest request;
    request.filter = PictureFilter::None;
    Microsoft::WRL::ComPtr<IDirect3DTexture9> fromBytes, ahead;
    // The reference texture, made straight from the resource's bytes before anything is decoded
    // ahead.
    ASSERT_EQ(CreateTextureFromPictureBytes(test.device(), bytes.data, bytes.size, request, nullptr, nullptr,
                                            fromBytes.GetAddressOf()),
              S_OK);

    EXPECT_FALSE(DecodeOwnResourcePictureAhead(4242));
    ASSERT_TRUE(DecodeOwnResourcePictureAhead(5));
    // Asks for a single level, the case in which texels decoded ahead can be used.
    ASSERT_EQ(CreateOwnResourceTexture(test.device(), 5, false, ahead.GetAddressOf()), S_OK);

    D3DSURFACE_DESC expected{}, made{};
    fromBytes->GetLevelDesc(0, &expected);
    ahead->GetLevelDesc(0, &made);
    EXPECT_EQ(made.Width, expected.Width);
    EXPECT_EQ(made.Height, expected.Height);
    EXPECT_EQ(made.Format, expected.Format);
    EXPECT_EQ(made.Pool, expected.Pool);
    EXPECT_EQ(ahead->GetLevelCount(), 1u);
    Microsoft::WRL::ComPtr<IDirect3DSurface9> expectedLevel, madeLevel;
    fromBytes->GetSurfaceLevel(0, expectedLevel.GetAddressOf());
    ahead->GetSurfaceLevel(0, madeLevel.GetAddressOf());
    Picture expectedTexels, madeTexels;
    ASSERT_EQ(ReadSurface(expectedLevel.Get(), expectedTexels), S_OK);
    ASSERT_EQ(ReadSurface(madeLevel.Get(), madeTexels), S_OK);
    // Equality of the texel arrays, with no tolerance: decoding ahead may change when the work is
    // done, not its result.
    EXPECT_TRUE(madeTexels.texels == expectedTexels.texels);

    // The full chain is still made from the bytes, with every level.
    Microsoft::WRL::ComPtr<IDirect3DTexture9> chain;
    ASSERT_EQ(CreateOwnResourceTexture(test.device(), 5, true, chain.GetAddressOf()), S_OK);
    // From 512 texels down to 1 by halving: 512, 256, 128, 64, 32, 16, 8, 4, 2, 1 make 10 levels.
    EXPECT_EQ(chain->GetLevelCount(), 10u);

    // Once the texels are let go, the texture comes from the bytes again, the same.
    ForgetOwnResourcePictureDecodedAhead(5);
    Microsoft::WRL::ComPtr<IDirect3DTexture9> again;
    // A second creation after the texels are dropped must still work, so letting them go costs
    // time but not the picture.
    ASSERT_EQ(CreateOwnResourceTexture(test.device(), 5, false, again.GetAddressOf()), S_OK);
    D3DSURFACE_DESC againDesc{};
    again->GetLevelDesc(0, &againDesc);
    EXPECT_EQ(againDesc.Format, expected.Format);
    EXPECT_EQ(againDesc.Width, expected.Width);
}

// A document source that counts its calls and hands out an empty scene, or fails.
struct CountingSource {
    int calls = 0;
    bool fail = false;
    MonitorScene::DocumentSource Source() {
        // The callback holds a pointer to this object, so the object must stay alive as long as
        // the callback may be called. The tests declare it before the scene.
        return [this]() -> SceneDocument {
            // Counted before the throw, so a failed attempt counts as well.
            ++calls;
            // The error code itself is thrown; the scene is expected to catch it and return it
            // from the frame.
            if (fail) throw SAVER_E_MEDIANOTFOUND;
            SceneDocument document;
            document.root = std::make_unique<DS_SlideShow_Light>();
            document.resources = std::make_unique<DS_DocResManager>();
            SetCurrentResManager(document.resources.get());
            return document;
        };
    }
};

// The first frame shows the splash alone, the second loads, and later frames only play. Loading on
// the second frame leaves something on screen while the document is read.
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
    // The source made its manager current while loading, and it must be the same one the scene now
    // owns.
    EXPECT_EQ(CurrentResManager(), scene.ResourceManager());

    // Frames with small and large steps in time must not set off another load.
    for (float t : {0.2f, 0.3f, 5.0f}) EXPECT_EQ(scene.DrawFrame(test.device(), backBuffer, t, source.Source()), S_OK);
    EXPECT_EQ(source.calls, 1) << "the document is read once per unit";
    scene.ReleaseDeviceResources();
}

// The error comes back from one frame only. After that the scene neither tries again nor reports
// again, so calls stays at 1.
TEST(MonitorSceneStages, FailedLoadReportsMissingMediaOnceAndDrawsNothingMore) {
    TestDevice test(320, 240);
    ASSERT_TRUE(test.ok());
    D3DSURFACE_DESC backBuffer = {};
    backBuffer.Width = 320;
    backBuffer.Height = 240;
    CountingSource source;
    source.fail = true;
    // Stands for a manager that was current earlier; a failed load must leave it in place.
    DS_DocResManager before;
    SetCurrentResManager(&before);
    MonitorScene scene;
    EXPECT_EQ(scene.DrawFrame(test.device(), backBuffer, 0.0f, source.Source()), S_OK);
    EXPECT_EQ(scene.DrawFrame(test.device(), backBuffer, 0.0f, source.Source()), SAVER_E_MEDIANOTFOUND);
    EXPECT_EQ(scene.SlideShow(), nullptr);
    EXPECT_EQ(CurrentResManager(), &before);
    EXPECT_EQ(scene.DrawFrame(test.device(), backBuffer, 1.0f, source.Source()), S_OK);
    EXPECT_EQ(source.calls, 1);
    // The current manager is a local here, so the pointer is cleared before the local goes.
    SetCurrentResManager(nullptr);
}

struct LoadVolumeCase {
    const char* what;
    // An empty optional leaves the value out of the fresh settings key, so the default is tested
    // and not a stored number.
    std::optional<DWORD> volume, mute;
    LONG primaryVolume;
};

class VolumeAtLoad : public ::testing::TestWithParam<LoadVolumeCase> {};

// Runs Load by itself, without splash or drawing, and reads the volume back from DirectSound's
// primary buffer.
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
    // A value far from each expected one, so a load that leaves the volume alone fails in every
    // case.
    sound.SetPrimaryVolume(-1234);
    CountingSource source;
    MonitorScene scene;
    EXPECT_EQ(scene.Load(source.Source()), S_OK);
    LONG volume = 1;
    ASSERT_TRUE(SUCCEEDED(sound.PrimaryBuffer()->GetVolume(&volume)));
    // 32-bit Wine keeps the primary buffer's volume as a linear gain (-5000 reads back as -5005).
    EXPECT_NEAR(volume, c.primaryVolume, 10);
    // The sound system is a local, so it must stop being the current one before it is destroyed.
    SoundSystem::MakeCurrent(nullptr);
}

// The expected volumes fall 50 for each step below 100: 70 gives -30 * 50 = -1500 and 0 gives
// -5000. With nothing stored the volume is full and not muted, 250 counts as 100, and mute gives
// -10000 whatever the volume.
INSTANTIATE_TEST_SUITE_P(Cases, VolumeAtLoad,
                         ::testing::Values(LoadVolumeCase{"fresh", std::nullopt, std::nullopt, 0},
                                           LoadVolumeCase{"seventy", 70, 0, -1500},
                                           LoadVolumeCase{"zero", 0, std::nullopt, -5000},
                                           LoadVolumeCase{"too_loud", 250, 0, 0},
                                           LoadVolumeCase{"muted", 100, 1, -10000},
                                           LoadVolumeCase{"muted_quiet", 20, 1, -10000}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace

namespace {

namespace fs = std::filesystem;

// A folder of its own under the temporary folder, gone with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        // The process id keeps test programs running at the same time out of each other's folder.
        path_ = fs::temp_directory_path() / (L"gw_late_slides_" + std::to_wstring(GetCurrentProcessId()));
        fs::create_directories(path_);
    }
    ~ScratchFolder() {
        // With an error code remove_all reports failure instead of throwing, which would end the
        // program from a destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// Three slides over one colour each (1 s fade-in, 2 s display, 1 s fade-out). The pictures are
// named so that the order they are decoded in between frames (table order) is not the show's:
// the second slide's picture comes last, so that only the slide's own making can have it ready
// when the slide is first drawn.
struct ColourSlide {
    const char* file;
    uint32_t rgb;
};
// By name the files run a_red, m_blue, z_green, while the show runs red, green, blue.
constexpr ColourSlide kColourSlides[] = {{"a_red.bmp", 0xff0000}, {"z_green.bmp", 0x00ff00}, {"m_blue.bmp", 0x0000ff}};

// Writes the pictures into the folder first, then packs a show whose slides name them; the packer
// looks the files up in that folder.
std::vector<uint8_t> ColourSlidesDocument(const fs::path& folder) {
    gwpack::Json slides = gwpack::Json::array();
    for (const ColourSlide& slide : kColourSlides) {
        const std::vector<uint8_t> picture = gwtest::SolidBmp(32, 24, slide.rgb);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before packing starts.
        std::ofstream(folder / slide.file, std::ios::binary)
            .write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
        slides.push_back({{"Name", slide.file}, {"FadeIn", 1}, {"Display", 2}, {"FadeOut", 1},
                          {"Layer", {{"Class", "DS_2D_Light"}, {"Picture", slide.file}}}});
    }
    // fs::absolute starts from the working directory, so the tests must run where common_res.dll
    // can be found.
    return gwpack::PackDocument<DS_SlideShow_Light>(
        gwpack::Json{{"Slides", slides}},
        {.fileLabel = "colours.json", .sceneFolder = folder, .commonModule = fs::absolute("common_res.dll")});
}

// A copy of this test program carrying the document as its "DDS" 107, loaded as a data file the
// way the benchmarks load a player.
class DocumentModule {
public:
    // Stops at the first step that fails and leaves the handle null, so the test must check get()
    // before use.
    explicit DocumentModule(const std::vector<uint8_t>& document, const fs::path& folder) : path_(folder / L"doc.dll") {
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        if (!CopyFileW(self, path_.c_str(), FALSE)) return;
        // TRUE drops the resources the copied program already had, leaving the document as the
        // only one to be found.
        HANDLE update = BeginUpdateResourceW(path_.c_str(), TRUE);
        if (!update) return;
        const bool ok = UpdateResourceW(update, L"DDS", MAKEINTRESOURCEW(107), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                        const_cast<uint8_t*>(document.data()), static_cast<DWORD>(document.size()));
        // The second argument tells Windows to discard the changes, so a failed update is not
        // written; the module is loaded only when both steps worked.
        if (!EndUpdateResourceW(update, !ok) || !ok) return;
        // Loaded as data, the file is mapped for reading its resources and none of its code runs.
        module_ = LoadLibraryExW(path_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    ~DocumentModule() {
        // Windows does not delete a module's file while it is mapped, so this must happen before
        // the folder is removed; the test declares the folder first.
        if (module_) FreeLibrary(module_);
    }
    HMODULE get() const { return module_; }

private:
    fs::path path_;
    HMODULE module_ = nullptr;
};

// The centre of the back buffer after one scene frame at time t.
uint32_t CentreAfterFrame(MonitorScene& scene, TestDevice& device, float t) {
    // Points the current device and manager at this scene before drawing, which matters when two
    // units take turns.
    scene.MakeCurrent(device.device());
    // Draws the slides directly, without the splash and load stages of DrawFrame, so the document
    // must already be loaded.
    scene.DrawScene(device.device(), t);
    const std::vector<uint32_t> pixels = device.ReadBackBuffer();
    return device.Pixel(pixels, device.width() / 2, device.height() / 2);
}

}  // namespace

// Only the first slide's picture is decoded before the first frame; each later slide still shows
// its own picture the first time it is seen, even when the frames leap from slide to slide (one
// frame on the black of the change, the next in the middle of the display), so that the pictures
// decoded between frames cannot have reached it.
TEST(MonitorSceneLateSlides, EachSlideShowsItsPictureTheFirstTimeItIsDrawn) {
    TestDevice device(160, 120);
    ASSERT_TRUE(device.ok());
    gwtest::FreshSettingsKey fresh;
    ScratchFolder folder;
    const std::vector<uint8_t> document = ColourSlidesDocument(folder.Path());
    SetCurrentDevice(device.device());
    MonitorScene scene;
    scene.MakeCurrent(device.device());
    // The bytes belong to a local declared before the scene, so they outlive it.
    ASSERT_EQ(scene.Load([&document] { return LoadSceneDocument(document.data(), document.size()); }), S_OK);
    ASSERT_NE(scene.ResourceManager(), nullptr);
    // Three slides with a picture each, one of them decoded by the load: 3 - 1 = 2.
    EXPECT_EQ(scene.ResourceManager()->UndecodedPictureCount(), 2u) << "only the first slide's picture is made at load";

    struct Step {
        float t;
        size_t slide;
        uint32_t centre;  // 0: the black of a change
    } steps[] = {{0.0f, 0, 0xffff0000}, {3.5f, 1, 0}, {5.5f, 1, 0xff00ff00}, {8.5f, 2, 0}, {10.5f, 2, 0xff0000ff}};
    for (const Step& step : steps) {
        const uint32_t centre = CentreAfterFrame(scene, device, step.t);
        // Checked before the colour, so a wrong slide is not mistaken for a missing picture.
        ASSERT_EQ(scene.SlideShow()->CurrentSlideIndex(), step.slide) << "at " << step.t << " s";
        // Black has to be given as opaque black here, because 0 in the table only marks the
        // change.
        const uint32_t expected = step.centre ? step.centre : 0xff000000;
        EXPECT_TRUE(gwtest::ColorNear(centre, expected, 8))
            << "slide " << step.slide + 1 << " at " << step.t << " s shows " << std::hex << centre;
        if (step.slide == 1 && step.centre)
            device.SaveBackBuffer(gwtest::ArtefactPath(L"late_slide_2_first_sight.png"));
    }
    // By the last step each of the three slides has been drawn, so no picture may still be
    // waiting.
    EXPECT_EQ(scene.ResourceManager()->UndecodedPictureCount(), 0u);
    scene.ReleaseDeviceResources();
    SetCurrentDevice(nullptr);
}

// Two units (two devices) playing the document of one module hold its embedded files once: every
// record of both managers refers to the same bytes inside the module's resource, and each unit
// still draws its own textures on its own device.
TEST(MonitorSceneLateSlides, TwoUnitsShareTheModulesBytes) {
    TestDevice first(160, 120), second(160, 120);
    ASSERT_TRUE(first.ok() && second.ok());
    gwtest::FreshSettingsKey fresh;
    ScratchFolder folder;
    // Declared after the folder, so the module is unloaded before the folder and the file in it
    // are deleted.
    DocumentModule module(ColourSlidesDocument(folder.Path()), folder.Path());
    ASSERT_NE(module.get(), nullptr);
    // Gives the address range of the document inside the mapped module, against which the records
    // are measured below.
    const DocumentBlock block = FindDocumentResource(module.get());
    const auto* begin = static_cast<const uint8_t*>(block.data);
    {
        // The units live in a block of their own: their records point into the module, so they
        // must go while it is still loaded.
        MonitorScene units[2];
        TestDevice* devices[2] = {&first, &second};
        for (int i = 0; i < 2; ++i) {
            // Each unit loads with its own device current, so what the load creates belongs to
            // that device.
            units[i].MakeCurrent(devices[i]->device());
            ASSERT_EQ(units[i].Load([&module] { return LoadSceneDocumentFromModule(module.get()); }), S_OK);
        }
        const auto& a = units[0].ResourceManager()->RecordStore();
        const auto& b = units[1].ResourceManager()->RecordStore();
        // Equal sizes here, together with finding each key of a in b, show that both stores have
        // the same keys.
        ASSERT_EQ(a.size(), b.size());
        size_t compared = 0;
        for (const auto& [key, records] : a) {
            const auto other = b.find(key);
            ASSERT_NE(other, b.end());
            ASSERT_EQ(records.size(), other->second.size());
            for (size_t r = 0; r < records.size(); ++r) {
                // Records without bytes have nothing to share and are left out of the count.
                if (!records[r].data) continue;
                // Compares addresses, not contents: two equal copies would fail.
                EXPECT_EQ(records[r].data.get(), other->second[r].data.get()) << "the units hold different bytes";
                EXPECT_GE(records[r].data.get(), begin);
                // The end of a record may coincide with the end of the block, hence less or equal.
                EXPECT_LE(records[r].data.get() + records[r].size, begin + block.size) << "a record holds a copy";
                ++compared;
            }
        }
        // Keeps the loop from passing with nothing compared: at least the three slides' pictures
        // must have been seen.
        EXPECT_GE(compared, std::size(kColourSlides)) << "every slide's picture is among them";
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(gwtest::ColorNear(CentreAfterFrame(units[i], *devices[i], 0.0f), 0xffff0000, 8)) << "unit " << i;
            // Released per unit, right after its own frame, while its device is still there.
            units[i].ReleaseDeviceResources();
        }
    }
    // The units and their managers are gone by now, so the shared pointers are cleared before
    // another test can follow them.
    SetCurrentResManager(nullptr);
    SetCurrentDevice(nullptr);
}
