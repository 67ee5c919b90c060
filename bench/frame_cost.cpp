// Frame cost: the saver's own time per frame on the main thread (advancing the scene and
// submitting its drawing, not Present) on a scene holding every class the player knows, drawn
// at 1920 x 1080, after three seconds of warm-up. The scene is the packer's every-class
// description (one slide per layer class, each with one object of every visual and sound
// class); the timed frames step the application time by 1/30 s and so pass through its slides.
// Every draw call the scene makes is counted, and so is every heap allocation of the process.
// The baseline submits the same number of draw calls and textured quads per frame with no scene
// logic. Minimum and median over several runs are shown, with the allocations per frame; the
// last line is the ratio of the medians.
//
// Usage: frame_cost.exe [--short] [runs]     (--short: a short warm-up and one run of 10 frames each, for CI)
//        frame_cost.exe --each-class          (one row per class: where the frame time goes)
#include <windows.h>
#include <d3d9.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "app/MonitorScene.h"
#include "bench/support/BenchSupport.h"
#include "particles/Vertex.h"
#include "platform/ComOwnership.h"
#include "scene/SlideShowDocument.h"
#include "tools/EveryClassScene.h"

namespace {

std::atomic<unsigned long long> allocationCount{0};

double Now() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Draw calls and primitives, counted by wrapping the four draw entries of the device's
// interface table (shared by every device of the process).
struct DrawCounts {
    unsigned long long calls = 0, primitives = 0;
};
DrawCounts drawCounts;

using DrawPrimitiveFn = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, D3DPRIMITIVETYPE, UINT, UINT);
using DrawIndexedFn = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, D3DPRIMITIVETYPE, INT, UINT, UINT, UINT, UINT);
using DrawUpFn = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, D3DPRIMITIVETYPE, UINT, const void*, UINT);
using DrawIndexedUpFn = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, D3DPRIMITIVETYPE, UINT, UINT, UINT, const void*,
                                                    D3DFORMAT, const void*, UINT);
// Places of the draw entries in IDirect3DDevice9's table (IUnknown's three, then the device's
// own in declaration order).
constexpr size_t kDrawPrimitiveSlot = 81, kDrawIndexedSlot = 82, kDrawUpSlot = 83, kDrawIndexedUpSlot = 84;
DrawPrimitiveFn realDrawPrimitive;
DrawIndexedFn realDrawIndexed;
DrawUpFn realDrawUp;
DrawIndexedUpFn realDrawIndexedUp;

HRESULT STDMETHODCALLTYPE CountDrawPrimitive(IDirect3DDevice9* d, D3DPRIMITIVETYPE t, UINT start, UINT count) {
    ++drawCounts.calls;
    drawCounts.primitives += count;
    return realDrawPrimitive(d, t, start, count);
}
HRESULT STDMETHODCALLTYPE CountDrawIndexed(IDirect3DDevice9* d, D3DPRIMITIVETYPE t, INT base, UINT minIndex, UINT vertices,
                                           UINT start, UINT count) {
    ++drawCounts.calls;
    drawCounts.primitives += count;
    return realDrawIndexed(d, t, base, minIndex, vertices, start, count);
}
HRESULT STDMETHODCALLTYPE CountDrawUp(IDirect3DDevice9* d, D3DPRIMITIVETYPE t, UINT count, const void* data, UINT stride) {
    ++drawCounts.calls;
    drawCounts.primitives += count;
    return realDrawUp(d, t, count, data, stride);
}
HRESULT STDMETHODCALLTYPE CountDrawIndexedUp(IDirect3DDevice9* d, D3DPRIMITIVETYPE t, UINT minIndex, UINT vertices,
                                             UINT count, const void* indices, D3DFORMAT format, const void* data,
                                             UINT stride) {
    ++drawCounts.calls;
    drawCounts.primitives += count;
    return realDrawIndexedUp(d, t, minIndex, vertices, count, indices, format, data, stride);
}

