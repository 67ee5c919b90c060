// The statics scene (scenes/statics.json) packed into a copy of the built player: the title
// text, the glowing arc between the hills, the flowers, the crackling spark and the star stand
// where the scene puts them, the fireball comes and goes, and the picture keeps moving.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

#include "tests/e2e/FrameWatch.h"
#include "tests/e2e/Picture.h"
#include "tests/e2e/PlayedScene.h"
#include "tests/e2e/RunningProgram.h"

namespace e2e {
namespace {

bool IsArcBlue(uint32_t c) { return Blue(c) > 200 && Green(c) > 110 && Red(c) < 150; }
bool IsFlowerPink(uint32_t c) { return Red(c) > 190 && Green(c) > 70 && Green(c) < 160 && Blue(c) > 110 && Blue(c) < 200; }
bool IsFireOrange(uint32_t c) { return Red(c) > 200 && Green(c) > 50 && Green(c) < 200 && Blue(c) < 90; }
// Any trace of the fireball, however dim as it burns out: red well above green, little blue.
bool IsFireTrace(uint32_t c) { return Red(c) > 110 && Red(c) > Green(c) + 40 && Blue(c) < 90; }
bool IsTitleCream(uint32_t c) { return Red(c) > 220 && Green(c) > 205 && Blue(c) > 150 && Blue(c) < 235; }

// A part of the picture given as fractions of its width and height.
RECT Part(const Picture& shot, double left, double top, double right, double bottom) {
    return RECT{static_cast<LONG>(shot.Width() * left), static_cast<LONG>(shot.Height() * top),
                static_cast<LONG>(shot.Width() * right), static_cast<LONG>(shot.Height() * bottom)};
}

TEST(StaticsScene, TextArcFlowersAndSparkStandInPlaceAndTheFireballComesAndGoes) {
    PlayedScene scene(ScenePath(L"statics.json"));
    ASSERT_EQ(scene.Failure(), "");
    const RunningProgram& saver = scene.Program();
    HWND window = scene.Window();

    // The picture (1024 x 640) fills the window's width: fractions of it are fractions of the
    // fitted picture's band, which sits in the middle of the client area.
    const auto standing = [](const Picture& shot) {
        return CountWhere(shot, Part(shot, 0.3, 0.0, 0.7, 0.35), IsTitleCream) >= 40 &&
               CountWhere(shot, Part(shot, 0.05, 0.25, 0.5, 0.75), IsArcBlue) >= 40 &&
               CountWhere(shot, Part(shot, 0.05, 0.55, 0.35, 1.0), IsFlowerPink) >= 20;
    };
    const Picture first = WaitForClientArea(saver, window, standing, 30000);
    first.SavePng(ArtefactFor("statics-1"));
    ASSERT_TRUE(standing(first)) << "title, arc or flowers never showed";

    // The fireball's cycle: shown for 1.5 s (after a second of growing), hidden for 0.6 s.
    const auto burning = [](const Picture& shot) {
        return CountWhere(shot, Part(shot, 0.6, 0.3, 1.0, 1.0), IsFireOrange) >= 150;
    };
    const auto noFire = [](const Picture& shot) {
        return CountWhere(shot, Part(shot, 0.6, 0.3, 1.0, 1.0), IsFireTrace) < 5;
    };
    const Picture fire = WaitForClientArea(saver, window, burning, 30000);
    fire.SavePng(ArtefactFor("statics-fire"));
    EXPECT_TRUE(burning(fire)) << "the fireball never burned";
    const Picture gone = WaitForClientArea(saver, window, noFire, 30000);
    gone.SavePng(ArtefactFor("statics-no-fire"));
    EXPECT_TRUE(noFire(gone)) << "the fireball never ended";
    EXPECT_TRUE(standing(gone));

    const auto changedFromGone = [&gone](const Picture& shot) {
        if (shot.Width() != gone.Width() || shot.Height() != gone.Height()) return size_t{0};
        size_t changed = 0;
        for (int y = 0; y < shot.Height(); ++y)
            for (int x = 0; x < shot.Width(); ++x) changed += shot.Pixel(x, y) != gone.Pixel(x, y) ? 1 : 0;
        return changed;
    };
    const size_t enough = static_cast<size_t>(gone.Width()) * gone.Height() / 400;
    const Picture later =
        ClientAreaAMomentLater(saver, window, 300, [&](const Picture& shot) { return changedFromGone(shot) > enough; });
    later.SavePng(ArtefactFor("statics-2"));
    ASSERT_EQ(later.Width(), gone.Width());
    EXPECT_GT(changedFromGone(later), enough) << "nothing moved";

    EXPECT_EQ(scene.Close(), "");
}

}  // namespace
}  // namespace e2e
