/*
 * Runs the modal display-settings dialog, whose controls show and edit the adapter record behind
 * the selected screen tab. Edits go straight into the host's live records and its all-screens
 * flag; OnInit copies both, OK drops the copy and Cancel writes it back. A tab change or a click
 * on the hardware box makes UpdateControls rebuild the display from the records. The free
 * functions pick string resources from an adapter's capabilities, while the wording of tabs and
 * modes comes from template controls inside the dialog.
 */
#include "host/DisplaySettingsDialog.h"

#include <commctrl.h>

#include <cwchar>
#include <string>

#include "host/D3DScreensaver.h"
#include "resources/resource.h"

namespace {

// The text of a dialog control (a template), at most `capacity` characters.
std::wstring ControlText(HWND dialog, int id, int capacity = 128) {
    std::wstring text(static_cast<size_t>(capacity), L'\0');
    const UINT length = GetDlgItemTextW(dialog, id, text.data(), capacity);
    // The capacity includes the terminator, so 128 yields at most 127 characters. A missing
    // control gives length 0 and an empty string.
    text.resize(length);
    return text;
}

// A template with integer fields filled in; only %d fields are expected, anything else in a
// translated template is shown as written rather than read as a format.
std::wstring FillTemplate(const std::wstring& pattern, std::initializer_list<int> values) {
    std::wstring out;
    auto value = values.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == L'%' && i + 1 < pattern.size() && pattern[i + 1] == L'd') {
            // A %d without a value left is dropped: "%d x %d" with {800} becomes "800 x ".
            if (value != values.end()) out += std::to_wstring(*value++);
            ++i;
        } else if (pattern[i] == L'%' && i + 1 < pattern.size() && pattern[i + 1] == L'%') {
            out += L'%';
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// Here capacity excludes the terminator, unlike in ControlText, hence the extra character. A
// missing string resource gives an empty text.
std::wstring LoadText(HINSTANCE module, UINT id, int capacity) {
    std::wstring text(static_cast<size_t>(capacity) + 1, L'\0');
    const int length = LoadStringW(module, id, text.data(), capacity + 1);
    text.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return text;
}

// A control absent from the loaded template is skipped, so the same code can serve both dialog
// resources.
void Enable(HWND dialog, int id, bool enable) {
    if (HWND control = GetDlgItem(dialog, id)) EnableWindow(control, enable ? TRUE : FALSE);
}

}  // namespace

// Usable hardware wins unless the user disabled it, then usable software. With both usable and
// hardware disabled, the result is IDS_CAN_USE_SW.
UINT RenderingTextId(const AdapterRecord* adapter) {
    if (!adapter) return IDS_CANNOT_DISPLAY;
    if (adapter->hasHardware && adapter->hardwareUsable && !adapter->disableHardware) return IDS_CAN_USE_HAL;
    if (adapter->hasSoftware && adapter->softwareUsable) return IDS_CAN_USE_SW;
    return IDS_CANNOT_DISPLAY;
}

// The user's disable switch is tested before hardwareUsable, so disabled hardware gets a HALOFF
// text even when it is also unusable. Hardware that is enabled but unusable, next to usable
// software, gives IDS_RENDER_HAL_NEEDS_SW.
UINT HelpTextId(const AdapterRecord* adapter, bool hasMonitor) {
    if (!adapter || !hasMonitor) return IDS_RENDER_NOHAL_NO_SW;
    const AdapterRecord& a = *adapter;
    if (a.hasHardware) {
        if (a.disableHardware) {
            if (!a.hasSoftware) return IDS_RENDER_HALOFF_NO_SW;
            return a.softwareUsable ? IDS_RENDER_HALOFF_SW : IDS_RENDER_HALOFF_SW_UNUSABLE;
        }
        if (a.hardwareUsable) return IDS_RENDER_HAL;
        if (!a.hasSoftware) return IDS_RENDER_HAL_NO_SW;
        return a.softwareUsable ? IDS_RENDER_HAL_NEEDS_SW : IDS_RENDER_HAL_UNUSABLE;
    }
    if (!a.hasSoftware) return IDS_RENDER_NOHAL_NO_SW;
    return a.softwareUsable ? IDS_RENDER_NOHAL_SW : IDS_RENDER_NOHAL_SW_UNUSABLE;
}

// D3DFMT_R8G8B8 counts as 32 along with the two 32-bit formats; each other format counts as 16.
int ModeBitCount(D3DFORMAT format) {
    return format == D3DFMT_R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ? 32 : 16;
}

DisplaySettingsDialog::DisplaySettingsDialog(CD3DScreensaver& host) : host_(host) {}

int DisplaySettingsDialog::ResourceFor(UINT adapterCount) {
    return adapterCount < 2 ? IDD_DISPLAY_SETTINGS_SINGLE : IDD_DISPLAY_SETTINGS_MULTI;
}

// Blocks until EndDialog, so passing this as the init parameter is enough: the object outlives the
// window. Returns IDOK or IDCANCEL, or the failure value of DialogBoxParamW. The tab class must be
// registered before a template that uses it is created.
INT_PTR DisplaySettingsDialog::Show(HWND owner) {
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_TAB_CLASSES;
    InitCommonControlsEx(&controls);
    HINSTANCE module = host_.InstanceHandle() ? host_.InstanceHandle() : GetModuleHandleW(nullptr);
    return DialogBoxParamW(module, MAKEINTRESOURCEW(ResourceFor(host_.Adapters().Count())), owner,
                           &DisplaySettingsDialog::Procedure, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK DisplaySettingsDialog::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    // Messages such as WM_SETFONT arrive before WM_INITDIALOG, while the stored pointer is still
    // null; they get FALSE, the default handling.
    auto* self = reinterpret_cast<DisplaySettingsDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    return self ? self->Handle(dialog, message, wParam, lParam) : FALSE;
}

INT_PTR DisplaySettingsDialog::Handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            OnInit(dialog);
            return TRUE;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header && header->idFrom == gwdisplay::kScreenTabs && header->code == TCN_SELCHANGE) {
                UpdateControls(dialog);
                return TRUE;
            }
            break;
        }
        case WM_COMMAND:
            OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        default:
            break;
    }
    return FALSE;
}

