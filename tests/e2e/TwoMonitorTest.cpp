// The built program saving two monitors side by side (scripts/two-monitors.sh: 1024 x 768 with
// 800 x 600 on its right). Each monitor's area of the desktop is looked at on its own. Without
// a second monitor these tests are skipped.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/FrameWatch.h"
#include "tests/e2e/Picture.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/e2e/StoredSettingOverride.h"

namespace e2e {
namespace {

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(monitor, &info)) reinterpret_cast<std::vector<RECT>*>(list)->push_back(info.rcMonitor);
    return TRUE;
}

// The desktop's monitors, left to right.
std::vector<RECT> Monitors() {
    std::vector<RECT> monitors;
    EnumDisplayMonitors(nullptr, nullptr, &CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
    std::sort(monitors.begin(), monitors.end(), [](const RECT& a, const RECT& b) { return a.left < b.left; });
    return monitors;
}

RECT VirtualScreen() {
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return RECT{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// A monitor's rectangle inside a picture of the whole virtual screen.
RECT InShot(const RECT& monitor) {
    const RECT desktop = VirtualScreen();
    return RECT{monitor.left - desktop.left, monitor.top - desktop.top, monitor.right - desktop.left,
                monitor.bottom - desktop.top};
}

bool Black(uint32_t c) { return Red(c) + Green(c) + Blue(c) < 24; }

// Two software-rendered monitors each load their own copy of the scene: on a busy machine that
// takes longer than one. This only bounds the wait.
constexpr DWORD kTwoScenesLimitMs = 90000;

// Nothing but black on the area (a monitor left black, or one whose box is elsewhere).
bool AllBlack(const Picture& shot, const RECT& area) {
    const size_t pixels = static_cast<size_t>(area.right - area.left) * static_cast<size_t>(area.bottom - area.top);
    return CountWhere(shot, area, Black) == pixels;
}

class TwoMonitors : public testing::Test {
protected:
    void SetUp() override {
        monitors_ = Monitors();
        if (monitors_.size() < 2)
            GTEST_SKIP() << "one monitor here: run these tests under scripts/two-monitors.sh (Xorg dummy driver)";
        SetCursorPos(300, 300);
    }

    // The saver's full-screen windows, once there are `count` of them.
    static std::vector<HWND> WaitForSaverWindows(const RunningProgram& program, size_t count) {
        const DWORD start = GetTickCount();
        std::vector<HWND> windows;
        while (GetTickCount() - start < kWindowLimitMs && program.Running()) {
            windows.clear();
            for (HWND window : program.Windows())
                if (IsSaverWindow(window)) windows.push_back(window);
            if (windows.size() >= count) break;
            Sleep(100);
        }
        std::sort(windows.begin(), windows.end(), [](HWND a, HWND b) {
            RECT ra, rb;
            GetWindowRect(a, &ra);
            GetWindowRect(b, &rb);
            return ra.left < rb.left;
        });
        return windows;
    }

    // Every saver window covers its own monitor exactly, top-most.
    void ExpectWindowsCoverTheMonitors(const std::vector<HWND>& windows) {
        ASSERT_EQ(windows.size(), monitors_.size()) << "one full-screen window per monitor";
        for (size_t i = 0; i < windows.size(); ++i) {
            RECT rect{};
            GetWindowRect(windows[i], &rect);
            EXPECT_TRUE(EqualRect(&rect, &monitors_[i]))
                << "window " << i << " at " << rect.left << "," << rect.top << "-" << rect.right << "," << rect.bottom;
            EXPECT_NE(GetWindowLongW(windows[i], GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
        }
    }

    static void ExpectEndsWithoutWindows(const RunningProgram& program) {
        const std::optional<DWORD> exitCode = program.WaitForExit();
        ASSERT_TRUE(exitCode) << "the saver did not end";
        EXPECT_EQ(*exitCode, 0u);
        EXPECT_TRUE(program.Windows().empty());
    }

    std::vector<RECT> monitors_;
};

TEST_F(TwoMonitors, EachMonitorShowsTheSceneAndAKeyEndsBoth) {
    RunningProgram saver(BuiltSaverPath(), L"/s");
    ASSERT_TRUE(saver.started());
    const std::vector<HWND> windows = WaitForSaverWindows(saver, monitors_.size());
    ExpectWindowsCoverTheMonitors(windows);
    if (HasFatalFailure()) return;

    const std::vector<RECT> monitors = monitors_;
    const Picture shot = WaitForScreen(saver, VirtualScreen, [&](const Picture& picture) {
        for (const RECT& monitor : monitors)
            if (!MostlyDrawn(picture, InShot(monitor), 0.8)) return false;
        return true;
    }, kTwoScenesLimitMs);
    shot.SavePng(ArtefactFor("desktop"));
    for (size_t i = 0; i < monitors.size(); ++i)
        EXPECT_TRUE(MostlyDrawn(shot, InShot(monitors[i]), 0.8)) << "monitor " << i + 1 << " shows no scene";

    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = 'G';
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ(SendInput(2, keys, sizeof(INPUT)), 2u);
    ExpectEndsWithoutWindows(saver);
}

TEST_F(TwoMonitors, LeaveBlackKeepsTheSecondMonitorBlackAndAKeyEndsBoth) {
    StoredSettingOverride leaveBlack(L"Screen 2", L"Leave Black", 1);
    ASSERT_TRUE(leaveBlack.ok());
    RunningProgram saver(BuiltSaverPath(), L"/s");
    ASSERT_TRUE(saver.started());
    const std::vector<HWND> windows = WaitForSaverWindows(saver, monitors_.size());
    ExpectWindowsCoverTheMonitors(windows);
    if (HasFatalFailure()) return;

    const RECT first = InShot(monitors_[0]), second = InShot(monitors_[1]);
    const Picture shot =
        WaitForScreen(saver, VirtualScreen, [&](const Picture& picture) { return MostlyDrawn(picture, first, 0.8); },
                      kTwoScenesLimitMs);
    shot.SavePng(ArtefactFor("desktop"));
    EXPECT_TRUE(MostlyDrawn(shot, first, 0.8)) << "the first monitor shows no scene";
    EXPECT_TRUE(AllBlack(shot, second)) << "the monitor left black shows something";

    // Input ends the saver on both monitors, the black one included.
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = 'G';
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ(SendInput(2, keys, sizeof(INPUT)), 2u);
    ExpectEndsWithoutWindows(saver);
}

// Pointer moves over the monitor left black end the saver as they do anywhere: the host counts
// distinct positions and the sixth ends it. The moves are handed to the black monitor's window
// as its window procedure reads them (on this rig, pointer moves made with SendInput reach no
// saver window under Wine, although the pointer does move onto the black monitor).
TEST_F(TwoMonitors, SixPointerMovesOverTheBlackMonitorEndBoth) {
    StoredSettingOverride leaveBlack(L"Screen 2", L"Leave Black", 1);
    ASSERT_TRUE(leaveBlack.ok());
    RunningProgram saver(BuiltSaverPath(), L"/s");
    ASSERT_TRUE(saver.started());
    const std::vector<HWND> windows = WaitForSaverWindows(saver, monitors_.size());
    ExpectWindowsCoverTheMonitors(windows);
    if (HasFatalFailure()) return;
    // Moves count only once the devices are set up; the scene on the first monitor shows that.
    const RECT first = InShot(monitors_[0]), second = InShot(monitors_[1]);
    const Picture shot =
        WaitForScreen(saver, VirtualScreen, [&](const Picture& picture) { return MostlyDrawn(picture, first, 0.8); },
                      kTwoScenesLimitMs);
    ASSERT_TRUE(MostlyDrawn(shot, first, 0.8)) << "the first monitor shows no scene";
    ASSERT_TRUE(AllBlack(shot, second)) << "the monitor left black shows something";

    HWND black = windows[1];
    auto moveTo = [&](int x, int y) { return PostMessageW(black, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)) != FALSE; };
    // Three distinct positions (a move of the real pointer may count as one more): the saver
    // goes on.
    for (int step = 0; step < 3; ++step) ASSERT_TRUE(moveTo(100 + step * 20, 100));
    EXPECT_TRUE(saver.StillRunningAfter(2000)) << "the saver ended before the sixth distinct position";
    // The same position again does not count; three more distinct ones make six.
    ASSERT_TRUE(moveTo(140, 100));
    for (int step = 0; step < 3; ++step) ASSERT_TRUE(moveTo(140, 130 + step * 20));
    ExpectEndsWithoutWindows(saver);
}

}  // namespace
}  // namespace e2e
