// The built program as the display control panel starts it: the settings dialog ("/c") with
// its display-settings dialog, and a full-screen saver whose scene resource is damaged.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/FrameWatch.h"
#include "tests/e2e/Picture.h"
#include "tests/e2e/ProgramResource.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/e2e/SaverCopy.h"
#include "tests/e2e/StoredSettingOverride.h"

namespace e2e {
namespace {

constexpr WORD kSceneDocument = 107;
constexpr WORD kLoadingPicture = 5;

// Full screen in error mode: the error box on black on every monitor, no message box, and a key
// still ends the run.
void ExpectErrorBoxOnEveryMonitorAndEndOnInput(const std::wstring& saverPath);

std::wstring TextOf(HWND window) {
    wchar_t text[300] = {};
    GetWindowTextW(window, text, 300);
    return text;
}

bool IsDialogTitled(HWND window, const wchar_t* title) {
    return WindowClassName(window) == L"#32770" && TextOf(window) == title;
}

// Presses a button of another program's dialog the way a click does.
void Press(HWND dialog, int id) { PostMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

std::optional<DWORD> StoredScreenValue(int screen, const wchar_t* name) {
    const std::wstring path =
        L"Software\\Corvantis\\Glimmerwick Maker\\Screensaver\\Screen " + std::to_wstring(screen);
    DWORD value = 0, size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

struct DialogCase {
    const char* name;
    int confirm;  // how the settings dialog is left: IDOK stores, IDCANCEL does not
};

class DisplaySettingsOnTheBuiltProgram : public testing::TestWithParam<DialogCase> {};

// "/c", then "Display Settings...": with one adapter the dialog without tabs, where hardware
// rendering is switched off; with two, one tab per monitor, where the first monitor is left
// black. The settings dialog's OK stores the choice in "Screen 1"; its Cancel stores nothing.
TEST_P(DisplaySettingsOnTheBuiltProgram, ChangesReachTheRegistryOnlyThroughOK) {
    const DialogCase& c = GetParam();
    const bool twoMonitors = GetSystemMetrics(SM_CMONITORS) >= 2;
    const wchar_t* changed = twoMonitors ? L"Leave Black" : L"Disable Hardware";
    // Whatever the run stores is put back afterwards.
    StoredSettingOverride keep(L"Screen 1", changed, 0);
    ASSERT_TRUE(keep.ok());

    RunningProgram program(BuiltSaverPath(), L"/c");
    ASSERT_TRUE(program.started());
    HWND settings = program.WaitForWindow([](HWND w) { return IsDialogTitled(w, L"Glimmerwick"); });
    ASSERT_TRUE(settings) << "no settings dialog";
    PostMessageW(settings, WM_COMMAND, MAKEWPARAM(1006, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(settings, 1006)));
    HWND display = program.WaitForWindow([](HWND w) { return IsDialogTitled(w, L"Display Settings"); });
    ASSERT_TRUE(display) << "no display-settings dialog";

    HWND tabs = GetDlgItem(display, 2000);
    EXPECT_EQ(tabs != nullptr, twoMonitors) << "tabs exactly when there are two adapters";
    if (tabs) {
        EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), GetSystemMetrics(SM_CMONITORS));
    }
    EXPECT_FALSE(TextOf(GetDlgItem(display, 2002)).empty()) << "the adapter's name";
    EXPECT_EQ(TextOf(GetDlgItem(display, 2003)), L"The screen saver can use hardware 3D rendering on this monitor.");
    EXPECT_GE(SendMessageW(GetDlgItem(display, 2011), CB_GETCOUNT, 0, 0), 2) << "Automatic and the modes";
    EXPECT_EQ(SendMessageW(GetDlgItem(display, 2011), CB_GETCURSEL, 0, 0), 0) << "Automatic is chosen";

    Press(display, twoMonitors ? 2008 : 2005);
    Sleep(300);
    if (twoMonitors) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(display, 2011))) << "nothing shown: no mode to choose";
    }
    Press(display, IDOK);
    for (int i = 0; i < 50 && IsWindow(display); ++i) Sleep(100);
    ASSERT_FALSE(IsWindow(display));
    Press(settings, c.confirm);
    const std::optional<DWORD> exitCode = program.WaitForExit();
    ASSERT_TRUE(exitCode) << "the settings dialog did not close";
    EXPECT_EQ(*exitCode, 0u);
    EXPECT_EQ(StoredScreenValue(1, changed), c.confirm == IDOK ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, DisplaySettingsOnTheBuiltProgram,
                         testing::Values(DialogCase{"OK", IDOK}, DialogCase{"Cancel", IDCANCEL}),
                         [](const testing::TestParamInfo<DialogCase>& info) { return info.param.name; });

