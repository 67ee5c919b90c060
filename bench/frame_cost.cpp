// Frame cost: the saver's own time per frame on the main thread (advancing the scene and
// submitting its drawing, not Present) on a scene holding every class the player knows, drawn
// at 1920 x 1080, after a warm-up of at least three seconds that lasts until every slide has been
// shown once (a slide makes its objects when it is first shown; that first pass is reported on
// its own line). The scene is the packer's every-class description (one slide per layer class,
// each with one object of every visual and sound class); the timed frames step the application
// time by 1/30 s and so pass through its slides.
// Every draw call the scene makes is counted, and so is every heap allocation of the process.
// The baseline submits the same number of draw calls and textured quads per frame with no scene
// logic. Minimum and median over several runs are shown, with the allocations per frame; the
// last line is the ratio of the medians.
//
// The Direct3D calls that can wait for drawing still in flight (buffer and picture locks, copies
// between surfaces, render target changes, clears, state changes and the draw calls themselves)
// are timed as well, by wrapping their interface entries like the draw counting does: a table
// shows per call how often the scene makes it and how long it spends inside, and the rest of the
// frame is the scene's own logic. The main thread's processor time in the same frames tells
// that logic from time the thread was not running at all.
//
// Then the scene and the baseline play as the saver's loop plays them (its 30 ms pause before
// every frame, then the frame and Present) for several seconds each, and the time they cost per
// second of play is shown as a share of one processor core: the frames' own (advance and
// submission), the main thread's in all, and the whole process's, which under Wine holds the
// threads that draw (wined3d's command thread and Mesa's software rasteriser).
//
// Usage: frame_cost.exe [--short] [runs]     (--short: a short warm-up, not through every slide,
//                                             and one run of 10 frames each, for CI)
//        frame_cost.exe --each-class          (one row per class: where the frame time goes)
#include <windows.h>
#include <d3d9.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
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

// Wall time inside Direct3D calls. Under Wine the drawing is done on other threads (wined3d's
// command thread, and Mesa's rasterising threads under it), so a call that needs a resource
// the drawing still uses, or the drawing's results, waits inside the call until they are done,
// and a call that finds the command queue full waits for room. Timing the calls separates those
// waits from the scene's own work. One row per timed entry; only the main thread calls
// Direct3D here, so the tallies need no locking.
enum TimedRow : size_t {
    kRowDrawPrimitive, kRowDrawIndexed, kRowDrawUp, kRowDrawIndexedUp,
    kRowCreateTexture, kRowCreateVertexBuffer, kRowCreateIndexBuffer, kRowCreateRenderTarget,
    kRowCreateOffscreenPlainSurface, kRowCreateStateBlock,
    kRowUpdateSurface, kRowUpdateTexture, kRowGetRenderTargetData, kRowStretchRect, kRowColorFill,
    kRowSetRenderTarget, kRowSetDepthStencilSurface, kRowBeginScene, kRowEndScene, kRowClear,
    kRowSetTransform, kRowSetRenderState, kRowSetTexture, kRowSetTextureStageState, kRowSetSamplerState,
    kRowSetFVF, kRowSetVertexShader, kRowSetVertexShaderConstantF, kRowSetStreamSource, kRowSetIndices,
    kRowSetPixelShader, kRowSetPixelShaderConstantF,
    kRowVertexBufferLock, kRowVertexBufferUnlock, kRowIndexBufferLock, kRowIndexBufferUnlock,
    kRowTextureLockRect, kRowTextureUnlockRect, kRowSurfaceLockRect, kRowSurfaceUnlockRect,
    kRowStateBlockCapture, kRowStateBlockApply,
    kRowCount
};
struct Tally {
    unsigned long long calls = 0;
    long long ticks = 0;  // performance counter ticks spent inside
};
using Tallies = std::array<Tally, kRowCount>;
Tallies tallies;

