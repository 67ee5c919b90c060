#pragma once
#include "host/AdapterList.h"
#include "host/AppClock.h"
#include "host/DrawUnit.h"
#include "host/DrawUnitClient.h"

#include <d3d9.h>
#include <wrl/client.h>

#include <vector>

// How the saver draws: one device per monitor, or one windowed device in the preview or test
// window.
enum class UnitLayout { FullScreen, Preview, Windowed };

// The draw units of a saver run and the frame that draws them all: every unit is drawn, then
// every unit is presented, so the monitors flip together. Lost devices are reset with the
// application's device resources released and restored around the reset.
class FrameLoop {
public:
    FrameLoop(DrawUnitClient& client, ScreenSet& screens, AdapterList& adapters, const DeviceOptions& options);

    // Creates a unit for every monitor to be drawn (full screen) or the one windowed unit, then
    // the application's device resources for each. Failures go to the client's error mode.
    void SetUpDrawUnits(UnitLayout layout, IDirect3D9* d3d, HWND mainWindow);
    void SelectUnit(UINT index);
    // One frame on every shown unit. Called only while the host is not in error mode.
    void DrawAllUnits();
    // Full screen: a unit whose monitor left the desktop is not shown until it comes back.
    // Windows says nothing per monitor about a display that is merely switched off, so that
    // is the one per-monitor case known here.
    void CheckMonitors();
    void SetUnitShown(UINT index, bool shown);
    bool AnyUnitShown() const;
    // False when the last frame stopped before presenting (a lost device): the next one must
    // not follow at once.
    bool LastFrameComplete() const { return lastFrameComplete_; }
    // Releases the application's device resources, every device and the Direct3D object.
    void TearDownUnits();

    AppClock& Clock() { return clock_; }
    float AppTime() const { return appTime_; }
    bool Windowed() const { return windowed_; }
    UINT UnitCount() const { return static_cast<UINT>(units_.size()); }
    const DrawUnit& Unit(UINT index) const { return units_[index]; }
    IDirect3DDevice9* CurrentDevice() const { return currentDevice_; }
    const D3DSURFACE_DESC& BackBufferDesc() const { return backBufferDesc_; }
    const RECT& TotalRect() const { return totalRect_; }
    const RECT& CurrentRect() const { return currentRect_; }

private:
    // Both return false when a unit could not be created (the error is recorded).
    bool SetUpFullScreenUnits(DrawUnitFactory& factory);
    bool SetUpWindowedUnit(DrawUnitFactory& factory, UnitLayout layout, HWND mainWindow);
    void ReadBackBufferDesc();
    void PlaceScreens();
    void CreateResources();
    // Brings a unit whose device reports "not reset" back; false when that failed.
    bool ResetUnit(UINT index);
    void EnterErrorModeKeepingCode();

    DrawUnitClient& client_;
    ScreenSet& screens_;
    AdapterList& adapters_;
    const DeviceOptions& options_;
    Microsoft::WRL::ComPtr<IDirect3D9> d3d_;
    std::vector<DrawUnit> units_;
    AppClock clock_;
    float appTime_ = 0.0f;
    bool windowed_ = false;
    bool lastFrameComplete_ = true;
    RECT totalRect_{};
    RECT currentRect_{};
    IDirect3DDevice9* currentDevice_ = nullptr;  // the selected unit's device, owned by the unit
    D3DSURFACE_DESC backBufferDesc_{};
};
