#pragma once
#include <windows.h>

#include <string_view>
#include <vector>

// The device states an effect pass may assign, by the names effect files use for them
// (compared without regard to case), with the names their values may take.
struct EffectNamedValue {
    const char* name;
    DWORD value;
};

struct EffectStateInfo {
    enum class Value {
        Number,  // an unsigned integer
        Bool,    // TRUE/FALSE or a number
        Float,   // a number, stored as the bits of a float
        Color,   // a number 0xAARRGGBB, or {r, g, b, a} / float4(r, g, b, a) in 0..1
        Enum,    // one name of `names`, or a number
        Flags,   // names of `names` and numbers joined with |
    };
    const char* name;
    DWORD state;  // D3DRENDERSTATETYPE, D3DSAMPLERSTATETYPE or D3DTEXTURESTAGESTATETYPE
    Value value;
    std::vector<EffectNamedValue> names;

    // Finds a value name of this state; false when there is none of that name.
    bool FindValue(std::string_view text, DWORD& value) const;
};

const EffectStateInfo* FindEffectRenderState(std::string_view name);
const EffectStateInfo* FindEffectSamplerState(std::string_view name);
const EffectStateInfo* FindEffectTextureStageState(std::string_view name);

// Case-insensitive comparison of ASCII names.
bool EffectNameEquals(std::string_view a, std::string_view b);