long long Ticks() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}
double TickSeconds() {
    static const double seconds = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return 1.0 / static_cast<double>(frequency.QuadPart);
    }();
    return seconds;
}
// Makes `call` and tallies it under `row`. Wine's texture LockRect and UnlockRect go on to the
// level's surface through its interface, so a timed call can be made inside another: only the
// outermost counts, as it is the one the caller made, and no time is counted twice.
int timedDepth = 0;
template <typename Call>
auto Time(TimedRow row, const Call& call) {
    if (timedDepth) return call();
    ++timedDepth;
    const long long begin = Ticks();
    const auto result = call();
    tallies[row].ticks += Ticks() - begin;
    ++tallies[row].calls;
    --timedDepth;
    return result;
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

// The draws are timed here too (their rows in the tallies), as the table of timed calls leaves
// these four entries to the counting.
HRESULT STDMETHODCALLTYPE CountDrawPrimitive(IDirect3DDevice9* d, D3DPRIMITIVETYPE t, UINT start, UINT count) {
    ++drawCounts.calls;
    drawCounts.primitives += count;
    return Time(kRowDrawPrimitive, [&] { return realDrawPrimitive(d, t, start, count); });
}
HRESULT STDMETHODCALLTYPE CountDrawIndexed(IDirect3DDevice9* d, D3DPRIMITIVETYPE t, INT base, UINT minIndex, UINT vertices,
                                           UINT start, UINT count) {
    ++drawCounts.calls;
    drawCounts.primitives += count;
    return Time(kRowDrawIndexed, [&] { return realDrawIndexed(d, t, base, minIndex, vertices, start, count); });
}
HRESULT STDMETHODCALLTYPE CountDrawUp(IDirect3DDevice9* d, D3DPRIMITIVETYPE t, UINT count, const void* data, UINT stride) {
    ++drawCounts.calls;
    drawCounts.primitives += count;
    return Time(kRowDrawUp, [&] { return realDrawUp(d, t, count, data, stride); });
}
HRESULT STDMETHODCALLTYPE CountDrawIndexedUp(IDirect3DDevice9* d, D3DPRIMITIVETYPE t, UINT minIndex, UINT vertices,
                                             UINT count, const void* indices, D3DFORMAT format, const void* data,
                                             UINT stride) {
    ++drawCounts.calls;
    drawCounts.primitives += count;
    return Time(kRowDrawIndexedUp, [&] { return realDrawIndexedUp(d, t, minIndex, vertices, count, indices, format, data, stride); });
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

// A timing wrapper for one interface entry: the method's parameters with the object first, and
// the entry it replaced kept in `real`. The row picks the tally, so methods of one type
// (BeginScene and EndScene) still get wrappers of their own.
template <TimedRow Row, typename Method>
struct Timed;
template <TimedRow Row, typename Interface, typename Result, typename... Args>
struct Timed<Row, Result (STDMETHODCALLTYPE Interface::*)(Args...)> {
    using Function = Result(STDMETHODCALLTYPE*)(Interface*, Args...);
    static inline Function real = nullptr;
    static Result STDMETHODCALLTYPE Call(Interface* self, Args... args) {
        return Time(Row, [&] { return real(self, args...); });
    }
    static void* Real() { return reinterpret_cast<void*>(real); }
    static void Adopt(void* entry) { real = reinterpret_cast<Function>(entry); }
};

enum class Kind { kDevice, kVertexBuffer, kIndexBuffer, kTexture, kSurface, kStateBlock, kCount };
const char* const kKindNames[] = {"IDirect3DDevice9",  "IDirect3DVertexBuffer9", "IDirect3DIndexBuffer9",
                                  "IDirect3DTexture9", "IDirect3DSurface9",      "IDirect3DStateBlock9"};

struct TimedEntry {
    TimedRow row;
    const char* name;
    Kind kind;
    size_t slot;
    void* wrapper;  // none for the draws: CountDraws wraps and times those
    void* (*real)();
    void (*adopt)(void*);
};

template <TimedRow Row, typename Method>
TimedEntry Entry(const char* name, Kind kind, size_t slot) {
    using Wrapper = Timed<Row, Method>;
    return {Row, name, kind, slot, reinterpret_cast<void*>(&Wrapper::Call), &Wrapper::Real, &Wrapper::Adopt};
}

// The timed entries and their places in their interface's table: IUnknown's three first, then
// the methods of the interfaces it derives from and its own, in d3d9.h's declaration order. The
// device's own methods start at 3. IDirect3DResource9's eight come before a buffer's (Lock 11,
// Unlock 12) and a surface's (GetContainer, GetDesc, then LockRect 13, UnlockRect 14), and
// IDirect3DBaseTexture9's six more before a texture's (GetLevelDesc, GetSurfaceLevel, then
// LockRect 19, UnlockRect 20); a state block has GetDevice, then Capture 4 and Apply 5.
// TimeDirect3DCalls checks every place by calling through the interface.
const std::vector<TimedEntry>& TimedEntries() {
    using D = IDirect3DDevice9;
    static const std::vector<TimedEntry> entries = {
        {kRowDrawPrimitive, "DrawPrimitive", Kind::kDevice, kDrawPrimitiveSlot, nullptr, nullptr, nullptr},
        {kRowDrawIndexed, "DrawIndexedPrimitive", Kind::kDevice, kDrawIndexedSlot, nullptr, nullptr, nullptr},
        {kRowDrawUp, "DrawPrimitiveUP", Kind::kDevice, kDrawUpSlot, nullptr, nullptr, nullptr},
        {kRowDrawIndexedUp, "DrawIndexedPrimitiveUP", Kind::kDevice, kDrawIndexedUpSlot, nullptr, nullptr, nullptr},
        Entry<kRowCreateTexture, decltype(&D::CreateTexture)>("CreateTexture", Kind::kDevice, 23),
        Entry<kRowCreateVertexBuffer, decltype(&D::CreateVertexBuffer)>("CreateVertexBuffer", Kind::kDevice, 26),
        Entry<kRowCreateIndexBuffer, decltype(&D::CreateIndexBuffer)>("CreateIndexBuffer", Kind::kDevice, 27),
        Entry<kRowCreateRenderTarget, decltype(&D::CreateRenderTarget)>("CreateRenderTarget", Kind::kDevice, 28),
        Entry<kRowUpdateSurface, decltype(&D::UpdateSurface)>("UpdateSurface", Kind::kDevice, 30),
        Entry<kRowUpdateTexture, decltype(&D::UpdateTexture)>("UpdateTexture", Kind::kDevice, 31),
        Entry<kRowGetRenderTargetData, decltype(&D::GetRenderTargetData)>("GetRenderTargetData", Kind::kDevice, 32),
        Entry<kRowStretchRect, decltype(&D::StretchRect)>("StretchRect", Kind::kDevice, 34),
        Entry<kRowColorFill, decltype(&D::ColorFill)>("ColorFill", Kind::kDevice, 35),
        Entry<kRowCreateOffscreenPlainSurface, decltype(&D::CreateOffscreenPlainSurface)>("CreateOffscreenPlainSurface",
                                                                                          Kind::kDevice, 36),
        Entry<kRowSetRenderTarget, decltype(&D::SetRenderTarget)>("SetRenderTarget", Kind::kDevice, 37),
        Entry<kRowSetDepthStencilSurface, decltype(&D::SetDepthStencilSurface)>("SetDepthStencilSurface",
                                                                                Kind::kDevice, 39),
        Entry<kRowBeginScene, decltype(&D::BeginScene)>("BeginScene", Kind::kDevice, 41),
        Entry<kRowEndScene, decltype(&D::EndScene)>("EndScene", Kind::kDevice, 42),
        Entry<kRowClear, decltype(&D::Clear)>("Clear", Kind::kDevice, 43),
        Entry<kRowSetTransform, decltype(&D::SetTransform)>("SetTransform", Kind::kDevice, 44),
        Entry<kRowSetRenderState, decltype(&D::SetRenderState)>("SetRenderState", Kind::kDevice, 57),
        Entry<kRowCreateStateBlock, decltype(&D::CreateStateBlock)>("CreateStateBlock", Kind::kDevice, 59),
        Entry<kRowSetTexture, decltype(&D::SetTexture)>("SetTexture", Kind::kDevice, 65),
        Entry<kRowSetTextureStageState, decltype(&D::SetTextureStageState)>("SetTextureStageState", Kind::kDevice, 67),
        Entry<kRowSetSamplerState, decltype(&D::SetSamplerState)>("SetSamplerState", Kind::kDevice, 69),
        Entry<kRowSetFVF, decltype(&D::SetFVF)>("SetFVF", Kind::kDevice, 89),
        Entry<kRowSetVertexShader, decltype(&D::SetVertexShader)>("SetVertexShader", Kind::kDevice, 92),
        Entry<kRowSetVertexShaderConstantF, decltype(&D::SetVertexShaderConstantF)>("SetVertexShaderConstantF",
                                                                                    Kind::kDevice, 94),
        Entry<kRowSetStreamSource, decltype(&D::SetStreamSource)>("SetStreamSource", Kind::kDevice, 100),
        Entry<kRowSetIndices, decltype(&D::SetIndices)>("SetIndices", Kind::kDevice, 104),
        Entry<kRowSetPixelShader, decltype(&D::SetPixelShader)>("SetPixelShader", Kind::kDevice, 107),
        Entry<kRowSetPixelShaderConstantF, decltype(&D::SetPixelShaderConstantF)>("SetPixelShaderConstantF",
                                                                                  Kind::kDevice, 109),
        Entry<kRowVertexBufferLock, decltype(&IDirect3DVertexBuffer9::Lock)>("VertexBuffer::Lock",
                                                                             Kind::kVertexBuffer, 11),
        Entry<kRowVertexBufferUnlock, decltype(&IDirect3DVertexBuffer9::Unlock)>("VertexBuffer::Unlock",
                                                                                 Kind::kVertexBuffer, 12),
        Entry<kRowIndexBufferLock, decltype(&IDirect3DIndexBuffer9::Lock)>("IndexBuffer::Lock", Kind::kIndexBuffer, 11),
        Entry<kRowIndexBufferUnlock, decltype(&IDirect3DIndexBuffer9::Unlock)>("IndexBuffer::Unlock",
                                                                               Kind::kIndexBuffer, 12),
        Entry<kRowTextureLockRect, decltype(&IDirect3DTexture9::LockRect)>("Texture::LockRect", Kind::kTexture, 19),
        Entry<kRowTextureUnlockRect, decltype(&IDirect3DTexture9::UnlockRect)>("Texture::UnlockRect", Kind::kTexture,
                                                                               20),
        Entry<kRowSurfaceLockRect, decltype(&IDirect3DSurface9::LockRect)>("Surface::LockRect", Kind::kSurface, 13),
        Entry<kRowSurfaceUnlockRect, decltype(&IDirect3DSurface9::UnlockRect)>("Surface::UnlockRect", Kind::kSurface,
                                                                               14),
        Entry<kRowStateBlockCapture, decltype(&IDirect3DStateBlock9::Capture)>("StateBlock::Capture",
                                                                               Kind::kStateBlock, 4),
        Entry<kRowStateBlockApply, decltype(&IDirect3DStateBlock9::Apply)>("StateBlock::Apply", Kind::kStateBlock, 5),
    };
    return entries;
}

const char* RowName(TimedRow row) {
    for (const TimedEntry& entry : TimedEntries())
        if (entry.row == row) return entry.name;
    return "?";
}

// Puts the entry's wrapper at its place in `table`. A second table of the same interface can
// share the wrapper only where it holds the same function as the first.
bool Wrap(void** table, const TimedEntry& entry) {
    void* const current = table[entry.slot];
    if (current == entry.wrapper) return true;
    if (entry.real() && entry.real() != current) return false;
    entry.adopt(current);
    DWORD old = 0;
    if (!VirtualProtect(table + entry.slot, sizeof(void*), PAGE_READWRITE, &old)) return false;
    table[entry.slot] = entry.wrapper;
    VirtualProtect(table + entry.slot, sizeof(void*), old, &old);
    return true;
}

// Wraps the timed entries in the device's table and in the tables of sample objects of the other
// interfaces: buffers and textures of every pool, surfaces of every origin, state blocks made
// both ways. Wine gives all objects of one interface one table (so wrapping it once, before the
// scene makes its objects, times them all); where a kind has several, each is wrapped and a note
// says so. Then one call of each entry through its interface must be timed exactly once, or a
// place is wrong.
bool TimeDirect3DCalls(IDirect3DDevice9* device) {
    using Microsoft::WRL::ComPtr;
    constexpr UINT kSide = 16;
    constexpr D3DFORMAT kFormat = D3DFMT_A8R8G8B8;
    if (TimedEntries().size() != kRowCount) return false;
    std::array<std::vector<void**>, static_cast<size_t>(Kind::kCount)> tables;
    const auto sample = [&](Kind kind, IUnknown* object) {
        void** table = *reinterpret_cast<void***>(object);
        std::vector<void**>& known = tables[static_cast<size_t>(kind)];
        if (std::find(known.begin(), known.end(), table) == known.end()) known.push_back(table);
    };
    sample(Kind::kDevice, device);

    // Buffers of every pool; the first (managed) of each holds a degenerate triangle for the
    // self-test's draws.
    struct Making {
        D3DPOOL pool;
        DWORD usage;
    };
    const Making bufferMakings[] = {{D3DPOOL_MANAGED, D3DUSAGE_WRITEONLY},
                                    {D3DPOOL_DEFAULT, D3DUSAGE_WRITEONLY},
                                    {D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY},
                                    {D3DPOOL_SYSTEMMEM, 0}};
    std::vector<ComPtr<IDirect3DVertexBuffer9>> vertexBuffers;
    std::vector<ComPtr<IDirect3DIndexBuffer9>> indexBuffers;
    for (const Making& making : bufferMakings) {
        ComPtr<IDirect3DVertexBuffer9> vertices;
        ComPtr<IDirect3DIndexBuffer9> indices;
        if (FAILED(device->CreateVertexBuffer(3 * sizeof(DX_V::TPCT), making.usage, DX_V::TPCT::kFVF, making.pool,
                                              vertices.GetAddressOf(), nullptr)) ||
            FAILED(device->CreateIndexBuffer(3 * sizeof(uint16_t), making.usage, D3DFMT_INDEX16, making.pool,
                                             indices.GetAddressOf(), nullptr)))
            return false;
        sample(Kind::kVertexBuffer, vertices.Get());
        sample(Kind::kIndexBuffer, indices.Get());
        vertexBuffers.push_back(vertices);
        indexBuffers.push_back(indices);
    }
    void* data = nullptr;
    if (FAILED(vertexBuffers[0]->Lock(0, 0, &data, 0))) return false;
    std::memset(data, 0, 3 * sizeof(DX_V::TPCT));
    vertexBuffers[0]->Unlock();
    if (FAILED(indexBuffers[0]->Lock(0, 0, &data, 0))) return false;
    std::memset(data, 0, 3 * sizeof(uint16_t));
    indexBuffers[0]->Unlock();

    // Textures of every pool and use, and the surfaces of their levels.
    const Making textureMakings[] = {{D3DPOOL_MANAGED, 0},
                                     {D3DPOOL_SYSTEMMEM, 0},
                                     {D3DPOOL_DEFAULT, 0},
                                     {D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC},
                                     {D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET}};
    std::vector<ComPtr<IDirect3DTexture9>> textures;
    std::vector<ComPtr<IDirect3DSurface9>> levels;
    for (const Making& making : textureMakings) {
        ComPtr<IDirect3DTexture9> texture;
        ComPtr<IDirect3DSurface9> level;
        if (FAILED(device->CreateTexture(kSide, kSide, 1, making.usage, kFormat, making.pool, texture.GetAddressOf(),
                                         nullptr)) ||
            FAILED(texture->GetSurfaceLevel(0, level.GetAddressOf())))
            return false;
        sample(Kind::kTexture, texture.Get());
        sample(Kind::kSurface, level.Get());
        textures.push_back(texture);
        levels.push_back(level);
    }
    IDirect3DTexture9* const systemTexture = textures[1].Get();
    IDirect3DTexture9* const defaultTexture = textures[2].Get();
    IDirect3DSurface9* const defaultLevel = levels[2].Get();
    IDirect3DSurface9* const renderLevel = levels[4].Get();

    // Surfaces of their own: the swap chain's and the depth buffer, a render target and plain
    // surfaces in system and video memory.
    ComPtr<IDirect3DSurface9> backBuffer, depth, renderTarget, systemSurface, videoSurface;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.GetAddressOf())) ||
        FAILED(device->GetDepthStencilSurface(depth.GetAddressOf())) ||
        FAILED(device->CreateRenderTarget(kSide, kSide, kFormat, D3DMULTISAMPLE_NONE, 0, FALSE,
                                          renderTarget.GetAddressOf(), nullptr)) ||
        FAILED(device->CreateOffscreenPlainSurface(kSide, kSide, kFormat, D3DPOOL_SYSTEMMEM,
                                                   systemSurface.GetAddressOf(), nullptr)) ||
        FAILED(device->CreateOffscreenPlainSurface(kSide, kSide, kFormat, D3DPOOL_DEFAULT, videoSurface.GetAddressOf(),
                                                   nullptr)))
        return false;
    for (IDirect3DSurface9* surface : {backBuffer.Get(), depth.Get(), renderTarget.Get(), systemSurface.Get(),
                                       videoSurface.Get()})
        sample(Kind::kSurface, surface);

    // State blocks made whole and recorded.
    ComPtr<IDirect3DStateBlock9> wholeState, recordedState;
    DWORD lighting = 0;
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    if (FAILED(device->CreateStateBlock(D3DSBT_ALL, wholeState.GetAddressOf())) || FAILED(device->BeginStateBlock()))
        return false;
    device->SetRenderState(D3DRS_LIGHTING, lighting);
    if (FAILED(device->EndStateBlock(recordedState.GetAddressOf()))) return false;
    sample(Kind::kStateBlock, wholeState.Get());
    sample(Kind::kStateBlock, recordedState.Get());

    for (const TimedEntry& entry : TimedEntries()) {
        if (!entry.wrapper) continue;
        for (void** table : tables[static_cast<size_t>(entry.kind)]) {
            if (!Wrap(table, entry)) {
                std::printf("%s: the tables of %s objects hold different functions there\n", entry.name,
                            kKindNames[static_cast<size_t>(entry.kind)]);
                return false;
            }
        }
    }
    for (size_t kind = 0; kind < tables.size(); ++kind) {
        if (tables[kind].size() > 1)
            std::printf("note: %s objects come with %zu different interface tables (by pool or origin); each is "
                        "wrapped\n",
                        kKindNames[kind], tables[kind].size());
    }

    // One call of every timed entry, each through its interface, on the sample objects. State
    // the device keeps is read first and set back as it was, except what the draws need (no
    // shaders, a vertex format), which the scene sets for itself before it draws.
    tallies = Tallies{};
    ComPtr<IDirect3DTexture9> madeTexture;
    ComPtr<IDirect3DVertexBuffer9> madeVertices;
    ComPtr<IDirect3DIndexBuffer9> madeIndices;
    ComPtr<IDirect3DSurface9> madeTarget, madeSurface, target;
    ComPtr<IDirect3DStateBlock9> madeState;
    device->CreateTexture(kSide, kSide, 1, 0, kFormat, D3DPOOL_MANAGED, madeTexture.GetAddressOf(), nullptr);
    device->CreateVertexBuffer(3 * sizeof(DX_V::TPCT), D3DUSAGE_WRITEONLY, DX_V::TPCT::kFVF, D3DPOOL_MANAGED,
                               madeVertices.GetAddressOf(), nullptr);
    device->CreateIndexBuffer(3 * sizeof(uint16_t), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                              madeIndices.GetAddressOf(), nullptr);
    device->CreateRenderTarget(kSide, kSide, kFormat, D3DMULTISAMPLE_NONE, 0, FALSE, madeTarget.GetAddressOf(),
                               nullptr);
    device->CreateOffscreenPlainSurface(kSide, kSide, kFormat, D3DPOOL_SYSTEMMEM, madeSurface.GetAddressOf(), nullptr);
    device->CreateStateBlock(D3DSBT_ALL, madeState.GetAddressOf());
    device->UpdateSurface(systemSurface.Get(), nullptr, defaultLevel, nullptr);
    device->UpdateTexture(systemTexture, defaultTexture);
    device->GetRenderTargetData(renderTarget.Get(), systemSurface.Get());
    device->StretchRect(renderTarget.Get(), nullptr, renderLevel, nullptr, D3DTEXF_NONE);
    device->ColorFill(renderTarget.Get(), nullptr, 0);
    device->GetRenderTarget(0, target.GetAddressOf());
    device->SetRenderTarget(0, target.Get());
    device->SetDepthStencilSurface(depth.Get());
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    D3DMATRIX world{};
    device->GetTransform(D3DTS_WORLD, &world);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetRenderState(D3DRS_LIGHTING, lighting);
    device->SetTexture(0, nullptr);
    DWORD value = 0;
    device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    device->SetTextureStageState(0, D3DTSS_COLOROP, value);
    device->GetSamplerState(0, D3DSAMP_MINFILTER, &value);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, value);
    float constants[4] = {};
    device->GetVertexShaderConstantF(0, constants, 1);
    device->SetVertexShaderConstantF(0, constants, 1);
    device->GetPixelShaderConstantF(0, constants, 1);
    device->SetPixelShaderConstantF(0, constants, 1);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetFVF(DX_V::TPCT::kFVF);
    device->SetStreamSource(0, vertexBuffers[0].Get(), 0, sizeof(DX_V::TPCT));
    device->SetIndices(indexBuffers[0].Get());
    // Degenerate triangles: nothing is drawn. The two user-memory draws leave no stream source
    // and no index buffer set, as after any such draw.
    const DX_V::TPCT triangle[3] = {};
    const uint16_t corners[3] = {};
    device->BeginScene();
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(DX_V::TPCT));
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, corners, D3DFMT_INDEX16, triangle, sizeof(DX_V::TPCT));
    device->EndScene();
    if (SUCCEEDED(vertexBuffers[0]->Lock(0, 0, &data, 0))) vertexBuffers[0]->Unlock();
    if (SUCCEEDED(indexBuffers[0]->Lock(0, 0, &data, 0))) indexBuffers[0]->Unlock();
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(systemTexture->LockRect(0, &locked, nullptr, 0))) systemTexture->UnlockRect(0);
    if (SUCCEEDED(systemSurface->LockRect(&locked, nullptr, 0))) systemSurface->UnlockRect();
    wholeState->Capture();
    wholeState->Apply();
    bool right = true;
    for (const TimedEntry& entry : TimedEntries()) {
        if (tallies[entry.row].calls != 1) {
            std::printf("%s is not timed once at place %zu of the %s table\n", entry.name, entry.slot,
                        kKindNames[static_cast<size_t>(entry.kind)]);
            right = false;
        }
    }
    return right;
}

