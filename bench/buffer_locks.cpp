// Buffer locks: how long locking a vertex buffer waits while the device still has drawing
// queued, for each way of holding vertices that are rewritten every frame. Each frame clears
// a 1920 x 1080 back buffer and draws 40 blended full-screen quads, one from each of 40
// buffers, each buffer locked and rewritten just before its draw, as the particle systems do.
// The ways compared:
//   managed, no flags       a managed buffer per system locked whole (what the player does now)
//   dynamic, DISCARD        a dynamic default-pool buffer per system, each lock discarding, with
//                           1000 sprites' room and with 4 MiB (a system of 40 000 sprites)
//   ring, NOOVERWRITE       one dynamic buffer shared by all, each lock appending past the last
//                           write, discarding only when the ring starts over: rings of 1 MiB and
//                           4 MiB with hundreds or thousands of sprites per system, and the
//                           baseline, a 64 KiB ring with one sprite per system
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
#include <vector>

#include "bench/support/Measuring.h"
#include "platform/ComOwnership.h"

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

enum class Way { kManaged, kDiscard, kRing };

struct WayInfo {
    Way way;
    const char* name;
    UINT bufferBytes;  // each system's buffer, or the one shared ring
    UINT lockBytes;    // written at each lock (a system's sprites)
};
// The ring ways differ in how much each system appends: a few sprites, some hundreds, some
// thousands; the last way is the baseline.
constexpr WayInfo kWays[] = {
    {Way::kManaged, "managed, no flags", 1000 * kQuadBytes, 1000 * kQuadBytes},
    {Way::kDiscard, "dynamic, DISCARD", 1000 * kQuadBytes, 1000 * kQuadBytes},
    {Way::kDiscard, "dynamic, DISCARD, 4 MiB", 4u << 20, 4u << 20},
    {Way::kRing, "ring 1 MiB, 56 KiB appends", 1u << 20, 512 * kQuadBytes},
    {Way::kRing, "ring 4 MiB, 448 KiB appends", 4u << 20, 4096 * kQuadBytes},
    {Way::kRing, "ring 64 KiB, 112 B appends (baseline)", 64 * 1024, kQuadBytes}};

// The vertex buffers one way needs, made before its frames.
struct Buffers {
    std::vector<ComPtr<IDirect3DVertexBuffer9>> own;  // one per system
    ComPtr<IDirect3DVertexBuffer9> ring;
    UINT ringOffset = 0;
};

bool MakeBuffers(IDirect3DDevice9* device, const WayInfo& way, Buffers& buffers) {
    const DWORD dynamicUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
    if (way.way == Way::kRing) {
        return SUCCEEDED(device->CreateVertexBuffer(way.bufferBytes, dynamicUsage, kFvf, D3DPOOL_DEFAULT,
                                                    buffers.ring.GetAddressOf(), nullptr));
    }
    buffers.own.resize(kBuffers);
    for (auto& buffer : buffers.own) {
        const HRESULT hr = way.way == Way::kManaged
                               ? device->CreateVertexBuffer(way.bufferBytes, D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_MANAGED,
                                                            buffer.GetAddressOf(), nullptr)
                               : device->CreateVertexBuffer(way.bufferBytes, dynamicUsage, kFvf, D3DPOOL_DEFAULT,
                                                            buffer.GetAddressOf(), nullptr);
        if (FAILED(hr)) return false;
    }
    return true;
}

// One frame; returns the time spent inside Lock, or a negative value when a call failed.
double DrawFrame(IDirect3DDevice9* device, IDirect3DTexture9* texture, const WayInfo& way, Buffers& buffers) {
    double lockMs = 0.0;
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 32), 1.0f, 0);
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
        switch (way.way) {
            case Way::kManaged:
                buffer = buffers.own[system].Get();
                break;
            case Way::kDiscard:
                buffer = buffers.own[system].Get();
                flags = D3DLOCK_DISCARD;
                break;
            case Way::kRing:
                buffer = buffers.ring.Get();
                flags = D3DLOCK_NOOVERWRITE;
                if (buffers.ringOffset + way.lockBytes > way.bufferBytes) {
                    buffers.ringOffset = 0;
                    flags = D3DLOCK_DISCARD;
                }
                offset = buffers.ringOffset;
                buffers.ringOffset += way.lockBytes;
                break;
        }
        void* data = nullptr;
        const double start = NowMs();
        const HRESULT locked = buffer->Lock(offset, way.lockBytes, &data, flags);
        lockMs += NowMs() - start;
        if (FAILED(locked)) {
            failed = true;
            break;
        }
        // The whole range is written, as a system writes all its sprites; the first quad is drawn.
        std::memset(data, 0, way.lockBytes);
        WriteQuad(data);
        buffer->Unlock();
        device->SetStreamSource(0, buffer, offset, sizeof(Vertex));
        if (FAILED(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2))) failed = true;
    }
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    return failed ? -1.0 : lockMs;
}

}  // namespace

int main(int argc, char** argv) {
    const bool brief = gwbench::ShortMode(argc, argv);
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::atoi(argv[i]) > 0) runs = std::atoi(argv[i]);
    }
    if (brief) runs = 1;
    const int warmUpFrames = brief ? 2 : 6, timedFrames = brief ? 3 : 12;

    HWND window = gwbench::CreatePlainWindow(kWidth, kHeight, L"buffer locks");
    const ComPtr<IDirect3D9> d3d = AdoptComReference(Direct3DCreate9(D3D_SDK_VERSION));
    const ComPtr<IDirect3DDevice9> device = gwbench::CreateWindowedDevice(d3d.Get(), window, kWidth, kHeight);
    if (!device) {
        std::puts("no window, no Direct3D 9 or no device");
        return 1;
    }
    ComPtr<IDirect3DTexture9> texture;
    device->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.GetAddressOf(), nullptr);

    std::printf("%d buffers rewritten and drawn per frame at %u x %u; %d run(s) of %d frames per way\n", kBuffers,
                kWidth, kHeight, runs, timedFrames);
    std::vector<gwbench::Figures> results;
    for (const WayInfo& info : kWays) {
        std::vector<double> perRun;
        for (int run = 0; run < runs; ++run) {
            Buffers buffers;
            if (!MakeBuffers(device.Get(), info, buffers)) {
                std::printf("%s: the buffers could not be made\n", info.name);
                return 1;
            }
            for (int frame = 0; frame < warmUpFrames; ++frame) DrawFrame(device.Get(), texture.Get(), info, buffers);
            double total = 0.0;
            for (int frame = 0; frame < timedFrames; ++frame) {
                const double waited = DrawFrame(device.Get(), texture.Get(), info, buffers);
                if (waited < 0.0) {
                    std::printf("%s: a lock or draw failed\n", info.name);
                    return 1;
                }
                total += waited;
            }
            perRun.push_back(total / timedFrames);
        }
        const gwbench::Figures figures = gwbench::Summarise(perRun);
        results.push_back(figures);
        std::printf("%-38s wait inside Lock per frame: min %9.3f ms, median %9.3f ms\n", info.name, figures.minimum,
                    figures.median);
    }
    const double baseline = std::max(results.back().median, 0.001);
    std::printf("buffer lock ratio: %.1f\n", results.front().median / baseline);
    return 0;
}
