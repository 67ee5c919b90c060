#pragma once
#include <windows.h>
#include <d3d9.h>

// The application's say in which devices are used. A failed AcceptDevice removes a combination
// of caps, vertex processing and back-buffer format; a failed AcceptMode rejects a device that
// was created.
class DeviceAcceptance {
public:
    virtual ~DeviceAcceptance() = default;
    virtual HRESULT AcceptDevice(const D3DCAPS9& caps, DWORD behaviorFlags, D3DFORMAT backBufferFormat) = 0;
    virtual HRESULT AcceptMode(IDirect3DDevice9* device) = 0;
};

// Everything the frame loop calls into the application, plus the host's error mode.
class DrawUnitClient : public DeviceAcceptance {
public:
    virtual void SelectDrawUnit(UINT unitIndex) = 0;
    virtual HRESULT CreateDeviceResources() = 0;
    virtual HRESULT RestoreDeviceResources() = 0;
    virtual HRESULT AdvanceFrame() = 0;
    virtual HRESULT DrawFrame() = 0;
    virtual HRESULT ReleaseDeviceResources() = 0;
    virtual HRESULT DestroyDeviceResources() = 0;

    // The host's error mode: recording a code enters it for good.
    virtual void RecordError(HRESULT code) = 0;
    virtual HRESULT ErrorCode() const = 0;
};

// The screens the host enumerated, as the device code sees them.
class ScreenSet {
public:
    virtual ~ScreenSet() = default;
    virtual UINT Count() const = 0;
    virtual HMONITOR Monitor(UINT screen) const = 0;
    virtual HWND Window(UINT screen) const = 0;
    virtual int AdapterIndex(UINT screen) const = 0;
    virtual void SetAdapterIndex(UINT screen, int adapter) = 0;
    virtual RECT ScreenRect(UINT screen) const = 0;
    virtual void SetScreenRect(UINT screen, const RECT& rect) = 0;
};
