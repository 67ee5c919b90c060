#pragma once
#include <windows.h>

#include <string_view>

#include "host/SaverMode.h"

// What a screen-saver command line asks for: the mode and the window number that follows the
// switch (preview parent, settings owner or password owner; null when absent).
struct SaverCommand {
    SaverMode mode = SaverMode::Configure;
    HWND parentWindow = nullptr;
};

// Reads the whole command line, program name included: "/" or "-", a letter, and for the
// letters A, C and P an optional decimal window number. Only the first switch counts.
SaverCommand ParseSaverCommandLine(std::wstring_view commandLine);
