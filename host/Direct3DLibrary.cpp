/*
 * Loads d3d9.dll and makes the Direct3D 9 object, either on the spot or ahead of time on a worker
 * thread. Both routes end in Create. CreateDirect3D joins the worker before it reads anything the
 * worker writes, which is why the library handle, object and result need no lock.
 */
#include "host/Direct3DLibrary.h"

#include "host/SaverErrors.h"
#include "platform/ComOwnership.h"

Direct3DLibrary::~Direct3DLibrary() {
    // The object must go before its library does, and the thread before either.
    FinishCreating();
    startedObject_.Reset();
}

void Direct3DLibrary::BeginCreating(UINT sdkVersion) {
    if (started_) return;
    started_ = true;
    startedVersion_ = sdkVersion;
    try {
        creating_ = std::thread([this, sdkVersion] { startedResult_ = Create(sdkVersion, startedObject_); });
    } catch (const std::system_error&) {
        // Without a thread the object is made when it is asked for.
        started_ = false;
    }
}

void Direct3DLibrary::FinishCreating() {
    if (creating_.joinable()) creating_.join();
}

HRESULT Direct3DLibrary::CreateDirect3D(UINT sdkVersion, Microsoft::WRL::ComPtr<IDirect3D9>& direct3D) {
    FinishCreating();
    if (started_) {
        started_ = false;
        // A matching attempt hands over its result even when it failed, without a second try. An
        // object made for another version is dropped and a new one made below.
        if (startedVersion_ == sdkVersion) {
            direct3D = std::move(startedObject_);
            startedObject_.Reset();
            return startedResult_;
        }
        startedObject_.Reset();
    }
    return Create(sdkVersion, direct3D);
}

HRESULT Direct3DLibrary::Create(UINT sdkVersion, Microsoft::WRL::ComPtr<IDirect3D9>& direct3D) {
    direct3D.Reset();
    if (!module_.IsLoaded()) module_ = LoadedLibrary(L"d3d9.dll");
    using CreateFunction = IDirect3D9*(WINAPI*)(UINT);
    const auto create = module_.Find<CreateFunction>("Direct3DCreate9");
    if (!create) return SAVER_E_NODIRECT3D;
    direct3D = AdoptComReference(create(sdkVersion));
    return direct3D ? S_OK : SAVER_E_NODIRECT3D;
}
