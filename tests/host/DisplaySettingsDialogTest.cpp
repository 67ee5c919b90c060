/*
 * Tests the display settings dialog in two parts: the functions that pick its texts from an
 * adapter's state, and the real dialog driven by window messages. Show blocks until the dialog
 * closes, so WithDialog sets a timer first; the dialog's own message loop delivers it, and
 * RunPendingAction then runs the test's action on the innermost open dialog. That action has to
 * close the dialog, or the test never continues. The dialog edits the adapter records held by
 * DialogHost, and the tests read those same records to see what OK kept and Cancel undid.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "host/DisplaySettingsDialog.h"
#include "resources/resource.h"
#include "tests/host/SaverProbe.h"

namespace {

using gwtest::SaverProbe;
namespace id = gwdisplay;

// ---- What the dialog says about an adapter ----------------------------------------------------

struct HelpCase {
    // The order here is exists, disabled, usable; the table in RenderingLineAndBitCounts uses
    // exists, usable, disabled, so rows cannot be copied from one to the other.
    bool hasHardware, disableHardware, hardwareUsable, hasSoftware, softwareUsable;
    UINT help;
};

// Hardware that is present, enabled and usable settles the text whatever the software state is.
// Otherwise the text depends on why hardware is out (disabled, unusable or absent) and on whether
// software is missing, unusable or ready. The rows without hardware vary its other two flags to
// show that they no longer matter.
TEST(DisplaySettingsTexts, HelpFollowsHardwareAndSoftwareState) {
    const HelpCase cases[] = {
        {true, true, true, false, true, IDS_RENDER_HALOFF_NO_SW},
        {true, true, false, true, false, IDS_RENDER_HALOFF_SW_UNUSABLE},
        {true, true, true, true, true, IDS_RENDER_HALOFF_SW},
        {true, false, true, false, false, IDS_RENDER_HAL},
        {true, false, true, true, true, IDS_RENDER_HAL},
        {true, false, false, false, true, IDS_RENDER_HAL_NO_SW},
        {true, false, false, true, false, IDS_RENDER_HAL_UNUSABLE},
        {true, false, false, true, true, IDS_RENDER_HAL_NEEDS_SW},
        {false, true, true, false, true, IDS_RENDER_NOHAL_NO_SW},
        {false, false, false, true, false, IDS_RENDER_NOHAL_SW_UNUSABLE},
        {false, true, false, true, true, IDS_RENDER_NOHAL_SW},
    };
    for (const HelpCase& c : cases) {
        AdapterRecord adapter;
        adapter.hasHardware = c.hasHardware;
        adapter.disableHardware = c.disableHardware;
        adapter.hardwareUsable = c.hardwareUsable;
        adapter.hasSoftware = c.hasSoftware;
        adapter.softwareUsable = c.softwareUsable;
        EXPECT_EQ(HelpTextId(&adapter, true), c.help)
            << c.hasHardware << c.disableHardware << c.hardwareUsable << c.hasSoftware << c.softwareUsable;
        // A missing monitor outweighs all adapter flags, so this holds for each row, even one with
        // working hardware. It is the same text a null adapter gets below.
        EXPECT_EQ(HelpTextId(&adapter, false), static_cast<UINT>(IDS_RENDER_NOHAL_NO_SW)) << "no monitor";
    }
    EXPECT_EQ(HelpTextId(nullptr, true), static_cast<UINT>(IDS_RENDER_NOHAL_NO_SW));
}

// Hardware is named when it is present, usable and not disabled; failing that, software when it is
// present and usable; failing that, the text says nothing can be displayed. A null adapter counts
// as the last case.
TEST(DisplaySettingsTexts, RenderingLineAndBitCounts) {
    struct Case {
        bool hasHardware, hardwareUsable, disableHardware, hasSoftware, softwareUsable;
        UINT text;
    } cases[] = {
        {true, true, false, false, false, IDS_CAN_USE_HAL},
        {true, true, true, true, true, IDS_CAN_USE_SW},
        {true, false, false, true, true, IDS_CAN_USE_SW},
        {true, true, true, false, false, IDS_CANNOT_DISPLAY},
        {false, false, false, true, false, IDS_CANNOT_DISPLAY},
    };
    for (const Case& c : cases) {
        AdapterRecord adapter;
        adapter.hasHardware = c.hasHardware;
        adapter.hardwareUsable = c.hardwareUsable;
        adapter.disableHardware = c.disableHardware;
        adapter.hasSoftware = c.hasSoftware;
        adapter.softwareUsable = c.softwareUsable;
        EXPECT_EQ(RenderingTextId(&adapter), c.text);
    }
    EXPECT_EQ(RenderingTextId(nullptr), static_cast<UINT>(IDS_CANNOT_DISPLAY));
    // The count is not the storage size of a pixel: R8G8B8 stores 24 bits and counts as 32, while
    // A2R10G10B10 stores 32 and counts as 16.
    for (D3DFORMAT f : {D3DFMT_R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) EXPECT_EQ(ModeBitCount(f), 32);
    for (D3DFORMAT f : {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A2R10G10B10}) EXPECT_EQ(ModeBitCount(f), 16);
}

// ---- The dialog, driven with messages ---------------------------------------------------------

// A host in settings mode whose adapter list is the machine's (one adapter under Xvfb), made
// into two screens with two adapters on request: the second a copy of the first.
class DialogHost : public SaverProbe {
public:
    // Without at least one adapter and one screen there is nothing to copy, so the list is left as
    // it was found. Tests that need two adapters therefore assert the count themselves.
    explicit DialogHost(bool twoAdapters) {
        Start(L"Glimmerwick.scr /c");
        if (!twoAdapters || adapters_.Count() == 0 || screenCount_ == 0) return;
        if (adapters_.Count() >= 2) return;  // the two-monitor rig has them already
        screens_[1] = ScreenRecord{};
        wcscpy(screens_[1].deviceName, L"Second adapter");
        // Sharing the first screen's handle means the second screen has a monitor whenever the
        // first one does.
        screens_[1].monitor = screens_[0].monitor;
        screens_[1].adapterIndex = 1;
        screenCount_ = 2;
        // Screen and adapter refer to each other by index, so the copy must get screenIndex 1 to
        // match the adapterIndex 1 set above; left at the copied value it would still point to the
        // first screen.
        AdapterRecord second = adapters_[0];
        second.screenIndex = 1;
        adapters_.Records().push_back(second);
    }
};

// The buffer starts zeroed, so a control that does not exist gives an empty string. Text beyond
// 599 characters would be cut.
std::wstring Text(HWND dialog, int control) {
    wchar_t text[600] = {};
    GetDlgItemTextW(dialog, control, text, 600);
    return text;
}

// Loads from the running test program's own resources, so the string table has to be linked into
// it. An unknown id gives an empty string.
std::wstring StringTableText(UINT id) {
    wchar_t text[600] = {};
    LoadStringW(GetModuleHandleW(nullptr), id, text, 600);
    return text;
}

std::vector<std::wstring> ModeEntries(HWND dialog) {
    std::vector<std::wstring> entries;
    const LRESULT count = SendDlgItemMessageW(dialog, id::kModeList, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        // CB_GETLBTEXT takes no buffer length, so this array must stay larger than the longest
        // mode entry, terminator included.
        wchar_t text[100] = {};
        SendDlgItemMessageW(dialog, id::kModeList, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
    }
    return entries;
}

// A control that does not exist counts as disabled.
bool Enabled(HWND dialog, int control) { return IsWindowEnabled(GetDlgItem(dialog, control)) != FALSE; }

// Sends WM_COMMAND to the dialog itself and returns when the dialog has handled it, so callers can
// check the effect on the next line.
void Click(HWND dialog, int control) {
    HWND button = GetDlgItem(dialog, control);
    // What a click does to an automatic button: its state changes, then the owner hears of it.
    if (control == id::kDisableHardware || control == id::kReverseOrder)
        SendMessageW(button, BM_SETCHECK, IsDlgButtonChecked(dialog, control) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED,
                     0);
    // CheckRadioButton clears the other buttons in the id range between its two bounds, so
    // selecting one of the pair deselects the other.
    if (control == id::kShowOnMonitor || control == id::kNothingOnMonitor)
        CheckRadioButton(dialog, id::kShowOnMonitor, id::kNothingOnMonitor, control);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// CB_SETCURSEL does not notify the owner, so the CBN_SELCHANGE a user's choice would cause is sent
// by hand. Entry 0 is Automatic, and entry n stands for mode n - 1.
void ChooseMode(HWND dialog, LRESULT entry) {
    SendDlgItemMessageW(dialog, id::kModeList, CB_SETCURSEL, entry, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id::kModeList, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id::kModeList)));
}

// TCM_SETCURSEL changes the tab without sending TCN_SELCHANGE, so the dialog would keep showing
// the old screen without the second message.
void ChooseTab(HWND dialog, int tab) {
    HWND tabs = GetDlgItem(dialog, id::kScreenTabs);
    SendMessageW(tabs, TCM_SETCURSEL, tab, 0);
    NMHDR header{tabs, static_cast<UINT_PTR>(id::kScreenTabs), static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(dialog, WM_NOTIFY, id::kScreenTabs, reinterpret_cast<LPARAM>(&header));
}

// "#32770" is the window class of Windows dialogs, message boxes included. Returning FALSE stops
// the enumeration at the first match, so the handle stored through found is not overwritten.
BOOL CALLBACK FindEnabledDialog(HWND window, LPARAM found) {
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    if (std::wstring(name) == L"#32770" && IsWindowVisible(window) && IsWindowEnabled(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// A timer procedure gets no user pointer, so the action reaches it through this global. It points
// to an object owned by WithDialog's caller, and it is null when no action is waiting.
const std::function<void(HWND)>* g_pendingAction = nullptr;

void CALLBACK RunPendingAction(HWND, UINT, UINT_PTR timer, DWORD) {
    if (!g_pendingAction) return;
    // A modal dialog disables its owner: the enabled one is the innermost.
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindEnabledDialog, reinterpret_cast<LPARAM>(&dialog));
    // The dialog may not be visible yet. The timer is left running, so the search is repeated on
    // the next tick, about 50 ms later.
    if (!dialog) return;
    // Both the timer and the pointer are cleared before the action runs. The action may open
    // another modal dialog, whose message loop would deliver further ticks and start the same
    // action a second time.
    KillTimer(nullptr, timer);
    const auto* action = g_pendingAction;
    g_pendingAction = nullptr;
    (*action)(dialog);
}

// Runs a modal call; once its dialog is up, action runs on it (and is expected to close it).
INT_PTR WithDialog(const std::function<INT_PTR()>& modal, const std::function<void(HWND)>& action) {
    // Calls can be nested, as in the help test, so the outer pointer is put back at the end. It is
    // null if the outer action has already started.
    const auto* outer = g_pendingAction;
    g_pendingAction = &action;
    // With no window given, SetTimer ignores the id passed in and returns a new one, which keeps
    // the timers of nested calls apart.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, &RunPendingAction);
    const INT_PTR result = modal();
    // The pointer still being this action means the modal call returned before the action ran. The
    // timer must go then, because nothing else would stop it.
    if (g_pendingAction == &action) KillTimer(nullptr, timer);
    g_pendingAction = outer;
    return result;
}

TEST(DisplaySettingsDialog, OneAdapterShowsScreenOneWithoutTabsAndKeepsAChosenMode) {
    DialogHost host(false);
    ASSERT_FALSE(host.InErrorMode());
    if (host.Adapters().Count() != 1) GTEST_SKIP() << "these cases are for one adapter";
    const AdapterRecord& adapter = host.Adapters()[0];
    ASSERT_FALSE(adapter.deviceKinds.empty());
    const std::vector<ModeRecord>& modes = adapter.deviceKinds[0].modes;
    ASSERT_GE(modes.size(), 1u);
    // With five modes, last is 4 and the dialog entry chosen is 5, since Automatic takes entry 0.
    const size_t last = modes.size() - 1;  // the mode chosen below: the list's last entry
    DisplaySettingsDialog display(host);

    std::vector<std::wstring> entries;
    std::wstring caption, name, rendering;
    bool hasTabs = true, modeListEnabled = false;
    // The action stores what it sees, and the fatal checks come after the dialog has closed. An
    // ASSERT inside the lambda would leave only the lambda, skip the closing click and keep Show
    // waiting.
    EXPECT_EQ(WithDialog([&] { return display.Show(nullptr); },
                         [&](HWND dialog) {
                             wchar_t text[100] = {};
                             GetWindowTextW(dialog, text, 100);
                             caption = text;
                             hasTabs = GetDlgItem(dialog, id::kScreenTabs) != nullptr;
                             name = Text(dialog, id::kAdapterName);
                             rendering = Text(dialog, id::kRenderingText);
                             entries = ModeEntries(dialog);
                             modeListEnabled = Enabled(dialog, id::kModeList);
                             ChooseMode(dialog, static_cast<LRESULT>(last + 1));
                             Click(dialog, IDOK);
                         }),
              IDOK);
    EXPECT_EQ(caption, L"Display Settings");
    EXPECT_FALSE(hasTabs);
    EXPECT_EQ(name, host.Screen(0).deviceName);
    EXPECT_EQ(rendering, StringTableText(RenderingTextId(&adapter)));
    EXPECT_TRUE(modeListEnabled);
    ASSERT_EQ(entries.size(), modes.size() + 1);
    EXPECT_EQ(entries[0], L"Automatic");
    // An entry reads like "1024 by 768, 32 bit color". The order must be that of the mode list,
    // because the chosen entry is turned back into a mode by its position.
    for (size_t i = 0; i < modes.size(); ++i)
        EXPECT_EQ(entries[i + 1], std::to_wstring(modes[i].width) + L" by " + std::to_wstring(modes[i].height) + L", " +
                                      std::to_wstring(ModeBitCount(modes[i].format)) + L" bit color");
    // adapter refers to the host's own record, so it shows the dialog's changes without being
    // fetched again.
    EXPECT_EQ(adapter.chosenWidth, modes[last].width);
    EXPECT_EQ(adapter.chosenHeight, modes[last].height);
    EXPECT_EQ(adapter.chosenFormat, modes[last].format);

    // Opened again, the chosen mode is the selected entry; Automatic clears the choice, but
    // Cancel brings it back.
    LRESULT selected = -1;
    EXPECT_EQ(WithDialog([&] { return display.Show(nullptr); },
                         [&](HWND dialog) {
                             selected = SendDlgItemMessageW(dialog, id::kModeList, CB_GETCURSEL, 0, 0);
                             ChooseMode(dialog, 0);
                             // The choice reaches the record while the dialog is still open;
                             // Cancel therefore has to restore the old value, not merely drop a
                             // pending one.
                             EXPECT_EQ(host.Adapters()[0].chosenWidth, 0u);
                             Click(dialog, id::kDisableHardware);
                             Click(dialog, IDCANCEL);
                         }),
              IDCANCEL);
    EXPECT_EQ(selected, static_cast<LRESULT>(last + 1));
    EXPECT_EQ(adapter.chosenWidth, modes[last].width);
    EXPECT_FALSE(adapter.disableHardware);
}

TEST(DisplaySettingsDialog, TwoAdaptersGetATabEachAndCancelRestoresEverything) {
    DialogHost host(true);
    ASSERT_GE(host.Adapters().Count(), 2u);
    // A copy by value; a reference would change along with the dialog and make the comparison
    // after Cancel meaningless.
    const std::vector<AdapterRecord> before = host.Adapters().Records();
    // Fixes the starting value, so that the reverse-order box is expected clear and one click must
    // turn the setting to 1.
    host.SetAllScreensSame(0);
    DisplaySettingsDialog display(host);

    struct Seen {
        std::vector<std::wstring> tabs;
        std::wstring secondName;
        bool modeEnabledAfterNothing = true, modeEnabledAfterShow = false;
        bool reverseChecked = true;
    } seen;
    EXPECT_EQ(WithDialog([&] { return display.Show(nullptr); },
                         [&](HWND dialog) {
                             HWND tabs = GetDlgItem(dialog, id::kScreenTabs);
                             EXPECT_TRUE(tabs) << "no tabs";
                             // Still closes the dialog, since Show would otherwise never return;
                             // the tab count check after it then fails the test.
                             if (!tabs) return Click(dialog, IDCANCEL);
                             const LRESULT count = SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0);
                             for (LRESULT i = 0; i < count; ++i) {
                                 wchar_t text[64] = {};
                                 TCITEMW item = {};
                                 item.mask = TCIF_TEXT;
                                 item.pszText = text;
                                 item.cchTextMax = 64;
                                 SendMessageW(tabs, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
                                 seen.tabs.push_back(text);
                             }
                             seen.reverseChecked = IsDlgButtonChecked(dialog, id::kReverseOrder) == BST_CHECKED;
                             ChooseTab(dialog, 1);
                             seen.secondName = Text(dialog, id::kAdapterName);
                             Click(dialog, id::kNothingOnMonitor);
                             // Joined with "or", so a single control left enabled fails the check.
                             // The opposite check further down uses "and", so a single control
                             // left disabled fails it.
                             seen.modeEnabledAfterNothing = Enabled(dialog, id::kModeList) ||
                                                            Enabled(dialog, id::kModeLabel) ||
                                                            Enabled(dialog, id::kModeGroup) || Enabled(dialog, id::kModeNote);
                             EXPECT_TRUE(host.Adapters()[1].leaveBlack);
                             EXPECT_FALSE(host.Adapters()[0].leaveBlack) << "only the selected screen changes";
                             Click(dialog, id::kShowOnMonitor);
                             seen.modeEnabledAfterShow = Enabled(dialog, id::kModeList) &&
                                                         Enabled(dialog, id::kModeLabel) &&
                                                         Enabled(dialog, id::kModeGroup) && Enabled(dialog, id::kModeNote);
                             // Leaves three changes for Cancel to undo: a black second screen, a
                             // chosen mode and the reversed order.
                             Click(dialog, id::kNothingOnMonitor);
                             ChooseMode(dialog, 1);
                             Click(dialog, id::kReverseOrder);
                             EXPECT_EQ(host.AllScreensSame(), 1u);
                             // Back on the first tab, its own state is shown.
                             ChooseTab(dialog, 0);
                             EXPECT_EQ(IsDlgButtonChecked(dialog, id::kShowOnMonitor), static_cast<UINT>(BST_CHECKED));
                             Click(dialog, IDCANCEL);
                         }),
              IDCANCEL);
    ASSERT_EQ(seen.tabs.size(), host.ScreenCount());
    for (size_t i = 0; i < seen.tabs.size(); ++i) EXPECT_EQ(seen.tabs[i], L"Monitor " + std::to_wstring(i + 1));
    EXPECT_FALSE(seen.reverseChecked);
    EXPECT_EQ(seen.secondName, host.Screen(1).deviceName);
    EXPECT_FALSE(seen.modeEnabledAfterNothing);
    EXPECT_TRUE(seen.modeEnabledAfterShow);
    EXPECT_EQ(host.AllScreensSame(), 0u);
    // Goes through all records, so a change that landed on the wrong adapter would show as well.
    for (size_t i = 0; i < before.size(); ++i) {
        const AdapterRecord& a = host.Adapters()[static_cast<UINT>(i)];
        EXPECT_EQ(a.leaveBlack, before[i].leaveBlack) << i;
        EXPECT_EQ(a.chosenWidth, before[i].chosenWidth) << i;
        EXPECT_EQ(a.chosenFormat, before[i].chosenFormat) << i;
    }

    // OK keeps what was changed.
    EXPECT_EQ(WithDialog([&] { return display.Show(nullptr); },
                         [&](HWND dialog) {
                             ChooseTab(dialog, 1);
                             Click(dialog, id::kNothingOnMonitor);
                             Click(dialog, IDOK);
                         }),
              IDOK);
    EXPECT_TRUE(host.Adapters()[1].leaveBlack);
    EXPECT_FALSE(host.Adapters()[0].leaveBlack);
}

TEST(DisplaySettingsDialog, HelpExplainsTheSelectedScreen) {
    DialogHost host(false);
    ASSERT_GE(host.Adapters().Count(), 1u);
    DisplaySettingsDialog display(host);
    std::wstring caption, text;
    WithDialog([&] { return display.Show(nullptr); },
               [&](HWND dialog) {
                   // Clicking Help blocks inside SendMessageW until the message box closes, so the
                   // box needs an action and a timer of its own. The box disables the settings
                   // dialog, which is how the search for an enabled dialog finds the box instead.
                   WithDialog(
                       [&] {
                           SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id::kHelpButton, BN_CLICKED),
                                        reinterpret_cast<LPARAM>(GetDlgItem(dialog, id::kHelpButton)));
                           // The result is not looked at; the function type merely requires one.
                           return INT_PTR{IDOK};
                       },
                       [&](HWND box) {
                           wchar_t buffer[600] = {};
                           GetWindowTextW(box, buffer, 600);
                           caption = buffer;
                           // The message box's text is its static control 0xFFFF.
                           GetDlgItemTextW(box, 0xFFFF, buffer, 600);
                           text = buffer;
                           // Closes the box, which lets the blocked Help click return; only then
                           // can the Cancel below close the settings dialog.
                           SendMessageW(box, WM_COMMAND, IDOK, 0);
                       });
                   Click(dialog, IDCANCEL);
               });
    EXPECT_EQ(caption, host.Screen(0).deviceName);
    // The expected id comes from HelpTextId itself, so this checks that the dialog passes the
    // right screen and shows the string. Which text is right is covered by the table above.
    EXPECT_EQ(text, StringTableText(HelpTextId(&host.Adapters()[0], host.Screen(0).monitor != nullptr)));
}

}  // namespace
