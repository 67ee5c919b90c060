#pragma once
#include <d3d9.h>

// The device of the monitor being advanced or drawn. The application switches it together with
// the current resource manager before it touches a monitor's scene; it is not owned here.
//
// The current device is handed out behind its state filter (StateFilterDevice): one filter per
// device, kept for the whole process, which leaves out sets of states the device already holds.
// SetCurrentDevice takes the device itself or a filter handed out before; CurrentDevice answers
// the filter. Whoever changes a device's states past its filter (a reset of the device itself)
// or lets a device go calls ForgetDeviceState, so that a new device made at the same address
// starts with nothing known.
IDirect3DDevice9* CurrentDevice();
void SetCurrentDevice(IDirect3DDevice9* device);

// The filter of a device (made on first use), or the filter itself when given one; null for null.
IDirect3DDevice9* FilteredDevice(IDirect3DDevice9* device);
// The real device behind a filter, or the device itself when it has no filter in front.
IDirect3DDevice9* UnfilteredDevice(IDirect3DDevice9* device);
// Whether two device pointers (either filtered or not) name the same device.
bool SameDevice(IDirect3DDevice9* a, IDirect3DDevice9* b);
// The filter when `device` is one handed out here, else null (nothing is made).
class StateFilterDevice;
StateFilterDevice* StateFilterOf(IDirect3DDevice9* device);
// Makes the device's filter (if it has one) forget every state it knew.
void ForgetDeviceState(IDirect3DDevice9* device);

// The size of the device's back buffer; false (and 0 x 0) without a device or when it cannot be
// asked, for example while the device is lost.
bool BackBufferSize(IDirect3DDevice9* device, UINT& width, UINT& height);
