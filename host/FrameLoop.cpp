/*
 * Makes one Direct3D device per usable screen, or a single one for a window, and takes them
 * through each frame: advance the application once, draw the shown units, then present them.
 * SetUpDrawUnits comes first and TearDownUnits last. The client works on whichever unit was
 * selected last, so SelectUnit precedes its per-unit calls. Two flags on each unit record which
 * resources the client still holds, and set-up and reset failures reach the client as recorded
 * error codes.
 */
#include "host/FrameLoop.h"

#include "host/SaverErrors.h"
#include "platform/CurrentDevice.h"

FrameLoop::FrameLoop(DrawUnitClient& client, ScreenSet& screens, AdapterList& adapters, const DeviceOptions& options)
    : client_(client), screens_(screens), adapters_(adapters), options_(options) {}

void FrameLoop::SetUpDrawUnits(UnitLayout layout, IDirect3D9* d3d, HWND mainWindow) {
    d3d_ = d3d;
    windowed_ = layout != UnitLayout::FullScreen;
    units_.clear();
    // Full-screen set-up stops at kMaxAdapters units, so the list never reallocates while it is
    // filled and references to its units stay valid.
    units_.reserve(kMaxAdapters);
    bool failed = false;
    if (!d3d_) {
        client_.RecordError(SAVER_E_CREATEDEVICE);
        failed = true;
    } else {
        DrawUnitFactory factory(d3d_.Get(), adapters_, options_, client_, mainWindow);
        failed = layout == UnitLayout::FullScreen ? !SetUpFullScreenUnits(factory)
                                                  : !SetUpWindowedUnit(factory, layout, mainWindow);
    }
    PlaceScreens();
    if (!windowed_) {
        // PlaceScreens has just refreshed the rectangles added up here. Screens at
        // (0,0)-(1920,1080) and (1920,0)-(3200,1024) give a total of (0,0)-(3200,1080).
        totalRect_ = RECT{};
        for (const DrawUnit& unit : units_) {
            if (unit.screenIndex < 0) continue;
            RECT screen = screens_.ScreenRect(static_cast<UINT>(unit.screenIndex));
            if (IsRectEmpty(&totalRect_))
                totalRect_ = screen;
            else
                UnionRect(&totalRect_, &totalRect_, &screen);
        }
    }
    // One screen without a device is enough to skip the resources of all units. Units that were
    // created keep their devices, and with both flags still false TearDownUnits asks the client to
    // release nothing for them.
    if (failed) return;
    CreateResources();
}

bool FrameLoop::SetUpFullScreenUnits(DrawUnitFactory& factory) {
    windowed_ = false;
    bool allCreated = true;
    for (UINT screen = 0; screen < screens_.Count() && units_.size() < kMaxAdapters; ++screen) {
        const int index = screens_.AdapterIndex(screen);
        if (!adapters_.IsValid(index)) continue;
        AdapterRecord& adapter = adapters_[static_cast<UINT>(index)];
        // Nothing could draw here: the screen stays black rather than failing the whole saver.
        if (adapter.disableHardware && !adapter.softwareUsable) adapter.leaveBlack = true;
        // A screen skipped here is not a failure: the result stays true and no error is recorded.
        if (adapter.leaveBlack || adapter.deviceKinds.empty()) continue;
        adapter.window = screens_.Window(screen);
        DrawUnit& unit = units_.emplace_back();
        unit.adapter = static_cast<UINT>(index);
        if (FAILED(factory.CreateFullScreenUnit(unit))) {
            // Only the failed unit goes; the remaining screens are still tried, although the
            // result is now false.
            units_.pop_back();
            client_.RecordError(SAVER_E_CREATEDEVICE);
            allCreated = false;
        }
    }
    return allCreated;
}

