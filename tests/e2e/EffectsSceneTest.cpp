// The screen-effects scene (scenes/effects.json) packed into a copy of the player and played:
// a leaded-glass pattern over a dusk lake, and a background copy that shows the sun a second
// time through an oval window in its mask.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

#include "tests/e2e/FrameWatch.h"
#include "tests/e2e/Picture.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/e2e/SaverCopy.h"

namespace e2e {
namespace {

// The lead between the glass panes is nearly black; the dusk picture is nowhere that dark below
// its upper sky.
bool IsLead(uint32_t c) { return std::max({Red(c), Green(c), Blue(c)}) < 60; }
// The sun's warm yellow.
bool IsSun(uint32_t c) { return Red(c) > 210 && Green(c) > 170 && Blue(c) < 190 && Red(c) - Blue(c) > 50; }

// Where the picture (1024 × 640, fitted) lies in the client area.
RECT PictureArea(const Picture& shot) {
    const double scale = std::min(shot.Width() / 1024.0, shot.Height() / 640.0);
    const int width = static_cast<int>(1024 * scale), height = static_cast<int>(640 * scale);
    const int left = (shot.Width() - width) / 2, top = (shot.Height() - height) / 2;
    return RECT{left, top, left + width, top + height};
}

// A rectangle given in picture pixels, on the screen.
RECT OnScreen(const RECT& picture, int left, int top, int right, int bottom) {
    const double sx = (picture.right - picture.left) / 1024.0, sy = (picture.bottom - picture.top) / 640.0;
    return RECT{picture.left + static_cast<LONG>(left * sx), picture.top + static_cast<LONG>(top * sy),
                picture.left + static_cast<LONG>(right * sx), picture.top + static_cast<LONG>(bottom * sy)};
}

// Lead lines cross the orange lower sky, and the mask's window (around picture point 704, 400)
// shows the sun that stands 192 pixels further left.
bool ShowsGlassAndSecondSun(const Picture& shot) {
    const RECT picture = PictureArea(shot);
    const RECT sky = OnScreen(picture, 0, 200, 1024, 300);
    const RECT window = OnScreen(picture, 670, 370, 740, 425);
    const size_t skyPixels = static_cast<size_t>((sky.right - sky.left) * (sky.bottom - sky.top));
    return CountWhere(shot, sky, IsLead) > skyPixels / 50 && CountWhere(shot, window, IsSun) > 30;
}

TEST(EffectsScene, PatternBrushAndMaskedBackgroundCopyPlay) {
    TemporaryFolder folder;
    ASSERT_TRUE(folder.ok());
    const std::wstring saverPath = folder.File(L"Effects.scr");
    const std::optional<FinishedRun> packed = PackSaver(FixturePath(L"..\\..\\..\\scenes\\effects.json"), saverPath);
    ASSERT_TRUE(packed) << "the packer did not finish";
    ASSERT_EQ(packed->exitCode, 0u) << packed->output;

    RunningProgram saver(saverPath, L"/t");
    ASSERT_TRUE(saver.started());
    HWND window = saver.WaitForWindow(IsSaverWindow);
    ASSERT_TRUE(window);
    const Picture shot = WaitForClientArea(saver, window, ShowsGlassAndSecondSun);
    shot.SavePng(ArtefactFor("shown"));
    ASSERT_FALSE(shot.empty());
    const RECT picture = PictureArea(shot);
    const RECT sky = OnScreen(picture, 0, 200, 1024, 300);
    EXPECT_GT(CountWhere(shot, sky, IsLead), static_cast<size_t>((sky.right - sky.left) * (sky.bottom - sky.top)) / 50)
        << "no lead lattice over the sky";
    EXPECT_GT(CountWhere(shot, OnScreen(picture, 670, 370, 740, 425), IsSun), 30u) << "no sun in the masked window";
    // Outside the window the mask keeps the copy off: the picture's own sun is still there, and
    // no sun shows halfway between the two.
    EXPECT_GT(CountWhere(shot, OnScreen(picture, 480, 370, 545, 425), IsSun), 30u) << "the picture's own sun is gone";
    EXPECT_EQ(CountWhere(shot, OnScreen(picture, 590, 380, 620, 420), IsSun), 0u) << "the copy shows outside its window";

    PostMessageW(window, WM_CLOSE, 0, 0);
    const std::optional<DWORD> exitCode = saver.WaitForExit();
    ASSERT_TRUE(exitCode) << "still running after the window was closed";
    EXPECT_EQ(*exitCode, 0u);
}

}  // namespace
}  // namespace e2e
