/*
 * Answers Direct3D 9 queries from data the test fills in, without touching a real driver. Each
 * query looks its adapter up through Find, and those that name a device type also ask
 * TypeAvailable before consulting the adapter's lists. CreateDevice records the request, lets the
 * test's callback refuse it and otherwise makes a fake device that shares this object's log.
 * Adapters therefore have to be set up before the code under test starts asking.
 */
#include "tests/support/FakeDirect3D.h"

#include <algorithm>

namespace gwtest {

FakeAdapter::FakeAdapter() {
    halCaps.DeviceType = D3DDEVTYPE_HAL;
    halCaps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    softwareCaps.DeviceType = D3DDEVTYPE_SW;
}

// The seed is added to Data1, so two different seeds give different GUIDs whatever the other
// fields hold.
GUID FakeGuid(unsigned seed) {
    GUID id{};
    id.Data1 = 0x6a7e0000u + seed;
    id.Data2 = 0x1234;
    id.Data3 = 0x5678;
    for (int i = 0; i < 8; ++i) id.Data4[i] = static_cast<unsigned char>(seed * 7 + i);
    return id;
}

// The count starts at 1 and that reference passes to the returned pointer, so releasing the last
// one deletes the object.
Microsoft::WRL::ComPtr<FakeDirect3D9> FakeDirect3D9::Make() {
    Microsoft::WRL::ComPtr<FakeDirect3D9> d3d;
    // ComPtr::Attach of this MinGW version adds a reference; take the new object's own instead.
    *d3d.GetAddressOf() = new FakeDirect3D9();
    return d3d;
}

HRESULT FakeDirect3D9::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IDirect3D9)) {
        *object = static_cast<IDirect3D9*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG FakeDirect3D9::AddRef() { return ++refs_; }

ULONG FakeDirect3D9::Release() {
    // Kept in a local because refs_ is gone once the object has deleted itself.
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

// Null for an ordinal past the end. The pointer goes into the adapters vector, so it holds only
// until the test adds or removes adapters.
const FakeAdapter* FakeDirect3D9::Find(UINT adapter) const {
    return adapter < adapters.size() ? &adapters[adapter] : nullptr;
}

// Any type other than HAL and SW, such as the reference device, counts as unavailable.
bool FakeDirect3D9::TypeAvailable(const FakeAdapter& adapter, D3DDEVTYPE type) const {
    return (type == D3DDEVTYPE_HAL && adapter.hasHal) || (type == D3DDEVTYPE_SW && adapter.hasSoftware);
}

UINT FakeDirect3D9::GetAdapterCount() { return static_cast<UINT>(adapters.size()); }

HRESULT FakeDirect3D9::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* id) {
    const FakeAdapter* a = Find(adapter);
    if (!a || !id) return D3DERR_INVALIDCALL;
    *id = a->identifier;
    return D3D_OK;
}

UINT FakeDirect3D9::GetAdapterModeCount(UINT adapter, D3DFORMAT format) {
    const FakeAdapter* a = Find(adapter);
    if (!a) return 0;
    return static_cast<UINT>(
        std::count_if(a->modes.begin(), a->modes.end(), [&](const D3DDISPLAYMODE& m) { return m.Format == format; }));
}

HRESULT FakeDirect3D9::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) {
    const FakeAdapter* a = Find(adapter);
    if (!a || !out) return D3DERR_INVALIDCALL;
    // The mode index counts only modes of the requested format, matching GetAdapterModeCount. With
    // modes X8R8G8B8, R5G6B5, X8R8G8B8, index 1 of X8R8G8B8 is the third entry.
    UINT seen = 0;
    for (const D3DDISPLAYMODE& m : a->modes) {
        if (m.Format != format) continue;
        if (seen++ == mode) {
            *out = m;
            return D3D_OK;
        }
    }
    return D3DERR_INVALIDCALL;
}

HRESULT FakeDirect3D9::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
    const FakeAdapter* a = Find(adapter);
    if (!a || !mode) return D3DERR_INVALIDCALL;
    *mode = a->desktop;
    return D3D_OK;
}

