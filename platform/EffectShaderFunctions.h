#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/EffectDescription.h"

// Compiles one function of shader source code for a profile into Direct3D 9 byte code. On
// failure `messages` says why.
using ShaderFunctionCompiler =
    std::function<bool(const std::string& source, const std::string& entry, const std::string& profile,
                       std::vector<DWORD>& code, std::string& messages)>;

// Compiles every shader function a description names (EffectParser::ParseWithShaderFunctions)
// and ties the compiled shaders to the effect: each pass that sets such a shader also gets, after
// its own assignments, the bindings the compiler's constant table asks for: parameters to the
// registers the shader reads them from, samplers (their states and texture) to the sampler
// registers, and globals that are no parameters to their initial values. Returns false, with a
// message naming the shader, when a function does not compile or its table asks for what the
// runtime cannot give (integer or boolean registers, samplers in vertex shaders).
bool CompileEffectShaderFunctions(EffectDescription& description, const ShaderFunctionCompiler& compiler,
                                  std::string& messages);
