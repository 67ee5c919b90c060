#pragma once
// What the editor's tests share: where the build keeps the scenes and the common resources, and a
// bare window for a preview to draw into.

#include <windows.h>

#include <filesystem>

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

}  // namespace makertest
