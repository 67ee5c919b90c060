#pragma once
#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/FakeDirect3DDevice.h"

namespace gwtest {

// One adapter of the fake Direct3D object, with the answers it gives.
struct FakeAdapter {
    FakeAdapter();

    D3DADAPTER_IDENTIFIER9 identifier{};
    D3DDISPLAYMODE desktop{1280, 1024, 60, D3DFMT_X8R8G8B8};
    HMONITOR monitor = nullptr;
    // What EnumAdapterModes lists; a query for one format sees only the modes of that format.
    std::vector<D3DDISPLAYMODE> modes;
    bool hasHal = true;
    bool hasSoftware = false;
    D3DCAPS9 halCaps{};
    D3DCAPS9 softwareCaps{};
    // Display formats a full-screen device of an available type accepts (back buffer = display).
    std::vector<D3DFORMAT> fullScreenFormats{D3DFMT_X8R8G8B8};
    // Back-buffer formats a windowed device accepts over the desktop format.
    std::vector<D3DFORMAT> windowedFormats{D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
    std::vector<D3DFORMAT> depthFormats{D3DFMT_D24S8, D3DFMT_D24X8};
};

// The parameters of one CreateDevice call.
struct FakeCreateRequest {
    UINT adapter;
    D3DDEVTYPE type;
    HWND focus;
    DWORD behavior;
    D3DPRESENT_PARAMETERS params;
};

// A Direct3D 9 object whose adapters, mode lists, caps, format answers and device-creation
// results are set by the test: several monitors, odd drivers and failing creations, none of
// which Wine can produce.
class FakeDirect3D9 final : public IDirect3D9 {
public:
    static Microsoft::WRL::ComPtr<FakeDirect3D9> Make();

    std::vector<FakeAdapter> adapters;
    // Decides each CreateDevice call; succeeds when unset.
    std::function<HRESULT(const FakeCreateRequest&)> createResult;
    std::vector<FakeCreateRequest> createRequests;
    // Every device created, in order (the fake keeps one reference of its own).
    std::vector<Microsoft::WRL::ComPtr<FakeDirect3DDevice9>> devices;
    std::vector<std::string> log;
    ULONG RefCount() const { return refs_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void*) override { return D3DERR_INVALIDCALL; }
    UINT STDMETHODCALLTYPE GetAdapterCount() override;
    HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* id) override;
    UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) override;
    HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                              D3DFORMAT backBufferFormat, WINBOOL windowed) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                                D3DRESOURCETYPE resourceType, D3DFORMAT format) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, WINBOOL, D3DMULTISAMPLE_TYPE,
                                                         DWORD*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                                     D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceFormatConversion(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT adapter) override;
    HRESULT STDMETHODCALLTYPE CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior,
                                           D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override;

private:
    FakeDirect3D9() = default;
    const FakeAdapter* Find(UINT adapter) const;
    bool TypeAvailable(const FakeAdapter& adapter, D3DDEVTYPE type) const;

    ULONG refs_ = 1;
};

// A display mode for mode lists.
inline D3DDISPLAYMODE Mode(UINT width, UINT height, D3DFORMAT format = D3DFMT_X8R8G8B8, UINT refresh = 60) {
    return D3DDISPLAYMODE{width, height, refresh, format};
}

// A GUID that differs per seed, for adapter identifiers.
GUID FakeGuid(unsigned seed);

}  // namespace gwtest
