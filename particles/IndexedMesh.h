#pragma once
#include <algorithm>
#include <cstdint>

#include "particles/SimpleMesh.h"

// The largest number of sprites whose four corners 16-bit indices can still address.
inline constexpr UINT kMaxSpritesPer16BitBuffer = 65536 / 4;

// A simple mesh with a 16-bit index buffer (managed pool). Sprite buffers index sprite k as
// the two triangles 4k, 4k+1, 4k+2 and 4k+2, 4k+1, 4k+3 over its corners in ScreenQuad order;
// the indices are written once and never change, only vertices are rewritten.
template <class V>
class DS_IndexedMesh : public DS_SimpleMesh<V> {
public:
    DS_IndexedMesh() = default;
    DS_IndexedMesh(DS_IndexedMesh&&) noexcept = default;
    DS_IndexedMesh& operator=(DS_IndexedMesh&&) noexcept = default;

    // Vertex buffer for 4n vertices, triangle list, and a fresh index buffer of 6n indices.
    // More sprites than 16-bit indices reach is refused.
    HRESULT CreateSpriteBuffers(IDirect3DDevice9* device, UINT spriteCount) {
        ReleaseIndexBuffer();
        indexPrimitiveCount_ = 0;
        if (spriteCount == 0 || spriteCount > kMaxSpritesPer16BitBuffer) {
            this->ReleaseVertexBuffer();
            return E_INVALIDARG;
        }
        HRESULT hr = this->CreateVertexBuffer(device, spriteCount * 4);
        if (FAILED(hr)) return hr;
        this->SetPrimitiveType(D3DPT_TRIANGLELIST);
        hr = device->CreateIndexBuffer(spriteCount * 6 * sizeof(uint16_t), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                       D3DPOOL_MANAGED, indexBuffer_.ReleaseAndGetAddressOf(), nullptr);
        if (FAILED(hr)) return hr;
        indexPrimitiveCount_ = spriteCount * 2;
        uint16_t* indices = LockIndices();
        if (!indices) return E_FAIL;
        for (UINT k = 0; k < spriteCount; ++k) {
            const auto base = static_cast<uint16_t>(4 * k);
            uint16_t* six = indices + 6 * k;
            six[0] = base;
            six[1] = static_cast<uint16_t>(base + 1);
            six[2] = static_cast<uint16_t>(base + 2);
            six[3] = static_cast<uint16_t>(base + 2);
            six[4] = static_cast<uint16_t>(base + 1);
            six[5] = static_cast<uint16_t>(base + 3);
        }
        UnlockIndices();
        return S_OK;
    }

    // A grid of s × t cells: vertex buffer for (s + 1)(t + 1) vertices, triangle list, and an
    // index buffer of 2st triangles written once, row by row: for row j < t and column k < s,
    // with a = (s + 1)j + k and b = a + s + 1, the triangles (a, a + 1, b) and (b, a + 1, b + 1).
    // Grids without cells, or with more vertices than 16-bit indices reach, are refused.
    HRESULT CreateGridBuffers(IDirect3DDevice9* device, UINT s, UINT t) {
        ReleaseIndexBuffer();
        indexPrimitiveCount_ = 0;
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
    }

    uint16_t* LockIndices() {
        if (lockedIndices_) return lockedIndices_;
        if (!indexBuffer_) return nullptr;
        void* data = nullptr;
        if (FAILED(indexBuffer_->Lock(0, 0, &data, 0))) return nullptr;
        lockedIndices_ = static_cast<uint16_t*>(data);
        return lockedIndices_;
    }
    void UnlockIndices() {
        if (!lockedIndices_) return;
        lockedIndices_ = nullptr;
        indexBuffer_->Unlock();
    }

    // Texture, index buffer, no vertex shader, format, stream 0, then DrawIndexedPrimitive over
    // every vertex with `primitiveCount` triangles (all of them when not given).
    HRESULT DrawIndexed(IDirect3DDevice9* device) const { return DrawIndexed(device, indexPrimitiveCount_); }
    HRESULT DrawIndexed(IDirect3DDevice9* device, UINT primitiveCount) const {
        if (!device || !this->VertexBuffer() || !indexBuffer_) return E_FAIL;
        if (primitiveCount == 0) return S_OK;
        if (primitiveCount > indexPrimitiveCount_) primitiveCount = indexPrimitiveCount_;
        this->BindStream(device);
        device->SetIndices(indexBuffer_.Get());
        return device->DrawIndexedPrimitive(this->PrimitiveType(), 0, 0, this->VertexCount(), 0, primitiveCount);
    }

    IDirect3DIndexBuffer9* IndexBuffer() const { return indexBuffer_.Get(); }
    UINT IndexPrimitiveCount() const { return indexPrimitiveCount_; }

private:
    Microsoft::WRL::ComPtr<IDirect3DIndexBuffer9> indexBuffer_;
    UINT indexPrimitiveCount_ = 0;
    uint16_t* lockedIndices_ = nullptr;
};
