#pragma once
#include <windows.h>
#include <d3d9.h>

#include <cstddef>
#include <memory>

// A shader effect on one device: named techniques made of passes, and named parameters that
// the passes read. Callers select the technique and feed the parameters by name on every use
// (no handles are cached), then draw between Begin/BeginPass and EndPass/End:
//
//     effect.SetTechnique("Main");
//     effect.SetFloatArray("Scale", scale, 2);
//     UINT passes = 0;
//     effect.Begin(&passes, 0);
//     for (UINT i = 0; i < passes; ++i) { effect.BeginPass(i); device->DrawPrimitive(...); effect.EndPass(); }
//     effect.End();
//
// Every setter returns D3D_OK, or D3DERR_INVALIDCALL (and changes nothing) when the effect has
// no technique or parameter of that name or the parameter is of another kind; callers may
// ignore the result, as effects written for other objects need not accept every parameter.
// Two implementations sit behind it: the system's own runtime for effect sources written in
// its subset of the effect-file syntax or with shaders as HLSL functions compiled by the
// system's shader compiler (platform/EFFECTS.md), and an adapter over the utility library's
// compiled effects for the rest.
class Effect {
public:
    virtual ~Effect() = default;

    // Selects the technique whose passes Begin will run. The first technique is current at
    // creation. Not allowed between Begin and End.
    virtual HRESULT SetTechnique(const char* name) = 0;

    // Parameter values. SetFloat and SetFloatArray fill a scalar, vector or matrix parameter from
    // its first component on (a matrix in row order, _11 _12 ... _44); extra values are ignored,
    // missing ones leave the rest as they were. SetMatrix needs a float4x4 parameter.
    virtual HRESULT SetFloat(const char* name, float value) = 0;
    virtual HRESULT SetFloatArray(const char* name, const float* values, UINT count) = 0;
    virtual HRESULT SetMatrix(const char* name, const D3DMATRIX& matrix) = 0;
    // The effect holds a reference to the texture until another one (or null) is set, or until
    // OnLostDevice drops it when it lives in the default pool.
    virtual HRESULT SetTexture(const char* name, IDirect3DBaseTexture9* texture) = 0;

    // Starts the current technique: *passes receives its pass count. Unless flags contain
    // D3DXFX_DONOTSAVESTATE (or the shader/sampler variants), the device states that any of the
    // technique's passes changes are saved, and End puts them back.
    virtual HRESULT Begin(UINT* passes, DWORD flags) = 0;
    // Applies pass `pass` of the current technique: its render, sampler and texture-stage states,
    // shaders, samplers, textures and shader constants.
    virtual HRESULT BeginPass(UINT pass) = 0;
    // Sends parameter values set since BeginPass to the device (textures and constants).
    virtual HRESULT CommitChanges() = 0;
    virtual HRESULT EndPass() = 0;
    virtual HRESULT End() = 0;

    // Device loss: OnLostDevice before IDirect3DDevice9::Reset, OnResetDevice after it.
    // Parameter values, the technique and the shaders survive.
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

// Turns effect source bytes into an effect on the device: the system's own runtime first (with
// the system's shader compiler for HLSL shader functions); a source it cannot take is handed to
// the utility library's effect compiler when that is present. Returns null when neither yields an effect (the reasons go to the effect log,
// platform/EffectLog.h). Never throws for bad input.
std::shared_ptr<Effect> CreateEffectFromSource(IDirect3DDevice9* device, const void* source, size_t size);
