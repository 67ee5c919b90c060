#pragma once
#include <algorithm>
#include <climits>
#include <cstdint>

#include "particles/SimpleMesh.h"

// The largest number of sprites whose four corners 16-bit indices can still address.
inline constexpr UINT kMaxSpritesPer16BitBuffer = 65536 / 4;

// What one DrawIndexedPrimitive may address on a device: the largest vertex index
// (D3DCAPS9::MaxVertexIndex; 0xFFFF or less means 16-bit indices only) and the most triangles
// (D3DCAPS9::MaxPrimitiveCount).
struct IndexedDrawLimits {
    UINT maxVertexIndex = 0xFFFF;
    UINT maxPrimitiveCount = 0xFFFF;

    // The device's own limits; the 16-bit ones when there is no device or no caps.
    static IndexedDrawLimits Of(IDirect3DDevice9* device) {
        IndexedDrawLimits limits;
        D3DCAPS9 caps{};
        if (device && SUCCEEDED(device->GetDeviceCaps(&caps))) {
            limits.maxVertexIndex = caps.MaxVertexIndex;
            limits.maxPrimitiveCount = caps.MaxPrimitiveCount;
        }
        return limits;
    }
    // Sprites one draw call covers: as many as the indices reach and the triangle limit allows,
    // never fewer than one.
    UINT SpritesPerDraw() const {
        const uint64_t byIndex = (uint64_t{maxVertexIndex} + 1) / 4;
        const uint64_t byTriangles = maxPrimitiveCount / 2;
        const uint64_t sprites = std::min(byIndex, byTriangles);
        return sprites == 0 ? 1u : static_cast<UINT>(std::min<uint64_t>(sprites, UINT_MAX / 4));
    }
};

// A simple mesh with an index buffer (managed pool). Sprite buffers index sprite k as the two
// triangles 4k, 4k+1, 4k+2 and 4k+2, 4k+1, 4k+3 over its corners in ScreenQuad order; the
// indices are written once and never change, only vertices are rewritten.
//
// Any number of sprites fits the mesh. The index buffer holds the indices of as many sprites as
// one draw call may address and the vertex ring holds (16-bit indices for up to 16384 sprites,
// 32-bit ones beyond where the device takes them), and a larger array is drawn slice by slice
// with the same indices, each slice's vertices bound on their own. So the vertices are still
// written in one pass, and a large array takes few draw calls.
template <class V>
class DS_IndexedMesh : public DS_SimpleMesh<V> {
public:
    // The most sprites of V whose corners fit the vertex ring at once.
    static constexpr UINT kSpritesPerRing = VertexRing::kBytes / (4 * sizeof(V));

    DS_IndexedMesh() = default;
    DS_IndexedMesh(DS_IndexedMesh&&) noexcept = default;
    DS_IndexedMesh& operator=(DS_IndexedMesh&&) noexcept = default;

    // Vertex buffer for 4n vertices, triangle list, and a fresh index buffer for the sprites
    // of one draw call on `device` (its own limits unless given).
    HRESULT CreateSpriteBuffers(IDirect3DDevice9* device, UINT spriteCount) {
        return CreateSpriteBuffers(device, spriteCount, IndexedDrawLimits::Of(device));
    }
    HRESULT CreateSpriteBuffers(IDirect3DDevice9* device, UINT spriteCount, const IndexedDrawLimits& limits) {
        ReleaseIndexBuffer();
        indexPrimitiveCount_ = 0;
        spritesPerDraw_ = 0;
        // 4n vertices of V must fit a buffer whose size is a 32-bit byte count.
        if (spriteCount == 0 || spriteCount > UINT_MAX / 4 / this->kStride) {
            this->ReleaseVertexBuffer();
            return spriteCount == 0 ? E_INVALIDARG : E_OUTOFMEMORY;
        }
        HRESULT hr = this->CreateVertexBuffer(device, spriteCount * 4);
        if (FAILED(hr)) return hr;
        this->SetPrimitiveType(D3DPT_TRIANGLELIST);
        // A draw call's vertices must also fit the vertex ring they pass through.
        const UINT perDraw = std::min({spriteCount, limits.SpritesPerDraw(), kSpritesPerRing});
        const bool wide = perDraw > kMaxSpritesPer16BitBuffer;
        const UINT indexSize = wide ? sizeof(uint32_t) : sizeof(uint16_t);
        hr = device->CreateIndexBuffer(perDraw * 6 * indexSize, D3DUSAGE_WRITEONLY,
                                       wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                       indexBuffer_.ReleaseAndGetAddressOf(), nullptr);
        if (FAILED(hr)) return hr;
        wideIndices_ = wide;
        void* indices = LockIndexData();
        if (!indices) return E_FAIL;
        if (wide) {
            FillSpriteIndices(static_cast<uint32_t*>(indices), perDraw);
        } else {
            FillSpriteIndices(static_cast<uint16_t*>(indices), perDraw);
        }
        UnlockIndices();
        indexPrimitiveCount_ = spriteCount * 2;
        spritesPerDraw_ = perDraw;
        return S_OK;
    }

