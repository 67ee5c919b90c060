#pragma once
#include <windows.h>
#include <d3d9.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/Effect.h"
#include "platform/EffectRuntime.h"

// What effect creation needs from outside the system: a shader assembler for the own runtime
// and, optionally, a full effect compiler for sources outside the subset. Either may be empty
// (absent). CreateEffectFromSource(device, source, size) uses ProgramEffectCompilers().
struct EffectCompilers {
    EffectAssembler assemble;
    std::function<std::shared_ptr<Effect>(IDirect3DDevice9* device, const void* source, size_t size,
                                          std::string& messages)>
        compile;
};

// The utility library's assembler and effect compiler (D3dxLibrary); empty functions when the
// library or the entry is missing.
EffectCompilers UtilityLibraryEffectCompilers();

// What the program uses: the own assembler (present on every machine) and the utility
// library's effect compiler when the library is installed.
EffectCompilers ProgramEffectCompilers();

// The own runtime first; a source that is not in the subset goes to `compilers.compile` when
// present. Null when no effect results; every reason is written to the effect log.
std::shared_ptr<Effect> CreateEffectFromSource(IDirect3DDevice9* device, const void* source, size_t size,
                                               const EffectCompilers& compilers);
