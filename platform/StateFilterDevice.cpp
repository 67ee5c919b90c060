/*
 * Compares incoming state sets with a record of what the device holds, answers D3D_OK at once when
 * they agree, and otherwise calls the device and updates the record from the result. The comparing
 * setters share one path: look up, send, then remember on success or forget on failure. Between
 * BeginStateBlock and EndStateBlock another path applies, which lists the touched keys in
 * recorded_ and sends the set unchecked; EndStateBlock then hands that list to the block's
 * wrapper. The readers whose names end in Now take the record first and fill it from the device
 * when it has no answer.
 */
#include "platform/StateFilterDevice.h"

#include <wrl/client.h>

#include <new>
#include <utility>

#include "platform/FilteredStateBlock.h"

using Microsoft::WRL::ComPtr;

// Asking for IUnknown or IDirect3DDevice9 gives this object back, so a caller that queries its
// pointer again stays behind the filter. The AddRef raises the device's own count, which the
// caller's later Release lowers.
HRESULT StateFilterDevice::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDirect3DDevice9) {
        *object = static_cast<IDirect3DDevice9*>(this);
        AddRef();
        return S_OK;
    }
    // Other interfaces (IDirect3DDevice9Ex) are the device's own: their sets are not filtered,
    // but their callers do not draw through this record either.
    return device_->QueryInterface(riid, object);
}

// A negative slot marks a state the record has no place for, so a block has nothing to forget
// about it and the key is left out. Keys are appended without a search for duplicates: a state set
// twice during one recording is listed twice.
void StateFilterDevice::NoteRecorded(Kind kind, int slot) {
    if (slot < 0) return;
    // Recording happens once per block when it is made, never per frame.
    recorded_.push_back({kind, static_cast<uint16_t>(slot)});
}

// Serves both shaders: the kind picks the device call and the part of the record. With start 4 and
// count 3, registers 4 to 6 are looked up together, and if they do not match all three are sent
// again.
HRESULT StateFilterDevice::SetConstants(Kind kind, UINT start, const float* data, UINT count) {
    const auto send = [&] {
        return kind == Kind::kVertexConstant ? device_->SetVertexShaderConstantF(start, data, count)
                                             : device_->SetPixelShaderConstantF(start, data, count);
    };
    if (recording_) {
        // One key per register. Keys carry a 16-bit slot, so the loop stops before the cast in
        // NoteRecorded would wrap: with start 0xFFFE and count 4 it notes 0xFFFE and 0xFFFF and
        // ends, where 0x10000 would have been noted as 0.
        for (UINT i = 0; i < count && start + i <= 0xFFFF; ++i) NoteRecorded(kind, static_cast<int>(start + i));
        return send();
    }
    if (cache_.HoldsConstants(kind, start, data, count)) return D3D_OK;
    const HRESULT result = send();
    // A failed call gives no certainty about what the registers hold, so the whole range becomes
    // unknown and the next set of it reaches the device.
    if (SUCCEEDED(result))
        cache_.RememberConstants(kind, start, data, count);
    else
        cache_.ForgetConstants(kind, start, count);
    return result;
}

HRESULT StateFilterDevice::Reset(D3DPRESENT_PARAMETERS* parameters) {
    // Even a failed reset may have let states go back to their defaults.
    cache_.ForgetAll();
    // A recording in progress ends here as well, whatever the device answers below. Were the flag
    // left true, later sets would keep passing unfiltered and recorded_ would keep growing.
    recording_ = false;
    recorded_.clear();
    return device_->Reset(parameters);
}

HRESULT StateFilterDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    const int slot = DeviceStateCache::TransformSlot(state);
    // A null matrix cannot be compared, because the lookup dereferences it, so it goes straight to
    // the device and the device's answer is returned.
    if (recording_ || !matrix) {
        NoteRecorded(Kind::kTransform, slot);
        return device_->SetTransform(state, matrix);
    }
    if (cache_.HoldsTransform(slot, *matrix)) return D3D_OK;
    const HRESULT result = device_->SetTransform(state, matrix);
    if (SUCCEEDED(result))
        cache_.RememberTransform(slot, *matrix);
    else
        cache_.Forget(Kind::kTransform, slot);
    return result;
}

// The product is not worked out here, so the slot is forgotten instead of updated. The next
// SetTransform for it is sent even when its matrix equals the one set before the multiplication.
HRESULT StateFilterDevice::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    const int slot = DeviceStateCache::TransformSlot(state);
    if (recording_)
        NoteRecorded(Kind::kTransform, slot);
    else
        cache_.Forget(Kind::kTransform, slot);
    return device_->MultiplyTransform(state, matrix);
}

