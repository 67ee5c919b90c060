#pragma once
#include <objbase.h>
#include <wrl/client.h>

// Takes over a COM pointer that arrives with its reference already counted (Direct3DCreate9,
// SHCreateMemStream). MinGW-w64's ComPtr::Attach adds a reference of its own, unlike the Windows
// SDK's, so Attach would leak one; writing through GetAddressOf adopts without touching the count.
template <class Interface>
Microsoft::WRL::ComPtr<Interface> AdoptComReference(Interface* owned) {
    Microsoft::WRL::ComPtr<Interface> adopted;
    *adopted.GetAddressOf() = owned;
    return adopted;
}

// COM for the calling thread while an object of this class lives (the imaging component's
// decoders and encoders need it); a thread that already has COM keeps its own.
class ComApartment {
public:
    ComApartment() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComApartment() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    HRESULT result_;
};
