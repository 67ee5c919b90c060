#pragma once
// What every benchmark may share, with nothing of the player in it: figures over repeated runs,
// the short mode CI runs, a window with a windowed device like the saver's, and the process's
// private bytes.
#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <cstdint>
#include <vector>

namespace gwbench {

struct Figures {
    double minimum = 0.0;
    double median = 0.0;
};
// The minimum and the median (the mean of the middle two for an even count) of the values.
Figures Summarise(std::vector<double> values);

// "--short" anywhere on the command line: a few iterations, for CI.
bool ShortMode(int argc, char** argv);

// A plain visible window of the given client size, and a windowed device on it as the saver
// makes one (hardware vertex processing where offered, depth buffer, immediate presentation).
HWND CreatePlainWindow(UINT width, UINT height, const wchar_t* title);
Microsoft::WRL::ComPtr<IDirect3DDevice9> CreateWindowedDevice(IDirect3D9* d3d, HWND window, UINT width,
                                                              UINT height);

// Lets queued window messages through (so the windows stay responsive between frames).
void PumpMessages();

// The process's private bytes (committed memory that belongs to it alone).
uint64_t PrivateBytes();

}  // namespace gwbench
