#pragma once
#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <cstdint>

#include "particles/Frame.h"
#include "particles/Vertex.h"

// A vertex buffer of V in the managed pool with the frame it is drawn at. Buffers live in the
// managed pool, so nothing has to be re-created after a device reset. Textured vertex kinds
// carry the texture bound to stage 0 when the mesh draws itself.
template <class V>
class DS_SimpleMesh : public DS_Frame {
public:
    using Vertex = V;
    static constexpr UINT kStride = sizeof(V);

    DS_SimpleMesh() = default;
    DS_SimpleMesh(DS_SimpleMesh&&) noexcept = default;
    DS_SimpleMesh& operator=(DS_SimpleMesh&&) noexcept = default;

    // Releases any previous buffer, then makes one of `count` vertices (write-only, managed).
    // On failure the mesh holds no buffer and the failure is returned.
    HRESULT CreateVertexBuffer(IDirect3DDevice9* device, UINT count) {
        ReleaseVertexBuffer();
        vertexCount_ = count;
        if (!device || count == 0) return E_INVALIDARG;
        if (count > UINT_MAX / kStride) return E_OUTOFMEMORY;
        return device->CreateVertexBuffer(count * kStride, D3DUSAGE_WRITEONLY, V::kFVF, D3DPOOL_MANAGED,
                                          vertexBuffer_.ReleaseAndGetAddressOf(), nullptr);
    }
    void ReleaseVertexBuffer() {
        UnlockVertices();
        vertexBuffer_.Reset();
    }

    // The whole buffer, or null when there is no buffer or the lock fails. The pointer stays
    // valid until UnlockVertices.
    V* LockVertices() {
        if (lockedVertices_) return lockedVertices_;
        if (!vertexBuffer_) return nullptr;
        void* data = nullptr;
        if (FAILED(vertexBuffer_->Lock(0, 0, &data, 0))) return nullptr;
        lockedVertices_ = static_cast<V*>(data);
        return lockedVertices_;
    }
    void UnlockVertices() {
        if (!lockedVertices_) return;
        lockedVertices_ = nullptr;
        vertexBuffer_->Unlock();
    }
    V* LockedVertices() const { return lockedVertices_; }

    // Texture (stage 0), no vertex shader, the vertex format, stream 0, then one DrawPrimitive.
    HRESULT Draw(IDirect3DDevice9* device) const {
        if (!device || !vertexBuffer_) return E_FAIL;
        BindStream(device);
        return device->DrawPrimitive(primitiveType_, 0, primitiveCount_);
    }

    IDirect3DVertexBuffer9* VertexBuffer() const { return vertexBuffer_.Get(); }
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
    void BindStream(IDirect3DDevice9* device) const {
        if constexpr (V::kTextured) device->SetTexture(0, texture_.Get());
        device->SetVertexShader(nullptr);
        device->SetFVF(V::kFVF);
        device->SetStreamSource(0, vertexBuffer_.Get(), 0, kStride);
    }

private:
    Microsoft::WRL::ComPtr<IDirect3DVertexBuffer9> vertexBuffer_;
    V* lockedVertices_ = nullptr;
    UINT vertexCount_ = 0;
    D3DPRIMITIVETYPE primitiveType_ = D3DPT_TRIANGLESTRIP;
    UINT primitiveCount_ = 2;
    Microsoft::WRL::ComPtr<IDirect3DTexture9> texture_;
    uint8_t flag_ = 0;
};
