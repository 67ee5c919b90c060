#pragma once
#include <windows.h>
#include <d3d9.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/Effect.h"
#include "platform/EffectRuntime.h"
#include "platform/EffectShaderFunctions.h"

// What effect creation needs from outside the system: a shader assembler for the own runtime,
// optionally a shader compiler for effect sources whose shaders are functions (the own runtime
// then drives the compiled shaders), and optionally a full effect compiler for sources outside
// both. Any may be empty (absent). CreateEffectFromSource(device, source, size) uses
// ProgramEffectCompilers().
struct EffectCompilers {
    EffectAssembler assemble;
    ShaderFunctionCompiler compileFunction;
    std::function<std::shared_ptr<Effect>(IDirect3DDevice9* device, const void* source, size_t size,
                                          std::string& messages)>
        compile;
};

// The utility library's assembler and effect compiler (D3dxLibrary); empty functions when the
// library or the entry is missing.
EffectCompilers UtilityLibraryEffectCompilers();

// The system's shader compiler (D3dCompilerLibrary); empty when d3dcompiler_47.dll is missing.
ShaderFunctionCompiler SystemShaderFunctionCompiler();

// What the program uses: the own assembler (present on every machine), the system's shader
// compiler where Windows has it, and the utility library's effect compiler when the library is
// installed. Neither DLL is loaded before a source needs it.
EffectCompilers ProgramEffectCompilers();

// The own runtime first; a source that is not in the subset is read again with shader
// functions, which `compilers.compileFunction` compiles for the own runtime; when that does not
// give an effect either, the source goes to `compilers.compile` when present. Null when no
// effect results; every reason is written to the effect log.
std::shared_ptr<Effect> CreateEffectFromSource(IDirect3DDevice9* device, const void* source, size_t size,
                                               const EffectCompilers& compilers);
