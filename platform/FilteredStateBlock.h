#pragma once
#include <d3d9.h>
#include <wrl/client.h>

#include <vector>

#include "platform/DeviceStateCache.h"

class StateFilterDevice;

// A state block handed out by a StateFilterDevice. Apply changes the device's states without
// the filter seeing the sets, so it first makes the filter's record forget what the block
// holds: the entries it recorded, or everything for a block made of a whole state type.
// Capture only reads the device and goes straight through.
//
// The block owns its reference to the real block (which holds the device); GetDevice answers
// the filter, so callers keep drawing through it.
class FilteredStateBlock final : public IDirect3DStateBlock9 {
public:
    // `touched` empty and `whole` set: the block holds every state of its type.
    FilteredStateBlock(Microsoft::WRL::ComPtr<IDirect3DStateBlock9> block, StateFilterDevice& filter,
                       std::vector<DeviceStateCache::Key> touched, bool whole);
    FilteredStateBlock(const FilteredStateBlock&) = delete;
    FilteredStateBlock& operator=(const FilteredStateBlock&) = delete;

    HRESULT WINAPI QueryInterface(REFIID riid, void** object) override;
    ULONG WINAPI AddRef() override;
    ULONG WINAPI Release() override;
    HRESULT WINAPI GetDevice(IDirect3DDevice9** device) override;
    HRESULT WINAPI Capture() override { return block_->Capture(); }
    HRESULT WINAPI Apply() override;

private:
    ~FilteredStateBlock() = default;

    ULONG references_ = 1;
    Microsoft::WRL::ComPtr<IDirect3DStateBlock9> block_;
    StateFilterDevice& filter_;
    std::vector<DeviceStateCache::Key> touched_;
    bool whole_;
};