    // A grid of s × t cells: vertex buffer for (s + 1)(t + 1) vertices, triangle list, and an
    // index buffer of 2st triangles written once, row by row: for row j < t and column k < s,
    // with a = (s + 1)j + k and b = a + s + 1, the triangles (a, a + 1, b) and (b, a + 1, b + 1).
    // Grids without cells, or with more vertices than 16-bit indices reach, are refused.
    HRESULT CreateGridBuffers(IDirect3DDevice9* device, UINT s, UINT t) {
        ReleaseIndexBuffer();
        indexPrimitiveCount_ = 0;
        spritesPerDraw_ = 0;
        const uint64_t vertices = (uint64_t{s} + 1) * (uint64_t{t} + 1);
        if (s == 0 || t == 0 || vertices > 65536) {
            this->ReleaseVertexBuffer();
            return E_INVALIDARG;
        }
        HRESULT hr = this->CreateVertexBuffer(device, static_cast<UINT>(vertices));
        if (FAILED(hr)) return hr;
        this->SetPrimitiveType(D3DPT_TRIANGLELIST);
        const UINT triangles = 2 * s * t;
        hr = device->CreateIndexBuffer(triangles * 3 * sizeof(uint16_t), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                       D3DPOOL_MANAGED, indexBuffer_.ReleaseAndGetAddressOf(), nullptr);
        if (FAILED(hr)) return hr;
        wideIndices_ = false;
        uint16_t* indices = LockIndices();
        if (!indices) return E_FAIL;
        for (UINT j = 0; j < t; ++j) {
            for (UINT k = 0; k < s; ++k) {
                const auto a = static_cast<uint16_t>((s + 1) * j + k);
                const auto b = static_cast<uint16_t>(a + s + 1);
                const uint16_t six[6] = {a, static_cast<uint16_t>(a + 1), b, b, static_cast<uint16_t>(a + 1),
                                         static_cast<uint16_t>(b + 1)};
                std::copy(six, six + 6, indices);
                indices += 6;
            }
        }
        UnlockIndices();
        indexPrimitiveCount_ = triangles;
        return S_OK;
    }

    void ReleaseIndexBuffer() {
        UnlockIndices();
        indexBuffer_.Reset();
        wideIndices_ = false;
    }

    // The whole index buffer locked, or null; the pointer stays valid until UnlockIndices.
    void* LockIndexData() {
        if (lockedIndices_) return lockedIndices_;
        if (!indexBuffer_) return nullptr;
        void* data = nullptr;
        if (FAILED(indexBuffer_->Lock(0, 0, &data, 0))) return nullptr;
        lockedIndices_ = data;
        return lockedIndices_;
    }
    // The locked indices of a 16-bit (or 32-bit) buffer; null for a buffer of the other size.
    uint16_t* LockIndices() { return wideIndices_ ? nullptr : static_cast<uint16_t*>(LockIndexData()); }
    uint32_t* LockIndices32() { return wideIndices_ ? static_cast<uint32_t*>(LockIndexData()) : nullptr; }
    void UnlockIndices() {
        if (!lockedIndices_) return;
        lockedIndices_ = nullptr;
        indexBuffer_->Unlock();
    }

