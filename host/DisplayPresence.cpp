#include "host/DisplayPresence.h"

#include <wtsapi32.h>

#include <cstring>

// GUID_CONSOLE_DISPLAY_STATE and GUID_MONITOR_POWER_ON; defined here so that no import library
// has to carry them.
const GUID kConsoleDisplayStateSetting = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
const GUID kMonitorPowerSetting = {0x02731015, 0x4510, 0x4526, {0x99, 0xe6, 0xe5, 0xa1, 0x7e, 0xbd, 0x1a, 0xea}};

namespace {

// The notice's value as a DWORD; false when it carries fewer bytes than that.
bool ReadDword(const POWERBROADCAST_SETTING& setting, DWORD& value) {
    if (setting.DataLength < sizeof(DWORD)) return false;
    std::memcpy(&value, setting.Data, sizeof(DWORD));
    return true;
}

}  // namespace

bool DisplayPresence::OnPowerSetting(const POWERBROADCAST_SETTING& setting) {
    DWORD value = 0;
    if (IsEqualGUID(setting.PowerSetting, kConsoleDisplayStateSetting)) {
        if (!ReadDword(setting, value)) return true;
        consoleStateKnown_ = true;
        consoleState_ = value == 0 ? Displays::Off : value == 2 ? Displays::Dimmed : Displays::On;
        return true;
    }
    if (IsEqualGUID(setting.PowerSetting, kMonitorPowerSetting)) {
        if (!ReadDword(setting, value)) return true;
        monitorPowerOn_ = value != 0;
        return true;
    }
    return false;
}

void DisplayPresence::OnSessionChange(WPARAM event) {
    switch (event) {
        case WTS_SESSION_LOCK:
            locked_ = true;
            break;
        case WTS_SESSION_UNLOCK:
            locked_ = false;
            break;
        case WTS_CONSOLE_DISCONNECT:
        case WTS_REMOTE_DISCONNECT:
            disconnected_ = true;
            break;
        case WTS_CONSOLE_CONNECT:
        case WTS_REMOTE_CONNECT:
            disconnected_ = false;
            break;
        default:
            break;
    }
}

DisplayPresence::Displays DisplayPresence::ConsoleDisplays() const {
    // Windows 8 and later send both notices; the newer one knows about dimming.
    if (consoleStateKnown_) return consoleState_;
    return monitorPowerOn_ ? Displays::On : Displays::Off;
}

bool DisplayPresence::Seen() const { return ConsoleDisplays() == Displays::On && !locked_ && !disconnected_; }

PresenceNotifications::~PresenceNotifications() { Unregister(); }

void PresenceNotifications::Register(HWND window) {
    Unregister();
    if (!window) return;
    // Windows sends each setting's present value at once, so a saver started with the displays
    // already off (or dimmed) learns it straight away.
    consoleDisplay_ = RegisterPowerSettingNotification(window, &kConsoleDisplayStateSetting, DEVICE_NOTIFY_WINDOW_HANDLE);
    monitorPower_ = RegisterPowerSettingNotification(window, &kMonitorPowerSetting, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION)) sessionWindow_ = window;
}

void PresenceNotifications::Unregister() {
    if (consoleDisplay_) UnregisterPowerSettingNotification(consoleDisplay_);
    if (monitorPower_) UnregisterPowerSettingNotification(monitorPower_);
    consoleDisplay_ = monitorPower_ = nullptr;
    if (sessionWindow_) WTSUnRegisterSessionNotification(sessionWindow_);
    sessionWindow_ = nullptr;
}
