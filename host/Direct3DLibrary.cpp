/*
 * Loads d3d9.dll on the first request, finds its creation function by name and hands the caller's
 * ComPtr the one reference the new object comes with.
 */
#include "host/Direct3DLibrary.h"

#include "host/SaverErrors.h"
#include "platform/ComOwnership.h"

HRESULT Direct3DLibrary::CreateDirect3D(UINT sdkVersion, Microsoft::WRL::ComPtr<IDirect3D9>& direct3D) {
    direct3D.Reset();
    if (!module_.IsLoaded()) module_ = LoadedLibrary(L"d3d9.dll");
    using CreateFunction = IDirect3D9*(WINAPI*)(UINT);
    const auto create = module_.Find<CreateFunction>("Direct3DCreate9");
    if (!create) return SAVER_E_NODIRECT3D;
    direct3D = AdoptComReference(create(sdkVersion));
    return direct3D ? S_OK : SAVER_E_NODIRECT3D;
}
