/*
 * Runs a parsed effect description on a device: creates its shaders, keeps parameter values and
 * textures by parameter index, and turns a pass's assignments into device calls. Setters only
 * store values; the device sees them when BeginPass applies a pass or CommitChanges sends its
 * bindings again. Begin saves the states that the current technique can change, through a snapshot
 * from the state filter or else a device state block, and End restores them. The required order is
 * Begin, then BeginPass and EndPass in pairs, then End; calls that break it mostly return
 * D3DERR_INVALIDCALL without touching the device.
 */
#include "platform/EffectRuntime.h"

#include <d3dx9effect.h>

#include <algorithm>
#include <cstring>

#include "platform/CurrentDevice.h"
#include "platform/EffectLog.h"
#include "platform/StateFilterDevice.h"

using Microsoft::WRL::ComPtr;
using Kind = EffectAssignment::Kind;

namespace {

// Linear search, so the list keeps first-seen order and a state set by several passes is recorded
// once.
template <typename T>
void AddOnce(std::vector<T>& list, const T& value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

// The pool a texture lives in; textures in the default pool must be let go before a reset.
bool InDefaultPool(IDirect3DBaseTexture9* texture) {
    // The base texture interface has no level description, so the pool has to be read through the
    // concrete type. A failed query or an unknown type counts as not default pool, and
    // OnLostDevice then keeps the reference.
    switch (texture->GetType()) {
    case D3DRTYPE_TEXTURE: {
        ComPtr<IDirect3DTexture9> plain;
        D3DSURFACE_DESC desc;
        return SUCCEEDED(texture->QueryInterface(IID_IDirect3DTexture9, reinterpret_cast<void**>(plain.GetAddressOf()))) &&
               SUCCEEDED(plain->GetLevelDesc(0, &desc)) && desc.Pool == D3DPOOL_DEFAULT;
    }
    case D3DRTYPE_CUBETEXTURE: {
        ComPtr<IDirect3DCubeTexture9> cube;
        D3DSURFACE_DESC desc;
        return SUCCEEDED(texture->QueryInterface(IID_IDirect3DCubeTexture9, reinterpret_cast<void**>(cube.GetAddressOf()))) &&
               SUCCEEDED(cube->GetLevelDesc(0, &desc)) && desc.Pool == D3DPOOL_DEFAULT;
    }
    case D3DRTYPE_VOLUMETEXTURE: {
        ComPtr<IDirect3DVolumeTexture9> volume;
        D3DVOLUME_DESC desc;
        return SUCCEEDED(texture->QueryInterface(IID_IDirect3DVolumeTexture9, reinterpret_cast<void**>(volume.GetAddressOf()))) &&
               SUCCEEDED(volume->GetLevelDesc(0, &desc)) && desc.Pool == D3DPOOL_DEFAULT;
    }
    default:
        return false;
    }
}

}  // namespace

// Builds the effect and all its shaders, or returns null. On a failure halfway the shared pointer
// goes out of scope and releases the shaders made so far, so callers never get a partly usable
// effect.
std::shared_ptr<EffectRuntime> EffectRuntime::Create(IDirect3DDevice9* device, EffectDescription description,
                                                     const EffectAssembler& assembler) {
    // Begin and BeginPass index the techniques without a check, so at least one has to exist.
    if (!device || description.techniques.empty()) return nullptr;
    std::shared_ptr<EffectRuntime> effect(new EffectRuntime(device, std::move(description)));
    const auto& shaders = effect->description_.shaders;
    // Both lists are as long as the shader list, so an assignment's shader index fits either one
    // directly. With a vertex shader at 0 and a pixel shader at 1, the pixel shader sits in
    // pixelShaders_[1] and pixelShaders_[0] stays null.
    effect->vertexShaders_.resize(shaders.size());
    effect->pixelShaders_.resize(shaders.size());
    for (size_t i = 0; i < shaders.size(); ++i) {
        const EffectShaderDecl& shader = shaders[i];
        const std::string where = std::string(shader.pixel ? "pixel" : "vertex") + " shader" +
                                  (shader.name.empty() ? "" : " '" + shader.name + "'") + " at line " +
                                  std::to_string(shader.line);
        std::vector<DWORD> code = shader.code;  // compiled shader functions come with their code
        std::string messages;
        // Tested before assembling, because a shader function has no assembly text to fall back
        // on.
        if (code.empty() && !shader.entry.empty()) {
            EffectLog::Write(where + " is a shader function that was not compiled");
            return nullptr;
        }
        // Byte code that is already there skips the assembler. A missing assembler, a failed run
        // and a run that yields no code all end creation here.
        if (code.empty() && (!assembler || !assembler(shader.assembly, code, messages) || code.empty())) {
            EffectLog::Write(where + " does not assemble: " + (messages.empty() ? "no assembler" : messages));
            return nullptr;
        }
        HRESULT hr = shader.pixel ? device->CreatePixelShader(code.data(), effect->pixelShaders_[i].GetAddressOf())
                                  : device->CreateVertexShader(code.data(), effect->vertexShaders_[i].GetAddressOf());
        if (FAILED(hr)) {
            char code_text[16];
            std::snprintf(code_text, sizeof code_text, "0x%08lX", static_cast<unsigned long>(hr));
            EffectLog::Write(where + ": the device refused it (" + code_text + ")");
            return nullptr;
        }
    }
    return effect;
}

EffectRuntime::EffectRuntime(IDirect3DDevice9* device, EffectDescription description)
    : device_(device), description_(std::move(description)), filter_(StateFilterOf(device)) {
    // Values and textures both run parallel to the parameters, so one index serves all three
    // lists. A texture parameter merely leaves its float slot unused, and a numeric one its
    // texture slot.
    values_.resize(description_.parameters.size());
    textures_.resize(description_.parameters.size());
    for (size_t i = 0; i < values_.size(); ++i) values_[i] = description_.parameters[i].initial;
    ComputeTouchedStates();
    stateBlocks_.resize(description_.techniques.size());
}

// Collects, per technique, the union of what all its passes set, because Begin saves once for the
// whole technique and not per pass. Entries are pushed in technique order, so technique_ indexes
// touched_ too.
void EffectRuntime::ComputeTouchedStates() {
    touched_.clear();
    for (const auto& technique : description_.techniques) {
        TouchedStates touched;
        for (const auto& pass : technique.passes) {
            for (const auto& a : pass.assignments) {
                switch (a.kind) {
                case Kind::RenderState: AddOnce(touched.render, a.state); break;
                case Kind::SamplerState: AddOnce(touched.sampler, {a.index, a.state}); break;
                case Kind::TextureStageState: AddOnce(touched.stage, {a.index, a.state}); break;
                case Kind::StageTexture: AddOnce(touched.textures, a.index); break;
                // A sampler binding expands into its single states plus the stage's texture. A
                // sampler with two states and a texture, bound to stage 1, adds two sampler
                // entries for stage 1 and texture stage 1. Without a texture the stage's texture
                // is never set, so it needs no saving.
                case Kind::StageSampler: {
                    const auto& sampler = description_.samplers[a.sampler];
                    for (const auto& state : sampler.states)
                        AddOnce(touched.sampler, {a.index, static_cast<DWORD>(state.state)});
                    if (sampler.textureParameter >= 0) AddOnce(touched.textures, a.index);
                    break;
                }
                case Kind::VertexShader: touched.vertexShader = true; break;
                case Kind::PixelShader: touched.pixelShader = true; break;
                case Kind::VertexConstants:
                case Kind::PixelConstants: break;
                }
            }
        }
        touched_.push_back(std::move(touched));
    }
}

int EffectRuntime::ParameterIndex(const char* name) const {
    return name ? description_.FindParameter(name) : -1;
}

HRESULT EffectRuntime::SetTechnique(const char* name) {
    // Refused while begun: the states saved by Begin belong to the technique that was current
    // then, and the passes of another could change states that End would not restore.
    if (!name || begun_) return D3DERR_INVALIDCALL;
    int index = description_.FindTechnique(name);
    if (index < 0) return D3DERR_INVALIDCALL;
    technique_ = static_cast<size_t>(index);
    return D3D_OK;
}

// Changes the first component only: on a Float4 holding 1, 2, 3, 4, the value 9 gives 9, 2, 3, 4.
HRESULT EffectRuntime::SetFloat(const char* name, float value) { return SetFloatArray(name, &value, 1); }

HRESULT EffectRuntime::SetFloatArray(const char* name, const float* values, UINT count) {
    int index = ParameterIndex(name);
    if (index < 0 || (!values && count > 0)) return D3DERR_INVALIDCALL;
    const UINT size = EffectParameterFloatCount(description_.parameters[index].type);
    // A size of zero means a texture parameter, which takes no floats.
    if (size == 0) return D3DERR_INVALIDCALL;
    // The smaller count wins. Five floats for a Float3 copy three; two floats leave its third
    // component as it was.
    std::copy_n(values, std::min(size, count), values_[index].begin());
    return D3D_OK;
}

HRESULT EffectRuntime::SetMatrix(const char* name, const D3DMATRIX& matrix) {
    int index = ParameterIndex(name);
    if (index < 0 || description_.parameters[index].type != EffectParameterType::Float4x4) return D3DERR_INVALIDCALL;
    // Stored in row order whatever the declaration says; ApplyConstants does any transposing when
    // the registers are sent.
    std::memcpy(values_[index].data(), &matrix.m[0][0], sizeof(float) * 16);
    return D3D_OK;
}

HRESULT EffectRuntime::SetTexture(const char* name, IDirect3DBaseTexture9* texture) {
    int index = ParameterIndex(name);
    if (index < 0 || description_.parameters[index].type != EffectParameterType::Texture) return D3DERR_INVALIDCALL;
    // The smart pointer adds a reference to the new texture and releases the old one; null just
    // releases.
    textures_[index] = texture;
    return D3D_OK;
}

// The device's own state blocks save and restore, as they work on pure devices too, where
// the Get calls of states fail. Recording sets nothing on the device; Capture then reads the
// current values of exactly the recorded states.
HRESULT EffectRuntime::MakeStateBlock(DWORD flags, ComPtr<IDirect3DStateBlock9>& block) {
    const TouchedStates& touched = touched_[technique_];
    HRESULT hr = device_->BeginStateBlock();
    if (FAILED(hr)) return hr;
    // The zeros and nulls passed while recording only name the states to include. Capture
    // overwrites them with the device's real values before the block is ever applied.
    for (DWORD state : touched.render) device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), 0);
    for (const auto& [stage, state] : touched.stage)
        device_->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(state), 0);
    // The flags decide what gets recorded, so a block is only right for the flags it was made
    // with. Textures are recorded whatever these two flags say.
    if (!(flags & D3DXFX_DONOTSAVESAMPLERSTATE)) {
        for (const auto& [stage, state] : touched.sampler)
            device_->SetSamplerState(stage, static_cast<D3DSAMPLERSTATETYPE>(state), 0);
    }
    for (DWORD stage : touched.textures) device_->SetTexture(stage, nullptr);
    if (!(flags & D3DXFX_DONOTSAVESHADERSTATE)) {
        if (touched.vertexShader) device_->SetVertexShader(nullptr);
        if (touched.pixelShader) device_->SetPixelShader(nullptr);
    }
    return device_->EndStateBlock(block.ReleaseAndGetAddressOf());
}

