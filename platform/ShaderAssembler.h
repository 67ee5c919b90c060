#pragma once
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

// Turns Direct3D 9 shader assembly (vs_1_1, vs_2_0, ps_1_1 .. ps_1_4, ps_2_0) into the device's
// token stream, so that effects need no outside assembler. Instructions may share a line (the
// effect files write short shaders on one line); comments are `//`, `;` and `/* */`.
class ShaderAssembler {
public:
    // True with `code` filled (version token first, end token last). Otherwise `error` reads
    // "line L: what is wrong", L counted from 1 at the start of `source`.
    static bool Assemble(std::string_view source, std::vector<DWORD>& code, std::string& error);
};
