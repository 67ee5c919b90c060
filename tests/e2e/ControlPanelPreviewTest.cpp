// The control panel's preview: the built program started with "/p <window>" draws the scene in
// a child window of a window this test owns, as the display control panel hands it one.
//
// The preview is a child window, not a top-level one: it is found among the parent's children
// (the saver has no top-level window to look for). The parent's thread keeps taking its
// messages while it waits, as the control panel's does, since the saver's window creation and
// the child's notifications go through it.
//
// What the preview draws cannot be looked at here: Wine keeps the Direct3D drawing of a child
// of another process's window in a hidden X window of its own (xwininfo shows it under an
// unmapped 1 x 1 parent), so the screen shows the parent's background. The frames the loop
// draws into a preview window are checked in the host's tests, with the parent in the same
// process (FrameLoopWine.PreviewModeDrawsFramesThroughTheLoop).
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "tests/e2e/RunningProgram.h"
#include "tests/support/SoundCapture.h"
#include "tests/support/WaitLimits.h"

namespace e2e {
namespace {

constexpr int kPreviewWidth = 152, kPreviewHeight = 112;  // the size of the control panel's preview

// A top-level window standing in for the control panel's preview area, destroyed with the test.
class PreviewParent {
public:
    PreviewParent() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        windowClass.lpszClassName = L"GwPreviewParent";
        RegisterClassW(&windowClass);
        constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE;
        RECT rect{0, 0, kPreviewWidth, kPreviewHeight};
        AdjustWindowRect(&rect, style, FALSE);
        window_ = CreateWindowW(L"GwPreviewParent", L"Display settings", style, 120, 120, rect.right - rect.left,
                                rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~PreviewParent() { Destroy(); }
    PreviewParent(const PreviewParent&) = delete;
    PreviewParent& operator=(const PreviewParent&) = delete;

    HWND window() const { return window_; }
    void Destroy() {
        if (window_ && IsWindow(window_)) DestroyWindow(window_);
        window_ = nullptr;
    }

private:
    HWND window_ = nullptr;
};

// Handles this thread's messages for `ms`, or until `done` says so; returns whether it did.
bool PumpUntil(const std::function<bool()>& done, DWORD ms) {
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done && done()) return true;
        if (GetTickCount64() - start >= ms) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
}

struct ChildSearch {
    HWND found = nullptr;
};

BOOL CALLBACK FindSaverChild(HWND window, LPARAM context) {
    if (!IsSaverWindow(window)) return TRUE;
    reinterpret_cast<ChildSearch*>(context)->found = window;
    return FALSE;
}

HWND SaverChildOf(HWND parent) {
    ChildSearch search;
    EnumChildWindows(parent, FindSaverChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST(ControlPanelPreview, OpensInsideTheParentIgnoresInputAndEndsWithIt) {
    PreviewParent parent;
    ASSERT_TRUE(parent.window());
    PumpUntil(nullptr, 200);
    const std::wstring number = std::to_wstring(reinterpret_cast<uintptr_t>(parent.window()));
    RunningProgram saver(BuiltSaverPath(), L"/p " + number);
    ASSERT_TRUE(saver.started());

    HWND child = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (child = SaverChildOf(parent.window())) != nullptr || !saver.Running(); },
                          kWindowLimitMs));
    ASSERT_TRUE(child) << "no preview window inside the parent";
    EXPECT_EQ(GetParent(child), parent.window());
    EXPECT_NE(GetWindowLongW(child, GWL_STYLE) & WS_CHILD, 0);
    RECT childClient{}, parentClient{};
    GetClientRect(child, &childClient);
    GetClientRect(parent.window(), &parentClient);
    EXPECT_TRUE(EqualRect(&childClient, &parentClient)) << "the preview fills the parent's client area: "
                                                         << childClient.right << " x " << childClient.bottom;
    EXPECT_TRUE(saver.Windows().empty()) << "the preview opens no window of its own";

    // Input inside the preview does not end it; the parent going away does.
    for (UINT message : {UINT(WM_KEYDOWN), UINT(WM_LBUTTONDOWN)}) PostMessageW(child, message, 0, 0);
    for (int i = 0; i < 8; ++i) PostMessageW(child, WM_MOUSEMOVE, 0, MAKELPARAM(10 + i * 7, 20));
    PumpUntil(nullptr, 1500);
    EXPECT_TRUE(saver.Running()) << "input ended the preview";
    EXPECT_TRUE(IsWindow(child));

    parent.Destroy();
    ASSERT_TRUE(PumpUntil([&] { return !saver.Running(); }, kExitLimitMs)) << "the saver outlived its preview window";
    const std::optional<DWORD> exitCode = saver.WaitForExit(0);
    ASSERT_TRUE(exitCode);
    EXPECT_EQ(*exitCode, 0u);
}

// The preview plays the scene without its sound: the default scene's first slide has its rain
// loop, heard in the test window and full screen, but a user browsing screen savers in the
// control panel hears nothing.
TEST(ControlPanelPreview, StaysSilentWhereTheSceneHasSound) {
    gwtest::SoundCapture capture;
    if (!capture.Configured()) GTEST_SKIP() << "no ALSA file sink (run through scripts/wine-env.sh)";
    // The sink writes its file afresh when a program opens the sound device: without one
    // afterwards nothing was opened at all.
    DeleteFileW(capture.Path().c_str());
    PreviewParent parent;
    ASSERT_TRUE(parent.window());
    PumpUntil(nullptr, 200);
    const std::wstring number = std::to_wstring(reinterpret_cast<uintptr_t>(parent.window()));
    RunningProgram saver(BuiltSaverPath(), L"/p " + number);
    ASSERT_TRUE(saver.started());
    HWND child = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (child = SaverChildOf(parent.window())) != nullptr || !saver.Running(); },
                          kWindowLimitMs));
    ASSERT_TRUE(child) << "no preview window inside the parent";
    // Long enough for the scene to load and its rain to start (the test window is heard within
    // two seconds of showing its scene).
    PumpUntil(nullptr, gwtest::ScaledLimitMs(8000));
    ASSERT_TRUE(saver.Running());
    if (capture.ReadHeader()) {
        const gwtest::SoundCapture::Level level = capture.LevelBetween(0, capture.Size());
        EXPECT_LT(level.peak, 0.001) << "the preview was heard: " << capture.Describe();
    }
    parent.Destroy();
    ASSERT_TRUE(PumpUntil([&] { return !saver.Running(); }, kExitLimitMs)) << "the saver outlived its preview window";
}

}  // namespace
}  // namespace e2e
