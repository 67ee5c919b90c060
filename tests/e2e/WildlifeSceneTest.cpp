// The wildlife scene (scenes/wildlife.json) packed into a copy of the built player: its four
// slides (fish under god rays on a reef, gulls in the evening sky, lightning, ghosts and fog
// on a moor, grass and sparkles in a meadow) come in turn, and on each something moves.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "tests/e2e/FrameWatch.h"
#include "tests/e2e/Picture.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/e2e/PlayedScene.h"

namespace e2e {
namespace {

struct Mean {
    int red = 0, green = 0, blue = 0;
};

Mean MeanOf(const Picture& shot, const RECT& area) {
    long long r = 0, g = 0, b = 0, n = 0;
    for (int y = area.top; y < std::min<int>(area.bottom, shot.Height()); ++y)
        for (int x = area.left; x < std::min<int>(area.right, shot.Width()); ++x) {
            const uint32_t c = shot.Pixel(x, y);
            r += Red(c);
            g += Green(c);
            b += Blue(c);
            ++n;
        }
    if (n == 0) return {};
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

// The top rows of the picture: each slide's sky or water has its own colour there.
Mean SkyOf(const Picture& shot) { return MeanOf(shot, RECT{0, 0, shot.Width(), shot.Height() / 16}); }

bool IsFishOrange(uint32_t c) { return Red(c) > 200 && Green(c) > 80 && Green(c) < 190 && Blue(c) < 90; }
bool IsGrassGreen(uint32_t c) { return Green(c) > 110 && Green(c) > Red(c) + 25 && Green(c) > Blue(c) + 40; }

struct Slide {
    const char* name;
    std::function<bool(const Picture&)> shows;
};

TEST(WildlifeScene, EverySlideShowsItsSystemsMoving) {
    const Slide slides[] = {
        {"reef",
         [](const Picture& shot) {
             const Mean sky = SkyOf(shot);
             return sky.green > 100 && sky.blue > sky.red + 60 && CountWhere(shot, WholeOf(shot), IsFishOrange) >= 60;
         }},
        {"gulls",
         [](const Picture& shot) {
             const Mean sky = SkyOf(shot);
             return sky.red > 40 && sky.blue > 150 && sky.blue > sky.red + 60 && sky.green > 90 &&
                    CountWhere(shot, WholeOf(shot), IsFishOrange) < 10;
         }},
        {"moor",
         [](const Picture& shot) {
             const Mean sky = SkyOf(shot);
             return sky.red > 45 && sky.blue < 140 && sky.blue >= sky.red && sky.blue - sky.red < 40 && std::abs(sky.red - sky.green) < 20;
         }},
        {"meadow",
         [](const Picture& shot) {
             const Mean sky = SkyOf(shot);
             const RECT foot{0, shot.Height() * 3 / 4, shot.Width(), shot.Height()};
             return sky.green < 90 && sky.blue > sky.red + 30 && CountWhere(shot, foot, IsGrassGreen) >= 200;
         }},
    };

    PlayedScene scene(ScenePath(L"wildlife.json"));
    ASSERT_EQ(scene.Failure(), "");
    const RunningProgram& saver = scene.Program();
    HWND window = scene.Window();
    for (const Slide& slide : slides) {
        SCOPED_TRACE(slide.name);
        auto shown = [&](const Picture& shot) { return MostlyDrawn(shot, WholeOf(shot)) && slide.shows(shot); };
        ASSERT_TRUE(shown(WaitForClientArea(saver, window, shown, 30000))) << "the slide never showed";
        // The slide before, fading out, can pass for this one (its own colours dim below their
        // marks): wait past the fade from black and take the first frame that shows this slide.
        Sleep(1200);
        const Picture first = WaitForClientArea(saver, window, shown, 30000);
        first.SavePng(ArtefactFor(std::string(slide.name) + "-1"));
        // A second frame of the same slide in which something has moved. Waiting for it, rather
        // than taking the frame a fixed time later, keeps the check independent of the frame rate
        // and skips the frames a lightning flash brightens past the slide's marks.
        const size_t enough = static_cast<size_t>(first.Width()) * first.Height() / 200;
        auto changedFrom = [&first](const Picture& shot) {
            if (shot.Width() != first.Width() || shot.Height() != first.Height()) return size_t{0};
            size_t changed = 0;
            for (int y = 0; y < first.Height(); ++y)
                for (int x = 0; x < first.Width(); ++x) changed += first.Pixel(x, y) != shot.Pixel(x, y) ? 1 : 0;
            return changed;
        };
        Sleep(400);
        const Picture later = WaitForClientArea(
            saver, window, [&](const Picture& shot) { return shown(shot) && changedFrom(shot) > enough; },
            gwtest::ScaledLimitMs(5000));
        later.SavePng(ArtefactFor(std::string(slide.name) + "-2"));
        EXPECT_TRUE(shown(first));
        EXPECT_TRUE(shown(later));
        EXPECT_GT(changedFrom(later), enough) << "nothing moved";
    }

    EXPECT_EQ(scene.Close(), "");
}

}  // namespace
}  // namespace e2e
