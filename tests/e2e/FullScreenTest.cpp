// The built program as Windows starts it to save the screen ("/s"), under Xvfb with one screen:
// it covers the screen and ends the way a user ends it, by moving the real pointer or pressing a
// key.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/FrameWatch.h"
#include "tests/e2e/Picture.h"
#include "tests/e2e/RunningProgram.h"

namespace e2e {
namespace {

// How long a running saver is watched after an input that must not end it. Input reaches it
// within a frame or two; where frames take seconds (under the emulator) the watch is stretched,
// or two moves would reach the saver as one (Windows keeps only the last pointer move queued).
const DWORD kQuietMs = gwtest::ScaledLimitMs(400);

RECT ScreenRect() { return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// The screen, with the scene drawn in each of its quarters.
bool SceneInEveryQuarter(const Picture& shot) {
    const LONG w = shot.Width(), h = shot.Height();
    for (const RECT& quarter : {RECT{0, 0, w / 2, h / 2}, RECT{w / 2, 0, w, h / 2}, RECT{0, h / 2, w / 2, h},
                                RECT{w / 2, h / 2, w, h}})
        if (!MostlyDrawn(shot, quarter, 0.8)) return false;
    return true;
}

// A full-screen saver started with the pointer parked, its scene drawn over the whole screen
// (so that its device set-up, which restarts the count of pointer moves, is over).
class FullScreenSaver {
public:
    explicit FullScreenSaver(const POINT& parked) {
        SetCursorPos(parked.x, parked.y);
        saver_.emplace(BuiltSaverPath(), L"/s");
        if (!saver_->started()) return;
        window_ = saver_->WaitForWindow(IsSaverWindow);
        if (window_) screen_ = WaitForScreen(*saver_, ScreenRect, SceneInEveryQuarter);
    }

    const RunningProgram& Program() const { return *saver_; }
    HWND Window() const { return window_; }
    const Picture& Screen() const { return screen_; }

private:
    std::optional<RunningProgram> saver_;
    HWND window_ = nullptr;
    Picture screen_;
};

void ExpectCoversTheScreen(const FullScreenSaver& saver) {
    ASSERT_TRUE(saver.Program().started());
    ASSERT_TRUE(saver.Window()) << "no saver window";
    RECT rect{};
    GetWindowRect(saver.Window(), &rect);
    const RECT screen = ScreenRect();
    EXPECT_EQ(rect.left, screen.left);
    EXPECT_EQ(rect.top, screen.top);
    EXPECT_EQ(rect.right, screen.right);
    EXPECT_EQ(rect.bottom, screen.bottom);
    EXPECT_NE(GetWindowLongW(saver.Window(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    saver.Screen().SavePng(ArtefactFor("screen"));
    EXPECT_TRUE(SceneInEveryQuarter(saver.Screen())) << "the scene does not fill the screen";
}

// The real pointer is moved with SetCursorPos, which Wine turns into a move of the X server's
// pointer, so the saver sees the motion events a user's mouse makes. (xdotool started from here
// as a Unix program did not come back under Wine, so it is not used.)
bool MoveTo(int x, int y) { return SetCursorPos(x, y) != FALSE; }

TEST(FullScreenPointer, EndsOnTheSixthDistinctPositionNotOnRepeats) {
    const POINT parked{640, 512};
    FullScreenSaver saver(parked);
    ExpectCoversTheScreen(saver);
    if (HasFatalFailure()) return;

    // The same position again and again is no movement at all.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(MoveTo(parked.x, parked.y));
        ASSERT_TRUE(saver.Program().StillRunningAfter(kQuietMs)) << "ended on a repeat of the parked position";
    }
    // The saver counts the positions it sees after its device set-up restarted the count. Where
    // frames take seconds (under the emulator) the report of the parked position, made when the
    // window appeared under the pointer, can reach it only after that restart, and the parked
    // position is then the first it counts: there the fifth distinct position may end it. (The
    // host's own tests pin the count itself with messages sent straight to the window.)
    const bool parkedMayCount = gwtest::LimitScale() > 1;
    const std::vector<POINT> distinct{{100, 100}, {220, 160}, {340, 220}, {460, 280}, {580, 340}, {700, 400}};
    for (size_t i = 0; i + 1 < distinct.size(); ++i) {
        const bool fifth = i + 2 == distinct.size();
        ASSERT_TRUE(MoveTo(distinct[i].x, distinct[i].y));
        bool running = saver.Program().StillRunningAfter(kQuietMs);
        const char* endedOn = "distinct position ";
        if (running) {
            ASSERT_TRUE(MoveTo(distinct[i].x, distinct[i].y));
            running = saver.Program().StillRunningAfter(kQuietMs);
            endedOn = "a repeat of position ";
        }
        if (!running && fifth && parkedMayCount) {
            const std::optional<DWORD> exitCode = saver.Program().WaitForExit();
            ASSERT_TRUE(exitCode);
            EXPECT_EQ(*exitCode, 0u);
            return;
        }
        ASSERT_TRUE(running) << "ended on " << endedOn << i + 1;
    }
    ASSERT_TRUE(MoveTo(distinct.back().x, distinct.back().y));
    const std::optional<DWORD> exitCode = saver.Program().WaitForExit();
    ASSERT_TRUE(exitCode) << "the sixth distinct position did not end the saver";
    EXPECT_EQ(*exitCode, 0u);
}

// Every key ends the saver, the system keys too: Alt and F10 reach the window as system keys
// (WM_SYSKEYDOWN), and Alt+F4 would otherwise become a close command, which the full-screen
// saver refuses.
TEST(FullScreenKey, EndsOnAnyKeyPressSystemKeysIncluded) {
    const std::vector<std::vector<WORD>> presses = {{'G'}, {VK_MENU}, {VK_F10}, {VK_MENU, VK_F4}};
    for (const std::vector<WORD>& keys : presses) {
        SCOPED_TRACE(keys.back());
        FullScreenSaver saver(POINT{640, 512});
        ExpectCoversTheScreen(saver);
        if (HasFatalFailure()) return;

        // Held in order, released in reverse.
        std::vector<INPUT> input;
        for (WORD key : keys) {
            INPUT down{};
            down.type = INPUT_KEYBOARD;
            down.ki.wVk = key;
            input.push_back(down);
        }
        for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
            INPUT up{};
            up.type = INPUT_KEYBOARD;
            up.ki.wVk = *key;
            up.ki.dwFlags = KEYEVENTF_KEYUP;
            input.push_back(up);
        }
        ASSERT_EQ(SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT)), input.size());
        const std::optional<DWORD> exitCode = saver.Program().WaitForExit();
        ASSERT_TRUE(exitCode) << "the key press did not end the saver";
        EXPECT_EQ(*exitCode, 0u);
    }
}

}  // namespace
}  // namespace e2e
