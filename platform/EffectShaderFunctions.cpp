/*
 * Compiles the shader functions named in an effect description and turns each compiled shader's
 * constant table into pass assignments. CompileEffectShaderFunctions works in two stages: it first
 * compiles every shader with an entry name and lets BindConstant translate its table entries into
 * a binding list kept per shader index, then appends those lists to the passes that set the
 * shaders. Passes change only once every shader has succeeded, but on failure earlier shaders may
 * already hold code and matrix parameters a new layout. Run it once per description, since a
 * second run would append the bindings again.
 */
#include "platform/EffectShaderFunctions.h"

#include <algorithm>

#include "platform/ShaderConstantTable.h"

namespace {

using Kind = EffectAssignment::Kind;

// Bounds for the exclusive end of a register range: a vertex constant at register 254 may take 2
// registers, not 3.
constexpr UINT kVertexRegisters = 256;
constexpr UINT kPixelRegisters = 224;
constexpr UINT kSamplers = 16;

// Checks one constant table entry and appends its bindings. It returns false with the reason in
// problem, and then appends nothing for that entry.
bool BindConstant(EffectDescription& description, const EffectShaderDecl& shader, const ShaderConstant& constant,
                  std::vector<EffectAssignment>& bindings, std::string& problem) {
    EffectAssignment a;
    a.index = constant.registerIndex;
    switch (constant.set) {
    case ShaderConstant::RegisterSet::Float4: {
        const UINT limit = shader.pixel ? kPixelRegisters : kVertexRegisters;
        // An entry that occupies no registers needs no upload, so it succeeds without a binding.
        if (constant.registerCount == 0) return true;
        if (constant.registerIndex + constant.registerCount > limit) {
            problem = "'" + constant.name + "' lies beyond the shader's constant registers";
            return false;
        }
        a.kind = shader.pixel ? Kind::PixelConstants : Kind::VertexConstants;
        a.registers = constant.registerCount;
        // A texture parameter has no float value to upload, so a constant sharing its name is
        // handled like an unknown global below.
        const int parameter = description.FindParameter(constant.name);
        if (parameter >= 0 && description.parameters[parameter].type != EffectParameterType::Texture) {
            EffectParameterDecl& declared = description.parameters[parameter];
            // Taking fewer registers than the parameter holds is allowed, as the shader may read
            // only part of it.
            if (constant.registerCount > EffectParameterRegisterCount(declared.type)) {
                problem = "'" + constant.name + "' takes more registers than the parameter holds";
                return false;
            }
            // The compiler decides how a matrix lies in registers; the parameter follows it.
            if (declared.type == EffectParameterType::Float4x4) declared.rowMajor = constant.rowMajorMatrix;
            a.parameter = parameter;
        } else {
            // A global the runtime holds no value for (another type, or one it does not know):
            // its registers get the initial value the compiler stored, or zeros.
            if (constant.registerCount > 4) {
                problem = "'" + constant.name + "' is no parameter of the effect and takes more than 4 registers";
                return false;
            }
            // The copy stops at the shorter of the two arrays. Elements without a stored default
            // keep the value the new assignment gave them.
            std::copy_n(constant.defaultValue.begin(), std::min<size_t>(constant.defaultValue.size(), a.literal.size()),
                        a.literal.begin());
        }
        bindings.push_back(a);
        return true;
    }
    case ShaderConstant::RegisterSet::Sampler: {
        if (!shader.pixel) {
            problem = "'" + constant.name + "': samplers in vertex shaders are not supported";
            return false;
        }
        const int sampler = description.FindSampler(constant.name);
        if (sampler < 0) {
            problem = "'" + constant.name + "' is no sampler of the effect";
            return false;
        }
        // A register count of 0 counts as one sampler. Register 15 with count 1 ends at 16 and
        // passes, while count 2 ends at 17 and fails.
        if (constant.registerIndex + std::max(constant.registerCount, 1u) > kSamplers) {
            problem = "'" + constant.name + "' lies beyond the sampler registers";
            return false;
        }
        a.kind = Kind::StageSampler;
        a.sampler = sampler;
        // A sampler array gets one binding per register, all to the same effect sampler: register
        // 2 with count 3 binds stages 2, 3 and 4.
        for (UINT i = 0; i < std::max(constant.registerCount, 1u); ++i) {
            a.index = constant.registerIndex + i;
            bindings.push_back(a);
        }
        return true;
    }
    case ShaderConstant::RegisterSet::Bool:
    case ShaderConstant::RegisterSet::Int4:
        problem = "'" + constant.name + "': boolean and integer constants are not supported";
        return false;
    }
    return false;
}

}  // namespace

bool CompileEffectShaderFunctions(EffectDescription& description, const ShaderFunctionCompiler& compiler,
                                  std::string& messages) {
    messages.clear();
    // Runs parallel to description.shaders, so an assignment's shader index also finds its
    // bindings. Shaders without an entry name keep an empty list.
    std::vector<std::vector<EffectAssignment>> bindings(description.shaders.size());
    for (size_t i = 0; i < description.shaders.size(); ++i) {
        EffectShaderDecl& shader = description.shaders[i];
        if (shader.entry.empty()) continue;
        const std::string where = std::string(shader.pixel ? "pixel" : "vertex") + " shader function '" + shader.entry +
                                  "' (" + shader.profile + ") at line " + std::to_string(shader.line);
        if (!compiler) {
            messages = where + ": no shader compiler";
            return false;
        }
        std::string compilerMessages;
        std::vector<DWORD> code;
        // Each compile gets the same complete function source and differs only in entry and
        // profile. Success without any code counts as failure.
        if (!compiler(description.functions, shader.entry, shader.profile, code, compilerMessages) || code.empty()) {
            messages = where + " does not compile: " + (compilerMessages.empty() ? "no reason given" : compilerMessages);
            return false;
        }
        std::vector<ShaderConstant> constants;
        std::string problem;
        if (!ReadShaderConstantTable(code.data(), code.size(), constants, problem)) {
            messages = where + ": " + problem;
            return false;
        }
        for (const ShaderConstant& constant : constants) {
            if (!BindConstant(description, shader, constant, bindings[i], problem)) {
                messages = where + ": " + problem;
                return false;
            }
        }
        // The code is stored only after its table has been read and each constant bound, so a
        // shader that fails here keeps its previous code.
        shader.code = std::move(code);
    }
    for (auto& technique : description.techniques) {
        for (auto& pass : technique.passes) {
            // Collected apart because inserting into pass.assignments during the loop over it
            // would invalidate the loop's iterators. Passes sharing a shader each receive their
            // own copy.
            std::vector<EffectAssignment> added;
            for (const auto& a : pass.assignments) {
                if ((a.kind == Kind::VertexShader || a.kind == Kind::PixelShader) && a.shader >= 0)
                    added.insert(added.end(), bindings[a.shader].begin(), bindings[a.shader].end());
            }
            pass.assignments.insert(pass.assignments.end(), added.begin(), added.end());
        }
    }
    return true;
}
