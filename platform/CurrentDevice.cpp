#include "platform/CurrentDevice.h"

#include <wrl/client.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/StateFilterDevice.h"

namespace {

// One filter per device seen, with the creation parameters it was first seen with. Filters are
// never freed: pointers to them are held wherever the current device was kept, and a new device
// made at an old one's address finds its filter again (with nothing known, see Filter).
struct FilterEntry {
    std::unique_ptr<StateFilterDevice> filter;
    D3DDEVICE_CREATION_PARAMETERS created{};
};
std::vector<FilterEntry>& Filters() {
    static std::vector<FilterEntry> filters;
    return filters;
}

StateFilterDevice* g_currentDevice = nullptr;

FilterEntry* EntryOfFilter(IDirect3DDevice9* device) {
    for (FilterEntry& entry : Filters())
        if (entry.filter.get() == device) return &entry;
    return nullptr;
}

FilterEntry* EntryOfDevice(IDirect3DDevice9* device) {
    for (FilterEntry& entry : Filters())
        if (entry.filter->Unfiltered() == device) return &entry;
    return nullptr;
}

D3DDEVICE_CREATION_PARAMETERS CreationOf(IDirect3DDevice9* device) {
    D3DDEVICE_CREATION_PARAMETERS created{};
    if (FAILED(device->GetCreationParameters(&created))) created = D3DDEVICE_CREATION_PARAMETERS{};
    return created;
}

// The filter of a real device. A device whose creation parameters differ from those its
// address had before is another device: its filter starts over (a safeguard for owners that
// let a device go without ForgetDeviceState).
StateFilterDevice* Filter(IDirect3DDevice9* device) {
    if (!device) return nullptr;
    if (FilterEntry* entry = EntryOfFilter(device)) return entry->filter.get();
    const D3DDEVICE_CREATION_PARAMETERS created = CreationOf(device);
    if (FilterEntry* entry = EntryOfDevice(device)) {
        if (std::memcmp(&entry->created, &created, sizeof(created)) != 0) {
            entry->filter->ForgetAll();
            entry->created = created;
        }
        return entry->filter.get();
    }
    Filters().push_back({std::make_unique<StateFilterDevice>(device), created});
    return Filters().back().filter.get();
}

}  // namespace

IDirect3DDevice9* CurrentDevice() { return g_currentDevice; }

void SetCurrentDevice(IDirect3DDevice9* device) {
    g_currentDevice = Filter(device);
    // No device current is where tests and the host end a device's use: nothing known may
    // outlive it.
    if (!device)
        for (FilterEntry& entry : Filters()) entry.filter->ForgetAll();
}

IDirect3DDevice9* FilteredDevice(IDirect3DDevice9* device) { return Filter(device); }

IDirect3DDevice9* UnfilteredDevice(IDirect3DDevice9* device) {
    if (FilterEntry* entry = EntryOfFilter(device)) return entry->filter->Unfiltered();
    return device;
}

StateFilterDevice* StateFilterOf(IDirect3DDevice9* device) {
    FilterEntry* entry = device ? EntryOfFilter(device) : nullptr;
    return entry ? entry->filter.get() : nullptr;
}

bool SameDevice(IDirect3DDevice9* a, IDirect3DDevice9* b) { return UnfilteredDevice(a) == UnfilteredDevice(b); }

void ForgetDeviceState(IDirect3DDevice9* device) {
    if (!device) return;
    if (FilterEntry* entry = EntryOfFilter(device)) {
        entry->filter->ForgetAll();
    } else if (FilterEntry* known = EntryOfDevice(device)) {
        known->filter->ForgetAll();
    }
}

bool BackBufferSize(IDirect3DDevice9* device, UINT& width, UINT& height) {
    width = height = 0;
    if (!device) return false;
    // GetBackBuffer adds a reference, which must be released on every path: a back buffer still
    // held makes a later device Reset fail.
    Microsoft::WRL::ComPtr<IDirect3DSurface9> back;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.GetAddressOf()))) return false;
    D3DSURFACE_DESC desc;
    if (FAILED(back->GetDesc(&desc))) return false;
    width = desc.Width;
    height = desc.Height;
    return true;
}
