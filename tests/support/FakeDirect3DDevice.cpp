/*
 * Stands in for a Direct3D 9 device whose lost and restored states the test controls. The test
 * sets cooperativeLevel and resetResult; Present fails while the level is not D3D_OK, and a
 * successful Reset brings it back. Both calls are counted and logged with the device's id.
 */
#include "tests/support/FakeDirect3DDevice.h"

namespace gwtest {

FakeDirect3DDevice9::FakeDirect3DDevice9(int id, std::vector<std::string>* log,
                                         const D3DDEVICE_CREATION_PARAMETERS& creation)
    : id_(id), log_(log), creation_(creation) {}

void FakeDirect3DDevice9::Log(const char* what) {
    if (log_) log_->push_back(std::string(what) + " " + std::to_string(id_));
}

HRESULT FakeDirect3DDevice9::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IDirect3DDevice9)) {
        *object = static_cast<IDirect3DDevice9*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG FakeDirect3DDevice9::AddRef() { return ++refs_; }

ULONG FakeDirect3DDevice9::Release() {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT FakeDirect3DDevice9::TestCooperativeLevel() { return cooperativeLevel; }

// Failed attempts are counted and logged as well, and they leave cooperativeLevel as it was, so
// the device stays lost until resetResult is a success code.
HRESULT FakeDirect3DDevice9::Reset(D3DPRESENT_PARAMETERS* params) {
    ++resetCalls;
    Log("reset");
    if (params) lastResetParams = *params;
    if (SUCCEEDED(resetResult)) cooperativeLevel = D3D_OK;
    return resetResult;
}

HRESULT FakeDirect3DDevice9::Present(const RECT*, const RECT*, HWND, const RGNDATA*) {
    ++presentCalls;
    Log("present");
    // Any level other than D3D_OK is reported as lost, including D3DERR_DEVICENOTRESET; only
    // TestCooperativeLevel tells them apart.
    return cooperativeLevel == D3D_OK ? D3D_OK : D3DERR_DEVICELOST;
}

HRESULT FakeDirect3DDevice9::GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9** surface) {
    if (surface) *surface = nullptr;
    return D3DERR_INVALIDCALL;
}

HRESULT FakeDirect3DDevice9::GetDirect3D(IDirect3D9** d3d) {
    if (d3d) *d3d = nullptr;
    return D3DERR_INVALIDCALL;
}

HRESULT FakeDirect3DDevice9::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* params) {
    if (!params) return D3DERR_INVALIDCALL;
    *params = creation_;
    return D3D_OK;
}

}  // namespace gwtest
