#pragma once
#include "host/D3DScreensaver.h"

// The Glimmerwick screen saver on top of the host: its title and its registry key.
class CVazodScreensaver : public CD3DScreensaver {
public:
    // The key under HKEY_CURRENT_USER that holds the saver's settings.
    static constexpr const wchar_t* kRegistryKeyPath = L"Software\\Corvantis\\Glimmerwick Maker\\Screensaver\\";

    CVazodScreensaver();
};
