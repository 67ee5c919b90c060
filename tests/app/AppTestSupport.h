#pragma once
#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "app/SettingsStore.h"

namespace gwtest {

// The settings key of the application, emptied before and after a test so that every test
// starts as a fresh user.
class FreshSettingsKey {
public:
    FreshSettingsKey();
    ~FreshSettingsKey();
    static void Remove();
};

// A stored REG_DWORD of the settings key, or nothing when absent.
std::optional<DWORD> StoredValue(const wchar_t* name, const wchar_t* subkey = nullptr);
void StoreRawValue(const wchar_t* name, DWORD value);

// Runs a modal dialog call while, once the dialog is up, action is applied to it on the same
// thread (from inside the dialog's own message loop). The action is expected to end the dialog.
INT_PTR RunModalWithAction(const std::function<INT_PTR()>& showModal, const std::function<void(HWND)>& action);

// Presses a push button of a dialog the way a click does (WM_COMMAND with BN_CLICKED).
void PressButton(HWND dialog, int id);

}  // namespace gwtest