    // Texture, index buffer, no vertex shader, format, stream 0, then the first
    // `primitiveCount` triangles (all of them when not given).
    HRESULT DrawIndexed(IDirect3DDevice9* device) const { return DrawIndexed(device, indexPrimitiveCount_); }
    HRESULT DrawIndexed(IDirect3DDevice9* device, UINT primitiveCount) const {
        if (!Drawable(device)) return E_FAIL;
        if (primitiveCount == 0) return S_OK;
        this->BindFormat(device);
        device->SetIndices(indexBuffer_.Get());
        return DrawBoundTriangles(device, primitiveCount);
    }

    // Vertices, an index buffer and a device to draw them on.
    bool Drawable(IDirect3DDevice9* device) const { return device && this->HasVertices() && indexBuffer_; }

    // The first `primitiveCount` triangles (at most the mesh's) with this mesh's index buffer,
    // vertex format and texture already set: for each slice of the array that one draw call
    // reaches, its vertices bound as stream 0 and one DrawIndexedPrimitive. The first failure
    // is returned.
    HRESULT DrawBoundTriangles(IDirect3DDevice9* device, UINT primitiveCount) const {
        if (primitiveCount > indexPrimitiveCount_) primitiveCount = indexPrimitiveCount_;
        HRESULT result = S_OK;
        ForEachDrawSlice(primitiveCount, [&](INT baseVertex, UINT vertices, UINT triangles) {
            UINT first = 0;
            HRESULT hr = this->BindVertices(device, static_cast<UINT>(baseVertex), vertices, first);
            if (SUCCEEDED(hr)) {
                hr = device->DrawIndexedPrimitive(this->PrimitiveType(), static_cast<INT>(first), 0, vertices, 0,
                                                  triangles);
            }
            if (FAILED(hr) && SUCCEEDED(result)) result = hr;
        });
        return result;
    }

    // Calls slice(baseVertex, vertexCount, triangleCount) for each draw call the first
    // `primitiveCount` triangles take.
    template <class Slice>
    void ForEachDrawSlice(UINT primitiveCount, Slice slice) const {
        if (primitiveCount == 0) return;
        if (spritesPerDraw_ == 0) {  // a grid: one call over every vertex
            slice(0, this->VertexCount(), primitiveCount);
            return;
        }
        const UINT trianglesPerDraw = spritesPerDraw_ * 2;
        for (UINT first = 0; first < primitiveCount; first += trianglesPerDraw) {
            const UINT triangles = std::min(trianglesPerDraw, primitiveCount - first);
            const UINT baseVertex = first * 2;  // 4 vertices per 2 triangles
            const UINT vertices = std::min(((triangles + 1) / 2) * 4, this->VertexCount() - baseVertex);
            slice(static_cast<INT>(baseVertex), vertices, triangles);
        }
    }

    IDirect3DIndexBuffer9* IndexBuffer() const { return indexBuffer_.Get(); }
    // Triangles the mesh draws in all (2 per sprite of a sprite array).
    UINT IndexPrimitiveCount() const { return indexPrimitiveCount_; }
    // Sprites one draw call covers (0 for a grid, drawn in one call).
    UINT SpritesPerDraw() const { return spritesPerDraw_; }
    D3DFORMAT IndexFormat() const { return wideIndices_ ? D3DFMT_INDEX32 : D3DFMT_INDEX16; }

private:
    template <class Index>
    static void FillSpriteIndices(Index* indices, UINT spriteCount) {
        for (UINT k = 0; k < spriteCount; ++k) {
            const auto base = static_cast<Index>(4 * k);
            Index* six = indices + 6 * static_cast<size_t>(k);
            six[0] = base;
            six[1] = static_cast<Index>(base + 1);
            six[2] = static_cast<Index>(base + 2);
            six[3] = static_cast<Index>(base + 2);
            six[4] = static_cast<Index>(base + 1);
            six[5] = static_cast<Index>(base + 3);
        }
    }

    Microsoft::WRL::ComPtr<IDirect3DIndexBuffer9> indexBuffer_;
    UINT indexPrimitiveCount_ = 0;
    UINT spritesPerDraw_ = 0;
    bool wideIndices_ = false;
    void* lockedIndices_ = nullptr;
};