bool FrameLoop::SetUpWindowedUnit(DrawUnitFactory& factory, UnitLayout layout, HWND mainWindow) {
    windowed_ = true;
    totalRect_ = RECT{};
    if (mainWindow) GetClientRect(mainWindow, &totalRect_);
    // SelectUnit updates this rectangle for full-screen units only, so a window's drawing area has
    // to be set here.
    currentRect_ = totalRect_;
    const int index = adapters_.ChooseBestAdapter(screens_);
    if (index < 0) {
        client_.RecordError(SAVER_E_CREATEDEVICE);
        return false;
    }
    // The factory takes the target window from the adapter record, so it must be there before the
    // device is made.
    adapters_[static_cast<UINT>(index)].window = mainWindow;
    DrawUnit& unit = units_.emplace_back();
    unit.adapter = static_cast<UINT>(index);
    if (FAILED(factory.CreateWindowedUnit(unit))) {
        units_.pop_back();
        client_.RecordError(layout == UnitLayout::Preview ? SAVER_E_NOPREVIEW : SAVER_E_CREATEDEVICE);
        return false;
    }
    return true;
}

// Runs after the devices exist, because a full-screen device can change the display mode and with
// it the monitor's rectangle. A screen without a monitor, or whose query fails, keeps the
// rectangle it had.
void FrameLoop::PlaceScreens() {
    for (UINT screen = 0; screen < screens_.Count(); ++screen) {
        HMONITOR monitor = screens_.Monitor(screen);
        if (!monitor) continue;
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (!GetMonitorInfoW(monitor, &info)) continue;
        screens_.SetScreenRect(screen, info.rcMonitor);
        HWND window = screens_.Window(screen);
        if (!windowed_ && window) {
            const RECT& r = info.rcMonitor;
            SetWindowPos(window, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE);
        }
    }
}

void FrameLoop::CreateResources() {
    for (UINT i = 0; i < units_.size(); ++i) {
        SelectUnit(i);
        DrawUnit& unit = units_[i];
        if (FAILED(client_.CreateDeviceResources())) {
            client_.RecordError(SAVER_E_DEVICERESOURCES);
            // With both flags false, neither release nor destroy is called for this unit later. If
            // only the restore below fails, destroy is still owed.
            continue;
        }
        unit.resourcesCreated = true;
        if (FAILED(client_.RestoreDeviceResources())) {
            client_.RecordError(SAVER_E_DEVICERESOURCES);
            continue;
        }
        unit.resourcesRestored = true;
    }
}

// Sets the device, rectangle and back-buffer description before telling the client, which may read
// them from its callback. An index out of range leaves the previous selection in place.
void FrameLoop::SelectUnit(UINT index) {
    if (index >= units_.size()) return;
    const DrawUnit& unit = units_[index];
    currentDevice_ = unit.device.Get();
    if (!windowed_ && unit.screenIndex >= 0 && static_cast<UINT>(unit.screenIndex) < screens_.Count())
        currentRect_ = screens_.ScreenRect(static_cast<UINT>(unit.screenIndex));
    ReadBackBufferDesc();
    client_.SelectDrawUnit(index);
}

void FrameLoop::ReadBackBufferDesc() {
    // Cleared first, so that a missing device or a failed query leaves zeros and not the previous
    // unit's size.
    backBufferDesc_ = D3DSURFACE_DESC{};
    if (!currentDevice_) return;
    Microsoft::WRL::ComPtr<IDirect3DSurface9> backBuffer;
    if (SUCCEEDED(currentDevice_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.GetAddressOf())) && backBuffer)
        backBuffer->GetDesc(&backBufferDesc_);
}

