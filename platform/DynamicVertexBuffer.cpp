/*
 * Keeps per-frame vertex memory usable across device resets. Constructors and destructors maintain
 * one mutex-guarded list of objects, and the static calls walk it to act on a whole device at
 * once. Around a reset the order is ReleaseAllOf, the reset itself, then RestoreAllOf, with
 * device, size and format carried over in each object. The mutex covers the list alone, so an
 * object's own Lock, Unlock and Create run without it.
 */
#include "platform/DynamicVertexBuffer.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Every DynamicVertexBuffer of the process. Entries are added and removed only when buffers
// are made or go, never per frame; the lock guards draw units on other threads.
struct BufferList {
    std::mutex mutex;
    std::vector<DynamicVertexBuffer*> entries;
};

BufferList& Buffers() {
    static BufferList* list = new BufferList;  // outlives every static owner of a buffer
    return *list;
}

}  // namespace

DynamicVertexBuffer::DynamicVertexBuffer() {
    BufferList& list = Buffers();
    std::lock_guard<std::mutex> hold(list.mutex);
    list.entries.push_back(this);
}

DynamicVertexBuffer::~DynamicVertexBuffer() {
    Release();
    BufferList& list = Buffers();
    std::lock_guard<std::mutex> hold(list.mutex);
    const auto found = std::find(list.entries.begin(), list.entries.end(), this);
    // Order in the list carries no meaning, so the last entry fills the gap: removing A from A, B,
    // C leaves C, B.
    if (found != list.entries.end()) {
        *found = list.entries.back();
        list.entries.pop_back();
    }
}

HRESULT DynamicVertexBuffer::Create(IDirect3DDevice9* device, UINT bytes, DWORD fvf) {
    // The old buffer goes before the arguments are checked, so even a rejected call leaves the
    // object empty.
    Release();
    if (!device || bytes == 0) return E_INVALIDARG;
    const HRESULT hr = device->CreateVertexBuffer(bytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, fvf, D3DPOOL_DEFAULT,
                                                  buffer_.ReleaseAndGetAddressOf(), nullptr);
    if (FAILED(hr)) {
        buffer_.Reset();
        return hr;
    }
    // Recorded only after success; after a failure the device stays null and the static calls pass
    // this object over.
    device_ = device;
    bytes_ = bytes;
    fvf_ = fvf;
    return S_OK;
}

void DynamicVertexBuffer::Release() {
    Unlock();
    buffer_.Reset();
    device_ = nullptr;
    bytes_ = 0;
    fvf_ = 0;
    contentsLost_ = false;
    awaitingRestore_ = false;
}

void* DynamicVertexBuffer::Lock() {
    if (!buffer_ || locked_) return nullptr;
    void* data = nullptr;
    // Offset 0 with size 0 locks the entire buffer.
    if (FAILED(buffer_->Lock(0, 0, &data, D3DLOCK_DISCARD)) || !data) return nullptr;
    locked_ = true;
    contentsLost_ = false;
    return data;
}

void DynamicVertexBuffer::Unlock() {
    // Doing nothing when not locked lets Release and ReleaseForReset call this unconditionally.
    if (!locked_) return;
    locked_ = false;
    if (buffer_) buffer_->Unlock();
}

void DynamicVertexBuffer::ReleaseForReset() {
    Unlock();
    buffer_.Reset();
    // Unlike Release, device, size and format stay set, because Remake needs them.
    awaitingRestore_ = true;
}

void DynamicVertexBuffer::Remake() {
    // Cleared before the attempt, so a failed remake is not tried again by a later RestoreAllOf.
    awaitingRestore_ = false;
    if (FAILED(device_->CreateVertexBuffer(bytes_, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, fvf_, D3DPOOL_DEFAULT,
                                           buffer_.ReleaseAndGetAddressOf(), nullptr))) {
        // Nothing to draw from: the owner sees no buffer, as before the first Create.
        buffer_.Reset();
        device_ = nullptr;
        bytes_ = 0;
        return;
    }
    contentsLost_ = true;
}

size_t DynamicVertexBuffer::ReleaseAllOf(IDirect3DDevice9* device) {
    if (!device) return 0;
    BufferList& list = Buffers();
    std::lock_guard<std::mutex> hold(list.mutex);
    size_t released = 0;
    for (DynamicVertexBuffer* entry : list.entries) {
        // An object already released has no buffer and is skipped, so a repeated call returns 0
        // and leaves it still awaiting its remake.
        if (entry->device_ == device && entry->buffer_) {
            entry->ReleaseForReset();
            ++released;
        }
    }
    return released;
}

size_t DynamicVertexBuffer::RestoreAllOf(IDirect3DDevice9* device) {
    if (!device) return 0;
    BufferList& list = Buffers();
    std::lock_guard<std::mutex> hold(list.mutex);
    size_t remade = 0;
    for (DynamicVertexBuffer* entry : list.entries) {
        if (entry->device_ == device && entry->awaitingRestore_) {
            entry->Remake();
            if (entry->buffer_) ++remade;
        }
    }
    return remade;
}

size_t DynamicVertexBuffer::LiveCount() {
    BufferList& list = Buffers();
    std::lock_guard<std::mutex> hold(list.mutex);
    return static_cast<size_t>(std::count_if(list.entries.begin(), list.entries.end(), [](const DynamicVertexBuffer* e) {
        // Buffers awaiting a remake count too, so the total does not drop during a reset; objects
        // without a successful Create do not.
        return e->buffer_ || e->awaitingRestore_;
    }));
}
