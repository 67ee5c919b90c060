// The water scene (scenes/water.json) packed into a copy of the player and played: on its first
// slide the lake of the dusk picture moves under a bump-mapped water surface (masked to the
// water) while a gentle light pulses over the whole picture.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/e2e/FrameWatch.h"
#include "tests/e2e/Picture.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/e2e/PlayedScene.h"

namespace e2e {
namespace {

// Where the picture (1024 × 640, fitted) lies in the client area, and a band of it in picture
// rows.
RECT Band(const Picture& shot, int top, int bottom) {
    const double scale = std::min(shot.Width() / 1024.0, shot.Height() / 640.0);
    const int width = static_cast<int>(1024 * scale), height = static_cast<int>(640 * scale);
    const int left = (shot.Width() - width) / 2, y0 = (shot.Height() - height) / 2;
    return RECT{left, y0 + static_cast<LONG>(top * scale), left + width, y0 + static_cast<LONG>(bottom * scale)};
}

// The share of the band's pixels that changed by more than `levels` in some channel.
double ChangedShare(const Picture& a, const Picture& b, const RECT& band, int levels) {
    size_t changed = 0, all = 0;
    for (int y = band.top; y < band.bottom; ++y)
        for (int x = band.left; x < band.right; ++x) {
            const uint32_t p = a.Pixel(x, y), q = b.Pixel(x, y);
            ++all;
            if (std::abs(Red(p) - Red(q)) > levels || std::abs(Green(p) - Green(q)) > levels ||
                std::abs(Blue(p) - Blue(q)) > levels)
                ++changed;
        }
    return all ? static_cast<double>(changed) / static_cast<double>(all) : 0.0;
}

TEST(WaterScene, TheLakeMovesUnderTheWaterEffect) {
    PlayedScene scene(ScenePath(L"water.json"));
    ASSERT_EQ(scene.Failure(), "");
    const RunningProgram& saver = scene.Program();
    HWND window = scene.Window();
    const Picture shown = WaitForClientArea(saver, window, [](const Picture& shot) {
        return MostlyDrawn(shot, WholeOf(shot));
    });
    ASSERT_TRUE(MostlyDrawn(shown, WholeOf(shown))) << "the picture never showed";
    Sleep(1500);  // past the slide's fade-in
    const Picture first = Picture::OfClientArea(window);
    const auto lakeMoved = [&first](const Picture& shot) {
        return shot.Width() == first.Width() && ChangedShare(first, shot, Band(first, 450, 630), 16) > 0.10;
    };
    const Picture later = ClientAreaAMomentLater(saver, window, 400, lakeMoved);
    first.SavePng(ArtefactFor("first"));
    later.SavePng(ArtefactFor("later"));
    ASSERT_EQ(first.Width(), later.Width());

    // The water (picture rows 450 to 630) moves; the sky above the hills (rows 20 to 200) only
    // brightens and dims a little with the light.
    const double lake = ChangedShare(first, later, Band(first, 450, 630), 16);
    const double sky = ChangedShare(first, later, Band(first, 20, 200), 16);
    EXPECT_GT(lake, 0.10) << "the lake stands still";
    EXPECT_LT(sky, 0.05) << "the mask lets the water over the sky";

    EXPECT_EQ(scene.Close(), "");
}

}  // namespace
}  // namespace e2e
