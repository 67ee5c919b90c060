// The 3D scene of scenes/objects3d.json packed into a copy of the player and played in a test
// window: the clock, the butterflies and the falling leaves are seen and move.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

#include "tests/e2e/FrameWatch.h"
#include "tests/e2e/Picture.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/e2e/PlayedScene.h"

namespace e2e {
namespace {

bool IsDialIvory(uint32_t c) { return Red(c) > 215 && Green(c) > 205 && Blue(c) > 170; }
// Overlaps IsLeafRed: (210, 120, 40) passes both tests, so the wing and leaf counts are not
// disjoint.
bool IsWingOrange(uint32_t c) { return Red(c) > 200 && Green(c) > 100 && Green(c) < 185 && Blue(c) < 70; }
bool IsLeafRed(uint32_t c) { return Red(c) > 150 && Green(c) < 130 && Blue(c) < 70 && Red(c) > Green(c) + 50; }

// The clock's square (picture 700..940 × 40..280 of 1024 × 640) on a client area.
RECT ClockSquare(const Picture& shot) {
    // Each axis scales on its own, and multiplying before dividing keeps the integer precision: an
    // 800 × 600 client area gives 546, 37, 734, 262.
    return RECT{shot.Width() * 700 / 1024, shot.Height() * 40 / 640, shot.Width() * 940 / 1024, shot.Height() * 280 / 640};
}

bool ShowsTheScene(const Picture& shot) {
    return MostlyDrawn(shot, WholeOf(shot)) && CountWhere(shot, ClockSquare(shot), IsDialIvory) > 2000 &&
           CountWhere(shot, WholeOf(shot), IsWingOrange) > 100;
}

}  // namespace

TEST(Objects3DScene, ButterfliesClockAndLeavesPlay) {
    PlayedScene scene(ScenePath(L"objects3d.json"));
    ASSERT_EQ(scene.Failure(), "");
    const RunningProgram& saver = scene.Program();
    HWND window = scene.Window();
    const Picture first = WaitForClientArea(saver, window, ShowsTheScene);
    first.SavePng(ArtefactFor("first"));
    ASSERT_TRUE(MostlyDrawn(first, WholeOf(first))) << "the picture never showed";
    EXPECT_GT(CountWhere(first, ClockSquare(first), IsDialIvory), 2000u) << "the clock's dial";
    EXPECT_GT(CountWhere(first, WholeOf(first), IsWingOrange), 100u) << "butterfly wings";
    EXPECT_GT(CountWhere(first, WholeOf(first), IsLeafRed), 100u) << "falling leaves";

    // Declared outside the lambda so that the counts from its last run can be asserted after the
    // wait.
    size_t wings = 0, moved = 0;
    auto wingsMoved = [&](const Picture& later) {
        wings = moved = 0;
        // Pixels are compared by position, so both pictures need the same size. After a resize
        // both counts stay 0, and the final check fails because 0 is not greater than 0.
        if (later.Width() != first.Width() || later.Height() != first.Height()) return false;
        for (int y = 0; y < first.Height(); ++y)
            for (int x = 0; x < first.Width(); ++x) {
                const bool before = IsWingOrange(first.Pixel(x, y)) || IsLeafRed(first.Pixel(x, y));
                const bool after = IsWingOrange(later.Pixel(x, y)) || IsLeafRed(later.Pixel(x, y));
                wings += before ? 1 : 0;
                // Counts pixels that lost the colour as well as those that gained it: a 300-pixel
                // shape moved wholly aside gives 600, well above the 100 that a third of it
                // requires.
                moved += before != after ? 1 : 0;
            }
        return moved > wings / 3;
    };
    const Picture later = ClientAreaAMomentLater(saver, window, 400, wingsMoved);
    later.SavePng(ArtefactFor("later"));
    // Recounts on the returned picture, so the check below does not depend on which picture the
    // wait tested last.
    wingsMoved(later);
    EXPECT_GT(moved, wings / 3) << "the butterflies and leaves stand still";

    EXPECT_EQ(scene.Close(), "");
}

}  // namespace e2e