HRESULT EffectRuntime::Begin(UINT* passes, DWORD flags) {
    if (begun_) return D3DERR_INVALIDCALL;
    saved_.Reset();
    snapshot_.Clear();
    const bool saveSamplers = !(flags & D3DXFX_DONOTSAVESAMPLERSTATE);
    const bool saveShaders = !(flags & D3DXFX_DONOTSAVESHADERSTATE);
    // With D3DXFX_DONOTSAVESTATE nothing is saved. Otherwise the filter's snapshot is tried first,
    // and a state block is used only when there is no filter or Take returns false.
    if (!(flags & D3DXFX_DONOTSAVESTATE) &&
        !(filter_ && snapshot_.Take(*filter_, touched_[technique_], saveSamplers, saveShaders))) {
        // Blocks are cached by technique and by the three low flag bits, which are the
        // D3DXFX_DONOTSAVE flags. Leaving out shader state alone (value 2) thus uses slot 2, apart
        // from slot 0, which saves everything.
        auto& block = stateBlocks_[technique_][flags & 7];
        if (!block) {
            HRESULT hr = MakeStateBlock(flags, block);
            if (FAILED(hr)) return hr;
        }
        // Needed on every Begin, also for a block just made: a cached block still holds the values
        // of an earlier use, a new one the placeholders.
        HRESULT hr = block->Capture();
        if (FAILED(hr)) return hr;
        saved_ = block;
    }
    // Set only after saving has succeeded, so a failed Begin leaves the effect not begun and needs
    // no End.
    begun_ = true;
    activePass_ = -1;
    if (passes) *passes = static_cast<UINT>(description_.techniques[technique_].passes.size());
    return D3D_OK;
}

