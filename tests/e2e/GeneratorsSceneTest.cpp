// The generators scene (scenes/generators.json) packed into a copy of the built player: swaying
// ferns, a fern far away, fireflies and a shooting star in a garden at dusk, then lightning
// striking a tree on a moor with smoke rising from it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "tests/e2e/FrameWatch.h"
#include "tests/e2e/Picture.h"
#include "tests/e2e/PlayedScene.h"
#include "tests/e2e/RunningProgram.h"

namespace e2e {
namespace {

struct Mean {
    int red = 0, green = 0, blue = 0;
};

Mean SkyOf(const Picture& shot) {
    long long r = 0, g = 0, b = 0, n = 0;
    for (int y = 0; y < shot.Height() / 16; ++y)
        for (int x = 0; x < shot.Width(); ++x) {
            const uint32_t c = shot.Pixel(x, y);
            r += Red(c);
            g += Green(c);
            b += Blue(c);
            ++n;
        }
    if (n == 0) return {};
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

bool IsFernGreen(uint32_t c) { return Green(c) > 110 && Green(c) > Red(c) + 30 && Green(c) > Blue(c) + 30; }
// The bolt's core and the sum of its glow over the dark moor.
bool IsBoltWhite(uint32_t c) { return Red(c) > 215 && Green(c) > 215 && Blue(c) > 215; }
// Smoke: pale grey, brighter than the storm clouds around it.
bool IsSmokeGrey(uint32_t c) {
    return Red(c) > 110 && std::abs(Red(c) - Green(c)) < 25 && std::abs(Green(c) - Blue(c)) < 30;
}

bool IsGarden(const Picture& shot) {
    const Mean sky = SkyOf(shot);
    return sky.green < 90 && sky.blue > sky.red + 30;
}
bool IsMoor(const Picture& shot) {
    const Mean sky = SkyOf(shot);
    return sky.red > 45 && sky.blue < 140 && sky.blue >= sky.red && std::abs(sky.red - sky.green) < 20;
}

size_t Differences(const Picture& a, const Picture& b, const RECT& area) {
    size_t changed = 0;
    for (int y = area.top; y < std::min<int>(area.bottom, a.Height()); ++y)
        for (int x = area.left; x < std::min<int>(area.right, a.Width()); ++x)
            changed += a.Pixel(x, y) != b.Pixel(x, y) ? 1 : 0;
    return changed;
}

TEST(GeneratorsScene, FernsSwayAndLightningStrikesTheSmokingTree) {
    PlayedScene scene(ScenePath(L"generators.json"));
    ASSERT_EQ(scene.Failure(), "");
    const RunningProgram& saver = scene.Program();
    HWND window = scene.Window();

    // The garden: ferns stand in the lower half and sway (their tops move between frames).
    auto garden = [](const Picture& shot) {
        const RECT lower{0, shot.Height() / 2, shot.Width(), shot.Height()};
        return MostlyDrawn(shot, WholeOf(shot)) && IsGarden(shot) && CountWhere(shot, lower, IsFernGreen) >= 400u;
    };
    ASSERT_TRUE(garden(WaitForClientArea(saver, window, garden, 30000))) << "the garden never showed";
    Sleep(1200);
    const Picture first = WaitForClientArea(saver, window, garden, 30000);
    first.SavePng(ArtefactFor("generators-garden-1"));
    const RECT ferns{0, first.Height() * 9 / 16, first.Width(), first.Height() * 3 / 4};
    const size_t enough = static_cast<size_t>(first.Width()) * first.Height() / 400;
    const Picture later = ClientAreaAMomentLater(saver, window, 700, [&](const Picture& shot) {
        return garden(shot) && Differences(first, shot, ferns) > enough;
    });
    later.SavePng(ArtefactFor("generators-garden-2"));
    EXPECT_TRUE(garden(later));
    EXPECT_GT(Differences(first, later, ferns), enough) << "the ferns did not move";
    // Nothing above the ferns' reach but the sky, the fireflies and the shooting star.
    const RECT sky{0, 0, first.Width(), first.Height() / 2};
    EXPECT_LT(CountWhere(first, sky, IsFernGreen), 50u);

    // The moor: smoke rises above the tree, and a bolt strikes within a few seconds.
    auto moor = [](const Picture& shot) { return MostlyDrawn(shot, WholeOf(shot)) && IsMoor(shot); };
    ASSERT_TRUE(moor(WaitForClientArea(saver, window, moor, 30000))) << "the moor never showed";
    Sleep(1200);
    auto struck = [&](const Picture& shot) {
        const RECT boltArea{shot.Width() / 4, 0, shot.Width() * 2 / 3, shot.Height() * 3 / 5};
        return moor(shot) && CountWhere(shot, boltArea, IsBoltWhite) >= 60u;
    };
    const Picture strike = WaitForClientArea(saver, window, struck, 15000);
    strike.SavePng(ArtefactFor("generators-moor-strike"));
    EXPECT_TRUE(struck(strike)) << "no lightning struck";
    const RECT aboveTree{strike.Width() / 8, 0, strike.Width() / 2, strike.Height() * 11 / 20};
    EXPECT_GE(CountWhere(strike, aboveTree, IsSmokeGrey), 300u) << "no smoke above the tree";

    EXPECT_EQ(scene.Close(), "");
}

}  // namespace
}  // namespace e2e