// What timing one call adds: two readings of the performance counter and a tally.
double TimingCostSeconds() {
    constexpr int kRounds = 20000;
    Tally scratch;
    const long long begin = Ticks();
    for (int i = 0; i < kRounds; ++i) {
        const long long callBegin = Ticks();
        scratch.ticks += Ticks() - callBegin;
        ++scratch.calls;
    }
    return static_cast<double>(Ticks() - begin) * TickSeconds() / kRounds;
}

// Processor time of the whole process, every thread, user and kernel.
double ProcessProcessorSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0.0;
    const auto seconds = [](const FILETIME& time) {
        return static_cast<double>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime) *
               1e-7;
    };
    return seconds(kernel) + seconds(user);
}

// Processor time of the calling thread, user and kernel. It can be coarse (under Wine it comes
// from Linux's per-thread figures, in 10 ms ticks), so only sums over many frames mean anything.
double ThreadProcessorSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0.0;
    const auto seconds = [](const FILETIME& time) {
        return static_cast<double>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime) *
               1e-7;
    };
    return seconds(kernel) + seconds(user);
}

// Adds what the tallies gained since `before` to `sum`.
void AddSince(Tallies& sum, const Tallies& before) {
    for (size_t row = 0; row < kRowCount; ++row) {
        sum[row].calls += tallies[row].calls - before[row].calls;
        sum[row].ticks += tallies[row].ticks - before[row].ticks;
    }
}