HRESULT StateFilterDevice::SetMaterial(const D3DMATERIAL9* material) {
    // A null material skips the comparison just as a null matrix does in SetTransform. The device
    // has a single current material, hence the fixed slot 0.
    if (recording_ || !material) {
        NoteRecorded(Kind::kMaterial, 0);
        return device_->SetMaterial(material);
    }
    if (cache_.HoldsMaterial(*material)) return D3D_OK;
    const HRESULT result = device_->SetMaterial(material);
    if (SUCCEEDED(result))
        cache_.RememberMaterial(*material);
    else
        cache_.Forget(Kind::kMaterial, 0);
    return result;
}

// The plainest form of the filter. For a recorded state that is unknown at first and then set to
// 1, 1 and 0, the first call is sent and remembered, the second returns D3D_OK without touching
// the device, and the third is sent because 0 differs.
HRESULT StateFilterDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    const int slot = DeviceStateCache::RenderSlot(state);
    if (recording_) {
        NoteRecorded(Kind::kRender, slot);
        return device_->SetRenderState(state, value);
    }
    if (cache_.Holds(Kind::kRender, slot, value)) return D3D_OK;
    const HRESULT result = device_->SetRenderState(state, value);
    // The value is remembered only after the device took it. Noting it earlier would let a refused
    // set suppress the caller's next attempt.
    if (SUCCEEDED(result))
        cache_.Remember(Kind::kRender, slot, value);
    else
        cache_.Forget(Kind::kRender, slot);
    return result;
}

// The key list is empty because this block was made without a recording; the flag true stands in
// for it. `*block` is written only once the device has succeeded, and is null when the wrapper
// cannot be allocated.
HRESULT StateFilterDevice::CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block) {
    if (!block) return D3DERR_INVALIDCALL;
    ComPtr<IDirect3DStateBlock9> made;
    const HRESULT result = device_->CreateStateBlock(type, made.GetAddressOf());
    if (FAILED(result)) return result;
    *block = new (std::nothrow) FilteredStateBlock(std::move(made), *this, {}, true);
    return *block ? result : E_OUTOFMEMORY;
}

HRESULT StateFilterDevice::BeginStateBlock() {
    const HRESULT result = device_->BeginStateBlock();
    // Only a successful start switches the mode. If the device refuses because a recording is
    // already running, the keys noted so far are kept.
    if (SUCCEEDED(result)) {
        recording_ = true;
        recorded_.clear();
    }
    return result;
}

HRESULT StateFilterDevice::EndStateBlock(IDirect3DStateBlock9** block) {
    if (!block) return D3DERR_INVALIDCALL;
    ComPtr<IDirect3DStateBlock9> made;
    const HRESULT result = device_->EndStateBlock(made.GetAddressOf());
    if (FAILED(result)) return result;
    // Filtering resumes without forgetting anything: the recorded sets were never applied, so what
    // the record knew about the device still holds.
    recording_ = false;
    std::vector<DeviceStateCache::Key> touched = std::move(recorded_);
    // A moved-from vector is valid but its contents are unspecified, so it is emptied before its
    // next use.
    recorded_.clear();
    *block = new (std::nothrow) FilteredStateBlock(std::move(made), *this, std::move(touched), false);
    return *block ? result : E_OUTOFMEMORY;
}

HRESULT StateFilterDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    const int slot = DeviceStateCache::TextureSlot(stage);
    if (recording_) {
        NoteRecorded(Kind::kTexture, slot);
        return device_->SetTexture(stage, texture);
    }
    // A texture pointer stays unique while it is known here: the device holds a reference to
    // every bound texture, so it cannot be freed and another made at its address in between.
    if (cache_.HoldsPointer(Kind::kTexture, slot, texture)) return D3D_OK;
    const HRESULT result = device_->SetTexture(stage, texture);
    if (SUCCEEDED(result))
        cache_.RememberPointer(Kind::kTexture, slot, texture);
    else
        cache_.Forget(Kind::kTexture, slot);
    return result;
}

HRESULT StateFilterDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    const int slot = DeviceStateCache::StageSlot(stage, type);
    if (recording_) {
        NoteRecorded(Kind::kStage, slot);
        return device_->SetTextureStageState(stage, type, value);
    }
    if (cache_.Holds(Kind::kStage, slot, value)) return D3D_OK;
    const HRESULT result = device_->SetTextureStageState(stage, type, value);
    if (SUCCEEDED(result))
        cache_.Remember(Kind::kStage, slot, value);
    else
        cache_.Forget(Kind::kStage, slot);
    return result;
}