bool CountDraws(IDirect3DDevice9* device) {
    void** table = *reinterpret_cast<void***>(device);
    DWORD old = 0;
    if (!VirtualProtect(table + kDrawPrimitiveSlot, 4 * sizeof(void*), PAGE_READWRITE, &old)) return false;
    realDrawPrimitive = reinterpret_cast<DrawPrimitiveFn>(table[kDrawPrimitiveSlot]);
    realDrawIndexed = reinterpret_cast<DrawIndexedFn>(table[kDrawIndexedSlot]);
    realDrawUp = reinterpret_cast<DrawUpFn>(table[kDrawUpSlot]);
    realDrawIndexedUp = reinterpret_cast<DrawIndexedUpFn>(table[kDrawIndexedUpSlot]);
    table[kDrawPrimitiveSlot] = reinterpret_cast<void*>(&CountDrawPrimitive);
    table[kDrawIndexedSlot] = reinterpret_cast<void*>(&CountDrawIndexed);
    table[kDrawUpSlot] = reinterpret_cast<void*>(&CountDrawUp);
    table[kDrawIndexedUpSlot] = reinterpret_cast<void*>(&CountDrawIndexedUp);
    VirtualProtect(table + kDrawPrimitiveSlot, 4 * sizeof(void*), old, &old);
    // A draw through the interface must now be counted, or the places above are wrong.
    const unsigned long long before = drawCounts.calls;
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 0, nullptr, 0);
    return drawCounts.calls == before + 1;
}

constexpr UINT kWidth = 1920, kHeight = 1080;

// Draw calls of quads from one buffer, each with its texture set: what submitting the scene's
// draws costs with no scene logic.
class QuadSubmitter {
public:
    static constexpr UINT kQuads = 16384;

    bool Create(IDirect3DDevice9* device) {
        if (FAILED(device->CreateVertexBuffer(kQuads * 4 * sizeof(DX_V::TPCT), D3DUSAGE_WRITEONLY, DX_V::TPCT::kFVF,
                                              D3DPOOL_MANAGED, vertices_.GetAddressOf(), nullptr)) ||
            FAILED(device->CreateIndexBuffer(kQuads * 6 * sizeof(uint16_t), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                             D3DPOOL_MANAGED, indices_.GetAddressOf(), nullptr)) ||
            FAILED(device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture_.GetAddressOf(), nullptr)))
            return false;
        void* data = nullptr;
        if (FAILED(vertices_->Lock(0, 0, &data, 0))) return false;
        auto* v = static_cast<DX_V::TPCT*>(data);
        for (UINT q = 0; q < kQuads; ++q) {
            const float x = static_cast<float>((q * 37) % kWidth), y = static_cast<float>((q * 53) % kHeight);
            v[4 * q + 0] = DX_V::TPCT{x, y + 16, 0, 1, 0x80FFFFFF, 0, 1};
            v[4 * q + 1] = DX_V::TPCT{x, y, 0, 1, 0x80FFFFFF, 0, 0};
            v[4 * q + 2] = DX_V::TPCT{x + 16, y + 16, 0, 1, 0x80FFFFFF, 1, 1};
            v[4 * q + 3] = DX_V::TPCT{x + 16, y, 0, 1, 0x80FFFFFF, 1, 0};
        }
        vertices_->Unlock();
        if (FAILED(indices_->Lock(0, 0, &data, 0))) return false;
        auto* i = static_cast<uint16_t*>(data);
        for (UINT q = 0; q < kQuads; ++q) {
            const uint16_t b = static_cast<uint16_t>(4 * q);
            const uint16_t six[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3)};
            std::memcpy(i + 6 * q, six, sizeof(six));
        }
        indices_->Unlock();
        return true;
    }

    void Frame(IDirect3DDevice9* device, UINT calls, UINT triangles) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        if (FAILED(device->BeginScene())) return;
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetVertexShader(nullptr);
        device->SetFVF(DX_V::TPCT::kFVF);
        device->SetIndices(indices_.Get());
        UINT left = triangles;
        for (UINT c = 0; c < calls; ++c) {
            const UINT share = (left + (calls - c) - 1) / (calls - c);
            const UINT count = std::max<UINT>(2, std::min(share, 2 * kQuads));
            left -= std::min(left, share);
            device->SetTexture(0, texture_.Get());
            device->SetStreamSource(0, vertices_.Get(), 0, sizeof(DX_V::TPCT));
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, std::min(kQuads * 4, count * 2 + 2), 0, count);
        }
        device->EndScene();
    }

