// The distortions scene (scenes/distortions.json) packed into a copy of the player and played:
// its seven slides (a harbour rocking to and fro, a breathing sun, ripples running over a lake,
// stars turning about the moon, a tree bending in a storm, a waterfall, a campfire) come in
// turn; on each the picture moves where the effect works, and the effects that draw over a
// region leave the rest of the picture as it is.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/e2e/FrameWatch.h"
#include "tests/e2e/Picture.h"
#include "tests/e2e/PlayedScene.h"
#include "tests/e2e/RunningProgram.h"

namespace e2e {
namespace {

// The test window shows the picture (1024 × 640) stretched over its client area; a rectangle of
// it given in picture pixels, on the screen.
struct Placement {
    double scaleX, scaleY;
    RECT On(int l, int t, int r, int b) const {
        return RECT{static_cast<LONG>(l * scaleX), static_cast<LONG>(t * scaleY), static_cast<LONG>(r * scaleX),
                    static_cast<LONG>(b * scaleY)};
    }
};
Placement PictureOn(const Picture& shot) { return {shot.Width() / 1024.0, shot.Height() / 640.0}; }

bool Differs(uint32_t p, uint32_t q, int levels) {
    return std::abs(Red(p) - Red(q)) > levels || std::abs(Green(p) - Green(q)) > levels ||
           std::abs(Blue(p) - Blue(q)) > levels;
}

// The share of pixels inside `inside` (and, when `outsideOf` is given, outside that rectangle)
// that changed by more than 12 levels in some channel.
double ChangedShare(const Picture& a, const Picture& b, const RECT& inside, const RECT* outsideOf = nullptr) {
    size_t changed = 0, all = 0;
    for (int y = std::max<int>(inside.top, 0); y < std::min<int>(inside.bottom, a.Height()); ++y)
        for (int x = std::max<int>(inside.left, 0); x < std::min<int>(inside.right, a.Width()); ++x) {
            if (outsideOf && x >= outsideOf->left && x < outsideOf->right && y >= outsideOf->top && y < outsideOf->bottom)
                continue;
            ++all;
            if (Differs(a.Pixel(x, y), b.Pixel(x, y), 12)) ++changed;
        }
    return all ? static_cast<double>(changed) / static_cast<double>(all) : 0.0;
}

struct Colour {
    int red, green, blue;
};

// The mean colour of the picture's top rows, which tells the slides apart.
bool TopLooksLike(const Picture& shot, Colour expected) {
    const Placement p = PictureOn(shot);
    const RECT top = p.On(0, 0, 1024, 40);
    long long r = 0, g = 0, b = 0, n = 0;
    for (int y = std::max<int>(top.top, 0); y < std::min<int>(top.bottom, shot.Height()); ++y)
        for (int x = std::max<int>(top.left, 0); x < std::min<int>(top.right, shot.Width()); ++x) {
            const uint32_t c = shot.Pixel(x, y);
            r += Red(c);
            g += Green(c);
            b += Blue(c);
            ++n;
        }
    if (n == 0) return false;
    return std::abs(static_cast<int>(r / n) - expected.red) < 16 && std::abs(static_cast<int>(g / n) - expected.green) < 16 &&
           std::abs(static_cast<int>(b / n) - expected.blue) < 16;
}

struct Slide {
    const char* name;
    Colour top;             // mean of the picture's top 40 rows
    RECT moving;            // picture pixels where the effect must show motion
    bool regionOnly;        // the effect draws over `moving` only
    DWORD gapMs;            // between the two pictures compared
    double minimumChange;   // share of `moving` that must change
};

TEST(DistortionsScene, EverySlideMovesThePictureWhereItsEffectWorks) {

    const Slide slides[] = {
        {"harbour", {14, 58, 74}, {0, 200, 1024, 480}, false, 400, 0.10},
        {"sun", {66, 122, 198}, {0, 0, 1024, 640}, false, 800, 0.01},
        {"lake", {33, 44, 89}, {100, 470, 924, 630}, false, 400, 0.02},
        {"stars", {17, 17, 35}, {0, 0, 1024, 360}, false, 1000, 0.002},
        {"tree", {58, 58, 83}, {236, 316, 372, 474}, true, 400, 0.03},
        {"waterfall", {121, 93, 69}, {432, 120, 602, 590}, true, 400, 0.01},
        {"campfire", {45, 50, 91}, {400, 330, 640, 560}, true, 400, 0.10},
    };

    PlayedScene scene(ScenePath(L"distortions.json"));
    ASSERT_EQ(scene.Failure(), "");
    const RunningProgram& saver = scene.Program();
    HWND window = scene.Window();
    for (const Slide& slide : slides) {
        SCOPED_TRACE(slide.name);
        auto shown = [&](const Picture& shot) { return MostlyDrawn(shot, WholeOf(shot)) && TopLooksLike(shot, slide.top); };
        ASSERT_TRUE(shown(WaitForClientArea(saver, window, shown, 40000))) << "the slide never showed";
        // Past the fade from black.
        Sleep(1200);
        const Picture first = WaitForClientArea(saver, window, shown, 20000);
        first.SavePng(ArtefactFor(std::string(slide.name) + "-1"));
        const Placement p = PictureOn(first);
        const RECT moving = p.On(slide.moving.left, slide.moving.top, slide.moving.right, slide.moving.bottom);
        const Picture later = ClientAreaAMomentLater(saver, window, slide.gapMs, [&](const Picture& shot) {
            return shot.Width() == first.Width() && ChangedShare(first, shot, moving) > slide.minimumChange;
        });
        later.SavePng(ArtefactFor(std::string(slide.name) + "-2"));
        ASSERT_EQ(later.Width(), first.Width());
        EXPECT_GT(ChangedShare(first, later, moving), slide.minimumChange) << "nothing moves where the effect works";
        if (slide.regionOnly) {
            // A few pixels of slack around the region: the back buffer is scaled into the window,
            // which blurs the region's edges into their neighbours.
            const RECT slack{moving.left - 6, moving.top - 6, moving.right + 6, moving.bottom + 6};
            EXPECT_LT(ChangedShare(first, later, p.On(0, 0, 1024, 640), &slack), 0.001) << "the effect leaves its region";
        }
    }

    EXPECT_EQ(scene.Close(), "");
}

}  // namespace
}  // namespace e2e