HRESULT StateFilterDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    const int slot = DeviceStateCache::SamplerSlot(sampler, type);
    if (recording_) {
        NoteRecorded(Kind::kSampler, slot);
        return device_->SetSamplerState(sampler, type, value);
    }
    if (cache_.Holds(Kind::kSampler, slot, value)) return D3D_OK;
    const HRESULT result = device_->SetSamplerState(sampler, type, value);
    if (SUCCEEDED(result))
        cache_.Remember(Kind::kSampler, slot, value);
    else
        cache_.Forget(Kind::kSampler, slot);
    return result;
}

HRESULT StateFilterDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride) {
    // The draw unsets stream 0.
    cache_.Forget(Kind::kStream, 0);
    // The entry was dropped ahead of the call and whatever its result; at worst one later
    // SetStreamSource is sent that could have been left out.
    return device_->DrawPrimitiveUP(type, count, data, stride);
}

HRESULT StateFilterDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertices, UINT count,
                                                  const void* indices, D3DFORMAT format, const void* data,
                                                  UINT stride) {
    // The draw unsets stream 0 and the index buffer.
    cache_.Forget(Kind::kStream, 0);
    cache_.Forget(Kind::kIndices, 0);
    return device_->DrawIndexedPrimitiveUP(type, minIndex, vertices, count, indices, format, data, stride);
}

// Setting a declaration or a vertex format drops the other's entry. Take a format, then a
// declaration, then the same format: had the middle call not forgotten the format, the last one
// would be left out as a repeat and the device would go on using the declaration. A recording
// notes both keys for the same reason.
HRESULT StateFilterDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
    if (recording_) {
        NoteRecorded(Kind::kDeclaration, 0);
        NoteRecorded(Kind::kFvf, 0);
        return device_->SetVertexDeclaration(declaration);
    }
    if (cache_.HoldsPointer(Kind::kDeclaration, 0, declaration)) return D3D_OK;
    // A declaration replaces the vertex format, whatever it was.
    cache_.Forget(Kind::kFvf, 0);
    const HRESULT result = device_->SetVertexDeclaration(declaration);
    if (SUCCEEDED(result))
        cache_.RememberPointer(Kind::kDeclaration, 0, declaration);
    else
        cache_.Forget(Kind::kDeclaration, 0);
    return result;
}

HRESULT StateFilterDevice::SetFVF(DWORD fvf) {
    if (recording_) {
        NoteRecorded(Kind::kFvf, 0);
        NoteRecorded(Kind::kDeclaration, 0);
        return device_->SetFVF(fvf);
    }
    if (cache_.Holds(Kind::kFvf, 0, fvf)) return D3D_OK;
    // A vertex format sets a declaration of its own.
    cache_.Forget(Kind::kDeclaration, 0);
    const HRESULT result = device_->SetFVF(fvf);
    if (SUCCEEDED(result))
        cache_.Remember(Kind::kFvf, 0, fvf);
    else
        cache_.Forget(Kind::kFvf, 0);
    return result;
}

HRESULT StateFilterDevice::SetVertexShader(IDirect3DVertexShader9* shader) {
    if (recording_) {
        NoteRecorded(Kind::kVertexShader, 0);
        return device_->SetVertexShader(shader);
    }
    if (cache_.HoldsPointer(Kind::kVertexShader, 0, shader)) return D3D_OK;
    const HRESULT result = device_->SetVertexShader(shader);
    if (SUCCEEDED(result))
        cache_.RememberPointer(Kind::kVertexShader, 0, shader);
    else
        cache_.Forget(Kind::kVertexShader, 0);
    return result;
}

HRESULT StateFilterDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
    const int slot = DeviceStateCache::StreamSlot(stream);
    if (recording_) {
        NoteRecorded(Kind::kStream, slot);
        return device_->SetStreamSource(stream, buffer, offset, stride);
    }
    // Buffer, offset and stride are looked up together, so a new offset into the same buffer still
    // reaches the device.
    if (cache_.HoldsStream(slot, buffer, offset, stride)) return D3D_OK;
    const HRESULT result = device_->SetStreamSource(stream, buffer, offset, stride);
    if (SUCCEEDED(result))
        cache_.RememberStream(slot, buffer, offset, stride);
    else
        cache_.Forget(Kind::kStream, slot);
    return result;
}

HRESULT StateFilterDevice::SetIndices(IDirect3DIndexBuffer9* indices) {
    if (recording_) {
        NoteRecorded(Kind::kIndices, 0);
        return device_->SetIndices(indices);
    }
    if (cache_.HoldsPointer(Kind::kIndices, 0, indices)) return D3D_OK;
    const HRESULT result = device_->SetIndices(indices);
    if (SUCCEEDED(result))
        cache_.RememberPointer(Kind::kIndices, 0, indices);
    else
        cache_.Forget(Kind::kIndices, 0);
    return result;
}

