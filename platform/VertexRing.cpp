#include "platform/VertexRing.h"

#include <cstring>

#include "platform/CurrentDevice.h"

namespace {
VertexRing* g_currentRing = nullptr;
}

HRESULT VertexRing::Upload(IDirect3DDevice9* device, const void* vertices, UINT count, UINT stride,
                           UINT& firstVertex) {
    firstVertex = 0;
    if (!device || !vertices || stride == 0 || count == 0) return E_INVALIDARG;
    if (count > kBytes / stride) return E_OUTOFMEMORY;
    if (!SameDevice(device_, device)) Release();
    if (!buffer_) {
        if (FAILED(device->CreateVertexBuffer(kBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                              buffer_.ReleaseAndGetAddressOf(), nullptr)))
            return E_OUTOFMEMORY;
        device_ = device;
        next_ = kBytes;  // the first lock discards
        // Where the device takes stream offsets, each upload is bound at its own offset and its
        // vertices keep the indices 0 up; else the draw call's base vertex reaches it, which on a
        // device with 16-bit vertex indices would stop at the ring's first 65 536 vertices.
        D3DCAPS9 caps{};
        const bool asked = SUCCEEDED(device->GetDeviceCaps(&caps));
        streamOffsets_ = asked && (caps.DevCaps2 & D3DDEVCAPS2_STREAMOFFSET);
        maxVertexIndex_ = asked ? caps.MaxVertexIndex : 0xFFFF;
    }
    const UINT bytes = count * stride;
    // Uploads start on a whole vertex of their own stride, so that the draw call can address them
    // by vertex index.
    UINT start = (next_ + stride - 1) / stride * stride;
    DWORD flags = D3DLOCK_NOOVERWRITE;
    const bool fits = start <= kBytes && bytes <= kBytes - start &&
                      (streamOffsets_ || start / stride + (count - 1) <= maxVertexIndex_);
    if (!fits) {
        start = 0;
        flags = D3DLOCK_DISCARD;
    }
    void* target = nullptr;
    const HRESULT locked = buffer_->Lock(start, bytes, &target, flags);
    if (FAILED(locked)) return locked;
    std::memcpy(target, vertices, bytes);
    buffer_->Unlock();
    next_ = start + bytes;
    if (streamOffsets_) return device->SetStreamSource(0, buffer_.Get(), start, stride);
    firstVertex = start / stride;
    return device->SetStreamSource(0, buffer_.Get(), 0, stride);
}

void VertexRing::Release() {
    buffer_.Reset();
    device_ = nullptr;
    next_ = 0;
}

VertexRing* CurrentVertexRing() { return g_currentRing; }
void SetCurrentVertexRing(VertexRing* ring) { g_currentRing = ring; }
