#pragma once
#include <windows.h>

#include <span>

#include "host/ErrorBox.h"

// One display device as Windows reports it, with the saver window shown on it.
struct ScreenRecord {
    static constexpr size_t kNameLength = 128;

    wchar_t deviceName[kNameLength] = {};   // the display adapter's description
    wchar_t monitorName[kNameLength] = {};  // the description of its first monitor
    HMONITOR monitor = nullptr;             // null when the device is not part of the desktop
    RECT screenRect = {};                   // desktop coordinates
    int adapterIndex = -1;                  // the Direct3D adapter that drives it; -1 when none
    HWND window = nullptr;                  // the saver window on this screen
    ErrorBox errorBox;
};

// At most this many screens are handled; further display devices are ignored.
constexpr size_t kMaxScreens = 9;

// Fills records with the display devices in Windows' order, mirroring drivers left out, and
// returns how many were written (no more than records.size()).
UINT EnumerateScreens(std::span<ScreenRecord> records);
