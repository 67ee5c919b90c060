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
#include "tests/e2e/SaverCopy.h"

namespace e2e {
namespace {

// The scene description beside the fixtures' folder: scenes/ of the source tree.
std::wstring ScenePath(const std::wstring& name) {
    std::wstring fixtures = FixturePath(L"");
    return fixtures + L"..\\..\\..\\scenes\\" + name;
}

bool IsDialIvory(uint32_t c) { return Red(c) > 215 && Green(c) > 205 && Blue(c) > 170; }
bool IsWingOrange(uint32_t c) { return Red(c) > 200 && Green(c) > 100 && Green(c) < 185 && Blue(c) < 70; }
bool IsLeafRed(uint32_t c) { return Red(c) > 150 && Green(c) < 130 && Blue(c) < 70 && Red(c) > Green(c) + 50; }

// The clock's square (picture 700..940 × 40..280 of 1024 × 640) on a client area.
RECT ClockSquare(const Picture& shot) {
    return RECT{shot.Width() * 700 / 1024, shot.Height() * 40 / 640, shot.Width() * 940 / 1024, shot.Height() * 280 / 640};
}

bool ShowsTheScene(const Picture& shot) {
    return MostlyDrawn(shot, WholeOf(shot)) && CountWhere(shot, ClockSquare(shot), IsDialIvory) > 2000 &&
           CountWhere(shot, WholeOf(shot), IsWingOrange) > 100;
}

}  // namespace

TEST(Objects3DScene, ButterfliesClockAndLeavesPlay) {
    TemporaryFolder folder;
    ASSERT_TRUE(folder.ok());
    const std::wstring saverPath = folder.File(L"Objects3D.scr");
    const std::optional<FinishedRun> packed = PackSaver(ScenePath(L"objects3d.json"), saverPath);
    ASSERT_TRUE(packed) << "the packer did not finish";
    ASSERT_EQ(packed->exitCode, 0u) << packed->output;

    RunningProgram saver(saverPath, L"/t");
    ASSERT_TRUE(saver.started());
    HWND window = saver.WaitForWindow(IsSaverWindow);
    ASSERT_TRUE(window);
    const Picture first = WaitForClientArea(saver, window, ShowsTheScene);
    first.SavePng(ArtefactFor("first"));
    ASSERT_TRUE(MostlyDrawn(first, WholeOf(first))) << "the picture never showed";
    EXPECT_GT(CountWhere(first, ClockSquare(first), IsDialIvory), 2000u) << "the clock's dial";
    EXPECT_GT(CountWhere(first, WholeOf(first), IsWingOrange), 100u) << "butterfly wings";
    EXPECT_GT(CountWhere(first, WholeOf(first), IsLeafRed), 100u) << "falling leaves";

    Sleep(400);
    const Picture later = Picture::OfClientArea(window);
    later.SavePng(ArtefactFor("later"));
    size_t wings = 0, moved = 0;
    for (int y = 0; y < first.Height(); ++y)
        for (int x = 0; x < first.Width(); ++x) {
            const bool before = IsWingOrange(first.Pixel(x, y)) || IsLeafRed(first.Pixel(x, y));
            const bool after = IsWingOrange(later.Pixel(x, y)) || IsLeafRed(later.Pixel(x, y));
            wings += before ? 1 : 0;
            moved += before != after ? 1 : 0;
        }
    EXPECT_GT(moved, wings / 3) << "the butterflies and leaves stand still";

    PostMessageW(window, WM_CLOSE, 0, 0);
    const std::optional<DWORD> exitCode = saver.WaitForExit();
    ASSERT_TRUE(exitCode) << "still running after the window was closed";
    EXPECT_EQ(*exitCode, 0u);
}

}  // namespace e2e
