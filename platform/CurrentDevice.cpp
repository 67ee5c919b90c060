#include "platform/CurrentDevice.h"

namespace {
IDirect3DDevice9* g_currentDevice = nullptr;
}

IDirect3DDevice9* CurrentDevice() { return g_currentDevice; }
void SetCurrentDevice(IDirect3DDevice9* device) { g_currentDevice = device; }
