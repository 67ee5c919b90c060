#pragma once
#include "host/AdapterRecord.h"
#include "host/DrawUnitClient.h"

#include <optional>
#include <vector>

// Finds the first depth-stencil format that satisfies the minimum depth and stencil bits and
// that the adapter accepts with the given adapter format as render target.
std::optional<D3DFORMAT> FindDepthFormat(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE deviceType,
                                         D3DFORMAT adapterFormat, UINT minDepthBits, UINT minStencilBits);

// The vertex processing to create a device with: pure hardware, hardware, mixed, then software,
// as far as the caps allow, the first one the application accepts for this back-buffer format.
std::optional<DWORD> PickBehavior(const D3DCAPS9& caps, D3DFORMAT backBufferFormat, DeviceAcceptance& acceptance);

// The Direct3D adapters of the machine, read once at start-up.
class AdapterList {
public:
    // Reads every adapter (at most kMaxAdapters): identifier, desktop mode, screen, full-screen
    // modes and the device kinds that can use them. Each matched screen gets its adapter index.
    // Returns E_OUTOFMEMORY when a record cannot be allocated.
    HRESULT Build(IDirect3D9* d3d, ScreenSet& screens, const DeviceOptions& options, DeviceAcceptance& acceptance);

    // The adapter to draw a windowed unit on: the first one of a screen with a usable hardware
    // kind, else the last one with a usable software kind; -1 when none.
    int ChooseBestAdapter(const ScreenSet& screens) const;

    // True when some adapter has a usable hardware or software device kind.
    bool HasCompatibleDevice() const;

    UINT Count() const { return static_cast<UINT>(adapters_.size()); }
    AdapterRecord& operator[](UINT index) { return adapters_[index]; }
    const AdapterRecord& operator[](UINT index) const { return adapters_[index]; }
    bool IsValid(int index) const { return index >= 0 && static_cast<size_t>(index) < adapters_.size(); }
    std::vector<AdapterRecord>& Records() { return adapters_; }
    const std::vector<AdapterRecord>& Records() const { return adapters_; }
    void Clear() { adapters_.clear(); }

private:
    HRESULT ReadAdapter(IDirect3D9* d3d, UINT ordinal, ScreenSet& screens, const DeviceOptions& options,
                        DeviceAcceptance& acceptance);

    std::vector<AdapterRecord> adapters_;
};
