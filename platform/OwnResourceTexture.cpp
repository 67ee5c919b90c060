#include "platform/OwnResourceTexture.h"

#include "platform/D3dxLibrary.h"

ModuleResourceBytes FindModuleResource(HMODULE module, int id, const wchar_t* type) {
    // Resource ids are 16-bit; anything else cannot name a resource (and would be taken for a
    // string pointer by the resource functions).
    if (id <= 0 || id > 0xFFFF) return {};
    HRSRC found = FindResourceW(module, ResourceId(id), type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module, found);
    const DWORD size = SizeofResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data || size == 0) return {};
    return {data, size};
}

HRESULT CreateOwnResourceTexture(IDirect3DDevice9* device, int id, bool fullChain,
                                 IDirect3DTexture9** texture) {
    if (!device || !texture) return E_POINTER;
    const ModuleResourceBytes bytes = FindModuleResource(GetModuleHandleW(nullptr), id, L"DDS");
    if (!bytes.data) return E_FAIL;
    IDirect3DTexture9* made = nullptr;
    const HRESULT hr = D3dxLibrary::Process().CreateTextureFromFileInMemoryEx(
        device, bytes.data, bytes.size, D3DX_DEFAULT, D3DX_DEFAULT,
        fullChain ? D3DX_DEFAULT : 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
        fullChain ? D3DX_DEFAULT : D3DX_FILTER_NONE, 0, nullptr, nullptr, &made);
    if (FAILED(hr)) return hr;
    if (!made) return E_FAIL;
    *texture = made;
    return S_OK;
}
