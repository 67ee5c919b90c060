#pragma once
#include <windows.h>
#include <d3d9.h>

#include <string>
#include <vector>

// What the host knows about every Direct3D adapter: the device types that work on it, the
// full-screen modes the application can use with each, and the user's per-screen choices.

constexpr UINT kMaxAdapters = 9;
constexpr UINT kMaxDeviceKinds = 3;
constexpr UINT kMaxModesPerKind = 150;
// Index value of "no device kind / no mode chosen yet".
constexpr UINT kNoSelection = 0xFFFF;

// One usable full-screen mode of a device kind.
struct ModeRecord {
    UINT width = 0;
    UINT height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    DWORD behaviorFlags = 0;                 // the D3DCREATE_* vertex processing that was accepted
    D3DFORMAT depthFormat = D3DFMT_UNKNOWN;  // D3DFMT_UNKNOWN when no depth buffer is used
};

// One device type (hardware or software) on one adapter.
struct DeviceKindRecord {
    D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
    D3DCAPS9 caps{};
    const wchar_t* name = L"";  // "HAL" or "SW"
    bool canDoWindowed = false;
    std::vector<ModeRecord> modes;  // at most kMaxModesPerKind, sorted
    UINT currentMode = 0;
};

struct AdapterRecord {
    int screenIndex = -1;  // the screen this adapter drives; -1 when none
    D3DADAPTER_IDENTIFIER9 identifier{};
    D3DDISPLAYMODE desktopMode{};
    std::vector<DeviceKindRecord> deviceKinds;  // at most kMaxDeviceKinds, only kinds with modes
    bool hasHardware = false;
    bool hardwareUsable = false;
    bool hasSoftware = false;
    bool softwareUsable = false;
    // The user's full-screen choice; width 0 means automatic.
    UINT chosenWidth = 0;
    UINT chosenHeight = 0;
    D3DFORMAT chosenFormat = D3DFMT_UNKNOWN;
    bool leaveBlack = false;
    bool disableHardware = false;
    UINT currentDeviceKind = 0;
    HWND window = nullptr;  // saver window of the adapter's screen, set when its unit is made
};

// Host options that steer device creation; the application may change them before start-up.
struct DeviceOptions {
    UINT minDepthBits = 16;
    UINT minStencilBits = 0;
    D3DSWAPEFFECT fullScreenSwapEffect = D3DSWAPEFFECT_DISCARD;
    D3DSWAPEFFECT windowedSwapEffect = D3DSWAPEFFECT_COPY;
    bool useDepthBuffer = false;
    // Key under HKEY_CURRENT_USER for the per-screen settings; empty: nothing is written back.
    std::wstring registryKeyPath;
};

// The 32-bit back-buffer formats that full-screen mode selection prefers.
inline bool IsThirtyTwoBitFormat(D3DFORMAT format) {
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8;
}

inline bool IsSixteenBitFormat(D3DFORMAT format) {
    return format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5 ||
           format == D3DFMT_A4R4G4B4 || format == D3DFMT_X4R4G4B4;
}
