#pragma once
#include <d3d9.h>

// The device of the monitor being advanced or drawn. The application switches it together with
// the current resource manager before it touches a monitor's scene; it is not owned here.
IDirect3DDevice9* CurrentDevice();
void SetCurrentDevice(IDirect3DDevice9* device);

// The size of the device's back buffer; false (and 0 x 0) without a device or when it cannot be
// asked, for example while the device is lost.
bool BackBufferSize(IDirect3DDevice9* device, UINT& width, UINT& height);
