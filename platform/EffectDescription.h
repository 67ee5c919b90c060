#pragma once
#include <windows.h>
#include <d3d9.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

// What an effect source declares, as the parser reads it and before anything exists on a
// device: parameters with their initial values, samplers, shader assembly texts and the
// techniques with the state assignments of their passes. Names of states are already resolved
// to Direct3D values and references to indices, so the runtime needs no names but those of
// techniques and parameters.

enum class EffectParameterType { Float, Float2, Float3, Float4, Float4x4, Texture };

// Number of floats a parameter of the type holds (0 for textures).
inline UINT EffectParameterFloatCount(EffectParameterType type) {
    switch (type) {
    case EffectParameterType::Float: return 1;
    case EffectParameterType::Float2: return 2;
    case EffectParameterType::Float3: return 3;
    case EffectParameterType::Float4: return 4;
    case EffectParameterType::Float4x4: return 16;
    case EffectParameterType::Texture: return 0;
    }
    return 0;
}

// Shader constant registers a parameter fills (four floats each).
inline UINT EffectParameterRegisterCount(EffectParameterType type) {
    return type == EffectParameterType::Float4x4 ? 4 : type == EffectParameterType::Texture ? 0 : 1;
}

struct EffectParameterDecl {
    std::string name;
    EffectParameterType type = EffectParameterType::Float;
    // Matrices reach shader registers column by column unless declared row_major (so that
    // "m4x4 oPos, v0, c0" computes the row vector v0 times the matrix, as mul(v, M) does).
    bool rowMajor = false;
    std::array<float, 16> initial{};  // row order for matrices; unused components are 0
};

struct EffectSamplerStateValue {
    D3DSAMPLERSTATETYPE state;
    DWORD value;
};

struct EffectSamplerDecl {
    std::string name;
    int textureParameter = -1;  // index into parameters, -1 when the sampler names no texture
    std::vector<EffectSamplerStateValue> states;
};

struct EffectShaderDecl {
    bool pixel = false;
    std::string name;      // empty for a shader written inside a pass
    std::string assembly;  // the text between asm { and }
    int line = 0;          // source line the assembly starts on (or of the function's name)
    // A shader function of the effect's code (`compile ps_2_0 Entry()`): the function and the
    // profile it is compiled for. Empty for assembly shaders.
    std::string entry;
    std::string profile;
    // Byte code, once the function is compiled; the runtime creates the shader from it instead
    // of assembling.
    std::vector<DWORD> code;
};

// One assignment inside a pass.
struct EffectAssignment {
    enum class Kind {
        RenderState,        // state = D3DRENDERSTATETYPE, value
        SamplerState,       // state = D3DSAMPLERSTATETYPE, index = sampler stage, value
        TextureStageState,  // state = D3DTEXTURESTAGESTATETYPE, index = texture stage, value
        StageTexture,       // Texture[index] = <parameter>
        StageSampler,       // Sampler[index] = (sampler)
        VertexShader,       // shader = index into shaders, -1 for NULL
        PixelShader,
        VertexConstants,    // index = first register, registers = count, parameter or literal
        PixelConstants,
    };
    Kind kind = Kind::RenderState;
    DWORD state = 0;
    DWORD index = 0;
    DWORD value = 0;
    int parameter = -1;
    int sampler = -1;
    int shader = -1;
    UINT registers = 0;
    std::array<float, 16> literal{};  // constants given as numbers when parameter is -1
};

struct EffectPassDecl {
    std::string name;
    std::vector<EffectAssignment> assignments;
};

struct EffectTechniqueDecl {
    std::string name;
    std::vector<EffectPassDecl> passes;
};

struct EffectDescription {
    // Shader functions for the compiled shaders: the effect source with what only the effect
    // framework understands (techniques, sampler states, texture declarations, annotations and
    // the initial values of parameters, which the runtime sets itself) blanked out with spaces,
    // so that lines and columns of the compiler's messages still match the source. Empty for
    // sources without shader functions.
    std::string functions;
    std::vector<EffectParameterDecl> parameters;
    std::vector<EffectSamplerDecl> samplers;
    std::vector<EffectShaderDecl> shaders;
    std::vector<EffectTechniqueDecl> techniques;

    // Names are compared in place: callers set techniques and parameters by name on every
    // frame, and a string made from each name would allocate for the longer ones.
    int FindParameter(std::string_view name) const;
    int FindSampler(std::string_view name) const;
    int FindShader(std::string_view name, bool pixel) const;
    int FindTechnique(std::string_view name) const;
};
