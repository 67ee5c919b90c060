// Items added as a person adds them (the "Add" list's starter values) on a real device: every kind
// of object, and every kind of background, changes what the preview shows of a slide with one
// photo, and what moves is seen moving. The frames are left in build/test-artefacts to look at.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "maker/LivePreview.h"
#include "maker/SceneModel.h"
#include "maker/StarterItems.h"
#include "tests/e2e/Picture.h"
#include "tests/support/TestDevice.h"
#include "tools/WideText.h"
#include "tests/maker/MakerTestSupport.h"

namespace {

namespace fs = std::filesystem;
using maker::ItemAddress;
using maker::ItemRole;
using maker::SceneModel;
using gwpack::Json;

using makertest::ScenesDir;
using makertest::CommonModule;

constexpr int kWidth = 512;
constexpr int kHeight = 320;

using makertest::PreviewWindow;

// A slide with one photo that stands still (no camera move), shown at once.
std::unique_ptr<SceneModel> PhotoScene(const fs::path& folder) {
    const Json json{{"Slides", {{{"FadeIn", 0}, {"Layer", {{"Class", "DS_2D_Light"}, {"Picture", "meadow.png"}}}}}}};
    return SceneModel::FromJson(json, folder / L"scene.json", CommonModule());
}

// The frame after the preview has played for `seconds` more.
std::vector<uint32_t> FrameAfter(maker::LivePreview& preview, double seconds) {
    const DWORD until = GetTickCount() + static_cast<DWORD>(seconds * 1000);
    do {
        preview.Frame();
        Sleep(15);
    } while (static_cast<LONG>(until - GetTickCount()) > 0);
    preview.Frame();
    UINT width = 0, height = 0;
    return preview.Pixels(width, height);
}

// The share of pixels that differ by more than `tolerance` in a channel between two frames. A
// still scene draws the same frame again exactly; a picture moved across a smooth sky changes
// its pixels only a little.
double ChangedShare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance) {
    if (a.size() != b.size() || a.empty()) return 1.0;
    size_t changed = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!gwtest::ColorNear(a[i], b[i], tolerance)) ++changed;
    }
    return static_cast<double>(changed) / static_cast<double>(a.size());
}

void SavePng(const std::vector<uint32_t>& pixels, const std::wstring& name) {
    const e2e::Picture picture = e2e::Picture::Painted(kWidth, kHeight, [&](HDC dc) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = -kHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        SetDIBitsToDevice(dc, 0, 0, kWidth, kHeight, 0, 0, 0, kHeight, pixels.data(), &info, DIB_RGB_COLORS);
    });
    picture.SavePng(gwtest::ArtefactPath(name));
}

// The share of the picture a thing added must change to be seen, and to be seen moving.
constexpr double kShows = 0.002;
constexpr double kMoved = 0.0005;

struct StarterCase {
    const wchar_t* className;
    bool layer;  // a kind of background instead of an object
    bool moves;  // its frames change while it plays
};

// Every class of the "Add" list. Things that only stand (a picture, a title, a pattern, a lake with
// no ripple picture of its own) need not move; everything else must be seen moving within a second.
constexpr StarterCase kCases[] = {
    {L"DS_FlowConstructor", false, true},        {L"DS_RainConstructor", false, true},
    {L"DS_BirdConstructor", false, true},        {L"DS_FishConstructor", false, true},
    {L"DS_GhostConstructor", false, true},       {L"DS_FogConstructor", false, true},
    {L"DS_GodRayConstructor", false, true},      {L"DS_GrassConstructor", false, true},
    {L"DS_LightingConstructor", false, true},    {L"DS_SparkleConstructor", false, true},
    {L"DS_DischargeConstructor", false, false},   {L"DS_DischargeFXConstructor", false, true},
    {L"DS_ExplosionConstructor", false, true},   {L"DS_FlowerConstructor", false, true},
    {L"DS_StatObjConstructor", false, false},    {L"DS_LightningGN", false, true},
    {L"DS_ParticleOriginGenerator", false, true}, {L"DS_Plant", false, true},
    {L"DS_SingleRectGN", false, false},          {L"DS_Smoke", false, true},
    {L"DS_StringGenerator", false, false},       {L"DS_StaticTextConstructor", false, false},
    {L"DS_BackgroundCopy", false, false},        {L"DS_BendFX", false, true},
    {L"DS_ExpandFX", false, true},               {L"DS_FireFX", false, true},
    {L"DS_LightFX", false, true},                {L"DS_MoveFX", false, true},
    {L"DS_PatternBrush", false, false},          {L"DS_PatternBrushC", false, false},
    {L"DS_RadialWaveFX", false, true},           {L"DS_RotationFX", false, true},
    {L"DS_UnderwaterFX", false, true},           {L"DS_WaterFX", false, true},
    {L"DS_WaterfallFX", false, true},            {L"DS_WavesFX", false, true},
    {L"DS_3D_in_2D_array_Constructor", false, true}, {L"DS_ButterflyConstructor", false, true},
    {L"DS_ClockConstructor", false, false},
    {L"DS_2D_Light", true, true},                {L"DS_FlameLight", true, true},
    {L"DS_GlassBallLight", true, true},          {L"DS_MatrixCodeLight", true, true},
    {L"DS_WaterRingLight", true, true},          {L"FakeLake2D", true, false},
    {L"FakeUndervater", true, true},
};

