#pragma once
#include <windows.h>

// Whether anybody can see what the saver draws, as far as Windows says: the console's displays
// (on, off or dimmed) from the power-setting notices, and the session (locked, or disconnected
// from its display) from the session-change notices. Windows 8 and later report the console
// display state; older systems only whether the monitors have power, which counts until the
// newer notice has been seen once. Until a notice says otherwise, everything counts as seen.
//
// Windows reports these for the console as a whole: a monitor that its own button switched off
// while another stays on looks the same as before to a program, so no notice here is per
// monitor.
class DisplayPresence {
public:
    enum class Displays { On, Off, Dimmed };

    // A PBT_POWERSETTINGCHANGE notice. Returns true when it was one of the settings followed here
    // (whatever its value); a notice too short for its value changes nothing.
    bool OnPowerSetting(const POWERBROADCAST_SETTING& setting);
    // A WM_WTSSESSION_CHANGE event of this session.
    void OnSessionChange(WPARAM event);

    Displays ConsoleDisplays() const;
    bool SessionLocked() const { return locked_; }
    bool SessionDisconnected() const { return disconnected_; }
    // Displays on, and the session unlocked and connected.
    bool Seen() const;

private:
    bool consoleStateKnown_ = false;
    Displays consoleState_ = Displays::On;
    bool monitorPowerOn_ = true;
    bool locked_ = false;
    bool disconnected_ = false;
};

// The notices DisplayPresence follows, registered for one window for as long as this object
// lives (or until Unregister). Registering a second window first gives up the first's.
class PresenceNotifications {
public:
    PresenceNotifications() = default;
    ~PresenceNotifications();
    PresenceNotifications(const PresenceNotifications&) = delete;
    PresenceNotifications& operator=(const PresenceNotifications&) = delete;

    void Register(HWND window);
    void Unregister();
    // What is registered now (for the report of a run: Windows may refuse either).
    bool DisplayNoticesRegistered() const { return consoleDisplay_ || monitorPower_; }
    bool SessionNoticesRegistered() const { return sessionWindow_ != nullptr; }

private:
    HPOWERNOTIFY consoleDisplay_ = nullptr;
    HPOWERNOTIFY monitorPower_ = nullptr;
    HWND sessionWindow_ = nullptr;
};

// The power settings followed (their values are Windows' own).
extern const GUID kConsoleDisplayStateSetting;  // DWORD: 0 off, 1 on, 2 dimmed (Windows 8 and later)
extern const GUID kMonitorPowerSetting;         // DWORD: 0 off, 1 on (Windows Vista and 7)