double InsideSeconds(const Tallies& inside) {
    long long ticks = 0;
    for (const Tally& tally : inside) ticks += tally.ticks;
    return static_cast<double>(ticks) * TickSeconds();
}

unsigned long long InsideCalls(const Tallies& inside) {
    unsigned long long calls = 0;
    for (const Tally& tally : inside) calls += tally.calls;
    return calls;
}

// The rows that were called, the most time inside first.
std::vector<TimedRow> BusiestRows(const Tallies& inside) {
    std::vector<TimedRow> rows;
    for (size_t row = 0; row < kRowCount; ++row)
        if (inside[row].calls) rows.push_back(static_cast<TimedRow>(row));
    std::stable_sort(rows.begin(), rows.end(),
                     [&](TimedRow a, TimedRow b) { return inside[a].ticks > inside[b].ticks; });
    return rows;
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

double ThreadProcessorSeconds();
double ProcessProcessorSeconds();
double TimingCostSeconds();
unsigned long long InsideCalls(const Tallies& inside);

// Play as the saver's loop plays: its pause before every frame, then the frame and Present,
// for a few seconds. Processor time per second of play, as a share of one core: the main
// thread's inside the frames (advancing and submitting: the saver's own work, with Direct3D's
// front end that the submission runs through), the main thread's in all (with Present and the
// messages), and the whole process's (with the threads Wine draws on: its command thread and,
// under Mesa's software rasteriser, the rasterising threads).
// The frames' own share is given three ways: their wall time (the thread runs all of it unless
// it waits inside Direct3D or is pre-empted), the same less what timing the Direct3D calls
// adds (this program's own cost, estimated per call), and the thread's processor time, which
// Wine counts in 10 ms ticks (a frame takes a fraction of one, so only the sum over many frames
// means something).
struct PacedPlay {
    double seconds = 0;
    unsigned long long frames = 0, timedCalls = 0;
    double inFramesWall = 0;
    double inFrames = 0, mainThread = 0, process = 0;  // processor seconds
    double Share(double processorSeconds) const { return seconds > 0 ? processorSeconds / seconds : 0; }
};


// The loop's pause before every frame (host/D3DScreensaver.cpp).
constexpr DWORD kLoopPauseMs = 30;

PacedPlay PlayAtTheLoopsRate(IDirect3DDevice9* device, double seconds, const std::function<void()>& frame) {
    PacedPlay play;
    const double processStart = ProcessProcessorSeconds(), threadStart = ThreadProcessorSeconds(), start = Now();
    while (Now() - start < seconds) {
        Sleep(kLoopPauseMs);
        const unsigned long long callsBefore = InsideCalls(tallies);
        const double before = ThreadProcessorSeconds(), wallBefore = Now();
        frame();
        play.inFramesWall += Now() - wallBefore;
        play.inFrames += ThreadProcessorSeconds() - before;
        play.timedCalls += InsideCalls(tallies) - callsBefore;
        device->Present(nullptr, nullptr, nullptr, nullptr);
        gwbench::PumpMessages();
        ++play.frames;
    }
    play.seconds = Now() - start;
    play.mainThread = ThreadProcessorSeconds() - threadStart;
    play.process = ProcessProcessorSeconds() - processStart;
    return play;
}

struct SceneRun {
    bool loaded = false;
    size_t slides = 0;
    std::vector<double> perFrame;  // one value per run: the mean time per frame
    unsigned long long calls = 0, primitives = 0, allocations = 0, frames = 0;
    // The warm-up's pass through the show: its frames, their allocations and the slowest frame.
    unsigned long long warmUpFrames = 0, warmUpAllocations = 0;
    double slowestWarmUpFrame = 0;
    double seconds = 0, processorSeconds = 0;  // over all timed frames: wall time, the thread's processor time
    Tallies inside;                            // over all timed frames: calls and time inside Direct3D
    std::vector<PacedPlay> paced;              // one per run of play at the loop's own rate
};

// Loads the document into a fresh scene state on the device, shows the loading square and the
// warm-up frames (at least warmUpFrames, and with untilEverySlide until every slide has made its
// objects), then `runs` runs of `framesPerRun` timed frames, each presented untimed.
SceneRun MeasureScene(IDirect3DDevice9* device, const D3DSURFACE_DESC& backBuffer, const std::vector<uint8_t>& document,
                      int warmUpFrames, bool untilEverySlide, int runs, int framesPerRun, double pacedSeconds = 0) {
    SceneRun result;
    auto scene = std::make_unique<MonitorScene>();
    scene->MakeCurrent(device);
    const MonitorScene::DocumentSource source = [&] { return LoadSceneDocument(document.data(), document.size()); };
    float time = 0.0f;
    const auto present = [&] {
        device->Present(nullptr, nullptr, nullptr, nullptr);
        gwbench::PumpMessages();
    };
    const auto everySlideMade = [&] {
        if (!scene->SlideShow()) return false;
        for (const auto& slide : scene->SlideShow()->Slides())
            if (!slide->Instantiated()) return false;
        return true;
    };
    // Ten minutes of scene time at most: a show whose slides never all come round still ends.
    constexpr int kLongestWarmUp = 30 * 600;
    for (int f = 0; f < kLongestWarmUp && (f < warmUpFrames + 2 || (untilEverySlide && !everySlideMade())); ++f) {
        const unsigned long long allocationsBefore = allocationCount.load();
        const double start = Now();
        if (FAILED(scene->DrawFrame(device, backBuffer, time, source))) return result;
        if (scene->Loaded() && scene->SlideShow() && f >= 2) {
            ++result.warmUpFrames;
            result.warmUpAllocations += allocationCount.load() - allocationsBefore;
            result.slowestWarmUpFrame = std::max(result.slowestWarmUpFrame, Now() - start);
        }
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
            const Tallies talliesBefore = tallies;
            const double processorBefore = ThreadProcessorSeconds();
            const double start = Now();
            scene->DrawScene(device, time);
            const double frameSeconds = Now() - start;
            spent += frameSeconds;
            result.seconds += frameSeconds;
            result.processorSeconds += ThreadProcessorSeconds() - processorBefore;
            AddSince(result.inside, talliesBefore);
            result.allocations += allocationCount.load() - allocationsBefore;
            result.calls += drawCounts.calls - drawsBefore.calls;
            result.primitives += drawCounts.primitives - drawsBefore.primitives;
            ++result.frames;
            present();
        }
        result.perFrame.push_back(spent / framesPerRun);
    }
    for (int r = 0; r < runs && pacedSeconds > 0; ++r) {
        // The scene's time follows the wall clock here, as the application time does.
        const double begin = Now();
        const float startTime = time;
        result.paced.push_back(PlayAtTheLoopsRate(device, pacedSeconds, [&] {
            time = startTime + static_cast<float>(Now() - begin);
            scene->DrawScene(device, time);
        }));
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
        const SceneRun run = MeasureScene(device, backBuffer, gwbench::PackDescription(description, folder), 30, false, 1, 10);
        if (!run.loaded) {
            std::printf("%-34s did not load\n", name.c_str());
            continue;
        }
        std::printf("%-34s %9.3f ms per frame, %4llu draw calls, %7llu triangles, %5.1f allocations per frame\n",
                    name.c_str(), run.perFrame.front() * 1e3, run.calls / run.frames, run.primitives / run.frames,
                    static_cast<double>(run.allocations) / static_cast<double>(run.frames));
        // Below each row: how much of it is spent inside Direct3D, and in which calls most.
        const double frames = static_cast<double>(run.frames);
        std::printf("%-34s %9.3f ms inside Direct3D:", "", InsideSeconds(run.inside) / frames * 1e3);
        const std::vector<TimedRow> busiest = BusiestRows(run.inside);
        for (size_t i = 0; i < busiest.size() && i < 3; ++i)
            std::printf("%s %s %.3f ms (%.0f calls)", i ? "," : "", RowName(busiest[i]),
                        static_cast<double>(run.inside[busiest[i]].ticks) * TickSeconds() / frames * 1e3,
                        static_cast<double>(run.inside[busiest[i]].calls) / frames);
        std::printf("\n");
    }
    return 0;
}

