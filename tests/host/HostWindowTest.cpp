/*
 * Runs the saver host inside the test process and checks how its real windows start, react to
 * messages and end. Most tests build a StartedSaver for one mode, send messages straight to the
 * main window's procedure with SendMessageW, then read the probe's counters and take any quit
 * request from the thread's message queue. The start-up tests compare windows and screen records
 * with what Windows itself reports, and the last group lets the host's own loop run until a posted
 * close ends it. The tests share the thread's message queue, so a quit request left behind by one
 * would be seen by the next.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/SaverErrors.h"
#include "tests/host/GdiPicture.h"
#include "tests/host/SaverProbe.h"
#include "tests/support/WindowQueries.h"

namespace {

using gwtest::SaverProbe;
using gwtest::TakeQuitMessage;

// A plain top-level window standing in for the control panel's preview area.
class PreviewParent {
public:
    PreviewParent(int width, int height) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"GlimmerwickTestPreviewParent";
        // The class stays registered after the first parent is gone. Later registrations under the
        // same name fail, which does no harm: CreateWindowW finds the class already there.
        RegisterClassW(&windowClass);
        RECT rect{0, 0, width, height};
        // The width and height are meant for the client area, so the outer rectangle is worked out
        // from them. The sizes passed on are differences because AdjustWindowRect may move left
        // and top below 0.
        AdjustWindowRect(&rect, WS_POPUP, FALSE);
        window_ = CreateWindowW(L"GlimmerwickTestPreviewParent", L"preview parent", WS_POPUP | WS_VISIBLE, 700, 500,
                                rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    }
    ~PreviewParent() {
        // A test may already have destroyed this window to imitate the control panel going away,
        // so the handle is checked first.
        if (IsWindow(window_)) DestroyWindow(window_);
    }
    HWND window() const { return window_; }
    // Builds the preview switch with the handle written in decimal: a handle of 0x1234 gives "/p
    // 4660".
    std::wstring Switch() const {
        return L"/p " + std::to_wstring(reinterpret_cast<uintptr_t>(window_));
    }

private:
    HWND window_ = nullptr;
};

// Starts a probe host in the given mode ("s", "t" or "p"), with the preview parent if needed.
// Only the windows are made unless the whole start-up is asked for. Messages queued by the
// windows' creation (the pointer's position among them) stay queued: the tests send their own.
struct StartedSaver {
    // Stays null except in preview mode. Tests reach through it to measure or destroy the
    // preview's parent.
    std::unique_ptr<PreviewParent> parent;
    std::unique_ptr<SaverProbe> saver = std::make_unique<SaverProbe>();

    // Any mode other than 'p' is pasted behind a slash unchecked. With withDirect3D false the host
    // goes through StartWindows alone, which is enough for the message tests.
    explicit StartedSaver(char mode, bool withDirect3D = false) {
        // The quoted program path contains a space, so the command line has a blank before the one
        // that separates the switch.
        std::wstring line = L"\"C:\\saver dir\\Glimmerwick.scr\" ";
        if (mode == 'p') {
            parent = std::make_unique<PreviewParent>(200, 150);
            // The parent has to exist before the line is built, since its handle is part of the
            // switch.
            line += parent->Switch();
        } else {
            line += L"/";
            line += static_cast<wchar_t>(mode);
        }
        if (withDirect3D) {
            saver->Start(line);
        } else {
            saver->StartWindows(line);
        }
        // Start-up may leave a quit request behind. Dropping it here means that one found later
        // was caused by the test's own messages.
        TakeQuitMessage();
    }
    ~StartedSaver() {
        // The saver goes first, while the preview parent still exists; the parent follows when the
        // members are destroyed. The queue is emptied after the saver is gone, so a quit request
        // from its teardown does not reach the next test.
        saver.reset();
        TakeQuitMessage();
    }
};

// One window message, kept as data so that a table row can list a whole sequence.
struct Input {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Each coordinate is cut to 16 bits before packing, as in a real mouse message: -1 travels as
// 0xFFFF and -2 as 0xFFFE.
Input Move(int x, int y) { return {WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y))}; }
// Makes moves that all differ from their neighbours, so that each is a real change of position.
// Moves(3) gives (1,1), (2,3), (3,5), and Moves(4, 20) runs from (20,20) to (23,26). A start away
// from earlier positions in a row keeps the first move distinct too.
std::vector<Input> Moves(int count, int start = 1) {
    std::vector<Input> moves;
    for (int i = 0; i < count; ++i) moves.push_back(Move(start + i, start + 2 * i));
    return moves;
}
// Joins two sequences in order. The left one is taken by value, so the shared constants and the
// caller's vectors are left alone.
std::vector<Input> operator+(std::vector<Input> a, const std::vector<Input>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Input kKey{WM_KEYDOWN, VK_SPACE, 0};
// System keys as Windows sends them: Alt alone, F10 (the menu key) without Alt, F4 with Alt
// held (bit 29 of the key data is the Alt state).
const Input kAlt{WM_SYSKEYDOWN, VK_MENU, 0x20380001};
// Bit 29 is 0x20000000: it is clear here and set in kAlt and kAltF4.
const Input kF10{WM_SYSKEYDOWN, VK_F10, 0x00440001};
const Input kAltF4{WM_SYSKEYDOWN, VK_F4, 0x203E0001};
const Input kLeftClick{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10)};
const Input kRightClick{WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10)};
const Input kMiddleClick{WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(10, 10)};
// For WM_ACTIVATEAPP, wParam tells whether the application is gaining (TRUE) or losing (FALSE)
// activation.
const Input kDeactivated{WM_ACTIVATEAPP, FALSE, 0};
const Input kActivated{WM_ACTIVATEAPP, TRUE, 0};
const Input kSuspend{WM_POWERBROADCAST, PBT_APMSUSPEND, 0};
// This and the next two are power notices other than going to sleep. They arrive as the same
// message as kSuspend and differ in wParam alone.
const Input kResume{WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0};
const Input kPowerStatus{WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE, 0};
const Input kPowerSetting{WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, 0};

// One row of the table. The name becomes part of the test's name, so it must be unique and made of
// letters and digits; ends says whether the whole sequence should end the run.
struct EndCase {
    const char* name;
    char mode;
    std::vector<Input> input;
    bool ends;
};

class EndRules : public testing::TestWithParam<EndCase> {};

// Each row starts a fresh host, so counted moves do not carry over from one row to the next.
TEST_P(EndRules, InputEndsTheSaverOnlyWhereItShould) {
    const EndCase& c = GetParam();
    StartedSaver started(c.mode);
    SaverProbe& saver = *started.saver;
    ASSERT_TRUE(saver.MainWindow());
    // SendMessageW returns after the window procedure has handled the message, so the counters are
    // up to date right after the loop. The sequence is sent to its end even if an early message
    // already ended the run, which is how a second shutdown would show up.
    for (const Input& input : c.input) SendMessageW(saver.MainWindow(), input.message, input.wParam, input.lParam);
    // Ending shuts the scene down exactly once, however much input follows, and asks the loop
    // to quit.
    EXPECT_EQ(saver.shutdownSceneCalls, c.ends ? 1 : 0);
    EXPECT_EQ(TakeQuitMessage(), c.ends);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EndRules,
    testing::Values(
        EndCase{"FullScreenFiveMovesTolerated", 's', Moves(5), false},
        EndCase{"FullScreenSixthMoveEnds", 's', Moves(6), true},
        EndCase{"FullScreenRepeatsNeverCount", 's', std::vector<Input>(30, Move(7, 7)) + Moves(4, 20), false},
        // (-1, -1) is where the pointer is assumed to start: a move there is no move.
        EndCase{"FullScreenStartPositionIsNoMove", 's', std::vector<Input>{Move(-1, -1)} + Moves(5), false},
        // Coordinates are signed: (-2, 5) and (65534, 5) are the same position.
        EndCase{"FullScreenSignedCoordinates", 's',
                std::vector<Input>{Move(-2, 5), {WM_MOUSEMOVE, 0, MAKELPARAM(65534, 5)}} + Moves(4, 30), false},
        EndCase{"FullScreenKey", 's', {kKey}, true},
        EndCase{"FullScreenAlt", 's', {kAlt}, true},
        EndCase{"FullScreenF10", 's', {kF10}, true},
        EndCase{"FullScreenAltF4", 's', {kAltF4}, true},
        EndCase{"FullScreenLeftClick", 's', {kLeftClick}, true},
        EndCase{"FullScreenRightClick", 's', {kRightClick}, true},
        EndCase{"FullScreenMiddleClick", 's', {kMiddleClick}, true},
        EndCase{"FullScreenDeactivated", 's', {kDeactivated}, true},
        EndCase{"FullScreenActivated", 's', {kActivated}, false},
        EndCase{"FullScreenSuspend", 's', {kSuspend}, true},
        EndCase{"FullScreenOtherPowerNotices", 's', {kResume, kPowerStatus, kPowerSetting}, false},
        EndCase{"FullScreenEndsOnce", 's', {kKey, kKey, kLeftClick, kSuspend}, true},
        EndCase{"TestWindowIgnoresInput", 't',
                std::vector<Input>{kKey, kAlt, kF10, kLeftClick, kRightClick, kMiddleClick, kDeactivated} + Moves(12), false},
        EndCase{"TestWindowSuspend", 't', {kSuspend}, true},
        EndCase{"TestWindowOtherPowerNotices", 't', {kResume, kPowerStatus, kPowerSetting}, false},
        EndCase{"PreviewIgnoresInput", 'p',
                std::vector<Input>{kKey, kAlt, kF10, kAltF4, kLeftClick, kRightClick, kMiddleClick, kDeactivated} + Moves(12), false},
        EndCase{"PreviewIgnoresSuspend", 'p', {kSuspend}, false}),
    [](const testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// How a saver window goes away.
enum class Closing { SystemClose, CloseMessage, Destroy };

// The field how matters for modes other than 'p'; a preview is closed through its parent whatever
// it says. Rows that leave it out use the system menu's close command.
struct ClosingCase {
    const char* name;
    char mode;
    bool ends;
    Closing how = Closing::SystemClose;
};

class WindowClosing : public testing::TestWithParam<ClosingCase> {};

// Closing the test window, destroying the preview, or closing or destroying a full-screen window
// ends the run. (The full-screen saver swallows the close command, see below.)
TEST_P(WindowClosing, DestroyedWindowEndsPreviewAndTestWindow) {
    const ClosingCase& c = GetParam();
    StartedSaver started(c.mode);
    SaverProbe& saver = *started.saver;
    // The handle is kept from before the closing, because the check below needs the old window
    // even if the host has forgotten it.
    HWND window = saver.MainWindow();
    ASSERT_TRUE(window);
    if (c.mode == 'p') {
        // Destroying a parent destroys its child windows as well, so the preview goes without
        // being sent WM_CLOSE first.
        DestroyWindow(started.parent->window());  // the control panel goes away
    } else if (c.how == Closing::CloseMessage) {
        SendMessageW(window, WM_CLOSE, 0, 0);
    } else if (c.how == Closing::Destroy) {
        DestroyWindow(window);
    } else {
        // Default handling of SC_CLOSE sends WM_CLOSE, so this takes one step more than the
        // CloseMessage route.
        SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    EXPECT_FALSE(IsWindow(window));
    // A close also leads to destruction, so one closing can pass through several messages; the
    // scene must still be shut down once.
    EXPECT_EQ(saver.shutdownSceneCalls, c.ends ? 1 : 0);
    EXPECT_EQ(TakeQuitMessage(), c.ends);
}

INSTANTIATE_TEST_SUITE_P(Table, WindowClosing,
                         testing::Values(ClosingCase{"TestWindow", 't', true}, ClosingCase{"Preview", 'p', true},
                                         // The full-screen saver swallows the user's close command,
                                         // but a window closed or destroyed from outside ends it.
                                         ClosingCase{"FullScreenCloseMessage", 's', true, Closing::CloseMessage},
                                         ClosingCase{"FullScreenDestroyed", 's', true, Closing::Destroy},
                                         ClosingCase{"TestWindowDestroyed", 't', true, Closing::Destroy}),
                         [](const testing::TestParamInfo<ClosingCase>& info) { return info.param.name; });

// One row: the command sent in a mode, and whether the host should keep it from default handling.
struct SysCommandCase {
    const char* name;
    char mode;
    WPARAM command;
    bool swallowed;
};

class SystemCommands : public testing::TestWithParam<SysCommandCase> {};

TEST_P(SystemCommands, FullScreenSwallowsWindowSwitchingCloseAndScreenSave) {
    const SysCommandCase& c = GetParam();
    StartedSaver started(c.mode);
    SaverProbe& saver = *started.saver;
    HWND window = saver.MainWindow();
    ASSERT_TRUE(window);
    // Commands that are not swallowed really take effect on the window, so the result and the
    // window's survival are checked for swallowed ones alone.
    const LRESULT result = SendMessageW(window, WM_SYSCOMMAND, c.command, 0);
    EXPECT_EQ(saver.ReachedDefault(WM_SYSCOMMAND, c.command), !c.swallowed);
    if (c.swallowed) {
        EXPECT_EQ(result, 0);
        // This matters most for SC_CLOSE, where default handling would have closed the window.
        EXPECT_TRUE(IsWindow(window));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SystemCommands,
    testing::Values(SysCommandCase{"FullScreenScreenSave", 's', SC_SCREENSAVE, true},
                    SysCommandCase{"FullScreenClose", 's', SC_CLOSE, true},
                    SysCommandCase{"FullScreenNextWindow", 's', SC_NEXTWINDOW, true},
                    SysCommandCase{"FullScreenPrevWindow", 's', SC_PREVWINDOW, true},
                    // The low four bits belong to the system and do not change the command.
                    SysCommandCase{"FullScreenCloseFromKeyboard", 's', SC_CLOSE | 0x0002, true},
                    SysCommandCase{"FullScreenMinimize", 's', SC_MINIMIZE, false},
                    SysCommandCase{"TestWindowScreenSave", 't', SC_SCREENSAVE, false},
                    SysCommandCase{"TestWindowNextWindow", 't', SC_NEXTWINDOW, false},
                    SysCommandCase{"PreviewScreenSave", 'p', SC_SCREENSAVE, false}),
    [](const testing::TestParamInfo<SysCommandCase>& info) { return info.param.name; });

// A result of 1 for WM_SETCURSOR tells Windows that the cursor has been dealt with, so the class
// cursor is not put back. The two blocks make sure that the full-screen saver is gone before the
// test window starts.
TEST(WindowMessages, CursorHiddenOnlyInFullScreen) {
    {
        StartedSaver started('s');
        EXPECT_EQ(SendMessageW(started.saver->MainWindow(), WM_SETCURSOR, 0, HTCLIENT), 1);
        EXPECT_FALSE(started.saver->ReachedDefault(WM_SETCURSOR, 0));
    }
    {
        StartedSaver started('t');
        SendMessageW(started.saver->MainWindow(), WM_SETCURSOR, 0, HTCLIENT);
        EXPECT_TRUE(started.saver->ReachedDefault(WM_SETCURSOR, 0));
    }
}

// A nonzero answer to WM_ERASEBKGND claims that the background is done. Default handling would
// paint the class brush instead, so the test also checks that the message did not get that far.
TEST(WindowMessages, BackgroundIsNeverErased) {
    for (char mode : {'s', 't', 'p'}) {
        StartedSaver started(mode);
        HDC dc = GetDC(started.saver->MainWindow());
        EXPECT_EQ(SendMessageW(started.saver->MainWindow(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1) << mode;
        ReleaseDC(started.saver->MainWindow(), dc);
        EXPECT_FALSE(started.saver->ReachedDefault(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc))) << mode;
    }
}

// The probe hands out nextMediaEvent as the fetched event and records what the host passes on. A
// failed fetch is passed on too, as -1, so two notifications give two entries.
TEST(WindowMessages, MediaNotificationPassesThePendingEventOn) {
    StartedSaver started('t');
    SaverProbe& saver = *started.saver;
    saver.nextMediaEvent = 1;  // EC_COMPLETE
    SendMessageW(saver.MainWindow(), WM_APP, 0, 0);
    saver.nextMediaEvent = -1;  // nothing could be fetched
    SendMessageW(saver.MainWindow(), WM_APP, 0, 0);
    EXPECT_EQ(saver.mediaEvents, (std::vector<long>{1, -1}));
}

// ---- Start-up -----------------------------------------------------------------------------

TEST(StartUp, TestWindowHasA600By400ClientAreaAt50_50) {
    StartedSaver started('t', true);
    SaverProbe& saver = *started.saver;
    EXPECT_EQ(saver.Mode(), SaverMode::Windowed);
    EXPECT_FALSE(saver.InErrorMode()) << std::hex << saver.ErrorCode();
    HWND window = saver.MainWindow();
    ASSERT_TRUE(window);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right - client.left, 600);
    EXPECT_EQ(client.bottom - client.top, 400);
    POINT origin{0, 0};
    // The client area's corner is converted, not the window's: the frame and caption lie outside
    // (50, 50).
    ClientToScreen(window, &origin);
    EXPECT_EQ(origin.x, 50);
    EXPECT_EQ(origin.y, 50);
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    // WS_CAPTION is made of two style bits, so the masked value is compared with the full set
    // instead of being tested for nonzero.
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE),
              WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE);
    EXPECT_EQ(style & WS_MAXIMIZEBOX, 0);
    EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
    EXPECT_EQ(gwtest::WindowClassName(window), L"D3DSaverWndClass");
    EXPECT_EQ(gwtest::WindowText(window), L"Screen Saver");
    EXPECT_EQ(saver.Screen(0).window, window);
    EXPECT_EQ(saver.DrawingRect().right, 600);
    EXPECT_EQ(saver.DrawingRect().bottom, 400);
    EXPECT_NE(saver.Direct3D(), nullptr);
    EXPECT_EQ(saver.loadSettingsCalls, 1);
    EXPECT_EQ(saver.mediaPlayerCreations, 1);
    EXPECT_EQ(saver.mediaPlayerWindow, window);
}

TEST(StartUp, FullScreenCoversEveryScreenWithATopMostWindow) {
    StartedSaver started('s', true);
    SaverProbe& saver = *started.saver;
    ASSERT_GT(saver.ScreenCount(), 0u);
    ASSERT_TRUE(saver.MainWindow());
    EXPECT_FALSE(saver.InErrorMode()) << std::hex << saver.ErrorCode();
    // Counts the windows met so far. The first belongs to the main window, which has no owner; the
    // later ones must be owned by it.
    int windows = 0;
    for (UINT i = 0; i < saver.ScreenCount(); ++i) {
        const ScreenRecord& screen = saver.Screen(i);
        // A screen record may have no monitor. Such a record gets no window and does not count.
        if (!screen.monitor) {
            EXPECT_EQ(screen.window, nullptr);
            continue;
        }
        ASSERT_TRUE(screen.window) << i;
        RECT rect;
        GetWindowRect(screen.window, &rect);
        EXPECT_TRUE(EqualRect(&rect, &screen.screenRect)) << i;
        EXPECT_TRUE(GetWindowLongW(screen.window, GWL_EXSTYLE) & WS_EX_TOPMOST);
        EXPECT_TRUE(GetWindowLongW(screen.window, GWL_STYLE) & WS_POPUP);
        EXPECT_EQ(GetWindow(screen.window, GW_OWNER), windows == 0 ? nullptr : saver.MainWindow());
        // The count goes up here, after the owner check above, which needs to know whether this is
        // the first window.
        if (windows++ == 0) {
            EXPECT_EQ(screen.window, saver.MainWindow());
        }
    }
    EXPECT_GE(windows, 1);
    EXPECT_EQ(saver.mediaPlayerCreations, 1);
}

TEST(StartUp, ScreensAreTheDesktopsMonitors) {
    SaverProbe saver;
    // The /r switch collects the screens but opens no window, so the records can be examined
    // without covering the desktop.
    saver.StartWindows(L"x.scr /r");
    ASSERT_GE(saver.ScreenCount(), 1u);
    ASSERT_LE(saver.ScreenCount(), 9u);
    int primary = 0;
    std::vector<HMONITOR> seen;
    for (UINT i = 0; i < saver.ScreenCount(); ++i) {
        const ScreenRecord& screen = saver.Screen(i);
        // StartWindows leaves Direct3D out, so no adapter has been matched to the screen yet.
        EXPECT_EQ(screen.adapterIndex, -1);
        EXPECT_EQ(screen.window, nullptr);
        EXPECT_NE(screen.deviceName[0], L'\0');
        if (!screen.monitor) continue;
        // Every monitor of the desktop belongs to exactly one screen (on two monitors side by
        // side too, see scripts/two-monitors.sh).
        EXPECT_EQ(std::count(seen.begin(), seen.end(), screen.monitor), 0) << "screen " << i << " repeats a monitor";
        seen.push_back(screen.monitor);
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        ASSERT_TRUE(GetMonitorInfoW(screen.monitor, &info));
        EXPECT_TRUE(EqualRect(&info.rcMonitor, &screen.screenRect)) << i;
        if (info.dwFlags & MONITORINFOF_PRIMARY) {
            ++primary;
            // Windows places the primary monitor's top left corner at the origin of the virtual
            // desktop.
            EXPECT_EQ(screen.screenRect.left, 0);
            EXPECT_EQ(screen.screenRect.top, 0);
        }
    }
    EXPECT_EQ(primary, 1);
    // Together with the check for repeats, equal counts mean that no monitor of the desktop was
    // missed.
    EXPECT_EQ(seen.size(), static_cast<size_t>(GetSystemMetrics(SM_CMONITORS)));
    EXPECT_EQ(saver.MainWindow(), nullptr);
    EXPECT_EQ(saver.mediaPlayerCreations, 0);
}

TEST(StartUp, PreviewIsAChildFillingItsParentAndWaitsForTheTimer) {
    StartedSaver started('p', true);
    SaverProbe& saver = *started.saver;
    EXPECT_EQ(saver.Mode(), SaverMode::Preview);
    EXPECT_EQ(saver.ParentWindow(), started.parent->window());
    HWND window = saver.MainWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(GetParent(window), started.parent->window());
    EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_CHILD);
    RECT client;
    GetClientRect(window, &client);
    // A client rectangle starts at (0, 0), so right and bottom are the width and height given to
    // the parent in StartedSaver.
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 150);
    // Start has returned, so the wait for the timer must be over.
    EXPECT_FALSE(saver.WaitingForPreviewTimer());
    EXPECT_FALSE(saver.InErrorMode()) << std::hex << saver.ErrorCode();
    EXPECT_EQ(saver.mediaPlayerCreations, 0);
}

// A quit request that arrives while the preview waits for its timer survives the wait.
TEST(StartUp, PreviewHandshakeKeepsAQuitRequest) {
    // The probe is used directly because StartedSaver would drop the quit request that this test
    // looks for. The parent is declared first so that it outlives the saver.
    PreviewParent parent(120, 90);
    SaverProbe saver;
    // Posted before Start, so the request is already pending when the preview begins to wait.
    PostQuitMessage(0);
    saver.Start(L"x.scr " + parent.Switch());
    EXPECT_FALSE(saver.WaitingForPreviewTimer());
    EXPECT_TRUE(TakeQuitMessage());
}

class PreviewWithoutParent : public testing::TestWithParam<const wchar_t*> {};

// Without a usable parent window there is no preview window and so no timer: start-up must not
// wait for one, and the run ends without showing anything.
TEST_P(PreviewWithoutParent, FailsCleanlyInsteadOfWaiting) {
    // Set up before the saver, so that it covers start-up as well as the run.
    gwtest::MessageBoxWatch watch;
    SaverProbe saver;
    saver.StartWindows(GetParam());
    EXPECT_EQ(saver.Mode(), SaverMode::Preview);
    EXPECT_EQ(saver.MainWindow(), nullptr);
    EXPECT_TRUE(saver.InErrorMode());
    EXPECT_EQ(saver.ErrorCode(), E_FAIL);
    EXPECT_FALSE(saver.WaitingForPreviewTimer());
    // Run must return at once with 0 even though no window exists to close, and the scene must not
    // be set up on the way.
    EXPECT_EQ(saver.Run(), 0);
    EXPECT_EQ(saver.initSceneCalls, 0);
    EXPECT_TRUE(watch.Seen().empty());
}

// The rows are a missing handle, a zero handle, a number that should not name a window, and a
// number with too many digits for 64 bits.
INSTANTIATE_TEST_SUITE_P(Table, PreviewWithoutParent,
                         testing::Values(L"x.scr /p", L"x.scr /p 0", L"x.scr /p:4000000",
                                         L"x.scr /p 99999999999999999999999"));

// ---- Running ------------------------------------------------------------------------------

TEST(Run, TestWindowClosedEndsTheLoopAfterShuttingDown) {
    StartedSaver started('t', true);
    SaverProbe& saver = *started.saver;
    // Posted, not sent: the message waits in the queue until the loop inside Run fetches it, so
    // the scene is set up first. Sending it would close the window before Run began.
    PostMessageW(saver.MainWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(saver.Run(), 0);
    EXPECT_EQ(saver.initSceneCalls, 1);
    EXPECT_EQ(saver.shutdownSceneCalls, 1);
    EXPECT_FALSE(IsWindow(saver.MainWindow()));
    // Leaving the loop also releases Direct3D.
    EXPECT_EQ(saver.Direct3D(), nullptr);
}

TEST(Run, ConfigureInErrorModeShowsTheMessageBoxInsteadOfTheDialog) {
    gwtest::MessageBoxWatch watch;
    SaverProbe saver;
    saver.StartWindows(L"x.scr /c");
    // The error is recorded by hand before Run, so the test does not depend on what the machine
    // supports.
    saver.RecordError(SAVER_E_NODIRECT3D);
    EXPECT_EQ(saver.Run(), 0);
    const auto seen = watch.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, L"Screen Saver");
    EXPECT_EQ(seen[0].text, L"Direct3D 8.0 could not be initialized.  Please install the latest version of DirectX.");
}

// A timer callback gets no pointer of the caller's own, so the picture and the tick count are
// passed through globals. Both are set before the timer starts.
gwtest::GdiPicture* g_errorBoxCapture = nullptr;
int g_errorBoxTicks = 0;

// Once a few error frames have run, copies the window and closes it.
void CALLBACK CaptureAndCloseAfterAFewFrames(HWND window, UINT, UINT_PTR id, DWORD) {
    // The first three ticks return here and the fourth takes the picture. At 100 ms a tick this
    // leaves roughly 400 ms for error frames to be drawn.
    if (++g_errorBoxTicks < 4) return;
    // The timer is stopped first, so that a further tick cannot copy the window a second time.
    KillTimer(window, id);
    HDC dc = GetDC(window);
    // The size matches both the picture and the test window's client area, so picture coordinates
    // equal client coordinates.
    BitBlt(g_errorBoxCapture->dc(), 0, 0, 600, 400, dc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
    // Posting lets this callback return before the loop handles the close.
    PostMessageW(window, WM_CLOSE, 0, 0);
}

// In error mode the loop shows the bouncing box with the error's text instead of frames.
TEST(Run, ErrorModeShowsTheErrorBoxInTheTestWindow) {
    // Started without Direct3D, so the error recorded next is what puts the host into error mode.
    StartedSaver started('t');
    SaverProbe& saver = *started.saver;
    saver.RecordError(SAVER_E_NOCOMPATIBLEDEVICES);

    gwtest::GdiPicture picture(600, 400);
    g_errorBoxCapture = &picture;
    g_errorBoxTicks = 0;
    // The callback runs when the host's loop dispatches WM_TIMER, so nothing is captured until Run
    // is under way.
    SetTimer(saver.MainWindow(), 77, 100, CaptureAndCloseAfterAFewFrames);
    EXPECT_EQ(saver.Run(), 0);
    // The picture is a local variable; the global must not keep pointing at it after the test.
    g_errorBoxCapture = nullptr;
    // The file is left for people to look at. The checks below read the picture in memory, so a
    // failed save does not change the result.
    picture.Save(gwtest::GdiPicture::ArtefactPath(L"error_box_test_window.png"));

    EXPECT_EQ(saver.initSceneCalls, 0);
    EXPECT_EQ(saver.shutdownSceneCalls, 1);
    EXPECT_EQ(std::wstring(saver.ErrorText()), L"Could not find any compatible Direct3D devices.");
    const ErrorBox& box = saver.Screen(0).errorBox;
    EXPECT_FLOAT_EQ(box.width, 300);
    EXPECT_FLOAT_EQ(box.height, 150);
    // The box turns round at the edges, so the sign of each speed depends on when the run stopped;
    // the size does not.
    EXPECT_FLOAT_EQ(std::abs(box.speedX), 60);
    EXPECT_FLOAT_EQ(std::abs(box.speedY), 20);

    // The window shows the box (window colour) where it stands and black far from it.
    const RECT at = box.Rect();
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    // Both samples lie a few pixels inside opposite corners of the box. With a box from (100, 50)
    // to (400, 200) they are (104, 54) and (394, 194).
    EXPECT_EQ(picture.Pixel(at.left + 4, at.top + 4), window);
    EXPECT_EQ(picture.Pixel(at.right - 6, at.bottom - 6), window);
    EXPECT_EQ(picture.Pixel(2, 2), RGB(0, 0, 0));
    EXPECT_EQ(picture.Pixel(597, 397), RGB(0, 0, 0));
}

}  // namespace
