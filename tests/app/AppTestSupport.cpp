/*
 * Gives the application tests a clean settings key, raw access to its registry values, and a way
 * to drive modal dialogs from the thread they block. RunModalWithAction publishes a PendingAction
 * through g_pending and starts a thread timer; the dialog's own message loop dispatches the ticks,
 * and the first tick that finds a dialog applies the action.
 */
#include "tests/app/AppTestSupport.h"

#include "app/VazodScreensaver.h"

namespace gwtest {

namespace {

struct PendingAction {
    std::function<void(HWND)> action;
    DWORD thread = 0;
    bool done = false;
};
PendingAction* g_pending = nullptr;

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    // A modal dialog disables its owner: the enabled one is the innermost.
    if (std::wstring(className) == L"#32770" && IsWindowVisible(window) && IsWindowEnabled(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK OnTimer(HWND, UINT, UINT_PTR timer, DWORD) {
    if (!g_pending || g_pending->done) return;
    HWND dialog = nullptr;
    EnumThreadWindows(g_pending->thread, &FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog) return;
    // Mark it done and stop the timer before the action: the action may run a message loop of its
    // own, where another tick would apply it twice.
    g_pending->done = true;
    KillTimer(nullptr, timer);
    g_pending->action(dialog);
}

}  // namespace

// Deleting the key is not enough, since the settings held in the process would carry over from the
// previous test.
FreshSettingsKey::FreshSettingsKey() {
    Remove();
    gwsettings::SetKeyPath(CVazodScreensaver::kRegistryKeyPath);
    gwsettings::ForgetPicturePosition();
    gwsettings::ProcessSoundSettings() = gwsettings::SoundSettings{};
}

FreshSettingsKey::~FreshSettingsKey() { Remove(); }

void FreshSettingsKey::Remove() { RegDeleteTreeW(HKEY_CURRENT_USER, CVazodScreensaver::kRegistryKeyPath); }

std::optional<DWORD> StoredValue(const wchar_t* name, const wchar_t* subkey) {
    std::wstring path = CVazodScreensaver::kRegistryKeyPath;
    // The subkey is appended directly because the key path already ends in a backslash.
    if (subkey) path += subkey;
    DWORD value = 0;
    DWORD size = sizeof(value);
    // A value of another registry type fails here too and reads as absent.
    if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

void StoreRawValue(const wchar_t* name, DWORD value) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, CVazodScreensaver::kRegistryKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
}

INT_PTR RunModalWithAction(const std::function<INT_PTR()>& showModal, const std::function<void(HWND)>& action) {
    PendingAction pending{action, GetCurrentThreadId(), false};
    PendingAction* outer = g_pending;
    g_pending = &pending;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, &OnTimer);
    const INT_PTR result = showModal();
    // When no dialog came up, the timer is still running and must not outlive this call.
    if (!pending.done) KillTimer(nullptr, timer);
    // pending lives on this stack frame; restoring the outer one also lets an action call this
    // function again.
    g_pending = outer;
    return result;
}

void PressButton(HWND dialog, int id) {
    // SendMessage returns only after the dialog has handled the press, so a button that opens a
    // modal dialog blocks here until that dialog closes.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

}  // namespace gwtest
