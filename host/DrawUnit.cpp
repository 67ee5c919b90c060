/*
 * Turns the adapter named by a draw unit into a live Direct3D device. Both creation paths pick a
 * device kind, record it in the adapter list as the current one, fill the unit's presentation
 * parameters and end in the same creation step. The full-screen path repeats filling and creating
 * as it walks down the mode list, while the windowed path settles on a back-buffer format first
 * and creates once. The unit's adapter index and the adapter record's window must be set before
 * either path runs, because both are read here and never filled in.
 */
#include "host/DrawUnit.h"

#include "host/AdapterModes.h"
#include "host/SaverErrors.h"
#include "host/ScreenSettings.h"

DrawUnitFactory::DrawUnitFactory(IDirect3D9* d3d, AdapterList& adapters, const DeviceOptions& options,
                                 DeviceAcceptance& acceptance, HWND focusWindow)
    : d3d_(d3d), adapters_(adapters), options_(options), acceptance_(acceptance), focusWindow_(focusWindow) {}

// A hardware kind wins as soon as it is met, wherever it stands in the list, while a software kind
// is only remembered in case the scan finds no hardware. With the kinds {SW, HAL} the result is 1,
// or 0 once disableHardware is set. Kinds of other device types are passed over, and an empty
// result means that nothing qualifies.
std::optional<UINT> DrawUnitFactory::PickDeviceKind(const AdapterRecord& adapter, bool needWindowed) const {
    std::optional<UINT> software;
    for (UINT k = 0; k < adapter.deviceKinds.size(); ++k) {
        const DeviceKindRecord& kind = adapter.deviceKinds[k];
        if (needWindowed && !kind.canDoWindowed) continue;
        if (kind.deviceType == D3DDEVTYPE_HAL && !adapter.disableHardware) return k;
        if (kind.deviceType == D3DDEVTYPE_SW) software = k;
    }
    return software;
}

void DrawUnitFactory::FillFullScreenParams(DrawUnit& unit, const AdapterRecord& adapter, const ModeRecord& mode) const {
    unit.behaviorFlags = mode.behaviorFlags;
    D3DPRESENT_PARAMETERS& pp = unit.presentParams;
    // The same unit is filled again for each fallback attempt, so clearing the structure keeps
    // values of a failed mode from surviving.
    pp = D3DPRESENT_PARAMETERS{};
    pp.BackBufferWidth = mode.width;
    pp.BackBufferHeight = mode.height;
    pp.BackBufferFormat = mode.format;
    pp.BackBufferCount = 1;
    pp.MultiSampleType = D3DMULTISAMPLE_NONE;
    pp.SwapEffect = options_.fullScreenSwapEffect;
    pp.hDeviceWindow = adapter.window;
    pp.Windowed = FALSE;
    pp.EnableAutoDepthStencil = options_.useDepthBuffer;
    pp.AutoDepthStencilFormat = mode.depthFormat;
    pp.Flags = 0;
    pp.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
    // Present waits for the vertical retrace, which limits the frame rate to the refresh rate and
    // avoids tearing.
    pp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
}

HRESULT DrawUnitFactory::CreateAndAccept(DrawUnit& unit, bool acceptMode) {
    // GetAddressOf does not release what the pointer already holds, so a device left from before
    // would leak without this.
    unit.device.Reset();
    // CreateDevice may rewrite the parameters it was given; the unit keeps what it asked for,
    // which is what every later Reset must ask for again.
    D3DPRESENT_PARAMETERS params = unit.presentParams;
    // Without FPU_PRESERVE, Direct3D 9 sets the x87 unit of the calling thread to single precision,
    // and in the 32-bit program (whose doubles are x87 arithmetic) every double from then on keeps
    // only 24 bits: a colour constant parsed from an effect loses its blue channel, and the clock's
    // seconds coarsen as a run goes on.
    HRESULT hr = d3d_->CreateDevice(unit.adapter, unit.deviceType, focusWindow_,
                                    unit.behaviorFlags | D3DCREATE_FPU_PRESERVE, &params, unit.device.GetAddressOf());
    if (FAILED(hr)) {
        unit.device.Reset();
        return hr;
    }
    if (!unit.device) return E_FAIL;
    if (acceptMode) {
        // The application judges the live device here. Its refusal is returned like a failed
        // creation, so the full-screen walk simply moves on to a lower mode.
        hr = acceptance_.AcceptMode(unit.device.Get());
        if (FAILED(hr)) {
            unit.device.Reset();
            return hr;
        }
    }
    return S_OK;
}

