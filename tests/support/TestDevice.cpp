/*
 * Opens a window and a Direct3D 9 device over it, copies the back buffer into system memory so
 * tests can compare pixels, and can save it as a PNG. A failed step in the constructor leaves
 * device_ null; ok() reports that, and both back buffer methods check it before doing anything.
 * The swap effect is discard, so a test has to read or save what it drew before it presents. The
 * colour and path helpers at the end use no device.
 */
#include "tests/support/TestDevice.h"

#include <d3dx9.h>

#include <cstdlib>

#include "platform/ComOwnership.h"
#include "platform/CurrentDevice.h"

namespace gwtest {
namespace {

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateTestWindow(UINT width, UINT height) {
    static const wchar_t* kClass = L"GlimmerwickTestWindow";
    static bool registered = false;
    // The window class stays registered for the life of the process, so each later device reuses
    // it.
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = TestWindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClass;
        RegisterClassW(&wc);
        registered = true;
    }
    // The rectangle starts as the client area and grows to the outer window. Its left and top
    // edges may turn negative, so the outer size is the difference of the edges and not right and
    // bottom alone.
    RECT rect{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    return CreateWindowW(kClass, L"test", WS_OVERLAPPEDWINDOW, 0, 0, rect.right - rect.left,
                         rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

TestDevice::TestDevice(UINT width, UINT height) : width_(width), height_(height) {
    window_ = CreateTestWindow(width, height);
    d3d_ = AdoptComReference(Direct3DCreate9(D3D_SDK_VERSION));
    // The destructor still runs after this early return and destroys the window if there is one.
    if (!window_ || !d3d_) return;
    params_.Windowed = TRUE;
    params_.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params_.BackBufferWidth = width;
    params_.BackBufferHeight = height;
    params_.BackBufferFormat = D3DFMT_X8R8G8B8;
    params_.hDeviceWindow = window_;
    params_.EnableAutoDepthStencil = TRUE;
    params_.AutoDepthStencilFormat = D3DFMT_D24S8;
    params_.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    // The floating-point unit keeps its precision, as on the saver's devices.
    HRESULT hr = d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                                    D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE, &params_,
                                    device_.GetAddressOf());
    if (FAILED(hr)) device_.Reset();
}

TestDevice::~TestDevice() {
    // A later test's device may be made at this address: its state filter must know nothing.
    ForgetDeviceState(device_.Get());
    // The device and d3d_ are released by hand because members are otherwise released after this
    // body, when the window the device presents to would already be gone.
    device_.Reset();
    d3d_.Reset();
    if (window_) DestroyWindow(window_);
}

std::vector<uint32_t> TestDevice::ReadBackBuffer() const {
    std::vector<uint32_t> pixels;
    if (!device_) return pixels;
    ComPtr<IDirect3DSurface9> back, copy;
    if (FAILED(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.GetAddressOf()))) return pixels;
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    // GetRenderTargetData copies only into a system memory surface of the same size and format as
    // its source, so both are taken from the back buffer's description.
    if (FAILED(device_->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                    copy.GetAddressOf(), nullptr)))
        return pixels;
    if (FAILED(device_->GetRenderTargetData(back.Get(), copy.Get()))) return pixels;
    D3DLOCKED_RECT locked;
    if (FAILED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return pixels;
    pixels.resize(static_cast<size_t>(desc.Width) * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y) {
        // Pitch counts bytes and can exceed width × 4, so the row offset is added to a byte
        // pointer before the cast to pixels.
        auto row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
        // The top byte of an X8R8G8B8 pixel has no defined value; setting it to 0xff lets results
        // be compared with opaque colours.
        for (UINT x = 0; x < desc.Width; ++x) pixels[y * desc.Width + x] = row[x] | 0xff000000u;
    }
    copy->UnlockRect();
    return pixels;
}

bool TestDevice::SaveBackBuffer(const std::wstring& path) const {
    if (!device_) return false;
    ComPtr<IDirect3DSurface9> back;
    if (FAILED(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.GetAddressOf()))) return false;
    return SUCCEEDED(D3DXSaveSurfaceToFileW(path.c_str(), D3DXIFF_PNG, back.Get(), nullptr, nullptr));
}

// Alpha is ignored. With a tolerance of 4, 0xff102030 is near 0xff142030 (red 16 and 20) but not
// 0xff152030 (red 21).
bool ColorNear(uint32_t a, uint32_t b, int tolerance) {
    return std::abs(Red(a) - Red(b)) <= tolerance && std::abs(Green(a) - Green(b)) <= tolerance &&
           std::abs(Blue(a) - Blue(b)) <= tolerance;
}

std::wstring ArtefactPath(const std::wstring& name) {
    // The result is ignored, since the call also fails when the folder is already there. The
    // folder is relative to the working directory.
    CreateDirectoryW(L"test-artefacts", nullptr);
    return L"test-artefacts\\" + name;
}

}  // namespace gwtest
