/*
 * Sets up what a benchmark measures in, a window with a Direct3D 9 device, and turns its
 * measurements into figures. The window comes first, because the device is created on its handle,
 * and messages are pumped between frames. A window, device or memory figure that cannot be had
 * comes back as null or 0, so callers check the result.
 */
#include "bench/support/Measuring.h"

#include <psapi.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace gwbench {

Figures Summarise(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // Sorted 1, 2, 3, 4 gives minimum 1 and median (values[1] + values[2]) / 2 = 2.5; with three
    // values it is values[1].
    return {values.front(), n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0};
}

bool ShortMode(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--short") return true;
    }
    return false;
}

namespace {

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND CreatePlainWindow(UINT width, UINT height, const wchar_t* title) {
    static const wchar_t* kClass = L"GlimmerwickBenchWindow";
    static bool registered = false;
    // A class name registers only once per process, so later windows reuse the first registration.
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = PlainWindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClass;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        RegisterClassW(&wc);
        registered = true;
    }
    RECT rect{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    // Grows the client area by its frame, moving left and top below zero, so the outer size is a
    // difference: -8 to 648 makes 656 for a client width of 640.
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    return CreateWindowW(kClass, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, rect.right - rect.left,
                         rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

Microsoft::WRL::ComPtr<IDirect3DDevice9> CreateWindowedDevice(IDirect3D9* d3d, HWND window, UINT width,
                                                              UINT height) {
    Microsoft::WRL::ComPtr<IDirect3DDevice9> device;
    if (!d3d || !window) return device;
    D3DPRESENT_PARAMETERS params{};
    params.Windowed = TRUE;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.hDeviceWindow = window;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    // Presenting without waiting for the vertical refresh keeps the monitor's rate out of the
    // frame times.
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    for (const DWORD behaviour : {DWORD{D3DCREATE_HARDWARE_VERTEXPROCESSING}, DWORD{D3DCREATE_SOFTWARE_VERTEXPROCESSING}}) {
        // CreateDevice may write into the parameters it is given, so each attempt starts from a
        // fresh copy.
        D3DPRESENT_PARAMETERS tried = params;
        if (SUCCEEDED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                        behaviour | D3DCREATE_FPU_PRESERVE, &tried, device.ReleaseAndGetAddressOf())))
            return device;
    }
    device.Reset();
    return device;
}

void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

uint64_t PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    // The call tells the extended structure from the basic one by the size passed. A success that
    // leaves the figure at 0 counts as unanswered.
    if (K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                sizeof(counters)) &&
        counters.PrivateUsage > 0)
        return counters.PrivateUsage;
    // Where the extended form is not answered, the committed bytes of the basic one are the same
    // figure.
    PROCESS_MEMORY_COUNTERS basic{};
    basic.cb = sizeof(basic);
    if (K32GetProcessMemoryInfo(GetCurrentProcess(), &basic, sizeof(basic)) && basic.PagefileUsage > 0)
        return basic.PagefileUsage;
    // Under Wine neither is filled in; the process is a Linux process there, whose resident
    // anonymous memory (the Windows side's private pages and the graphics driver's alike) the
    // kernel reports.
    std::ifstream status("Z:\\proc\\self\\status");
    std::string key;
    // Reads word by word until the label, whose next word is in kilobytes: 2048 returns 2097152.
    // If the file does not open, the loop never runs and the result is 0.
    while (status >> key) {
        if (key == "RssAnon:") {
            uint64_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    }
    return 0;
}

}  // namespace gwbench