HRESULT StateFilterDevice::SetPixelShader(IDirect3DPixelShader9* shader) {
    if (recording_) {
        NoteRecorded(Kind::kPixelShader, 0);
        return device_->SetPixelShader(shader);
    }
    if (cache_.HoldsPointer(Kind::kPixelShader, 0, shader)) return D3D_OK;
    const HRESULT result = device_->SetPixelShader(shader);
    if (SUCCEEDED(result))
        cache_.RememberPointer(Kind::kPixelShader, 0, shader);
    else
        cache_.Forget(Kind::kPixelShader, 0);
    return result;
}

bool StateFilterDevice::RenderStateNow(D3DRENDERSTATETYPE state, DWORD& value) {
    // Refused while recording, because a caller that saves a state to put it back later would have
    // the restoring set recorded into the block instead of applied.
    if (recording_) return false;
    const int slot = DeviceStateCache::RenderSlot(state);
    if (cache_.Known(Kind::kRender, slot, value)) return true;
    // A state without a slot is refused before the device is asked. `value` is meaningful only
    // when the result is true.
    if (slot < 0 || FAILED(device_->GetRenderState(state, &value))) return false;
    cache_.Remember(Kind::kRender, slot, value);
    return true;
}

bool StateFilterDevice::StageStateNow(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD& value) {
    if (recording_) return false;
    const int slot = DeviceStateCache::StageSlot(stage, type);
    if (cache_.Known(Kind::kStage, slot, value)) return true;
    if (slot < 0 || FAILED(device_->GetTextureStageState(stage, type, &value))) return false;
    cache_.Remember(Kind::kStage, slot, value);
    return true;
}

bool StateFilterDevice::SamplerStateNow(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD& value) {
    if (recording_) return false;
    const int slot = DeviceStateCache::SamplerSlot(sampler, type);
    if (cache_.Known(Kind::kSampler, slot, value)) return true;
    if (slot < 0 || FAILED(device_->GetSamplerState(sampler, type, &value))) return false;
    cache_.Remember(Kind::kSampler, slot, value);
    return true;
}

bool StateFilterDevice::TextureNow(DWORD stage, ComPtr<IDirect3DBaseTexture9>& texture) {
    if (recording_) return false;
    const int slot = DeviceStateCache::TextureSlot(stage);
    // The record keeps untyped pointers. The cast back below is right because SetTexture and this
    // function both store an IDirect3DBaseTexture9 pointer under this kind.
    const void* known = nullptr;
    if (cache_.KnownPointer(Kind::kTexture, slot, known)) {
        // Bound, so alive: the device holds it.
        texture = static_cast<IDirect3DBaseTexture9*>(const_cast<void*>(known));
        return true;
    }
    // GetTexture hands over a pointer with its reference already added, so it is written straight
    // into the emptied ComPtr, while the assignment from the record adds one itself. Either way
    // the caller ends up owning one reference.
    if (slot < 0 || FAILED(device_->GetTexture(stage, texture.ReleaseAndGetAddressOf()))) return false;
    cache_.RememberPointer(Kind::kTexture, slot, texture.Get());
    return true;
}

// True with a null `shader` means that no vertex shader is set; false means that the answer is not
// known.
bool StateFilterDevice::VertexShaderNow(ComPtr<IDirect3DVertexShader9>& shader) {
    if (recording_) return false;
    const void* known = nullptr;
    if (cache_.KnownPointer(Kind::kVertexShader, 0, known)) {
        shader = static_cast<IDirect3DVertexShader9*>(const_cast<void*>(known));
        return true;
    }
    if (FAILED(device_->GetVertexShader(shader.ReleaseAndGetAddressOf()))) return false;
    cache_.RememberPointer(Kind::kVertexShader, 0, shader.Get());
    return true;
}

bool StateFilterDevice::PixelShaderNow(ComPtr<IDirect3DPixelShader9>& shader) {
    if (recording_) return false;
    const void* known = nullptr;
    if (cache_.KnownPointer(Kind::kPixelShader, 0, known)) {
        shader = static_cast<IDirect3DPixelShader9*>(const_cast<void*>(known));
        return true;
    }
    if (FAILED(device_->GetPixelShader(shader.ReleaseAndGetAddressOf()))) return false;
    cache_.RememberPointer(Kind::kPixelShader, 0, shader.Get());
    return true;
}