void FrameLoop::DrawAllUnits() {
    appTime_ = clock_.Seconds();
    // Stays false when a lost device makes the frame return early.
    lastFrameComplete_ = false;
    client_.AdvanceFrame();
    for (UINT i = 0; i < units_.size(); ++i) {
        if (!units_[i].shown) continue;
        SelectUnit(i);
        DrawUnit& unit = units_[i];
        if (!unit.device) continue;
        const HRESULT level = unit.device->TestCooperativeLevel();
        // A lost device cannot be drawn or reset yet; presenting the others alone would let
        // the monitors drift apart, so the whole frame waits.
        if (level == D3DERR_DEVICELOST) return;
        if (level == D3DERR_DEVICENOTRESET && !ResetUnit(i)) {
            // The application's resources of this unit are gone; drawing now could touch them.
            // Error mode takes over on the next loop turn.
            continue;
        }
        client_.DrawFrame();
    }
    // Presenting waits until the drawing is done, so that the monitors change close together. A
    // device lost during Present is noticed by TestCooperativeLevel in the next frame.
    for (UINT i = 0; i < units_.size(); ++i) {
        if (!units_[i].shown) continue;
        SelectUnit(i);
        if (units_[i].device) units_[i].device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    lastFrameComplete_ = true;
}

void FrameLoop::CheckMonitors() {
    if (windowed_) return;
    for (DrawUnit& unit : units_) {
        if (unit.screenIndex < 0 || static_cast<UINT>(unit.screenIndex) >= screens_.Count()) continue;
        // By place, not by handle: a monitor that stays may come back from the change under a
        // new handle, while one that left leaves its place without any monitor.
        const RECT place = screens_.ScreenRect(static_cast<UINT>(unit.screenIndex));
        // If the saver drew at (1920,0)-(3840,1080) and only a monitor at (0,0)-(1920,1080)
        // remains, nothing intersects that place, the lookup gives null and the unit is no longer
        // shown.
        unit.shown = MonitorFromRect(&place, MONITOR_DEFAULTTONULL) != nullptr;
    }
}

void FrameLoop::SetUnitShown(UINT index, bool shown) {
    if (index < units_.size()) units_[index].shown = shown;
}

bool FrameLoop::AnyUnitShown() const {
    for (const DrawUnit& unit : units_)
        if (unit.shown) return true;
    return false;
}

bool FrameLoop::ResetUnit(UINT index) {
    DrawUnit& unit = units_[index];
    if (windowed_ && d3d_ && adapters_.IsValid(static_cast<int>(unit.adapter)))
        d3d_->GetAdapterDisplayMode(unit.adapter, &adapters_[unit.adapter].desktopMode);
    // Reset fails while resources in the default pool are alive, so the client releases them
    // first. Clearing the flag keeps TearDownUnits from releasing them again if the reset fails.
    if (unit.resourcesRestored) {
        client_.ReleaseDeviceResources();
        unit.resourcesRestored = false;
    }
    // Reset may write to the structure it is given; the copy keeps the unit's own parameters
    // unchanged for the next reset.
    D3DPRESENT_PARAMETERS params = unit.presentParams;
    // The reset returns every state to its default behind the device's state filter.
    const HRESULT reset = unit.device->Reset(&params);
    ForgetDeviceState(unit.device.Get());
    if (FAILED(reset)) {
        EnterErrorModeKeepingCode();
        return false;
    }
    // The back buffer was replaced; the application must see the new one's size.
    ReadBackBufferDesc();
    if (FAILED(client_.RestoreDeviceResources())) {
        EnterErrorModeKeepingCode();
        return false;
    }
    unit.resourcesRestored = true;
    return true;
}

void FrameLoop::EnterErrorModeKeepingCode() {
    // An earlier failure keeps its own text; otherwise the general one is shown, under a code
    // that is a failure rather than S_OK.
    const HRESULT code = client_.ErrorCode();
    client_.RecordError(FAILED(code) ? code : E_FAIL);
}

// Undoes set-up in reverse for each unit: restored resources, created resources, then the device.
// The Direct3D object is let go after the last device.
void FrameLoop::TearDownUnits() {
    for (UINT i = 0; i < units_.size(); ++i) {
        SelectUnit(i);
        DrawUnit& unit = units_[i];
        if (unit.resourcesRestored) {
            client_.ReleaseDeviceResources();
            unit.resourcesRestored = false;
        }
        if (unit.resourcesCreated) {
            client_.DestroyDeviceResources();
            unit.resourcesCreated = false;
        }
        // A later device may be made at this one's address: its filter must know nothing.
        ForgetDeviceState(unit.device.Get());
        unit.device.Reset();
    }
    units_.clear();
    // This pointer owns nothing and would dangle now that the devices have been released.
    currentDevice_ = nullptr;
    backBufferDesc_ = D3DSURFACE_DESC{};
    d3d_.Reset();
}
