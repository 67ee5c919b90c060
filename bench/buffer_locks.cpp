// Buffer locks: how long locking a vertex buffer waits while the device still has drawing
// queued, for each way of holding vertices that are rewritten every frame. Each frame clears
// a 1920 x 1080 back buffer and draws 40 blended full-screen quads, one from each of 40
// buffers, each buffer locked and rewritten just before its draw, as the particle systems do.
// The ways compared:
//   managed, no flags       a managed buffer per system locked whole (what the player does now)
//   dynamic, DISCARD        a dynamic default-pool buffer per system, each lock discarding
//   dynamic, DISCARD, large the same with 4 MiB buffers (a system of 40 000 sprites)
//   ring, NOOVERWRITE       one dynamic buffer shared by all, each lock appending past the last
//                           write, discarding only when the ring starts over (the baseline)
// Under Wine the drawing runs on other threads; a lock that must wait for it shows as time
// inside Lock. Several runs; minimum and median of the wait per frame; the last line is the
// ratio of the medians of what the player does now and of the ring.
//
// Usage: buffer_locks.exe [--short] [runs]
#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {

constexpr UINT kWidth = 1920, kHeight = 1080;
constexpr int kBuffers = 40;
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr UINT kQuadBytes = 4 * sizeof(Vertex);

double NowMs() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void WriteQuad(void* target) {
    const D3DCOLOR faint = D3DCOLOR_ARGB(24, 255, 255, 255);
    const Vertex quad[4] = {{0, 0, 0, 1, faint, 0, 0},
                            {kWidth, 0, 0, 1, faint, 1, 0},
                            {0, kHeight, 0, 1, faint, 0, 1},
                            {kWidth, kHeight, 0, 1, faint, 1, 1}};
    std::memcpy(target, quad, sizeof quad);
}

enum class Way { kManaged, kDiscard, kDiscardLarge, kRing };

struct WayInfo {
    Way way;
    const char* name;
};
constexpr WayInfo kWays[] = {{Way::kManaged, "managed, no flags"},
                             {Way::kDiscard, "dynamic, DISCARD"},
                             {Way::kDiscardLarge, "dynamic, DISCARD, 4 MiB"},
                             {Way::kRing, "ring, NOOVERWRITE (baseline)"}};

// The vertex buffers one way needs, made before its frames.
struct Buffers {
    std::vector<ComPtr<IDirect3DVertexBuffer9>> own;  // one per system
    ComPtr<IDirect3DVertexBuffer9> ring;
    UINT ringBytes = 0;
    UINT ringOffset = 0;
};

bool MakeBuffers(IDirect3DDevice9* device, Way way, Buffers& buffers) {
    const DWORD dynamicUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
    if (way == Way::kRing) {
        buffers.ringBytes = 64 * 1024;  // several frames of 40 quads
        return SUCCEEDED(device->CreateVertexBuffer(buffers.ringBytes, dynamicUsage, kFvf, D3DPOOL_DEFAULT,
                                                    buffers.ring.GetAddressOf(), nullptr));
    }
    const UINT bytes = way == Way::kDiscardLarge ? 4u << 20 : 1000 * kQuadBytes;
    buffers.own.resize(kBuffers);
    for (auto& buffer : buffers.own) {
        const HRESULT hr =
            way == Way::kManaged
                ? device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_MANAGED, buffer.GetAddressOf(),
                                             nullptr)
                : device->CreateVertexBuffer(bytes, dynamicUsage, kFvf, D3DPOOL_DEFAULT, buffer.GetAddressOf(), nullptr);
        if (FAILED(hr)) return false;
    }
    return true;
}

