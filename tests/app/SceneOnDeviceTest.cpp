#include <gtest/gtest.h>

#include <windows.h>
#include <d3dx9.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/MonitorScene.h"
#include "app/VazodScreensaver.h"
#include "document/DocResManager.h"
#include "document/StreamWriter.h"
#include "layers/Light2D.h"
#include "platform/CurrentDevice.h"
#include "scene/SceneView.h"
#include "scene/SlideShow.h"
#include "scene/SlideShowDocument.h"
#include "sound/SoundSystem.h"
#include "tests/app/AppTestSupport.h"
#include "tests/layers/LayerTestObjects.h"
#include "tests/support/TestDevice.h"

namespace {

using layertest::BandedPng;
using layertest::EmbedPicture;
using Microsoft::WRL::ComPtr;

// A scene document of slides that each show one plain picture of the given colour (0xRRGGBB),
// fade-in 0, display 30 s, fade-out 0: the picture shows from the first frame on. The pictures
// are width x height; with a border colour every slide's bars show a plain picture of it.
std::vector<uint8_t> PlainSlidesDocument(IDirect3DDevice9* device, const std::vector<uint32_t>& colours,
                                         UINT width = 64, UINT height = 64, std::optional<uint32_t> border = {}) {
    auto authoring = std::make_unique<DS_DocResManager>(device);
    SetCurrentResManager(authoring.get());
    std::optional<LinkKey> borderLink;
    if (border) borderLink = EmbedPicture(*authoring, L"C:\\plain\\border.png", BandedPng(device, 8, 8, {*border}, true));
    DS_SlideShow_Light show;
    for (size_t i = 0; i < colours.size(); ++i) {
        auto slide = std::make_shared<DS_SlideContainer>();
        slide->FadeIn().Store(0);
        slide->Display().Store(30);
        slide->FadeOut().Store(0);
        slide->SetLayer(std::make_shared<DS_2D_Light>());
        const std::wstring path = L"C:\\plain\\slide" + std::to_wstring(i) + L".png";
        slide->Layer()->PictureLink().Assign(
            EmbedPicture(*authoring, path, BandedPng(device, width, height, {colours[i]}, true)));
        if (borderLink) slide->Layer()->Camera().BorderPicture().Assign(*borderLink);
        show.Slides().push_back(slide);
    }
    DS_IOF_W writer;
    writer.WriteString(L"QRT v 4.0.0");
    show.Write(writer);
    authoring->Write(writer);
    SetCurrentResManager(nullptr);
    return writer.TakeBytes();
}

// The application in the test window, its scene read from bytes instead of the program's
// resource.
class DocumentApp : public CVazodScreensaver {
public:
    std::vector<uint8_t> document;

    HRESULT Start() { return InitializeWithCommandLine(GetModuleHandleW(nullptr), L"Glimmerwick.scr /t"); }
    using CD3DScreensaver::DrawAllUnits;
    using CD3DScreensaver::ResetAppClock;
    using CD3DScreensaver::SetUpDrawUnits;
    using CD3DScreensaver::ShutDown;
    const DrawUnit& Unit(UINT i) const { return frameLoop_.Unit(i); }

protected:
    SceneDocument ReadSceneDocument() override { return LoadSceneDocument(document.data(), document.size()); }
};

// The back buffer's pixel at (x, y) as 0xAARRGGBB.
uint32_t BackBufferPixel(IDirect3DDevice9* device, UINT x, UINT y, const std::wstring& picture) {
    ComPtr<IDirect3DSurface9> backBuffer, copy;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.GetAddressOf()))) return 0;
    D3DSURFACE_DESC desc;
    backBuffer->GetDesc(&desc);
    if (FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                   copy.GetAddressOf(), nullptr)) ||
        FAILED(device->GetRenderTargetData(backBuffer.Get(), copy.Get())))
        return 0;
    D3DXSaveSurfaceToFileW(gwtest::ArtefactPath(picture).c_str(), D3DXIFF_PNG, copy.Get(), nullptr, nullptr);
    D3DLOCKED_RECT locked;
    if (FAILED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return 0;
    const uint32_t pixel =
        reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch)[x];
    copy->UnlockRect();
    return pixel;
}

struct ResetCase {
    const char* name;
    std::vector<uint32_t> colours;
};

class SceneAfterDeviceReset : public testing::TestWithParam<ResetCase> {};

// The host's order around a reset: the application releases its device resources, the device is
// reset with the unit's own parameters, the application restores. The scene must look as before,
// also when it has one slide and so never becomes current again by changing slides.
TEST_P(SceneAfterDeviceReset, LooksAsBeforeWithoutReloading) {
    const ResetCase& c = GetParam();
    gwtest::FreshSettingsKey fresh;
    DocumentApp app;
    ASSERT_EQ(app.Start(), S_OK);
    ASSERT_FALSE(app.InErrorMode());
    app.ResetAppClock();
    app.SetUpDrawUnits();
    ASSERT_EQ(app.DrawUnitCount(), 1u);
    app.document = PlainSlidesDocument(app.CurrentDevice(), c.colours);

    for (int frame = 0; frame < 4; ++frame) app.DrawAllUnits();
    ASSERT_FALSE(app.InErrorMode()) << std::hex << app.ErrorCode();
    ASSERT_TRUE(app.Scene(0).Loaded());
    IDirect3DDevice9* device = app.CurrentDevice();
    const D3DSURFACE_DESC desc = app.CurrentBackBufferDesc();
    const std::wstring stem = std::wstring(L"app_reset_") + std::wstring(c.name, c.name + strlen(c.name));
    const uint32_t before = BackBufferPixel(device, desc.Width / 2, desc.Height / 2, stem + L"_before.png");
    ASSERT_TRUE(gwtest::ColorNear(before, 0xFF000000u | c.colours[0], 6)) << std::hex << before;
    const DS_SlideShow_Light* show = app.Scene(0).SlideShow();

    ASSERT_EQ(app.ReleaseDeviceResources(), S_OK);
    D3DPRESENT_PARAMETERS params = app.Unit(0).presentParams;
    ASSERT_EQ(device->Reset(&params), D3D_OK) << "a default-pool object outlived ReleaseDeviceResources";
    ASSERT_EQ(app.RestoreDeviceResources(), S_OK);

    app.DrawAllUnits();
    EXPECT_FALSE(app.InErrorMode());
    EXPECT_EQ(app.Scene(0).SlideShow(), show) << "the document is never reloaded";
    const uint32_t after = BackBufferPixel(device, desc.Width / 2, desc.Height / 2, stem + L"_after.png");
    EXPECT_TRUE(gwtest::ColorNear(after, 0xFF000000u | c.colours[0], 6)) << std::hex << after;

    app.ShutDown();
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SceneAfterDeviceReset,
                         testing::Values(ResetCase{"OneSlide", {0xD02020}}, ResetCase{"TwoSlides", {0x20D020, 0x2020D0}}),
                         [](const testing::TestParamInfo<ResetCase>& info) { return info.param.name; });

