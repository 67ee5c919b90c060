#pragma once
#include <d3d9.h>
#include <wrl/client.h>

#include <utility>
#include <vector>

class StateFilterDevice;

// Everything some pass of an effect technique changes, which Begin saves and End restores.
struct EffectTouchedStates {
    std::vector<DWORD> render;
    std::vector<std::pair<DWORD, DWORD>> sampler;  // stage, state
    std::vector<std::pair<DWORD, DWORD>> stage;    // stage, state
    std::vector<DWORD> textures;                   // sampler stages
    bool vertexShader = false;
    bool pixelShader = false;
};

// The values of a technique's touched states at Begin, read from a device's state filter, and
// put back through it at End. Only what the passes changed reaches the device then, where a
// state block would capture every touched state at Begin and set every one again at End.
// Textures and shaders are held from Take to Restore, as a pass may unbind the last reference.
// The storage grows to the largest technique once and is kept, so frames allocate nothing.
class EffectStateSnapshot {
public:
    // False (nothing held) when the filter cannot tell some value, for example on a pure device
    // for a state no set has reached yet; the caller then saves with a state block.
    bool Take(StateFilterDevice& filter, const EffectTouchedStates& touched, bool samplers, bool shaders);
    // Sets the values back through the filter and lets go of the textures and shaders.
    void Restore(StateFilterDevice& filter);
    // Lets go of everything held, without setting anything.
    void Clear();
    bool Taken() const { return touched_ != nullptr; }

private:
    const EffectTouchedStates* touched_ = nullptr;
    bool samplers_ = false, shaders_ = false;
    std::vector<DWORD> render_, stage_, sampler_;
    std::vector<Microsoft::WRL::ComPtr<IDirect3DBaseTexture9>> textures_;
    Microsoft::WRL::ComPtr<IDirect3DVertexShader9> vertexShader_;
    Microsoft::WRL::ComPtr<IDirect3DPixelShader9> pixelShader_;
};
