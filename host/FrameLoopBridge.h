#pragma once
#include "host/DrawUnitClient.h"

class CD3DScreensaver;

// Lets the adapter list and the frame loop work on the host: its screens as a ScreenSet, and its
// virtual operations (the application's overrides) and error mode as a DrawUnitClient.
class FrameLoopBridge final : public DrawUnitClient, public ScreenSet {
public:
    explicit FrameLoopBridge(CD3DScreensaver& host) : host_(host) {}

    HRESULT AcceptDevice(const D3DCAPS9& caps, DWORD behaviorFlags, D3DFORMAT backBufferFormat) override;
    HRESULT AcceptMode(IDirect3DDevice9* device) override;
    void SelectDrawUnit(UINT unitIndex) override;
    HRESULT CreateDeviceResources() override;
    HRESULT RestoreDeviceResources() override;
    HRESULT AdvanceFrame() override;
    HRESULT DrawFrame() override;
    HRESULT ReleaseDeviceResources() override;
    HRESULT DestroyDeviceResources() override;
    void RecordError(HRESULT code) override;
    HRESULT ErrorCode() const override;

    UINT Count() const override;
    HMONITOR Monitor(UINT screen) const override;
    HWND Window(UINT screen) const override;
    int AdapterIndex(UINT screen) const override;
    void SetAdapterIndex(UINT screen, int adapter) override;
    RECT ScreenRect(UINT screen) const override;
    void SetScreenRect(UINT screen, const RECT& rect) override;

private:
    CD3DScreensaver& host_;
};