HRESULT FakeDirect3D9::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                       D3DFORMAT backBufferFormat, WINBOOL windowed) {
    const FakeAdapter* a = Find(adapter);
    if (!a) return D3DERR_INVALIDCALL;
    if (!TypeAvailable(*a, type)) return D3DERR_NOTAVAILABLE;
    const auto contains = [](const std::vector<D3DFORMAT>& list, D3DFORMAT f) {
        return std::find(list.begin(), list.end(), f) != list.end();
    };
    // A windowed device must match the current desktop format but may use a different back buffer,
    // for instance A8R8G8B8 over X8R8G8B8. Full screen accepts only equal formats.
    if (windowed)
        return displayFormat == a->desktop.Format && contains(a->windowedFormats, backBufferFormat)
                   ? D3D_OK
                   : D3DERR_NOTAVAILABLE;
    return displayFormat == backBufferFormat && contains(a->fullScreenFormats, displayFormat) ? D3D_OK
                                                                                              : D3DERR_NOTAVAILABLE;
}

HRESULT FakeDirect3D9::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage, D3DRESOURCETYPE,
                                         D3DFORMAT format) {
    const FakeAdapter* a = Find(adapter);
    if (!a) return D3DERR_INVALIDCALL;
    if (!TypeAvailable(*a, type)) return D3DERR_NOTAVAILABLE;
    // Only depth-stencil usage is checked against a list. Every other usage is accepted for any
    // format once the device type is available.
    if (usage & D3DUSAGE_DEPTHSTENCIL)
        return std::find(a->depthFormats.begin(), a->depthFormats.end(), format) != a->depthFormats.end()
                   ? D3D_OK
                   : D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

// Display and render target formats are ignored: a depth format in the adapter's list matches all
// of them.
HRESULT FakeDirect3D9::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT,
                                              D3DFORMAT depthFormat) {
    const FakeAdapter* a = Find(adapter);
    if (!a) return D3DERR_INVALIDCALL;
    if (!TypeAvailable(*a, type)) return D3DERR_NOTAVAILABLE;
    return std::find(a->depthFormats.begin(), a->depthFormats.end(), depthFormat) != a->depthFormats.end()
               ? D3D_OK
               : D3DERR_NOTAVAILABLE;
}

HRESULT FakeDirect3D9::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
    const FakeAdapter* a = Find(adapter);
    if (!a || !caps) return D3DERR_INVALIDCALL;
    if (!TypeAvailable(*a, type)) return D3DERR_NOTAVAILABLE;
    *caps = type == D3DDEVTYPE_HAL ? a->halCaps : a->softwareCaps;
    // Set from the query, so the caps agree with what was asked even if the test replaced the
    // whole structure.
    caps->DeviceType = type;
    caps->AdapterOrdinal = adapter;
    return D3D_OK;
}

HMONITOR FakeDirect3D9::GetAdapterMonitor(UINT adapter) {
    const FakeAdapter* a = Find(adapter);
    return a ? a->monitor : nullptr;
}

HRESULT FakeDirect3D9::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior,
                                    D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) {
    if (!device || !params) return D3DERR_INVALIDCALL;
    *device = nullptr;
    // Recorded before anything can fail, so refused attempts appear in createRequests too. The
    // parameters are copied as they stood at the call.
    FakeCreateRequest request{adapter, type, focus, behavior, *params};
    createRequests.push_back(request);
    const FakeAdapter* a = Find(adapter);
    // An unknown adapter gives D3DERR_NOTAVAILABLE here, unlike the D3DERR_INVALIDCALL of the
    // queries, and the callback is not asked.
    if (!a || !TypeAvailable(*a, type)) return D3DERR_NOTAVAILABLE;
    if (createResult) {
        HRESULT hr = createResult(request);
        if (FAILED(hr)) return hr;
    }
    D3DDEVICE_CREATION_PARAMETERS creation{adapter, type, focus, behavior};
    Microsoft::WRL::ComPtr<FakeDirect3DDevice9> made;
    *made.GetAddressOf() = new FakeDirect3DDevice9(static_cast<int>(devices.size()), &log, creation);
    devices.push_back(made);
    *device = made.Get();
    // This reference is the caller's; the one in devices keeps the device inspectable after the
    // caller releases it.
    made->AddRef();
    return D3D_OK;
}

}  // namespace gwtest