// One frame; returns the time spent inside Lock, or a negative value when a call failed.
double DrawFrame(IDirect3DDevice9* device, IDirect3DTexture9* texture, Way way, Buffers& buffers) {
    double lockMs = 0.0;
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 32), 1.0f, 0);
    device->BeginScene();
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetFVF(kFvf);
    bool failed = false;
    for (int system = 0; system < kBuffers && !failed; ++system) {
        IDirect3DVertexBuffer9* buffer = nullptr;
        UINT offset = 0;
        DWORD flags = 0;
        switch (way) {
            case Way::kManaged:
                buffer = buffers.own[system].Get();
                break;
            case Way::kDiscard:
            case Way::kDiscardLarge:
                buffer = buffers.own[system].Get();
                flags = D3DLOCK_DISCARD;
                break;
            case Way::kRing:
                buffer = buffers.ring.Get();
                flags = D3DLOCK_NOOVERWRITE;
                if (buffers.ringOffset + kQuadBytes > buffers.ringBytes) {
                    buffers.ringOffset = 0;
                    flags = D3DLOCK_DISCARD;
                }
                offset = buffers.ringOffset;
                buffers.ringOffset += kQuadBytes;
                break;
        }
        void* data = nullptr;
        const double start = NowMs();
        const HRESULT locked = buffer->Lock(offset, kQuadBytes, &data, flags);
        lockMs += NowMs() - start;
        if (FAILED(locked)) {
            failed = true;
            break;
        }
        WriteQuad(data);
        buffer->Unlock();
        device->SetStreamSource(0, buffer, offset, sizeof(Vertex));
        if (FAILED(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2))) failed = true;
    }
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    return failed ? -1.0 : lockMs;
}

struct Figures {
    double minimum = 0.0, median = 0.0;
};
Figures Summarise(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return {values.front(), n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0};
}

}  // namespace

int main(int argc, char** argv) {
    bool brief = false;
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--short") brief = true;
        if (std::atoi(argv[i]) > 0) runs = std::atoi(argv[i]);
    }
    if (brief) runs = 1;
    const int warmUpFrames = brief ? 2 : 6, timedFrames = brief ? 3 : 12;

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"GlimmerwickBufferLocks";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowW(windowClass.lpszClassName, L"buffer locks", WS_POPUP | WS_VISIBLE, 0, 0, kWidth,
                                kHeight, nullptr, nullptr, windowClass.hInstance, nullptr);
    ComPtr<IDirect3D9> d3d;
    d3d.Attach(Direct3DCreate9(D3D_SDK_VERSION));
    if (!window || !d3d) {
        std::puts("no window or no Direct3D 9");
        return 1;
    }
    D3DPRESENT_PARAMETERS parameters{};
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.BackBufferWidth = kWidth;
    parameters.BackBufferHeight = kHeight;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.hDeviceWindow = window;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    ComPtr<IDirect3DDevice9> device;
    if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                 &parameters, device.GetAddressOf()))) {
        std::puts("no device");
        return 1;
    }
    ComPtr<IDirect3DTexture9> texture;
    device->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.GetAddressOf(), nullptr);

    std::printf("%d buffers rewritten and drawn per frame at %u x %u; %d run(s) of %d frames per way\n", kBuffers,
                kWidth, kHeight, runs, timedFrames);
    std::vector<Figures> results;
    for (const WayInfo& info : kWays) {
        std::vector<double> perRun;
        for (int run = 0; run < runs; ++run) {
            Buffers buffers;
            if (!MakeBuffers(device.Get(), info.way, buffers)) {
                std::printf("%s: the buffers could not be made\n", info.name);
                return 1;
            }
            for (int frame = 0; frame < warmUpFrames; ++frame) DrawFrame(device.Get(), texture.Get(), info.way, buffers);
            double total = 0.0;
            for (int frame = 0; frame < timedFrames; ++frame) {
                const double waited = DrawFrame(device.Get(), texture.Get(), info.way, buffers);
                if (waited < 0.0) {
                    std::printf("%s: a lock or draw failed\n", info.name);
                    return 1;
                }
                total += waited;
            }
            perRun.push_back(total / timedFrames);
        }
        const Figures figures = Summarise(perRun);
        results.push_back(figures);
        std::printf("%-30s wait inside Lock per frame: min %9.3f ms, median %9.3f ms\n", info.name, figures.minimum,
                    figures.median);
    }
    const double baseline = std::max(results.back().median, 0.001);
    std::printf("buffer lock ratio: %.1f\n", results.front().median / baseline);
    return 0;
}
