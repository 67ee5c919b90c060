#pragma once
// What the editor's tests share: where the build keeps the scenes and the common resources, and a
// bare window for a preview to draw into.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace makertest {

inline std::filesystem::path ScenesDir() { return std::filesystem::path(GW_SCENES_DIR); }
// The tests run in the build folder, beside the common resources the preview reads.
inline std::filesystem::path CommonModule() { return std::filesystem::current_path() / L"common_res.dll"; }

// A visible borderless window at the top left of the screen, `width` by `height`.
inline HWND PreviewWindow(int width, int height) {
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"MakerPreviewTest";
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    return CreateWindowW(L"MakerPreviewTest", L"preview", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// The test programs have no manifest: this asks for what the editor's manifest asks for (each
// monitor's own DPI); call it before the first window is made.
inline void BePerMonitorAware() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    const auto set = reinterpret_cast<SetContext>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
    if (set) set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)) /* per monitor, version 2 */);
}

// A 24-bit BMP of one colour, written by hand; with `darkerLowerThird` its lower third is half as
// bright, so that a picture shown upside down or cut off can be told.
inline void WriteBmp(const std::filesystem::path& file, int width, int height, uint8_t r, uint8_t g, uint8_t b,
                     bool darkerLowerThird) {
    const int stride = (width * 3 + 3) & ~3;
    const uint32_t imageSize = static_cast<uint32_t>(stride * height);
    std::vector<uint8_t> bytes(54 + imageSize, 0);
    auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<uint32_t>(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    bytes[26] = 1;
    bytes[28] = 24;
    put32(34, imageSize);
    for (int y = 0; y < height; ++y) {
        const bool band = darkerLowerThird && y < height / 3;  // bottom-up rows: the lower third
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = &bytes[54 + static_cast<size_t>(y) * stride + x * 3];
            pixel[0] = band ? b / 2 : b;
            pixel[1] = band ? g / 2 : g;
            pixel[2] = band ? r / 2 : r;
        }
    }
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace makertest
