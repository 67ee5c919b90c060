#pragma once
#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gwtest {

using Microsoft::WRL::ComPtr;

// A real windowed Direct3D 9 device over a hidden window of the given client size, for tests
// that draw and read the back buffer back. Under Wine and Xvfb this is Mesa's software device.
class TestDevice {
public:
    TestDevice(UINT width = 256, UINT height = 256);
    ~TestDevice();
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    bool ok() const { return device_ != nullptr; }
    IDirect3D9* d3d() const { return d3d_.Get(); }
    IDirect3DDevice9* device() const { return device_.Get(); }
    HWND window() const { return window_; }
    UINT width() const { return width_; }
    UINT height() const { return height_; }
    const D3DPRESENT_PARAMETERS& params() const { return params_; }

    // The back buffer's pixels as 0xAARRGGBB, row by row (width × height values).
    std::vector<uint32_t> ReadBackBuffer() const;
    uint32_t Pixel(const std::vector<uint32_t>& pixels, UINT x, UINT y) const { return pixels[y * width_ + x]; }
    // Writes the back buffer as a PNG (for looking at what a test drew).
    bool SaveBackBuffer(const std::wstring& path) const;

private:
    HWND window_ = nullptr;
    UINT width_, height_;
    D3DPRESENT_PARAMETERS params_{};
    ComPtr<IDirect3D9> d3d_;
    ComPtr<IDirect3DDevice9> device_;
};

// Colour channels of 0xAARRGGBB.
inline int Red(uint32_t c) { return (c >> 16) & 0xff; }
inline int Green(uint32_t c) { return (c >> 8) & 0xff; }
inline int Blue(uint32_t c) { return c & 0xff; }
// True when every channel of a and b differs by at most tolerance.
bool ColorNear(uint32_t a, uint32_t b, int tolerance = 4);

// Folder for pictures and other artefacts tests leave behind (build/test-artefacts).
std::wstring ArtefactPath(const std::wstring& name);

}  // namespace gwtest
