// The layer variants' scene (scenes/layers.json) packed into a copy of the player and played in
// a test window, slide after slide: a meadow mirrored in a lake, a reef in a glass ball, rain
// rings on the evening sea, the reef seen from under water, and a moor on fire. Each slide is
// told from the others by what only its layer draws.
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

std::wstring ScenePath(const std::wstring& name) { return FixturePath(L"") + L"..\\..\\..\\scenes\\" + name; }

// Mean channels of an area given in fractions of the picture (every picture of the scene is
// 1024 × 640, fitted into the client area between border bars).
struct Mean {
    double red = 0, green = 0, blue = 0;
};
Mean MeanOf(const Picture& shot, double top, double bottom, double left = 0.0, double right = 1.0) {
    const double scale = std::min(shot.Width() / 1024.0, shot.Height() / 640.0);
    const double width = 1024 * scale, height = 640 * scale;
    const double originX = (shot.Width() - width) / 2, originY = (shot.Height() - height) / 2;
    Mean m;
    size_t n = 0;
    const int y0 = static_cast<int>(originY + height * top), y1 = static_cast<int>(originY + height * bottom);
    const int x0 = static_cast<int>(originX + width * left), x1 = static_cast<int>(originX + width * right);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t c = shot.Pixel(x, y);
            m.red += Red(c), m.green += Green(c), m.blue += Blue(c);
            ++n;
        }
    if (n) m.red /= n, m.green /= n, m.blue /= n;
    return m;
}

// The meadow's ground is dark green; the lake below the horizon mirrors the evening sky instead.
bool ShowsLake(const Picture& shot) {
    const Mean bottom = MeanOf(shot, 0.9, 0.98);
    const Mean sky = MeanOf(shot, 0.02, 0.1);
    return sky.blue > 60 && bottom.blue > bottom.green + 10 && bottom.red + bottom.green + bottom.blue > 150;
}

// The warm gradient in the corners, the blue reef in the middle of the ball.
bool ShowsGlassBall(const Picture& shot) {
    const Mean corner = MeanOf(shot, 0.0, 0.08, 0.0, 0.08);
    const Mean centre = MeanOf(shot, 0.4, 0.5, 0.45, 0.55);
    return corner.red > corner.blue + 15 && corner.red > 25 && centre.blue > centre.red + 30;
}

bool IsSun(uint32_t c) { return Red(c) > 220 && Green(c) > 190 && Blue(c) > 110; }

// The evening sky on top, the low sun (around picture point 760, 470) over the dark sea.
bool ShowsEveningSea(const Picture& shot) {
    const Mean sky = MeanOf(shot, 0.02, 0.1, 0.1, 0.9);
    const Mean sea = MeanOf(shot, 0.9, 0.98, 0.1, 0.9);
    const double scale = std::min(shot.Width() / 1024.0, shot.Height() / 640.0);
    const double left = (shot.Width() - 1024 * scale) / 2, top = (shot.Height() - 640 * scale) / 2;
    const RECT sun{static_cast<LONG>(left + 720 * scale), static_cast<LONG>(top + 430 * scale),
                   static_cast<LONG>(left + 800 * scale), static_cast<LONG>(top + 510 * scale)};
    return sky.blue > sky.red + 40 && sea.red + sea.green + sea.blue < 330 &&
           CountWhere(shot, sun, IsSun) > 40;
}

// Deep water above, sand at the foot.
bool ShowsReef(const Picture& shot) {
    const Mean water = MeanOf(shot, 0.02, 0.1, 0.1, 0.9);
    const Mean sand = MeanOf(shot, 0.93, 0.98, 0.3, 0.6);
    return water.blue > water.red + 50 && sand.red > 130 && sand.red > sand.blue + 20;
}

bool IsFlame(uint32_t c) { return Red(c) > 200 && Green(c) > 70 && Blue(c) < 120 && Red(c) > Blue(c) + 100; }

// Flames over the lower part of the dark moor.
bool ShowsFire(const Picture& shot) {
    const RECT foot{0, shot.Height() * 6 / 10, shot.Width(), shot.Height()};
    const size_t area = static_cast<size_t>(shot.Width()) * (shot.Height() - shot.Height() * 6 / 10);
    const Mean sky = MeanOf(shot, 0.02, 0.1);
    return CountWhere(shot, foot, IsFlame) > area / 20 && sky.red < 120;
}

size_t Differing(const Picture& a, const Picture& b) {
    size_t n = 0;
    for (int y = 0; y < a.Height(); y += 2)
        for (int x = 0; x < a.Width(); x += 2) {
            const uint32_t p = a.Pixel(x, y), q = b.Pixel(x, y);
            n += std::abs(Red(p) - Red(q)) + std::abs(Green(p) - Green(q)) + std::abs(Blue(p) - Blue(q)) > 30;
        }
    return n;
}

TEST(LayersScene, EveryLayerVariantPlaysInTurn) {
    PlayedScene scene(ScenePath(L"layers.json"));
    ASSERT_EQ(scene.Failure(), "");
    const RunningProgram& saver = scene.Program();
    HWND window = scene.Window();

    struct Slide {
        const char* name;
        std::function<bool(const Picture&)> shows;
    };
    const Slide slides[] = {{"lake", ShowsLake},
                            {"glass_ball", ShowsGlassBall},
                            {"water_rings", ShowsEveningSea},
                            {"underwater", ShowsReef},
                            {"flames", ShowsFire}};
    for (const Slide& slide : slides) {
        SCOPED_TRACE(slide.name);
        const Picture shot = WaitForClientArea(saver, window, slide.shows);
        shot.SavePng(ArtefactFor(slide.name));
        ASSERT_FALSE(shot.empty());
        EXPECT_TRUE(slide.shows(shot)) << "the slide never showed";
        // Every variant moves: ripples, a swinging lens, rings, a wobble, flames.
        const Picture later = ClientAreaAMomentLater(
            saver, window, 300, [&shot](const Picture& p) { return Differing(shot, p) > 200u; });
        later.SavePng(ArtefactFor(std::string(slide.name) + "_later"));
        EXPECT_GT(Differing(shot, later), 200u) << "the slide stands still";
    }

    EXPECT_EQ(scene.Close(), "");
}

}  // namespace
}  // namespace e2e
