#pragma once
#include <windows.h>

// Lets the system's password provider change the screen-saver password, owned by the given
// window. Does nothing when the provider is not installed.
void ChangeScreenSaverPassword(HWND owner);
