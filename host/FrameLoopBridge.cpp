/*
 * Passes each call straight on to the host, so the frame loop and the adapter list can drive it
 * through two small interfaces without knowing its class. The bridge holds only a reference:
 * screens, rectangles and error mode stay in the host, which must outlive it. SelectDrawUnit alone
 * does more than forward, as it refreshes the host's rectangles first.
 */
#include "host/FrameLoopBridge.h"

#include "host/D3DScreensaver.h"

HRESULT FrameLoopBridge::AcceptDevice(const D3DCAPS9& caps, DWORD behaviorFlags, D3DFORMAT backBufferFormat) {
    return host_.AcceptDevice(caps, behaviorFlags, backBufferFormat);
}

HRESULT FrameLoopBridge::AcceptMode(IDirect3DDevice9* device) { return host_.AcceptMode(device); }

// Both rectangles come from the frame loop's own current state, not from unitIndex, so the frame
// loop must already have moved to the unit when it calls this.
void FrameLoopBridge::SelectDrawUnit(UINT unitIndex) {
    // The host's drawing rectangles follow the unit being drawn before the application sees it.
    host_.currentDrawingRect_ = host_.frameLoop_.CurrentRect();
    host_.totalDrawingRect_ = host_.frameLoop_.TotalRect();
    host_.SelectDrawUnit(unitIndex);
}

HRESULT FrameLoopBridge::CreateDeviceResources() { return host_.CreateDeviceResources(); }
HRESULT FrameLoopBridge::RestoreDeviceResources() { return host_.RestoreDeviceResources(); }
HRESULT FrameLoopBridge::AdvanceFrame() { return host_.AdvanceFrame(); }
HRESULT FrameLoopBridge::DrawFrame() { return host_.DrawFrame(); }
HRESULT FrameLoopBridge::ReleaseDeviceResources() { return host_.ReleaseDeviceResources(); }
HRESULT FrameLoopBridge::DestroyDeviceResources() { return host_.DestroyDeviceResources(); }
void FrameLoopBridge::RecordError(HRESULT code) { host_.RecordError(code); }
HRESULT FrameLoopBridge::ErrorCode() const { return host_.ErrorCode(); }

UINT FrameLoopBridge::Count() const { return host_.screenCount_; }
// Here and in the accessors below, screen goes into screens_ unchecked and must be less than
// Count().
HMONITOR FrameLoopBridge::Monitor(UINT screen) const { return host_.screens_[screen].monitor; }
HWND FrameLoopBridge::Window(UINT screen) const { return host_.screens_[screen].window; }
int FrameLoopBridge::AdapterIndex(UINT screen) const { return host_.screens_[screen].adapterIndex; }
void FrameLoopBridge::SetAdapterIndex(UINT screen, int adapter) { host_.screens_[screen].adapterIndex = adapter; }
RECT FrameLoopBridge::ScreenRect(UINT screen) const { return host_.screens_[screen].screenRect; }
void FrameLoopBridge::SetScreenRect(UINT screen, const RECT& rect) { host_.screens_[screen].screenRect = rect; }
