#include "host/ScreenRecord.h"

#include <cwchar>

namespace {

void CopyName(wchar_t (&target)[ScreenRecord::kNameLength], const wchar_t* source) {
    wcsncpy(target, source, ScreenRecord::kNameLength - 1);
    target[ScreenRecord::kNameLength - 1] = L'\0';
}

// The monitor area of an attached device: the primary one always starts at the origin.
bool ReadScreenRect(const DISPLAY_DEVICEW& device, RECT& rect) {
    DEVMODEW settings{};
    settings.dmSize = sizeof(settings);
    if (!EnumDisplaySettingsW(device.DeviceName, ENUM_CURRENT_SETTINGS, &settings)) return false;
    if (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) {
        rect.left = 0;
        rect.top = 0;
    } else {
        rect.left = settings.dmPosition.x;
        rect.top = settings.dmPosition.y;
    }
    rect.right = rect.left + static_cast<LONG>(settings.dmPelsWidth);
    rect.bottom = rect.top + static_cast<LONG>(settings.dmPelsHeight);
    return true;
}

struct MonitorSearch {
    const wchar_t* deviceName;
    HMONITOR monitor = nullptr;
    RECT rect{};
};

BOOL CALLBACK MatchMonitorName(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto& search = *reinterpret_cast<MonitorSearch*>(data);
    MONITORINFOEXW info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(monitor, &info) && wcscmp(info.szDevice, search.deviceName) == 0) {
        search.monitor = monitor;
        search.rect = info.rcMonitor;
        return FALSE;
    }
    return TRUE;
}

// The desktop's monitor of a display device, found by the device's name. The display settings
// alone are not enough: where the system cannot change modes (Wine on Xinerama without XRandR)
// every device reports the first monitor's size at the origin, and its rectangle would then
// lead every screen to the first monitor.
bool FindMonitorOfDevice(const DISPLAY_DEVICEW& device, HMONITOR& monitor, RECT& rect) {
    MonitorSearch search{device.DeviceName};
    EnumDisplayMonitors(nullptr, nullptr, &MatchMonitorName, reinterpret_cast<LPARAM>(&search));
    if (!search.monitor) return false;
    monitor = search.monitor;
    rect = search.rect;
    return true;
}

}  // namespace

UINT EnumerateScreens(std::span<ScreenRecord> records) {
    UINT count = 0;
    DISPLAY_DEVICEW device{};
    device.cb = sizeof(device);
    for (DWORD index = 0; count < records.size() && EnumDisplayDevicesW(nullptr, index, &device, 0); ++index) {
        if (!(device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER)) {
            ScreenRecord& screen = records[count++];
            screen = ScreenRecord{};
            CopyName(screen.deviceName, device.DeviceString);

            DISPLAY_DEVICEW monitor{};
            monitor.cb = sizeof(monitor);
            if (EnumDisplayDevicesW(device.DeviceName, 0, &monitor, 0)) CopyName(screen.monitorName, monitor.DeviceString);

            if (device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) {
                if (!FindMonitorOfDevice(device, screen.monitor, screen.screenRect) &&
                    ReadScreenRect(device, screen.screenRect))
                    screen.monitor = MonitorFromRect(&screen.screenRect, MONITOR_DEFAULTTONULL);
            }
        }
        device = DISPLAY_DEVICEW{};
        device.cb = sizeof(device);
    }
    return count;
}
