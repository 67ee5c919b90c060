// The screen-effects scene (scenes/effects.json) packed into a copy of the player and played:
// a leaded-glass pattern over the night landscape, and a background copy that shows the moon a
// second time through an oval window in its mask.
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

// The moon is the only large near-white area of the picture; the glass tints it only a little.
bool IsMoon(uint32_t c) { return std::min({Red(c), Green(c), Blue(c)}) > 200; }

// Where the picture (1024 × 640, fitted) lies in the client area, and a rectangle of it given in
// picture pixels, on the screen.
struct Placement {
    double left, top, scale;
    RECT On(int l, int t, int r, int b) const {
        return RECT{static_cast<LONG>(left + l * scale), static_cast<LONG>(top + t * scale),
                    static_cast<LONG>(left + r * scale), static_cast<LONG>(top + b * scale)};
    }
};
Placement PictureOn(const Picture& shot) {
    const double scale = std::min(shot.Width() / 1024.0, shot.Height() / 640.0);
    return {(shot.Width() - 1024 * scale) / 2, (shot.Height() - 640 * scale) / 2, scale};
}

// The lattice: the sky's gradient runs from top to bottom, so without glass two pixels half a
// tile (64 picture pixels) apart in a row look alike; the lead lines make many of them differ.
double LatticeShare(const Picture& shot) {
    const Placement p = PictureOn(shot);
    const RECT band = p.On(0, 20, 960, 110);
    const int shift = static_cast<int>(64 * p.scale);
    size_t differing = 0, all = 0;
    for (int y = band.top; y < band.bottom; ++y)
        for (int x = band.left; x < band.right; ++x) {
            const uint32_t a = shot.Pixel(x, y), b = shot.Pixel(x + shift, y);
            ++all;
            if (std::abs(Red(a) - Red(b)) + std::abs(Green(a) - Green(b)) + std::abs(Blue(a) - Blue(b)) > 40) ++differing;
        }
    return all ? static_cast<double>(differing) / static_cast<double>(all) : 0.0;
}

size_t MoonPixels(const Picture& shot, int centreX) {
    return CountWhere(shot, PictureOn(shot).On(centreX - 45, 105, centreX + 45, 195), IsMoon);
}

// The picture's moon (around picture point 742, 150) and its copy in the window 256 pixels to
// the left, with nothing between them.
bool ShowsGlassAndSecondMoon(const Picture& shot) {
    return LatticeShare(shot) > 0.08 && MoonPixels(shot, 742) > 200 && MoonPixels(shot, 486) > 200;
}

TEST(EffectsScene, PatternBrushAndMaskedBackgroundCopyPlay) {
    PlayedScene scene(ScenePath(L"effects.json"));
    ASSERT_EQ(scene.Failure(), "");
    const RunningProgram& saver = scene.Program();
    HWND window = scene.Window();
    const Picture shot = WaitForClientArea(saver, window, ShowsGlassAndSecondMoon);
    shot.SavePng(ArtefactFor("shown"));
    ASSERT_FALSE(shot.empty());
    EXPECT_GT(LatticeShare(shot), 0.08) << "no lead lattice over the sky";
    EXPECT_GT(MoonPixels(shot, 742), 200u) << "the picture's own moon is gone";
    EXPECT_GT(MoonPixels(shot, 486), 200u) << "no moon in the masked window";
    // Outside the window the mask keeps the copy off: no moon halfway between the two.
    EXPECT_LT(MoonPixels(shot, 614), 20u) << "the copy shows outside its window";

    EXPECT_EQ(scene.Close(), "");
}

}  // namespace
}  // namespace e2e