void DisplaySettingsDialog::OnInit(HWND dialog) {
    if (HWND tabs = GetDlgItem(dialog, gwdisplay::kScreenTabs)) {
        const std::wstring title = ControlText(dialog, gwdisplay::kTabTitleTemplate);
        for (UINT i = 0; i < host_.ScreenCount(); ++i) {
            // Tabs are numbered from 1 on screen, while their index stays the zero-based screen
            // index that SelectedScreen returns.
            std::wstring text = FillTemplate(title, {static_cast<int>(i + 1)});
            TCITEMW item = {};
            item.mask = TCIF_TEXT | TCIF_IMAGE;
            item.iImage = -1;
            item.pszText = text.data();
            SendMessageW(tabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
        }
    }
    // The copy must be taken before the user can change a control, since Cancel restores from it.
    backup_ = host_.Adapters().Records();
    backupAllScreensSame_ = host_.AllScreensSame();
    UpdateControls(dialog);
    CheckDlgButton(dialog, gwdisplay::kReverseOrder, host_.AllScreensSame() != 0 ? BST_CHECKED : BST_UNCHECKED);
}

// No tab control, or no selection (-1), means screen 0.
UINT DisplaySettingsDialog::SelectedScreen(HWND dialog) const {
    HWND tabs = GetDlgItem(dialog, gwdisplay::kScreenTabs);
    if (!tabs) return 0;
    const LRESULT selected = SendMessageW(tabs, TCM_GETCURSEL, 0, 0);
    return selected > 0 ? static_cast<UINT>(selected) : 0;
}

// The result points into the host's live record, so a write through it takes effect at once. It is
// null for a screen out of range or without a valid adapter index.
AdapterRecord* DisplaySettingsDialog::AdapterOf(UINT screen) {
    if (screen >= host_.ScreenCount()) return nullptr;
    const int index = host_.Screen(screen).adapterIndex;
    return host_.Adapters().IsValid(index) ? &host_.Adapters()[static_cast<UINT>(index)] : nullptr;
}

// An out-of-range current kind falls back to kind 0. FillModeList and OnCommand both go through
// here, so the mode index stored in a list item refers to the same list when it is read back.
const DeviceKindRecord* DisplaySettingsDialog::ShownKind(const AdapterRecord& adapter) {
    if (adapter.deviceKinds.empty()) return nullptr;
    const UINT kind = adapter.currentDeviceKind < adapter.deviceKinds.size() ? adapter.currentDeviceKind : 0;
    return &adapter.deviceKinds[kind];
}

void DisplaySettingsDialog::UpdateControls(HWND dialog) {
    const UINT screen = SelectedScreen(dialog);
    const AdapterRecord* adapter = AdapterOf(screen);
    HINSTANCE module = host_.InstanceHandle() ? host_.InstanceHandle() : GetModuleHandleW(nullptr);

    SetDlgItemTextW(dialog, gwdisplay::kAdapterName, screen < host_.ScreenCount() ? host_.Screen(screen).deviceName : L"");
    SetDlgItemTextW(dialog, gwdisplay::kRenderingText, LoadText(module, RenderingTextId(adapter), 200).c_str());

    // This ignores disableHardware on purpose: otherwise ticking the box would grey it out and
    // hardware could not be turned on again.
    const bool hardware = adapter && adapter->hasHardware && adapter->hardwareUsable;
    Enable(dialog, gwdisplay::kDisableHardware, hardware);
    CheckDlgButton(dialog, gwdisplay::kDisableHardware,
                   hardware && adapter->disableHardware ? BST_CHECKED : BST_UNCHECKED);

    // With usable hardware disabled and no usable software, nothing can be drawn: the "nothing"
    // button is shown checked and the choice is greyed. The record's leaveBlack is not touched, so
    // the earlier choice reappears once drawing is possible again.
    const bool drawable =
        adapter && ((adapter->hardwareUsable && !adapter->disableHardware) || adapter->softwareUsable);
    const bool nothing = drawable ? adapter->leaveBlack : true;
    CheckDlgButton(dialog, gwdisplay::kShowOnMonitor, nothing ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(dialog, gwdisplay::kNothingOnMonitor, nothing ? BST_CHECKED : BST_UNCHECKED);
    for (int id : {gwdisplay::kShowOnMonitor, gwdisplay::kNothingOnMonitor, gwdisplay::kUsageGroup})
        Enable(dialog, id, drawable);

    EnableModeControls(dialog, IsDlgButtonChecked(dialog, gwdisplay::kNothingOnMonitor) != BST_CHECKED);
    FillModeList(dialog, adapter);
}

void DisplaySettingsDialog::EnableModeControls(HWND dialog, bool enable) {
    for (int id : {gwdisplay::kModeList, gwdisplay::kModeLabel, gwdisplay::kModeGroup, gwdisplay::kModeNote})
        Enable(dialog, id, enable);
}

// Item data ties each entry to its meaning: -1 for automatic, otherwise the index into the shown
// kind's modes. Without an adapter the list stays empty.
void DisplaySettingsDialog::FillModeList(HWND dialog, const AdapterRecord* adapter) {
    HWND list = GetDlgItem(dialog, gwdisplay::kModeList);
    if (!list) return;
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    if (!adapter) return;
    const std::wstring automatic = ControlText(dialog, gwdisplay::kAutomaticTemplate);
    LRESULT item = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(automatic.c_str()));
    SendMessageW(list, CB_SETITEMDATA, item, static_cast<LPARAM>(-1));
    LRESULT selected = item;
    if (const DeviceKindRecord* kind = ShownKind(*adapter)) {
        const std::wstring pattern = ControlText(dialog, gwdisplay::kModeTemplate);
        for (size_t i = 0; i < kind->modes.size(); ++i) {
            const ModeRecord& mode = kind->modes[i];
            const std::wstring text = FillTemplate(
                pattern, {static_cast<int>(mode.width), static_cast<int>(mode.height), ModeBitCount(mode.format)});
            item = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            SendMessageW(list, CB_SETITEMDATA, item, static_cast<LPARAM>(i));
            // A chosen width of 0 means automatic. The test for selected == 0 lets the first match
            // win while automatic sits at position 0: equal modes at positions 3 and 4 select 3. A
            // chosen mode missing from the list leaves automatic selected.
            if (adapter->chosenWidth != 0 && mode.width == adapter->chosenWidth &&
                mode.height == adapter->chosenHeight && mode.format == adapter->chosenFormat && selected == 0)
                selected = item;
        }
    }
    // CB_SETCURSEL sends no CBN_SELCHANGE, so refilling the list does not write to the record.
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void DisplaySettingsDialog::OnCommand(HWND dialog, int id, int code) {
    AdapterRecord* adapter = AdapterOf(SelectedScreen(dialog));
    switch (id) {
        case gwdisplay::kHelpButton:
            ShowHelp(dialog);
            break;
        case gwdisplay::kDisableHardware:
            // The record must change before UpdateControls runs, because the controls are rebuilt
            // from it.
            if (adapter) adapter->disableHardware = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
            UpdateControls(dialog);
            break;
        case gwdisplay::kShowOnMonitor:
        case gwdisplay::kNothingOnMonitor: {
            const bool nothing = IsDlgButtonChecked(dialog, gwdisplay::kNothingOnMonitor) == BST_CHECKED;
            if (adapter) adapter->leaveBlack = nothing;
            EnableModeControls(dialog, !nothing);
            break;
        }
        case gwdisplay::kModeList: {
            if (code != CBN_SELCHANGE || !adapter) break;
            const LRESULT item = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
            if (item == CB_ERR) break;
            const auto data = static_cast<LONG_PTR>(SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, item, 0));
            const DeviceKindRecord* kind = ShownKind(*adapter);
            // Automatic's -1 fails this test and clears the choice to 0, 0 and D3DFMT_UNKNOWN, the
            // state FillModeList shows as automatic.
            if (data >= 0 && kind && static_cast<size_t>(data) < kind->modes.size()) {
                const ModeRecord& mode = kind->modes[static_cast<size_t>(data)];
                adapter->chosenWidth = mode.width;
                adapter->chosenHeight = mode.height;
                adapter->chosenFormat = mode.format;
            } else {
                adapter->chosenWidth = 0;
                adapter->chosenHeight = 0;
                adapter->chosenFormat = D3DFMT_UNKNOWN;
            }
            break;
        }
        case gwdisplay::kReverseOrder:
            host_.SetAllScreensSame(IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0);
            break;
        // The edits are already in the live records, so accepting them only discards the copy.
        case IDOK:
            backup_.clear();
            EndDialog(dialog, IDOK);
            break;
        // Restores the records of all adapters, not just the selected one. Esc arrives here too,
        // as the dialog manager sends IDCANCEL for it.
        case IDCANCEL:
            host_.Adapters().Records() = backup_;
            host_.SetAllScreensSame(backupAllScreensSame_);
            backup_.clear();
            EndDialog(dialog, IDCANCEL);
            break;
        default:
            break;
    }
}

void DisplaySettingsDialog::ShowHelp(HWND dialog) {
    const UINT screen = SelectedScreen(dialog);
    const bool hasScreen = screen < host_.ScreenCount();
    const AdapterRecord* adapter = AdapterOf(screen);
    HINSTANCE module = host_.InstanceHandle() ? host_.InstanceHandle() : GetModuleHandleW(nullptr);
    // hasScreen is tested first because Screen() does not check its index. A null monitor handle
    // selects the same text as a missing adapter.
    const std::wstring text = LoadText(module, HelpTextId(adapter, hasScreen && host_.Screen(screen).monitor), 500);
    MessageBoxW(dialog, text.c_str(), hasScreen ? host_.Screen(screen).deviceName : L"", MB_OK | MB_ICONINFORMATION);
}
