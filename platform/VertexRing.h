#pragma once
#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

// One dynamic vertex buffer in the default pool that all vertices written on the processor pass
// through on their way to a draw call. Each upload appends past the last one with NOOVERWRITE,
// and only when the ring is full does it start over with DISCARD, so a lock never waits for
// drawing still queued on the device: locking a buffer that queued draws still read (as a managed
// buffer rewritten every frame is) makes the processor wait until the device has drawn them all.
// Being in the default pool, the buffer goes before a device reset (Release) and is made again
// by the next upload.
class VertexRing {
public:
    // Large enough that a frame's sprites wrap it rarely, small enough that the discard at a wrap
    // stays cheap.
    static constexpr UINT kBytes = 4u << 20;

    VertexRing() = default;
    VertexRing(const VertexRing&) = delete;
    VertexRing& operator=(const VertexRing&) = delete;

    // Copies `count` vertices of `stride` bytes into the ring on `device` and binds the ring as
    // stream 0 with that stride. `firstVertex` is where the copy starts in the bound stream, to be
    // given as the start or base vertex of the draw call. Fails (binding nothing) for a copy larger
    // than the ring, without a device, or when the buffer cannot be made or locked.
    HRESULT Upload(IDirect3DDevice9* device, const void* vertices, UINT count, UINT stride, UINT& firstVertex);

    void Release();
    // The device the buffer was made on (null before the first upload and after Release).
    IDirect3DDevice9* Device() const { return device_; }

private:
    Microsoft::WRL::ComPtr<IDirect3DVertexBuffer9> buffer_;
    IDirect3DDevice9* device_ = nullptr;  // the buffer's, which holds the reference
    UINT next_ = 0;                       // the first byte past the last upload
    bool streamOffsets_ = false;
    UINT maxVertexIndex_ = 0xFFFF;
};

// The ring of the monitor being drawn, switched with its resource manager; null when none is
// current (vertices are then drawn from each mesh's own buffer). Not owned.
VertexRing* CurrentVertexRing();
void SetCurrentVertexRing(VertexRing* ring);