private:
    Microsoft::WRL::ComPtr<IDirect3DVertexBuffer9> vertices_;
    Microsoft::WRL::ComPtr<IDirect3DIndexBuffer9> indices_;
    Microsoft::WRL::ComPtr<IDirect3DTexture9> texture_;
};

}  // namespace

// Counting replacements of the global allocation functions. GCC sees free() given what the
// inlined operator new took from malloc and cannot tell that the pair belongs together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    ++allocationCount;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    ++allocationCount;
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

struct SceneRun {
    bool loaded = false;
    size_t slides = 0;
    std::vector<double> perFrame;  // one value per run: the mean time per frame
    unsigned long long calls = 0, primitives = 0, allocations = 0, frames = 0;
};

// Loads the document into a fresh scene state on the device, shows the loading square and the
// warm-up frames, then `runs` runs of `framesPerRun` timed frames, each presented untimed.
SceneRun MeasureScene(IDirect3DDevice9* device, const D3DSURFACE_DESC& backBuffer, const std::vector<uint8_t>& document,
                      int warmUpFrames, int runs, int framesPerRun) {
    SceneRun result;
    auto scene = std::make_unique<MonitorScene>();
    scene->MakeCurrent(device);
    const MonitorScene::DocumentSource source = [&] { return LoadSceneDocument(document.data(), document.size()); };
    float time = 0.0f;
    const auto present = [&] {
        device->Present(nullptr, nullptr, nullptr, nullptr);
        gwbench::PumpMessages();
    };
    for (int f = 0; f < warmUpFrames + 2; ++f) {
        if (FAILED(scene->DrawFrame(device, backBuffer, time, source))) return result;
        present();
        if (scene->Loaded()) time += 1.0f / 30.0f;
    }
    result.loaded = true;
    result.slides = scene->SlideShow()->Slides().size();
    for (int r = 0; r < runs; ++r) {
        double spent = 0;
        for (int f = 0; f < framesPerRun; ++f) {
            time += 1.0f / 30.0f;
            const DrawCounts drawsBefore = drawCounts;
            const unsigned long long allocationsBefore = allocationCount.load();
            const double start = Now();
            scene->DrawScene(device, time);
            spent += Now() - start;
            result.allocations += allocationCount.load() - allocationsBefore;
            result.calls += drawCounts.calls - drawsBefore.calls;
            result.primitives += drawCounts.primitives - drawsBefore.primitives;
            ++result.frames;
            present();
        }
        result.perFrame.push_back(spent / framesPerRun);
    }
    return result;
}