TEST(StarterPreview, EveryClassAddedShowsOverThePhotoAndWhatMovesMoves) {
    const fs::path folder = fs::temp_directory_path() / L"gw_maker_starter_preview";
    fs::create_directories(folder);
    fs::copy_file(ScenesDir() / L"media" / L"meadow.png", folder / L"meadow.png", fs::copy_options::overwrite_existing);
    HWND window = PreviewWindow(kWidth, kHeight);
    ASSERT_NE(window, nullptr);
    {
        maker::LivePreview preview(window);
        ASSERT_TRUE(preview.HasDevice());
        auto alone = PhotoScene(folder);
        ASSERT_TRUE(preview.Show(alone->SlideDocument(0)));
        const std::vector<uint32_t> photo = FrameAfter(preview, 0.8);
        SavePng(photo, L"starter-photo-alone.png");

        for (const StarterCase& test : kCases) {
            const std::string name = gwpack::Utf8FromWide(test.className);
            SCOPED_TRACE(name);
            auto model = PhotoScene(folder);
            if (test.layer) {
                auto layer = maker::MakeStarterLayer(*model, test.className, 0);
                // The slide keeps its photo, as the editor carries it over.
                const auto slots = gwpack::FieldSlotsOf<DS_2D_Light>(*layer);
                const auto old = model->SlotsOf({0, ItemRole::Layer, 0});
                SceneModel::Find(slots, "Picture")->restore(SceneModel::Find(old, "Picture")->stored());
                model->ReplaceLayer(0, std::move(layer));
            } else {
                auto object = maker::MakeStarterObject(*model, test.className, 0);
                ASSERT_FALSE(SceneModel::IsSound(*object));
                model->InsertObject(0, ItemRole::Visual, 0, std::move(object));
            }
            ASSERT_TRUE(preview.Show(model->SlideDocument(0)));
            // Three frames at uneven steps: a glow that swells and fades can look the same a
            // second apart, on either side of its brightest moment, but not at all three.
            const std::vector<uint32_t> first = FrameAfter(preview, 1.5);
            const std::vector<uint32_t> later = FrameAfter(preview, 1.0);
            const std::vector<uint32_t> last = FrameAfter(preview, 0.6);
            SavePng(first, L"starter-" + std::wstring(test.className) + L".png");
            double shows = std::max(ChangedShare(photo, first, 24), ChangedShare(photo, later, 24));
            double moved = std::max(ChangedShare(first, later, 8), ChangedShare(later, last, 8));
            // Things that come and go at random (a lightning strike, a blink) may be away at all
            // three moments: watch on a while, until they show and move or four seconds pass.
            std::vector<uint32_t> previous = last;
            for (int more = 0; more < 8 && (shows <= kShows || (test.moves && moved <= kMoved)); ++more) {
                std::vector<uint32_t> next = FrameAfter(preview, 0.5);
                shows = std::max(shows, ChangedShare(photo, next, 24));
                moved = std::max(moved, ChangedShare(previous, next, 8));
                previous = std::move(next);
            }
            std::printf("%-32s differs from the photo alone in %5.1f%% of the pixels, moved %5.1f%%\n", name.c_str(),
                        shows * 100, moved * 100);
            EXPECT_GT(shows, kShows) << "nothing of it shows";
            if (test.moves) {
                EXPECT_GT(moved, kMoved) << "it does not move";
            }
        }
    }
    DestroyWindow(window);
}

}  // namespace
