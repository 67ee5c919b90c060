// The built program at 150 % display scaling (144 dots per inch, Wine's "LogPixels"): the program
// works in physical pixels, so its full-screen windows still cover every monitor exactly and the
// test window's client area stays 600 x 400 while its frame grows with the scaling.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "tests/e2e/RunningProgram.h"

namespace e2e {
namespace {

// Sets the desktop's dots per inch for programs started from now on, and puts back what was
// there before (this test program keeps the value it started with).
class DesktopDpi {
public:
    explicit DesktopDpi(DWORD dpi) {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                            nullptr) != ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        DWORD size = sizeof(previous_);
        DWORD type = 0;
        hadValue_ = RegQueryValueExW(key_, L"LogPixels", nullptr, &type, reinterpret_cast<BYTE*>(&previous_), &size) ==
                        ERROR_SUCCESS &&
                    type == REG_DWORD;
        ok_ = RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof(dpi)) ==
              ERROR_SUCCESS;
    }
    ~DesktopDpi() {
        if (!key_) return;
        if (hadValue_)
            RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&previous_), sizeof(previous_));
        else
            RegDeleteValueW(key_, L"LogPixels");
        RegCloseKey(key_);
    }
    bool ok() const { return ok_; }

private:
    HKEY key_ = nullptr;
    DWORD previous_ = 0;
    bool hadValue_ = false;
    bool ok_ = false;
};

struct TestWindowSize {
    SIZE client{};
    LONG frameHeight = 0;  // window height less client height: caption and borders
};

std::optional<TestWindowSize> MeasureTestWindow() {
    RunningProgram saver(BuiltSaverPath(), L"/t");
    if (!saver.started()) return std::nullopt;
    HWND window = saver.WaitForWindow(IsSaverWindow);
    if (!window) return std::nullopt;
    RECT client{}, outer{};
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    TestWindowSize size;
    size.client = SIZE{client.right - client.left, client.bottom - client.top};
    size.frameHeight = (outer.bottom - outer.top) - size.client.cy;
    PostMessageW(window, WM_CLOSE, 0, 0);
    saver.WaitForExit();
    return size;
}

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(monitor, &info)) reinterpret_cast<std::vector<RECT>*>(list)->push_back(info.rcMonitor);
    return TRUE;
}

TEST(Scaling, At150PercentWindowsKeepTheirSizeInPixels) {
    const std::optional<TestWindowSize> unscaled = MeasureTestWindow();
    ASSERT_TRUE(unscaled);
    DesktopDpi dpi(144);
    ASSERT_TRUE(dpi.ok());

    const std::optional<TestWindowSize> scaled = MeasureTestWindow();
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->client.cx, 600);
    EXPECT_EQ(scaled->client.cy, 400);
    EXPECT_GT(scaled->frameHeight, unscaled->frameHeight) << "the caption did not grow: the scaling did not apply";

    std::vector<RECT> monitors;
    EnumDisplayMonitors(nullptr, nullptr, &CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
    SetCursorPos(10, 10);
    RunningProgram saver(BuiltSaverPath(), L"/s");
    ASSERT_TRUE(saver.started());
    ASSERT_TRUE(saver.WaitForWindow(IsSaverWindow));
    // Every window is there once the frame loop has placed them.
    std::vector<RECT> windows;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kWindowLimitMs && saver.Running()) {
        windows.clear();
        for (HWND window : saver.Windows()) {
            if (!IsSaverWindow(window)) continue;
            RECT rect{};
            GetWindowRect(window, &rect);
            windows.push_back(rect);
        }
        const bool covered = std::all_of(monitors.begin(), monitors.end(), [&](const RECT& monitor) {
            return std::any_of(windows.begin(), windows.end(), [&](const RECT& w) { return EqualRect(&w, &monitor) != 0; });
        });
        if (covered && windows.size() == monitors.size()) break;
        Sleep(200);
    }
    ASSERT_EQ(windows.size(), monitors.size());
    for (const RECT& monitor : monitors)
        EXPECT_TRUE(std::any_of(windows.begin(), windows.end(), [&](const RECT& w) { return EqualRect(&w, &monitor) != 0; }))
            << "no window covers the monitor at " << monitor.left << "," << monitor.top;

    // A key goes to the window that has the keyboard: wait until the system has made a saver
    // window the foreground one, as it does a moment after the windows are placed.
    const auto saverIsForeground = [&] {
        const std::vector<HWND> own = saver.Windows();
        return std::find(own.begin(), own.end(), GetForegroundWindow()) != own.end();
    };
    const DWORD activeFrom = GetTickCount();
    while (!saverIsForeground() && GetTickCount() - activeFrom < kWindowLimitMs && saver.Running()) Sleep(100);
    EXPECT_TRUE(saverIsForeground()) << "no saver window came to the foreground";

    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = 'G';
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
    const std::optional<DWORD> exitCode = saver.WaitForExit();
    ASSERT_TRUE(exitCode);
    EXPECT_EQ(*exitCode, 0u);
}

}  // namespace
}  // namespace e2e