// Two monitors of different shapes play the same document: each keeps its own picture placement
// and border bars, whichever monitor was drawn or loaded last. A 2:1 picture fitted on a 4:3
// monitor has bars 50 pixels high; on a square one they are 75 pixels high.
TEST(MonitorSceneState, EachMonitorKeepsItsOwnPlacementAndBorders) {
    gwtest::FreshSettingsKey fresh;
    gwtest::StoreRawValue(L"\"PicPos\"", 1);  // Fit
    constexpr uint32_t kPicture = 0xD02020, kBorder = 0x2040C0;
    struct Monitor {
        UINT width, height;
        gwtest::TestDevice device;
        MonitorScene scene;
        std::vector<uint8_t> document;
        Monitor(UINT w, UINT h) : width(w), height(h), device(w, h) {}
    };
    Monitor monitors[2] = {{400, 300}, {300, 300}};
    for (Monitor& m : monitors) {
        ASSERT_TRUE(m.device.ok());
        m.document = PlainSlidesDocument(m.device.device(), {kPicture}, 64, 32, kBorder);
    }
    const auto frame = [&](Monitor& m, float t) {
        m.scene.MakeCurrent(m.device.device());
        D3DSURFACE_DESC desc = {};
        desc.Width = m.width;
        desc.Height = m.height;
        return m.scene.DrawFrame(m.device.device(), desc, t,
                                 [&m] { return LoadSceneDocument(m.document.data(), m.document.size()); });
    };
    // Splash and load on each monitor in turn, as the frame loop does.
    for (float t : {0.0f, 0.1f})
        for (Monitor& m : monitors) ASSERT_EQ(frame(m, t), S_OK);

    struct Probe {
        UINT x, y;
        uint32_t colour;
        const char* what;
    };
    const std::vector<Probe> probes[2] = {
        {{200, 150, kPicture, "picture"}, {200, 60, kPicture, "picture near its top"}, {200, 20, kBorder, "top bar"},
         {200, 280, kBorder, "bottom bar"}},
        {{150, 150, kPicture, "picture"}, {150, 60, kBorder, "top bar"}, {150, 240, kBorder, "bottom bar"}},
    };
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(frame(monitors[i], 1.0f + round), S_OK);
            const auto pixels = monitors[i].device.ReadBackBuffer();
            monitors[i].device.SaveBackBuffer(gwtest::ArtefactPath(L"app_monitor" + std::to_wstring(i + 1) + L"_round" +
                                                                   std::to_wstring(round + 1) + L".png"));
            for (const Probe& p : probes[i]) {
                const uint32_t seen = monitors[i].device.Pixel(pixels, p.x, p.y);
                EXPECT_TRUE(gwtest::ColorNear(seen, 0xFF000000u | p.colour, 8))
                    << "monitor " << i + 1 << ", round " << round + 1 << ": " << p.what << " at " << p.x << ","
                    << p.y << " is " << std::hex << seen;
            }
        }
    }
    for (Monitor& m : monitors) {
        m.scene.MakeCurrent(m.device.device());
        m.scene.ReleaseDeviceResources();
    }
    SetCurrentDevice(nullptr);
}

// Every monitor's copy of the scene has its sound objects; only the first unit's are heard, so a
// sound on two monitors is not played twice (and twice as loud).
TEST(MonitorSceneState, OnlyTheFirstUnitsSoundsAreHeard) {
    gwtest::TestDevice window(64, 64);
    CreateSoundSystem(window.window());
    ASSERT_TRUE(SoundSystem::Process().Exists()) << "the sound tests need the ALSA file sink";
    {
        DocumentApp app;
        app.SelectDrawUnit(0);
        EXPECT_EQ(&SoundSystem::Current(), &SoundSystem::Process());
        for (UINT unit : {1u, 2u}) {
            app.SelectDrawUnit(unit);
            EXPECT_NE(&SoundSystem::Current(), &SoundSystem::Process()) << unit;
            EXPECT_FALSE(SoundSystem::Current().Exists()) << unit;
        }
        app.SelectDrawUnit(0);
        EXPECT_EQ(&SoundSystem::Current(), &SoundSystem::Process());
        app.SelectDrawUnit(1);
    }
    EXPECT_EQ(&SoundSystem::Current(), &SoundSystem::Process()) << "nothing of the application stays current";
    SetCurrentDevice(nullptr);
}

}  // namespace
