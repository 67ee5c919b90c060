// The built program saving two monitors side by side (scripts/two-monitors.sh: 1024 x 768 with
// 800 x 600 on its right). Each monitor's area of the desktop is looked at on its own. Without
// a second monitor these tests are skipped.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "document/DocResManager.h"
#include "document/StreamWriter.h"
#include "layers/Light2D.h"
#include "objects3d/Array3DIn2D.h"
#include "scene/SlideContainer.h"
#include "scene/SlideShow.h"
#include "tests/e2e/FrameWatch.h"
#include "tests/e2e/Picture.h"
#include "tests/e2e/ProgramResource.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/e2e/SaverCopy.h"
#include "tests/e2e/StoredSettingOverride.h"
#include "tests/particles/OldestFlow.h"
#include "tests/platform/PictureBytes.h"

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

// A document written the way an old authoring version wrote it: its flow's sprite part of the
// first layout carries its picture inline (bright red), and its falling objects name their mesh
// and picture as module resources alone (the common resources' clock and its ivory face, from
// common_res.dll beside the saver). The background is a dark blue picture the document embeds.
std::vector<uint8_t> OldDocument() {
    const std::vector<uint8_t> blue = gwtest::SolidBmp(320, 200, 0x102040);
    const std::vector<uint8_t> red = gwtest::SolidBmp(32, 32, 0xFF0000);
    const auto record = [](const std::wstring& path, const std::vector<uint8_t>& bytes) {
        ResourceRecord r;
        r.path = path;
        r.size = static_cast<int32_t>(bytes.size());
        r.data = RecordBytes::CopyOf(bytes.data(), bytes.size());
        return r;
    };
    DS_DocResManager resources(nullptr);
    const LinkKey background = resources.AddRecord(record(L"C:\\old\\night.bmp", blue));
    resources.CollectForWriting(background);

    DS_SlideShow_Light show;
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->FadeIn().Store(0);
    slide->FadeOut().Store(0);
    slide->Display().Store(3600);
    auto layer = std::make_shared<DS_2D_Light>();
    layer->PictureLink().Assign(background);
    slide->SetLayer(layer);
    slide->VisualConstructors().push_back(
        std::make_unique<gwtest::OldestFlow>(std::vector<ResourceRecord>{record(L"C:\\old\\red.bmp", red)}, 30, 24));
    auto clocks = std::make_unique<DS_3D_in_2D_array_Constructor>();
    clocks->Count().Set(8);
    clocks->MeshRecord().module = clocks->TextureRecord().module = L"common_res.dll";
    clocks->MeshRecord().id = 70;
    clocks->TextureRecord().id = 71;
    clocks->Flow().size.Set(70);
    clocks->Flow().direction.Set(270);
    clocks->Flow().speed.Set(10);
    slide->VisualConstructors().push_back(std::move(clocks));
    show.Slides().push_back(slide);

    DS_IOF_W w;
    w.WriteString(L"QRT v 4.0.0");
    show.Write(w);
    resources.Write(w);
    return w.TakeBytes();
}

bool IsRed(uint32_t c) { return Red(c) > 200 && Green(c) < 70 && Blue(c) < 70; }
bool Ivory(uint32_t c) { return Red(c) > 200 && Green(c) > 200 && Blue(c) > 160; }

TEST_F(TwoMonitors, AnOldDocumentShowsItsInlinePicturesAndModuleMeshesOnBoth) {
    TemporaryFolder folder;
    ASSERT_TRUE(folder.ok());
    const std::wstring saverPath = folder.File(L"Old.scr");
    ASSERT_TRUE(CopyFileW(BuiltSaverPath().c_str(), saverPath.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((BuildFolder() + L"\\common_res.dll").c_str(), folder.File(L"common_res.dll").c_str(), FALSE));
    ASSERT_TRUE(ReplaceProgramResource(saverPath, L"DDS", 107, OldDocument()));

    RunningProgram saver(saverPath, L"/s");
    ASSERT_TRUE(saver.started());
    const std::vector<HWND> windows = WaitForSaverWindows(saver, monitors_.size());
    ExpectWindowsCoverTheMonitors(windows);
    if (HasFatalFailure()) return;
    const std::vector<RECT> monitors = monitors_;
    const auto shows = [](const Picture& picture, const RECT& area) {
        return CountWhere(picture, area, IsRed) > 2000 && CountWhere(picture, area, Ivory) > 500;
    };
    const Picture shot = WaitForScreen(saver, VirtualScreen, [&](const Picture& picture) {
        for (const RECT& monitor : monitors)
            if (!shows(picture, InShot(monitor))) return false;
        return true;
    }, kTwoScenesLimitMs);
    shot.SavePng(ArtefactFor("desktop"));
    for (size_t i = 0; i < monitors.size(); ++i) {
        const RECT area = InShot(monitors[i]);
        EXPECT_GT(CountWhere(shot, area, IsRed), 2000u)
            << "monitor " << i + 1 << ": the flow's inline picture";
        EXPECT_GT(CountWhere(shot, area, Ivory), 500u) << "monitor " << i + 1 << ": the module's clock faces";
    }

    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = 'G';
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ(SendInput(2, keys, sizeof(INPUT)), 2u);
    ExpectEndsWithoutWindows(saver);
}

}  // namespace
}  // namespace e2e
