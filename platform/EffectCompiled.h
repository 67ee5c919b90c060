#pragma once
#include <d3dx9effect.h>
#include <wrl/client.h>

#include "platform/Effect.h"

// An effect compiled by the utility library (ID3DXEffect), for sources outside the system's own
// subset on machines whose library can compile them. Every operation is passed through; names
// serve as the library's parameter and technique handles.
class EffectCompiled final : public Effect {
public:
    explicit EffectCompiled(Microsoft::WRL::ComPtr<ID3DXEffect> effect) : effect_(std::move(effect)) {}

    HRESULT SetTechnique(const char* name) override;
    HRESULT SetFloat(const char* name, float value) override;
    HRESULT SetFloatArray(const char* name, const float* values, UINT count) override;
    HRESULT SetMatrix(const char* name, const D3DMATRIX& matrix) override;
    HRESULT SetTexture(const char* name, IDirect3DBaseTexture9* texture) override;
    HRESULT Begin(UINT* passes, DWORD flags) override;
    HRESULT BeginPass(UINT pass) override;
    HRESULT CommitChanges() override;
    HRESULT EndPass() override;
    HRESULT End() override;
    HRESULT OnLostDevice() override;
    HRESULT OnResetDevice() override;

private:
    Microsoft::WRL::ComPtr<ID3DXEffect> effect_;
};
