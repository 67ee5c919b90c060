#pragma once
#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

#include "host/LoadedLibrary.h"

// d3d9.dll loaded at run time, so that a machine without Direct3D 9 gets the saver's own error
// message instead of the loader refusing to start the program. Keep this object alive for as
// long as any Direct3D object made through it.
class Direct3DLibrary {
public:
    // Creates the Direct3D 9 object. SAVER_E_NODIRECT3D when the library, its export or the
    // object itself cannot be had.
    HRESULT CreateDirect3D(UINT sdkVersion, Microsoft::WRL::ComPtr<IDirect3D9>& direct3D);

private:
    LoadedLibrary module_;
};
