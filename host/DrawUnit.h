#pragma once
#include "host/AdapterList.h"
#include "host/DrawUnitClient.h"

#include <d3d9.h>
#include <wrl/client.h>

// One Direct3D device drawing one monitor (or the preview / test window).
struct DrawUnit {
    UINT adapter = 0;  // adapter ordinal, also the index in the adapter list
    int screenIndex = -1;
    D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
    DWORD behaviorFlags = 0;
    Microsoft::WRL::ComPtr<IDirect3DDevice9> device;
    D3DPRESENT_PARAMETERS presentParams{};  // used for creation and for every reset
    bool resourcesCreated = false;
    bool resourcesRestored = false;
    // False while the unit's monitor has nothing to show it on: it is neither drawn nor
    // presented then.
    bool shown = true;
};

// Creates the device of a draw unit on the adapter the unit names, full-screen with a fallback
// to lower modes, or windowed in the adapter's window.
class DrawUnitFactory {
public:
    DrawUnitFactory(IDirect3D9* d3d, AdapterList& adapters, const DeviceOptions& options,
                    DeviceAcceptance& acceptance, HWND focusWindow);

    // Uses the adapter's chosen mode (or the automatic one) and walks down through lower modes
    // while creation fails. A mode reached by falling back is stored as the adapter's choice and
    // written to the registry when a settings key is configured.
    HRESULT CreateFullScreenUnit(DrawUnit& unit);
    HRESULT CreateWindowedUnit(DrawUnit& unit);

private:
    // Index of the device kind to use, preferring hardware unless the user disabled it.
    std::optional<UINT> PickDeviceKind(const AdapterRecord& adapter, bool needWindowed) const;
    void FillFullScreenParams(DrawUnit& unit, const AdapterRecord& adapter, const ModeRecord& mode) const;
    HRESULT CreateAndAccept(DrawUnit& unit, bool acceptMode);

    IDirect3D9* d3d_;
    AdapterList& adapters_;
    const DeviceOptions& options_;
    DeviceAcceptance& acceptance_;
    HWND focusWindow_;
};