void EffectRuntime::ApplyConstants(const EffectAssignment& a) {
    std::array<float, 16> registers{};
    if (a.parameter < 0) {
        registers = a.literal;
    } else {
        const EffectParameterDecl& parameter = description_.parameters[a.parameter];
        const std::array<float, 16>& value = values_[a.parameter];
        // Column order transposes on the way out: _41, at index 12 in row order, lands at index 3,
        // the fourth component of the first register. Row-major matrices and vectors are copied as
        // they are.
        if (parameter.type == EffectParameterType::Float4x4 && !parameter.rowMajor) {
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column) registers[column * 4 + row] = value[row * 4 + column];
        } else {
            registers = value;
        }
    }
    // A binding may name more registers than the value fills: the rest are zero. This runs for
    // every constant of every pass of every frame, so the usual sizes stay on the stack.
    constexpr size_t kOnStack = 64;
    // Four floats per register, so 16 registers still fit on the stack and 17 (68 floats) go to
    // the heap. A Float4 bound to two registers sends its four values and then four zeros; a
    // matrix bound to one register sends only its first four floats.
    const size_t floats = static_cast<size_t>(a.registers) * 4;
    std::array<float, kOnStack> small{};
    std::vector<float> large;
    float* data = small.data();
    if (floats > kOnStack) {
        large.assign(floats, 0.0f);
        data = large.data();
    }
    std::copy_n(registers.begin(), std::min(floats, registers.size()), data);
    if (a.kind == Kind::VertexConstants)
        device_->SetVertexShaderConstantF(a.index, data, a.registers);
    else
        device_->SetPixelShaderConstantF(a.index, data, a.registers);
}

