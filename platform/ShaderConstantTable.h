#pragma once
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

// One entry of the constant table a shader compiler writes into Direct3D 9 shader byte code (a
// comment token tagged "CTAB" right after the version token): which named global of the shader
// source lives in which registers.
struct ShaderConstant {
    enum class RegisterSet { Bool = 0, Int4 = 1, Float4 = 2, Sampler = 3 };
    std::string name;
    RegisterSet set = RegisterSet::Float4;
    UINT registerIndex = 0;
    UINT registerCount = 0;
    // A matrix whose rows (not columns) lie in consecutive registers.
    bool rowMajorMatrix = false;
    // The global's initial value as the compiler stored it (registerCount x 4 floats for the
    // float registers); empty when the table has none.
    std::vector<float> defaultValue;
};

// Reads the constant table of a shader's byte code. A shader without a table has no constants
// (true, empty list). Offsets and counts are checked against the table's own size: damaged
// tables give false and a reason, never a read outside `code`.
bool ReadShaderConstantTable(const DWORD* code, size_t words, std::vector<ShaderConstant>& constants,
                             std::string& error);