HRESULT DrawUnitFactory::CreateFullScreenUnit(DrawUnit& unit) {
    if (!adapters_.IsValid(static_cast<int>(unit.adapter))) return E_FAIL;
    AdapterRecord& adapter = adapters_[unit.adapter];
    if (adapter.deviceKinds.empty()) return E_FAIL;
    std::optional<UINT> kindIndex = PickDeviceKind(adapter, false);
    if (!kindIndex) return SAVER_E_NOHARDWAREDEVICE;
    adapter.currentDeviceKind = *kindIndex;
    DeviceKindRecord& kind = adapter.deviceKinds[*kindIndex];

    unit.screenIndex = adapter.screenIndex;
    unit.deviceType = kind.deviceType;
    kind.currentMode = ChooseStartMode(kind, adapter);
    bool fellBack = false;
    HRESULT hr = E_FAIL;
    // Every fallback step goes to a smaller area or to the same size at a lower depth, so the
    // walk ends; the bound only guards against a mode list that breaks that rule.
    for (size_t attempt = 0; attempt <= kind.modes.size(); ++attempt) {
        const ModeRecord& mode = kind.modes[kind.currentMode];
        FillFullScreenParams(unit, adapter, mode);
        hr = CreateAndAccept(unit, true);
        if (SUCCEEDED(hr)) {
            // A start mode that works leaves the stored choice alone. Without a settings key, the
            // chosen fields stay untouched even after a fallback.
            if (fellBack && !options_.registryKeyPath.empty()) {
                adapter.chosenWidth = mode.width;
                adapter.chosenHeight = mode.height;
                adapter.chosenFormat = mode.format;
                WriteFallbackMode(options_.registryKeyPath, adapter);
            }
            return S_OK;
        }
        // When no lower mode is left, the caller receives the error of the last attempt, not of
        // the first.
        std::optional<UINT> lower = FindLowerMode(kind.modes, kind.currentMode);
        if (!lower) break;
        kind.currentMode = *lower;
        fellBack = true;
    }
    return hr;
}

HRESULT DrawUnitFactory::CreateWindowedUnit(DrawUnit& unit) {
    if (!adapters_.IsValid(static_cast<int>(unit.adapter))) return E_FAIL;
    AdapterRecord& adapter = adapters_[unit.adapter];
    std::optional<UINT> kindIndex = PickDeviceKind(adapter, true);
    if (!kindIndex) return SAVER_E_NOHARDWAREDEVICE;
    adapter.currentDeviceKind = *kindIndex;
    const DeviceKindRecord& kind = adapter.deviceKinds[*kindIndex];

    const D3DFORMAT desktopFormat = adapter.desktopMode.Format;
    // Candidates are tried in order and the first that passes all the checks wins. The desktop's
    // own format leads because presenting it needs no colour conversion.
    const D3DFORMAT candidates[] = {desktopFormat, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A1R5G5B5, D3DFMT_R5G6B5};
    std::optional<D3DFORMAT> backBufferFormat;
    DWORD behavior = 0;
    D3DFORMAT depthFormat = D3DFMT_UNKNOWN;
    for (D3DFORMAT format : candidates) {
        if (FAILED(d3d_->CheckDeviceType(unit.adapter, kind.deviceType, desktopFormat, format, TRUE))) continue;
        // The application's veto on caps and vertex processing applies per format, so a refusal
        // here only moves on to the next candidate.
        std::optional<DWORD> accepted = PickBehavior(kind.caps, format, acceptance_);
        if (!accepted) continue;
        if (options_.useDepthBuffer) {
            std::optional<D3DFORMAT> depth = FindDepthFormat(d3d_, unit.adapter, kind.deviceType, format,
                                                             options_.minDepthBits, options_.minStencilBits);
            // A format without a matching depth buffer is dropped as a whole. The result variables
            // are set only after this check, so a half-accepted format never counts as found.
            if (!depth) continue;
            depthFormat = *depth;
        }
        backBufferFormat = format;
        behavior = *accepted;
        break;
    }
    if (!backBufferFormat) return E_FAIL;

    unit.screenIndex = adapter.screenIndex;
    unit.deviceType = kind.deviceType;
    unit.behaviorFlags = behavior;
    D3DPRESENT_PARAMETERS& pp = unit.presentParams;
    pp = D3DPRESENT_PARAMETERS{};
    // For a windowed device, zero width and height make Direct3D take the size from the client
    // area of hDeviceWindow.
    pp.BackBufferWidth = 0;
    pp.BackBufferHeight = 0;
    pp.BackBufferFormat = *backBufferFormat;
    pp.BackBufferCount = 1;
    pp.MultiSampleType = D3DMULTISAMPLE_NONE;
    pp.SwapEffect = options_.windowedSwapEffect;
    pp.hDeviceWindow = adapter.window;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = options_.useDepthBuffer;
    pp.AutoDepthStencilFormat = depthFormat;
    pp.Flags = 0;
    // Direct3D requires a refresh rate of zero for windowed devices.
    pp.FullScreen_RefreshRateInHz = 0;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    // AcceptMode is not asked for a windowed device; the application's say was taken through
    // PickBehavior above.
    return CreateAndAccept(unit, false);
}
