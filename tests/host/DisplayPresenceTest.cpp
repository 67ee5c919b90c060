/*
 * Replays power-setting and session notices into a DisplayPresence and checks the two answers it
 * derives from them: whether the output counts as seen, and which state the console displays are
 * in. Each table row holds its notices as closures, applies them in order to a fresh object and
 * compares the end state. A separate test covers the return value of OnPowerSetting, which the
 * replay discards. The last test registers PresenceNotifications for a real window.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <wtsapi32.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/DisplayPresence.h"

namespace {

// A notice as Windows lays it out: the setting's GUID, the value's length, then the value.
struct Notice {
    POWERBROADCAST_SETTING setting;
    // POWERBROADCAST_SETTING declares Data as a single byte although values can be longer; this
    // room keeps the bytes behind it inside the same object.
    BYTE rest[8];
};

// All four bytes of the value are copied whatever length says; length goes into DataLength alone.
// A row can thus announce 2 bytes for a complete value, and the notice has to be ignored because
// of its length.
Notice PowerNotice(const GUID& which, DWORD value, DWORD length = sizeof(DWORD)) {
    Notice notice{};
    notice.setting.PowerSetting = which;
    notice.setting.DataLength = length;
    std::memcpy(notice.setting.Data, &value, sizeof(value));
    return notice;
}

using Step = std::function<void(DisplayPresence&)>;
Step Power(const GUID& which, DWORD value, DWORD length = sizeof(DWORD)) {
    // Capturing by copy stores the GUID itself, not the reference, so a step built from a
    // temporary GUID still works when the test replays it later.
    return [=](DisplayPresence& p) {
        const Notice notice = PowerNotice(which, value, length);
        p.OnPowerSetting(notice.setting);
    };
}
Step Session(WPARAM event) {
    return [=](DisplayPresence& p) { p.OnSessionChange(event); };
}

struct PresenceCase {
    const char* name;
    std::vector<Step> steps;
    bool seen;
    DisplayPresence::Displays displays;
};

class Presence : public testing::TestWithParam<PresenceCase> {};

TEST_P(Presence, FollowsTheNotices) {
    const PresenceCase& c = GetParam();
    DisplayPresence presence;
    for (const Step& step : c.steps) step(presence);
    EXPECT_EQ(c.seen, presence.Seen());
    EXPECT_EQ(c.displays, presence.ConsoleDisplays());
}

using D = DisplayPresence::Displays;
const GUID& kConsole = kConsoleDisplayStateSetting;
const GUID& kMonitor = kMonitorPowerSetting;

// A fresh object already answers seen and On, so the rows for ignored notices expect exactly that.
// Session events change what is seen but leave the display state alone, and both have to agree:
// after lock, displays off and unlock, the result is still unseen because the displays are Off.
INSTANTIATE_TEST_SUITE_P(
    Notices, Presence,
    testing::Values(
        PresenceCase{"fresh", {}, true, D::On},
        PresenceCase{"console_off", {Power(kConsole, 0)}, false, D::Off},
        PresenceCase{"console_dimmed", {Power(kConsole, 2)}, false, D::Dimmed},
        PresenceCase{"console_off_then_on", {Power(kConsole, 0), Power(kConsole, 1)}, true, D::On},
        PresenceCase{"monitor_power_off", {Power(kMonitor, 0)}, false, D::Off},
        PresenceCase{"monitor_power_back", {Power(kMonitor, 0), Power(kMonitor, 1)}, true, D::On},
        // Windows 8 and later send both; the console state knows about dimming, the old one not.
        PresenceCase{"both_dimmed", {Power(kMonitor, 1), Power(kConsole, 2)}, false, D::Dimmed},
        PresenceCase{"console_state_wins_once_seen", {Power(kConsole, 1), Power(kMonitor, 0)}, true, D::On},
        PresenceCase{"value_too_short", {Power(kConsole, 0, 2)}, true, D::On},
        PresenceCase{"other_setting", {Power(GUID{0x1234, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}}, 0)}, true, D::On},
        PresenceCase{"locked", {Session(WTS_SESSION_LOCK)}, false, D::On},
        PresenceCase{"unlocked", {Session(WTS_SESSION_LOCK), Session(WTS_SESSION_UNLOCK)}, true, D::On},
        PresenceCase{"console_disconnected", {Session(WTS_CONSOLE_DISCONNECT)}, false, D::On},
        PresenceCase{"remote_disconnected", {Session(WTS_REMOTE_DISCONNECT)}, false, D::On},
        PresenceCase{"reconnected", {Session(WTS_REMOTE_DISCONNECT), Session(WTS_CONSOLE_CONNECT)}, true, D::On},
        PresenceCase{"unlocked_with_displays_off", {Session(WTS_SESSION_LOCK), Power(kConsole, 0),
                                                     Session(WTS_SESSION_UNLOCK)}, false, D::Off},
        PresenceCase{"logon_and_others_change_nothing", {Session(WTS_SESSION_LOGON), Session(WTS_SESSION_REMOTE_CONTROL)},
                     true, D::On}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Presence, OnlyTheFollowedSettingsAreClaimed) {
    DisplayPresence presence;
    EXPECT_TRUE(presence.OnPowerSetting(PowerNotice(kConsole, 1).setting));
    EXPECT_TRUE(presence.OnPowerSetting(PowerNotice(kMonitor, 1).setting));
    EXPECT_FALSE(presence.OnPowerSetting(PowerNotice(GUID{}, 1).setting));
}

// Registering with a real window and giving it up again; Wine accepts both registrations.
TEST(PresenceNotificationsRegistration, RegistersAndUnregistersForAWindow) {
    HWND window = CreateWindowW(L"STATIC", L"presence", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(window);
    {
        PresenceNotifications notifications;
        notifications.Register(window);
        EXPECT_TRUE(notifications.DisplayNoticesRegistered());
        EXPECT_TRUE(notifications.SessionNoticesRegistered());
        notifications.Unregister();
        EXPECT_FALSE(notifications.DisplayNoticesRegistered());
        EXPECT_FALSE(notifications.SessionNoticesRegistered());
        // Registered again and left so on purpose: the destructor runs while registrations are
        // held, and the window has to outlive the block for that.
        notifications.Register(window);
    }
    DestroyWindow(window);
}

}  // namespace
