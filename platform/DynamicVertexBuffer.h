#pragma once
#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <cstddef>

// A vertex buffer whose contents are rewritten every frame: dynamic and write-only in the
// default pool, locked with D3DLOCK_DISCARD so that the driver hands out fresh memory instead
// of waiting until the frames still queued have drawn from the old contents. A managed buffer
// locked every frame makes the caller wait for the renderer each time.
//
// Default-pool buffers must be gone before IDirect3DDevice9::Reset. Every buffer of this kind
// is listed process-wide, so that whoever resets a device releases and remakes all the buffers
// of that device in one call (ReleaseAllOf / RestoreAllOf) without each owner taking part. A
// remade buffer's contents are undefined until the next lock: ContentsLost says so, for owners
// that do not rewrite every frame.
//
// Objects do not move (the list holds their addresses): owners keep them behind a pointer.
class DynamicVertexBuffer {
public:
    DynamicVertexBuffer();
    ~DynamicVertexBuffer();
    DynamicVertexBuffer(const DynamicVertexBuffer&) = delete;
    DynamicVertexBuffer& operator=(const DynamicVertexBuffer&) = delete;

    // Makes a buffer of `bytes` bytes in the vertex format `fvf` on device (releasing any
    // previous one). Fails without a buffer when the device has no room for it.
    HRESULT Create(IDirect3DDevice9* device, UINT bytes, DWORD fvf);
    // Drops the buffer for good (it is not remade by RestoreAllOf).
    void Release();

    // The whole buffer with undefined contents (discarded), or null when there is no buffer
    // (not made, or released for a device reset) or the lock fails. Every vertex that is drawn
    // must be written before Unlock.
    void* Lock();
    void Unlock();
    bool Locked() const { return locked_; }

    IDirect3DVertexBuffer9* Get() const { return buffer_.Get(); }
    UINT Bytes() const { return bytes_; }
    // True from a remake after a device reset until the next Lock.
    bool ContentsLost() const { return contentsLost_; }
    // True while the buffer is released for a device reset and not yet remade.
    bool AwaitingRestore() const { return awaitingRestore_; }

    // Before IDirect3DDevice9::Reset of device: every listed buffer made on it is released and
    // remembered for RestoreAllOf. Returns how many were released.
    static size_t ReleaseAllOf(IDirect3DDevice9* device);
    // After the reset: the buffers released by ReleaseAllOf(device) are made again at their
    // sizes, with their contents lost. Returns how many were remade.
    static size_t RestoreAllOf(IDirect3DDevice9* device);
    // Buffers currently listed (made and not yet dropped), of every device.
    static size_t LiveCount();

private:
    void ReleaseForReset();
    void Remake();

    Microsoft::WRL::ComPtr<IDirect3DVertexBuffer9> buffer_;
    // The device the buffer belongs to, kept while the buffer is released for a reset so that
    // it can be remade there; compared, and used only between ReleaseAllOf and RestoreAllOf.
    IDirect3DDevice9* device_ = nullptr;
    UINT bytes_ = 0;
    DWORD fvf_ = 0;
    bool locked_ = false;
    bool contentsLost_ = false;
    bool awaitingRestore_ = false;
};
