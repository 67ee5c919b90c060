#include "platform/EffectCompiled.h"

// The library treats a handle that is not one of its own as a name; null stays null so that it
// reports the call as invalid instead of reading through it.
HRESULT EffectCompiled::SetTechnique(const char* name) {
    return name ? effect_->SetTechnique(name) : D3DERR_INVALIDCALL;
}

HRESULT EffectCompiled::SetFloat(const char* name, float value) {
    return name ? effect_->SetFloat(name, value) : D3DERR_INVALIDCALL;
}

HRESULT EffectCompiled::SetFloatArray(const char* name, const float* values, UINT count) {
    return name ? effect_->SetFloatArray(name, values, count) : D3DERR_INVALIDCALL;
}

HRESULT EffectCompiled::SetMatrix(const char* name, const D3DMATRIX& matrix) {
    if (!name) return D3DERR_INVALIDCALL;
    D3DXMATRIX copy;
    static_cast<D3DMATRIX&>(copy) = matrix;
    return effect_->SetMatrix(name, &copy);
}

HRESULT EffectCompiled::SetTexture(const char* name, IDirect3DBaseTexture9* texture) {
    return name ? effect_->SetTexture(name, texture) : D3DERR_INVALIDCALL;
}

HRESULT EffectCompiled::Begin(UINT* passes, DWORD flags) { return effect_->Begin(passes, flags); }
HRESULT EffectCompiled::BeginPass(UINT pass) { return effect_->BeginPass(pass); }
HRESULT EffectCompiled::CommitChanges() { return effect_->CommitChanges(); }
HRESULT EffectCompiled::EndPass() { return effect_->EndPass(); }
HRESULT EffectCompiled::End() { return effect_->End(); }
HRESULT EffectCompiled::OnLostDevice() { return effect_->OnLostDevice(); }
HRESULT EffectCompiled::OnResetDevice() { return effect_->OnResetDevice(); }
