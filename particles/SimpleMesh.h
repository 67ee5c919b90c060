#pragma once
#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "particles/Frame.h"
#include "particles/Vertex.h"
#include "platform/CurrentDevice.h"
#include "platform/VertexRing.h"

// Vertices of V with the frame they are drawn at. The vertices live in the processor's memory,
// written between LockVertices and UnlockVertices, and reach the device only when the mesh is
// drawn: through the current vertex ring, so that rewriting them every frame never waits for
// drawing still queued on the device, or, where no ring is current (or it cannot take them),
// through a managed buffer of the mesh's own, which needs nothing re-made after a device reset.
// Textured vertex kinds carry the texture bound to stage 0 when the mesh draws itself.
template <class V>
class DS_SimpleMesh : public DS_Frame {
public:
    using Vertex = V;
    static constexpr UINT kStride = sizeof(V);

    DS_SimpleMesh() = default;
    DS_SimpleMesh(DS_SimpleMesh&&) noexcept = default;
    DS_SimpleMesh& operator=(DS_SimpleMesh&&) noexcept = default;

    // Drops any previous vertices, then holds `count` zeroed ones for drawing on `device`. On
    // failure the mesh holds no vertices and the failure is returned.
    HRESULT CreateVertexBuffer(IDirect3DDevice9* device, UINT count) {
        ReleaseVertexBuffer();
        vertexCount_ = count;
        if (!device || count == 0) return E_INVALIDARG;
        if (count > UINT_MAX / kStride) return E_OUTOFMEMORY;
        try {
            vertices_.assign(count, V{});
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    void ReleaseVertexBuffer() {
        UnlockVertices();
        std::vector<V>().swap(vertices_);
        ownBuffer_.Reset();
        ownBufferCurrent_ = false;
    }

    // All the vertices, or null when there are none. The pointer stays valid until
    // UnlockVertices.
    V* LockVertices() {
        if (vertices_.empty()) return nullptr;
        lockedVertices_ = vertices_.data();
        ownBufferCurrent_ = false;
        return lockedVertices_;
    }
    void UnlockVertices() { lockedVertices_ = nullptr; }
    V* LockedVertices() const { return lockedVertices_; }

    // Texture (stage 0), no vertex shader, the vertex format, the vertices as stream 0, then one
    // DrawPrimitive.
    HRESULT Draw(IDirect3DDevice9* device) const {
        if (!device || vertices_.empty()) return E_FAIL;
        BindFormat(device);
        UINT first = 0;
        const HRESULT bound = BindVertices(device, first);
        if (FAILED(bound)) return bound;
        return device->DrawPrimitive(primitiveType_, first, primitiveCount_);
    }

    // Binds every vertex as stream 0; `firstVertex` is the start (or base) vertex the draw calls
    // give for the mesh's vertex 0. The binding lasts until the next mesh is bound.
    HRESULT BindVertices(IDirect3DDevice9* device, UINT& firstVertex) const {
        return BindVertices(device, 0, vertexCount_, firstVertex);
    }
    // The same for the `count` vertices from `first` on; `firstVertex` is where vertex `first`
    // is in the bound stream.
    HRESULT BindVertices(IDirect3DDevice9* device, UINT first, UINT count, UINT& firstVertex) const {
        firstVertex = 0;
        if (!device || first >= vertices_.size() || count == 0) return E_FAIL;
        count = std::min<UINT>(count, static_cast<UINT>(vertices_.size()) - first);
        if (VertexRing* ring = CurrentVertexRing()) {
            if (SUCCEEDED(ring->Upload(device, vertices_.data() + first, count, kStride, firstVertex))) return S_OK;
        }
        const HRESULT hr = UpdateOwnBuffer(device);
        if (FAILED(hr)) return hr;
        firstVertex = first;
        return device->SetStreamSource(0, ownBuffer_.Get(), 0, kStride);
    }

    bool HasVertices() const { return !vertices_.empty(); }
    UINT VertexCount() const { return vertexCount_; }
    D3DPRIMITIVETYPE PrimitiveType() const { return primitiveType_; }
    void SetPrimitiveType(D3DPRIMITIVETYPE type) { primitiveType_ = type; }
    UINT PrimitiveCount() const { return primitiveCount_; }
    void SetPrimitiveCount(UINT count) { primitiveCount_ = count; }

    IDirect3DTexture9* Texture() const { return texture_.Get(); }
    void SetTexture(IDirect3DTexture9* texture) { texture_ = texture; }
    uint8_t Flag() const { return flag_; }
    void SetFlag(uint8_t flag) { flag_ = flag; }

protected:
    // Texture, no vertex shader and the vertex format: what a draw of this mesh needs besides
    // its vertices.
    void BindFormat(IDirect3DDevice9* device) const {
        if constexpr (V::kTextured) device->SetTexture(0, texture_.Get());
        device->SetVertexShader(nullptr);
        device->SetFVF(V::kFVF);
    }

private:
    // The managed buffer holding a copy of every vertex, made on first use and rewritten after
    // the vertices were locked.
    HRESULT UpdateOwnBuffer(IDirect3DDevice9* device) const {
        if (ownBuffer_) {
            Microsoft::WRL::ComPtr<IDirect3DDevice9> owner;
            if (FAILED(ownBuffer_->GetDevice(owner.GetAddressOf())) || !SameDevice(owner.Get(), device)) {
                ownBuffer_.Reset();
                ownBufferCurrent_ = false;
            }
        }
        if (!ownBuffer_) {
            ownBufferCurrent_ = false;
            const HRESULT made = device->CreateVertexBuffer(static_cast<UINT>(vertices_.size()) * kStride,
                                                            D3DUSAGE_WRITEONLY, V::kFVF, D3DPOOL_MANAGED,
                                                            ownBuffer_.ReleaseAndGetAddressOf(), nullptr);
            if (FAILED(made)) return made;
        }
        if (ownBufferCurrent_) return S_OK;
        void* data = nullptr;
        const HRESULT locked = ownBuffer_->Lock(0, 0, &data, 0);
        if (FAILED(locked)) return locked;
        std::memcpy(data, vertices_.data(), vertices_.size() * kStride);
        ownBuffer_->Unlock();
        ownBufferCurrent_ = true;
        return S_OK;
    }

    std::vector<V> vertices_;
    V* lockedVertices_ = nullptr;
    mutable Microsoft::WRL::ComPtr<IDirect3DVertexBuffer9> ownBuffer_;
    mutable bool ownBufferCurrent_ = false;
    UINT vertexCount_ = 0;
    D3DPRIMITIVETYPE primitiveType_ = D3DPT_TRIANGLESTRIP;
    UINT primitiveCount_ = 2;
    Microsoft::WRL::ComPtr<IDirect3DTexture9> texture_;
    uint8_t flag_ = 0;
};
