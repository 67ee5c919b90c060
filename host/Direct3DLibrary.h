#pragma once
#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <system_error>
#include <thread>

#include "host/LoadedLibrary.h"

// d3d9.dll loaded at run time, so that a machine without Direct3D 9 gets the saver's own error
// message instead of the loader refusing to start the program. Keep this object alive for as
// long as any Direct3D object made through it.
//
// Making the Direct3D object is the longest single step of the start (the driver probes the
// adapters), and it needs nothing of the program: it can run on a thread of its own while the
// windows are made. The object is handed over once and is used on the calling thread only.
class Direct3DLibrary {
public:
    Direct3DLibrary() = default;
    ~Direct3DLibrary();
    Direct3DLibrary(const Direct3DLibrary&) = delete;
    Direct3DLibrary& operator=(const Direct3DLibrary&) = delete;

    // Starts loading the library and making the object on another thread; the next
    // CreateDirect3D for the same version waits for it and hands it over. A second call while
    // one is started does nothing.
    void BeginCreating(UINT sdkVersion);
    // Creates the Direct3D 9 object (or takes the one BeginCreating made). SAVER_E_NODIRECT3D
    // when the library, its export or the object itself cannot be had.
    HRESULT CreateDirect3D(UINT sdkVersion, Microsoft::WRL::ComPtr<IDirect3D9>& direct3D);

private:
    HRESULT Create(UINT sdkVersion, Microsoft::WRL::ComPtr<IDirect3D9>& direct3D);
    void FinishCreating();

    LoadedLibrary module_;
    // What the creating thread made, read only after it was joined.
    std::thread creating_;
    bool started_ = false;
    UINT startedVersion_ = 0;
    HRESULT startedResult_ = E_FAIL;
    Microsoft::WRL::ComPtr<IDirect3D9> startedObject_;
};
