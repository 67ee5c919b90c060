#pragma once
#include <string>
#include <string_view>

#include "platform/EffectDescription.h"

// Where and why a source is not in the effect subset (platform/EFFECTS.md).
struct EffectParseError {
    int line = 0;
    int column = 0;
    std::string expected;  // what the syntax allows at that point
    std::string found;     // what the source has there

    // "line 3, column 7: expected ';', found 'pass'"
    std::string Message() const;
};

// Reads effect source text in the system's subset of the effect-file syntax into a
// description. Parameter, sampler and shader names must be declared before use; state names
// and their values are checked against the state tables, so every source that parses can be
// applied to a device as written. The first error ends the parse.
class EffectParser {
public:
    static bool Parse(std::string_view source, EffectDescription& description, EffectParseError& error);

    // The same, for effect sources whose shaders are functions of the effect's own code
    // (`PixelShader = compile ps_2_0 Shade();`, asm blocks allowed too): declarations the
    // runtime does not hold (functions, structures, static values, globals of other types) are
    // stepped over and kept, with the parameters' declarations, in description.functions for
    // the shader compiler. Preprocessor directives are not read.
    static bool ParseWithShaderFunctions(std::string_view source, EffectDescription& description,
                                         EffectParseError& error);
};