// Works in two steps: fixed states and shaders in source order, where a later assignment to the
// same state wins, then everything that depends on parameters.
void EffectRuntime::ApplyPass(const EffectPassDecl& pass) {
    for (const auto& a : pass.assignments) {
        switch (a.kind) {
        case Kind::RenderState:
            device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(a.state), a.value);
            break;
        case Kind::SamplerState:
            device_->SetSamplerState(a.index, static_cast<D3DSAMPLERSTATETYPE>(a.state), a.value);
            break;
        case Kind::TextureStageState:
            device_->SetTextureStageState(a.index, static_cast<D3DTEXTURESTAGESTATETYPE>(a.state), a.value);
            break;
        // Only the sampler's states are set here; its texture is a parameter and follows with the
        // bindings.
        case Kind::StageSampler:
            for (const auto& state : description_.samplers[a.sampler].states)
                device_->SetSamplerState(a.index, state.state, state.value);
            break;
        case Kind::VertexShader:
            device_->SetVertexShader(a.shader >= 0 ? vertexShaders_[a.shader].Get() : nullptr);
            break;
        case Kind::PixelShader:
            device_->SetPixelShader(a.shader >= 0 ? pixelShaders_[a.shader].Get() : nullptr);
            break;
        case Kind::StageTexture:
        case Kind::VertexConstants:
        case Kind::PixelConstants:
            break;  // parameter bindings, below
        }
    }
    ApplyParameterBindings(pass);
}

