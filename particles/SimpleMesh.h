#pragma once
#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <cstdint>
#include <memory>

#include "particles/Frame.h"
#include "particles/Vertex.h"
#include "platform/DynamicVertexBuffer.h"

// How often a mesh's vertices are written: once (or now and then), or every frame. A buffer
// written once lives in the managed pool and survives device resets untouched. One written
// every frame is a DynamicVertexBuffer: each lock discards its contents, so the writer must
// write every vertex it draws, and a device reset remakes it empty (ContentsLost).
enum class VertexWrites { kOnce, kEveryFrame };

// A vertex buffer of V with the frame it is drawn at. Textured vertex kinds carry the texture
// bound to stage 0 when the mesh draws itself.
template <class V>
class DS_SimpleMesh : public DS_Frame {
public:
    using Vertex = V;
    static constexpr UINT kStride = sizeof(V);

    DS_SimpleMesh() = default;
    DS_SimpleMesh(DS_SimpleMesh&&) noexcept = default;
    DS_SimpleMesh& operator=(DS_SimpleMesh&&) noexcept = default;

    // Releases any previous buffer, then makes one of `count` vertices (write-only; managed,
    // or dynamic for vertices written every frame, managed again when the device has no room
    // for a dynamic one). On failure the mesh holds no buffer and the failure is returned.
    HRESULT CreateVertexBuffer(IDirect3DDevice9* device, UINT count, VertexWrites writes = VertexWrites::kOnce) {
        ReleaseVertexBuffer();
        vertexCount_ = count;
        if (!device || count == 0) return E_INVALIDARG;
        if (count > UINT_MAX / kStride) return E_OUTOFMEMORY;
        if (writes == VertexWrites::kEveryFrame) {
            if (!dynamic_) dynamic_ = std::make_unique<DynamicVertexBuffer>();
            if (SUCCEEDED(dynamic_->Create(device, count * kStride, V::kFVF))) return S_OK;
            dynamic_.reset();
        }
        return device->CreateVertexBuffer(count * kStride, D3DUSAGE_WRITEONLY, V::kFVF, D3DPOOL_MANAGED,
                                          vertexBuffer_.ReleaseAndGetAddressOf(), nullptr);
    }
    void ReleaseVertexBuffer() {
        UnlockVertices();
        vertexBuffer_.Reset();
        dynamic_.reset();
    }

    // The whole buffer, or null when there is no buffer or the lock fails. The pointer stays
    // valid until UnlockVertices. A buffer written every frame comes back with undefined
    // contents: all the vertices drawn must be written again.
    V* LockVertices() {
        if (lockedVertices_) return lockedVertices_;
        void* data = nullptr;
        if (dynamic_) {
            data = dynamic_->Lock();
        } else if (!vertexBuffer_ || FAILED(vertexBuffer_->Lock(0, 0, &data, 0))) {
            data = nullptr;
        }
        lockedVertices_ = static_cast<V*>(data);
        return lockedVertices_;
    }
    void UnlockVertices() {
        if (!lockedVertices_) return;
        lockedVertices_ = nullptr;
        if (dynamic_) {
            dynamic_->Unlock();
        } else {
            vertexBuffer_->Unlock();
        }
    }
    V* LockedVertices() const { return lockedVertices_; }
    // True for a buffer rewritten every frame that a device reset has remade empty and that has
    // not been locked since: an owner that writes only on change must write it again.
    bool VerticesLost() const { return dynamic_ && dynamic_->ContentsLost(); }
    // True when the vertices live in a dynamic buffer (written every frame).
    bool DynamicVertices() const { return dynamic_ != nullptr; }

    // Texture (stage 0), no vertex shader, the vertex format, stream 0, then one DrawPrimitive.
    HRESULT Draw(IDirect3DDevice9* device) const {
        if (!device || !VertexBuffer()) return E_FAIL;
        if (VerticesLost()) return S_OK;  // remade by a reset and not written since: nothing to show
        BindStream(device);
        return device->DrawPrimitive(primitiveType_, 0, primitiveCount_);
    }

    IDirect3DVertexBuffer9* VertexBuffer() const { return dynamic_ ? dynamic_->Get() : vertexBuffer_.Get(); }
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
        device->SetStreamSource(0, VertexBuffer(), 0, kStride);
    }

private:
    Microsoft::WRL::ComPtr<IDirect3DVertexBuffer9> vertexBuffer_;
    // Set instead of vertexBuffer_ for vertices written every frame; behind a pointer because
    // the process-wide list of dynamic buffers holds its address while meshes move.
    std::unique_ptr<DynamicVertexBuffer> dynamic_;
    V* lockedVertices_ = nullptr;
    UINT vertexCount_ = 0;
    D3DPRIMITIVETYPE primitiveType_ = D3DPT_TRIANGLESTRIP;
    UINT primitiveCount_ = 2;
    Microsoft::WRL::ComPtr<IDirect3DTexture9> texture_;
    uint8_t flag_ = 0;
};