// One row per class: a slide of the plain layer holding only that object (or, for a layer
// class, that layer alone), for finding which classes the frame time goes to.
int MeasureEachClass(IDirect3DDevice9* device, const D3DSURFACE_DESC& backBuffer, const std::filesystem::path& folder) {
    const gwpack::Json every = gwpack::EveryClassDescription();
    std::vector<std::pair<std::string, gwpack::Json>> scenes;
    const gwpack::Json& firstSlide = every["Slides"][0];
    for (const char* list : {"Visuals", "Sounds"}) {
        for (const gwpack::Json& object : firstSlide[list]) {
            gwpack::Json slide = firstSlide;
            slide["Visuals"] = gwpack::Json::array();
            slide["Sounds"] = gwpack::Json::array();
            slide[list].push_back(object);
            scenes.emplace_back(object["Class"].get<std::string>(), gwpack::Json{{"Slides", {slide}}});
        }
    }
    for (const gwpack::Json& slide : every["Slides"]) {
        gwpack::Json alone = slide;
        alone["Visuals"] = gwpack::Json::array();
        alone["Sounds"] = gwpack::Json::array();
        scenes.emplace_back("layer " + slide["Layer"]["Class"].get<std::string>(), gwpack::Json{{"Slides", {alone}}});
    }
    for (const auto& [name, description] : scenes) {
        const SceneRun run = MeasureScene(device, backBuffer, gwbench::PackDescription(description, folder), 30, 1, 10);
        if (!run.loaded) {
            std::printf("%-34s did not load\n", name.c_str());
            continue;
        }
        std::printf("%-34s %9.3f ms per frame, %4llu draw calls, %7llu triangles, %5.1f allocations per frame\n",
                    name.c_str(), run.perFrame.front() * 1e3, run.calls / run.frames, run.primitives / run.frames,
                    static_cast<double>(run.allocations) / static_cast<double>(run.frames));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool brief = gwbench::ShortMode(argc, argv);
    bool eachClass = false;
    int runs = brief ? 1 : 5;
    for (int i = 1; i < argc; ++i) {
        if (std::atoi(argv[i]) > 0) runs = std::atoi(argv[i]);
        if (std::string(argv[i]) == "--each-class") eachClass = true;
    }
    const int framesPerRun = brief ? 10 : 240;
    const int warmUpFrames = brief ? 15 : 90;

    gwbench::ScratchFolder scratch;
    HWND window = gwbench::CreatePlainWindow(kWidth, kHeight, L"Glimmerwick frame cost");
    auto d3d = AdoptComReference(Direct3DCreate9(D3D_SDK_VERSION));
    auto device = gwbench::CreateWindowedDevice(d3d.Get(), window, kWidth, kHeight);
    if (!device) {
        std::printf("no device\n");
        return 1;
    }
    if (!CountDraws(device.Get())) {
        std::printf("draw calls cannot be counted on this device\n");
        return 1;
    }
    D3DSURFACE_DESC backBuffer{};
    {
        Microsoft::WRL::ComPtr<IDirect3DSurface9> back;
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.GetAddressOf());
        back->GetDesc(&backBuffer);
    }
    if (eachClass) {
        const int result = MeasureEachClass(device.Get(), backBuffer, scratch.Path());
        std::fflush(stdout);
        TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
    }
    std::vector<uint8_t> document;
    try {
        document = gwbench::PackDescription(gwpack::EveryClassDescription(), scratch.Path());
    } catch (const std::exception& problem) {
        std::printf("the every-class scene could not be packed: %s\n", problem.what());
        return 1;
    }
    const SceneRun scene = MeasureScene(device.Get(), backBuffer, document, warmUpFrames, runs, framesPerRun);
    if (!scene.loaded) {
        std::printf("the every-class scene did not load\n");
        return 1;
    }
    std::printf("scene of every class: %zu slides at %u x %u\n", scene.slides, backBuffer.Width, backBuffer.Height);
    const UINT callsPerFrame = static_cast<UINT>((scene.calls + scene.frames / 2) / scene.frames);
    const UINT trianglesPerFrame = static_cast<UINT>((scene.primitives + scene.frames / 2) / scene.frames);

    QuadSubmitter baseline;
    if (!baseline.Create(device.Get())) {
        std::printf("the baseline's buffers could not be made\n");
        return 1;
    }
    std::vector<double> baselineRuns;
    for (int r = 0; r < runs; ++r) {
        double spent = 0;
        for (int f = 0; f < framesPerRun; ++f) {
            const double start = Now();
            baseline.Frame(device.Get(), callsPerFrame, trianglesPerFrame);
            spent += Now() - start;
            device->Present(nullptr, nullptr, nullptr, nullptr);
            gwbench::PumpMessages();
        }
        baselineRuns.push_back(spent / framesPerRun);
    }
    const gwbench::Figures sceneFigures = gwbench::Summarise(scene.perFrame);
    const gwbench::Figures baseFigures = gwbench::Summarise(baselineRuns);
    std::printf("per frame: %u draw calls, %u triangles (%u quads)\n", callsPerFrame, trianglesPerFrame,
                trianglesPerFrame / 2);
    std::printf("scene frame (advance and draw submission): min %.3f ms, median %.3f ms (%d runs of %d frames)\n",
                sceneFigures.minimum * 1e3, sceneFigures.median * 1e3, runs, framesPerRun);
    std::printf("baseline (same draw calls and quads, no scene logic): min %.3f ms, median %.3f ms\n",
                baseFigures.minimum * 1e3, baseFigures.median * 1e3);
    std::printf("heap allocations after warm-up: %llu in %llu frames (%.2f per frame)\n", scene.allocations,
                scene.frames, static_cast<double>(scene.allocations) / static_cast<double>(scene.frames));
    std::printf("frame cost ratio of the minimums: %.2f\n", sceneFigures.minimum / baseFigures.minimum);
    std::printf("frame cost ratio: %.2f\n", sceneFigures.median / baseFigures.median);
    // The scene's objects hold device objects of a device that goes first at exit.
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 0);
    return 0;
}