// Kept apart from ApplyPass so that CommitChanges can resend parameters without repeating render
// states and shaders. It tracks no changes: each call sends all textures and constants of the
// pass, literals included.
void EffectRuntime::ApplyParameterBindings(const EffectPassDecl& pass) {
    for (const auto& a : pass.assignments) {
        switch (a.kind) {
        case Kind::StageTexture:
            device_->SetTexture(a.index, textures_[a.parameter].Get());
            break;
        case Kind::StageSampler: {
            int texture = description_.samplers[a.sampler].textureParameter;
            // A sampler that names no texture leaves the stage's current texture alone, whereas a
            // texture parameter set to null clears the stage.
            if (texture >= 0) device_->SetTexture(a.index, textures_[texture].Get());
            break;
        }
        case Kind::VertexConstants:
        case Kind::PixelConstants:
            ApplyConstants(a);
            break;
        default:
            break;
        }
    }
}

HRESULT EffectRuntime::BeginPass(UINT pass) {
    const auto& passes = description_.techniques[technique_].passes;
    // A second BeginPass without EndPass is refused, as is a pass number at or past the count.
    if (!begun_ || activePass_ >= 0 || pass >= passes.size()) return D3DERR_INVALIDCALL;
    activePass_ = static_cast<int>(pass);
    ApplyPass(passes[pass]);
    return D3D_OK;
}

HRESULT EffectRuntime::CommitChanges() {
    if (!begun_ || activePass_ < 0) return D3DERR_INVALIDCALL;
    ApplyParameterBindings(description_.techniques[technique_].passes[activePass_]);
    return D3D_OK;
}

HRESULT EffectRuntime::EndPass() {
    if (!begun_ || activePass_ < 0) return D3DERR_INVALIDCALL;
    // Nothing is restored between passes, so a state set by pass 0 still holds in pass 1 unless
    // that pass sets it again.
    activePass_ = -1;
    return D3D_OK;
}

HRESULT EffectRuntime::End() {
    if (!begun_) return D3DERR_INVALIDCALL;
    // A snapshot is taken only when filter_ is set, so the dereference holds. If Begin saved
    // nothing, the device keeps the state the last pass left.
    if (snapshot_.Taken()) snapshot_.Restore(*filter_);
    if (saved_) saved_->Apply();
    // Drops only this extra reference; the block stays cached in stateBlocks_ for the next Begin.
    saved_.Reset();
    begun_ = false;
    activePass_ = -1;
    return D3D_OK;
}

HRESULT EffectRuntime::OnLostDevice() {
    // A reset fails while state blocks or references to default-pool resources exist, so the
    // state blocks (remade on the next Begin) and such textures (render targets handed in as
    // parameters; callers set their textures again before drawing) are let go here. Managed
    // textures, values, the technique and the shaders stay.
    for (auto& blocks : stateBlocks_)
        for (auto& block : blocks) block.Reset();
    // This may be a second reference to a cached block, so clearing the cache alone would not free
    // it.
    saved_.Reset();
    snapshot_.Clear();
    for (auto& texture : textures_)
        if (texture && InDefaultPool(texture.Get())) texture.Reset();
    return D3D_OK;
}

HRESULT EffectRuntime::OnResetDevice() {
    // Shaders live through a reset; the state blocks are remade when next needed.
    return D3D_OK;
}
