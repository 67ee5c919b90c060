/*
 * Stands in front of a real state block with its own reference count, and hands callers only
 * itself and the filter, not the real objects. Apply clears the filter's record of the affected
 * states before the real block sets them, so no value from before the call stays recorded.
 */
#include "platform/FilteredStateBlock.h"

#include <utility>

#include "platform/StateFilterDevice.h"

FilteredStateBlock::FilteredStateBlock(Microsoft::WRL::ComPtr<IDirect3DStateBlock9> block, StateFilterDevice& filter,
                                       std::vector<DeviceStateCache::Key> touched, bool whole)
    : block_(std::move(block)), filter_(filter), touched_(std::move(touched)), whole_(whole) {}

HRESULT FilteredStateBlock::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDirect3DStateBlock9) {
        *object = static_cast<IDirect3DStateBlock9*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG FilteredStateBlock::AddRef() { return ++references_; }

ULONG FilteredStateBlock::Release() {
    // Kept in a local because the member no longer exists after the delete.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT FilteredStateBlock::GetDevice(IDirect3DDevice9** device) {
    if (!device) return D3DERR_INVALIDCALL;
    *device = &filter_;
    // The caller receives its own reference and must release it.
    filter_.AddRef();
    return D3D_OK;
}

HRESULT FilteredStateBlock::Apply() {
    // Forgotten before and whatever the result: a failed Apply may still have set some states.
    if (whole_)
        filter_.ForgetAll();
    else
        filter_.Record().Forget(touched_);
    return block_->Apply();
}