// A copy of the saver whose scene document breaks off after its first bytes still saves the
// screen: every monitor shows the error box on black, and a key ends the run.
TEST(DamagedSceneFullScreen, ShowsTheErrorBoxOnEveryMonitorAndEndsOnInput) {
    const std::vector<uint8_t> document = ProgramResourceBytes(BuiltSaverPath(), L"DDS", kSceneDocument);
    ASSERT_GT(document.size(), 16u);
    TemporaryFolder folder;
    ASSERT_TRUE(folder.ok());
    const std::wstring saverPath = folder.File(L"Damaged.scr");
    ASSERT_TRUE(CopyFileW(BuiltSaverPath().c_str(), saverPath.c_str(), FALSE));
    ASSERT_TRUE(ReplaceProgramResource(saverPath, L"DDS", kSceneDocument,
                                       std::vector<uint8_t>(document.begin(), document.begin() + 16)));
    ExpectErrorBoxOnEveryMonitorAndEndOnInput(saverPath);
}

// A copy of the saver that carries no scene document at all (its other resources kept) saves
// the screen the same way.
TEST(MissingSceneFullScreen, ShowsTheErrorBoxOnEveryMonitorAndEndsOnInput) {
    TemporaryFolder folder;
    ASSERT_TRUE(folder.ok());
    const std::wstring saverPath = folder.File(L"Sceneless.scr");
    ASSERT_TRUE(CopyProgramWithoutResource(BuiltSaverPath(), saverPath, L"DDS", kSceneDocument));
    EXPECT_TRUE(ProgramResourceBytes(saverPath, L"DDS", kSceneDocument).empty()) << "the copy still has its scene";
    EXPECT_EQ(ProgramResourceBytes(saverPath, L"DDS", kLoadingPicture), ProgramResourceBytes(BuiltSaverPath(), L"DDS", kLoadingPicture))
        << "the copy lost other resources";
    ExpectErrorBoxOnEveryMonitorAndEndOnInput(saverPath);
}

void ExpectErrorBoxOnEveryMonitorAndEndOnInput(const std::wstring& saverPath) {
    SetCursorPos(100, 100);
    RunningProgram saver(saverPath, L"/s");
    ASSERT_TRUE(saver.started());
    ASSERT_TRUE(saver.WaitForWindow(IsSaverWindow));
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const uint32_t boxColour = (GetRValue(window) << 16) | (GetGValue(window) << 8) | GetBValue(window);
    const auto desktop = [] {
        const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
        return RECT{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    };
    const Picture shot = WaitForScreen(saver, desktop, [&](const Picture& picture) {
        return CountWhere(picture, WholeOf(picture), [&](uint32_t c) { return c == boxColour; }) >=
               static_cast<size_t>(GetSystemMetrics(SM_CMONITORS)) * 38000;
    });
    shot.SavePng(ArtefactFor("desktop"));
    const size_t box = CountWhere(shot, WholeOf(shot), [&](uint32_t c) { return c == boxColour; });
    const size_t black = CountWhere(shot, WholeOf(shot), [](uint32_t c) { return Red(c) + Green(c) + Blue(c) < 24; });
    const size_t monitors = static_cast<size_t>(GetSystemMetrics(SM_CMONITORS));
    // One 300 x 150 box per monitor (less its frame and its text), the rest black.
    EXPECT_GE(box, monitors * 38000) << "not every monitor shows its box";
    // The box bounces: a screen grab taken while it is repainted may hold a few pixels of both
    // places, but never a second box.
    EXPECT_LE(box, monitors * 300 * 150 * 21 / 20);
    EXPECT_GE(black + box + monitors * 4000, static_cast<size_t>(shot.Width()) * shot.Height()) << "not black around";
    for (HWND other : saver.Windows()) EXPECT_FALSE(IsMessageBox(other)) << "a message box instead of the box";

    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = 'G';
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ(SendInput(2, keys, sizeof(INPUT)), 2u);
    const std::optional<DWORD> exitCode = saver.WaitForExit();
    ASSERT_TRUE(exitCode) << "the key did not end the saver";
    EXPECT_EQ(*exitCode, 0u);
}

}  // namespace
}  // namespace e2e