// The table of the scene's timed calls (per frame, mean over all timed frames), the rest of its
// frame, and the same split for the baseline. The timing's own cost is estimated and shown, as
// it is part of every figure.
void PrintWhereTheFrameGoes(const SceneRun& scene, double baselineSeconds, double baselineProcessorSeconds,
                            const Tallies& baselineInside, double baselineFrames) {
    const double frames = static_cast<double>(scene.frames);
    const double inside = InsideSeconds(scene.inside) / frames, whole = scene.seconds / frames;
    std::printf("where the scene's frame goes (mean of %llu frames; wall time inside each Direct3D call):\n",
                scene.frames);
    std::printf("  %-30s %15s %13s\n", "call", "calls per frame", "ms per frame");
    for (const TimedRow row : BusiestRows(scene.inside))
        std::printf("  %-30s %15.2f %13.3f\n", RowName(row), static_cast<double>(scene.inside[row].calls) / frames,
                    static_cast<double>(scene.inside[row].ticks) * TickSeconds() / frames * 1e3);
    std::printf("  %-30s %15.2f %13.3f\n", "inside Direct3D, all timed",
                static_cast<double>(InsideCalls(scene.inside)) / frames, inside * 1e3);
    std::printf("  %-30s %15s %13.3f\n", "rest: the scene's own logic", "", (whole - inside) * 1e3);
    std::printf("  %-30s %15s %13.3f\n", "whole frame", "", whole * 1e3);
    std::printf("main thread's processor time in the scene's frames: %.3f ms per frame\n",
                scene.processorSeconds / frames * 1e3);
    std::printf("baseline: %.3f ms per frame inside Direct3D (%.0f calls) of %.3f ms; processor time %.3f ms\n",
                InsideSeconds(baselineInside) / baselineFrames * 1e3,
                static_cast<double>(InsideCalls(baselineInside)) / baselineFrames,
                baselineSeconds / baselineFrames * 1e3, baselineProcessorSeconds / baselineFrames * 1e3);
    const double cost = TimingCostSeconds();
    std::printf("timing a call costs about %.3f us: %.3f ms of the scene's frame, %.3f ms of the baseline's\n",
                cost * 1e6, cost * static_cast<double>(InsideCalls(scene.inside)) / frames * 1e3,
                cost * static_cast<double>(InsideCalls(baselineInside)) / baselineFrames * 1e3);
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
    if (!TimeDirect3DCalls(device.Get())) {
        std::printf("the Direct3D calls cannot be timed on this device\n");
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
        gwbench::EndNow("", device.Get(), result);
    }
    std::vector<uint8_t> document;
    try {
        document = gwbench::PackDescription(gwpack::EveryClassDescription(), scratch.Path());
    } catch (const std::exception& problem) {
        std::printf("the every-class scene could not be packed: %s\n", problem.what());
        return 1;
    }
    const double pacedSeconds = brief ? 1.0 : 10.0;
    const SceneRun scene =
        MeasureScene(device.Get(), backBuffer, document, warmUpFrames, !brief, runs, framesPerRun, pacedSeconds);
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
    double baselineSeconds = 0, baselineProcessorSeconds = 0;
    Tallies baselineInside{};
    for (int r = 0; r < runs; ++r) {
        double spent = 0;
        for (int f = 0; f < framesPerRun; ++f) {
            const Tallies talliesBefore = tallies;
            const double processorBefore = ThreadProcessorSeconds();
            const double start = Now();
            baseline.Frame(device.Get(), callsPerFrame, trianglesPerFrame);
            const double frameSeconds = Now() - start;
            spent += frameSeconds;
            baselineSeconds += frameSeconds;
            baselineProcessorSeconds += ThreadProcessorSeconds() - processorBefore;
            AddSince(baselineInside, talliesBefore);
            device->Present(nullptr, nullptr, nullptr, nullptr);
            gwbench::PumpMessages();
        }
        baselineRuns.push_back(spent / framesPerRun);
    }
    std::vector<PacedPlay> baselinePaced;
    for (int r = 0; r < runs; ++r)
        baselinePaced.push_back(PlayAtTheLoopsRate(device.Get(), pacedSeconds, [&] {
            baseline.Frame(device.Get(), callsPerFrame, trianglesPerFrame);
        }));
    PrintWhereTheFrameGoes(scene, baselineSeconds, baselineProcessorSeconds, baselineInside,
                           static_cast<double>(runs) * framesPerRun);
    const gwbench::Figures sceneFigures = gwbench::Summarise(scene.perFrame);
    const gwbench::Figures baseFigures = gwbench::Summarise(baselineRuns);
    std::printf("per frame: %u draw calls, %u triangles (%u quads)\n", callsPerFrame, trianglesPerFrame,
                trianglesPerFrame / 2);
    std::printf("scene frame (advance and draw submission): min %.3f ms, median %.3f ms (%d runs of %d frames)\n",
                sceneFigures.minimum * 1e3, sceneFigures.median * 1e3, runs, framesPerRun);
    std::printf("baseline (same draw calls and quads, no scene logic): min %.3f ms, median %.3f ms\n",
                baseFigures.minimum * 1e3, baseFigures.median * 1e3);
    std::printf("warm-up (%s): %llu frames, %llu heap allocations, slowest frame %.1f ms\n",
                brief ? "short" : "until every slide had been shown once, each making its objects when first shown",
                scene.warmUpFrames, scene.warmUpAllocations, scene.slowestWarmUpFrame * 1e3);
    std::printf("heap allocations after warm-up: %llu in %llu frames (%.2f per frame)\n", scene.allocations,
                scene.frames, static_cast<double>(scene.allocations) / static_cast<double>(scene.frames));
    // Processor time per second of play at the loop's own rate, as a share of one core.
    const auto shares = [](const std::vector<PacedPlay>& plays, double PacedPlay::*what) {
        std::vector<double> values;
        for (const PacedPlay& play : plays) values.push_back(play.Share(play.*what));
        return gwbench::Summarise(values);
    };
    const double timingCost = TimingCostSeconds();
    const auto printShares = [&](const char* name, const std::vector<PacedPlay>& plays) {
        unsigned long long frames = 0;
        double seconds = 0;
        for (const PacedPlay& play : plays) frames += play.frames, seconds += play.seconds;
        std::vector<double> untimed;
        for (const PacedPlay& play : plays)
            untimed.push_back(play.Share(play.inFramesWall - static_cast<double>(play.timedCalls) * timingCost));
        const gwbench::Figures wall = shares(plays, &PacedPlay::inFramesWall),
                               own = gwbench::Summarise(untimed), ticks = shares(plays, &PacedPlay::inFrames),
                               thread = shares(plays, &PacedPlay::mainThread),
                               process = shares(plays, &PacedPlay::process);
        std::printf("%s at the loop's rate (%.1f frames per second, %zu runs of %.0f s), time per second of play"
                    " as a share of one core:\n",
                    name, frames / seconds, plays.size(), seconds / plays.size());
        std::printf("    advance and submission: wall time min %.2f %%, median %.2f %%; less the call timing's"
                    " own cost min %.2f %%, median %.2f %%; thread processor time (10 ms ticks) min %.2f %%,"
                    " median %.2f %%\n",
                    wall.minimum * 100, wall.median * 100, own.minimum * 100, own.median * 100, ticks.minimum * 100,
                    ticks.median * 100);
        std::printf("    main thread's processor time in all (with Present and the messages) min %.2f %%, median"
                    " %.2f %%; whole process (with Wine's drawing threads and the software rasteriser) min %.2f %%,"
                    " median %.2f %%\n",
                    thread.minimum * 100, thread.median * 100, process.minimum * 100, process.median * 100);
        // Where Present does not wait for a software rasteriser the loop runs at one frame per pause
        // and frame: the same frames' cost at that rate.
        std::vector<double> nominal;
        for (const PacedPlay& play : plays) {
            if (!play.frames) continue;
            const double perFrame = play.inFramesWall / static_cast<double>(play.frames);
            const double untimedPerFrame =
                (play.inFramesWall - static_cast<double>(play.timedCalls) * timingCost) / static_cast<double>(play.frames);
            nominal.push_back(untimedPerFrame / (kLoopPauseMs * 1e-3 + perFrame));
        }
        const gwbench::Figures atNominal = gwbench::Summarise(nominal);
        std::printf("    advance and submission less the call timing at the loop's own rate with a Present that does"
                    " not wait (one frame per %u ms pause and frame): min %.2f %%, median %.2f %%\n",
                    static_cast<unsigned>(kLoopPauseMs), atNominal.minimum * 100, atNominal.median * 100);
        return own;
    };
    const gwbench::Figures sceneShare = printShares("scene", scene.paced);
    const gwbench::Figures baseShare = printShares("baseline", baselinePaced);
    std::printf("share of one core, advance and submission less the call timing: min %.2f %%, median %.2f %%\n",
                sceneShare.minimum * 100, sceneShare.median * 100);
    std::printf("processor share ratio (advance and submission): %.2f (min %.2f)\n",
                sceneShare.median / baseShare.median, sceneShare.minimum / baseShare.minimum);
    std::printf("frame cost ratio of the minimums: %.2f\n", sceneFigures.minimum / baseFigures.minimum);
    std::printf("frame cost ratio: %.2f\n", sceneFigures.median / baseFigures.median);
    // The scene's objects hold device objects of a device that goes first at exit.
    gwbench::EndNow("", device.Get());
}
