#pragma once
#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Effect.h"
#include "platform/EffectDescription.h"
#include "platform/EffectStateSnapshot.h"

// Turns shader assembly text into shader byte code. On failure `messages` says why.
using EffectAssembler =
    std::function<bool(const std::string& assembly, std::vector<DWORD>& code, std::string& messages)>;

// The system's own effect: a parsed description (EffectParser) made live on one device. The
// shaders are created once; parameters are plain values and texture references held here; a
// pass is applied by setting exactly the states, shaders, samplers, textures and constants it
// assigns, and Begin/End save and restore what the current technique's passes change: through
// the device's state filter when the effect was made on one and it can tell every value, else
// with a state block.
class EffectRuntime final : public Effect {
public:
    // Creates the description's shaders on the device through the assembler. Returns null (the
    // reason written to the effect log) when a shader does not assemble or cannot be created.
    static std::shared_ptr<EffectRuntime> Create(IDirect3DDevice9* device, EffectDescription description,
                                                 const EffectAssembler& assembler);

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

    const EffectDescription& Description() const { return description_; }
    const std::string& CurrentTechnique() const { return description_.techniques[technique_].name; }

private:
    using ComPtr9Texture = Microsoft::WRL::ComPtr<IDirect3DBaseTexture9>;

    using TouchedStates = EffectTouchedStates;
    EffectRuntime(IDirect3DDevice9* device, EffectDescription description);
    int ParameterIndex(const char* name) const;
    void ComputeTouchedStates();
    HRESULT MakeStateBlock(DWORD flags, Microsoft::WRL::ComPtr<IDirect3DStateBlock9>& block);
    void ApplyPass(const EffectPassDecl& pass);
    void ApplyParameterBindings(const EffectPassDecl& pass);
    void ApplyConstants(const EffectAssignment& assignment);

    Microsoft::WRL::ComPtr<IDirect3DDevice9> device_;
    EffectDescription description_;
    std::vector<std::array<float, 16>> values_;       // per parameter
    std::vector<ComPtr9Texture> textures_;            // per parameter
    std::vector<Microsoft::WRL::ComPtr<IDirect3DVertexShader9>> vertexShaders_;  // per shader
    std::vector<Microsoft::WRL::ComPtr<IDirect3DPixelShader9>> pixelShaders_;    // per shader
    std::vector<TouchedStates> touched_;              // per technique
    // Per technique and save flags (the three D3DXFX_DONOTSAVE* bits): a recorded state block of
    // everything Begin saves. Made on first use, let go on device loss.
    std::vector<std::array<Microsoft::WRL::ComPtr<IDirect3DStateBlock9>, 8>> stateBlocks_;
    Microsoft::WRL::ComPtr<IDirect3DStateBlock9> saved_;  // the block to apply at End
    StateFilterDevice* filter_ = nullptr;  // device_ when it is a state filter, else null
    EffectStateSnapshot snapshot_;          // what End sets back, when taken through filter_
    size_t technique_ = 0;
    bool begun_ = false;
    int activePass_ = -1;
};
