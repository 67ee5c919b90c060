/*
 * Keeps one process-wide device pointer without counting a reference, and reads a device's back
 * buffer size.
 */
#include "platform/CurrentDevice.h"

#include <wrl/client.h>

namespace {
IDirect3DDevice9* g_currentDevice = nullptr;
}

IDirect3DDevice9* CurrentDevice() { return g_currentDevice; }
void SetCurrentDevice(IDirect3DDevice9* device) { g_currentDevice = device; }

bool BackBufferSize(IDirect3DDevice9* device, UINT& width, UINT& height) {
    width = height = 0;
    if (!device) return false;
    // GetBackBuffer adds a reference, which must be released on every path: a back buffer still
    // held makes a later device Reset fail.
    Microsoft::WRL::ComPtr<IDirect3DSurface9> back;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.GetAddressOf()))) return false;
    D3DSURFACE_DESC desc;
    if (FAILED(back->GetDesc(&desc))) return false;
    width = desc.Width;
    height = desc.Height;
    return true;
}
