/*
 * Turns effect source bytes into an Effect by trying up to three routes in order.
 * CreateEffectFromSource first parses the text strictly, then reads it again with shader functions
 * allowed, and last hands the unchanged bytes to a full effect compiler. The compilers come as a
 * bundle of callables, in which an empty compileFunction or compile switches its route off. The
 * first two routes end in EffectRuntime::Create with a parsed description, the third in an
 * EffectCompiled that holds a D3DX effect. Failures met here go to EffectLog, and the caller sees
 * a null pointer.
 */
#include "platform/EffectFactory.h"

#include <d3dx9.h>
#include <wrl/client.h>

#include <string_view>

#include "platform/D3dCompilerLibrary.h"
#include "platform/D3dxLibrary.h"
#include "platform/EffectCompiled.h"
#include "platform/EffectLog.h"
#include "platform/EffectParser.h"
#include "platform/ShaderAssembler.h"

using Microsoft::WRL::ComPtr;

namespace {

// Copies the text out of a D3DX buffer. A null buffer, as when there were no messages, gives an
// empty string, and terminating zeros and line ends are stripped, so the callers can test for "no
// message" with empty().
std::string BufferText(ID3DXBuffer* buffer) {
    if (!buffer || !buffer->GetBufferPointer()) return {};
    std::string text(static_cast<const char*>(buffer->GetBufferPointer()), buffer->GetBufferSize());
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// An effect whose shaders are functions of its own code, compiled by the shader compiler and
// driven by the own runtime.
std::shared_ptr<Effect> CreateFromShaderFunctions(IDirect3DDevice9* device, const void* source, size_t size,
                                                  const EffectCompilers& compilers) {
    EffectDescription description;
    EffectParseError error;
    // Starts from a fresh description, because the strict parse that failed before this gave
    // nothing to build on.
    if (!EffectParser::ParseWithShaderFunctions(std::string_view(static_cast<const char*>(source), size), description,
                                                error)) {
        EffectLog::Write("effect source with shader functions not read: " + error.Message());
        return nullptr;
    }
    std::string messages;
    // Has to come before the description is moved into the runtime below. A null result here is
    // not final: the caller goes on to the full effect compiler.
    if (!CompileEffectShaderFunctions(description, compilers.compileFunction, messages)) {
        EffectLog::Write(messages);
        return nullptr;
    }
    return EffectRuntime::Create(device, std::move(description), compilers.assemble);
}

}  // namespace

EffectCompilers UtilityLibraryEffectCompilers() {
    EffectCompilers compilers;
    // Without the library both members stay empty, which callers test before calling them.
    if (!D3dxLibrary::Process().Available()) return compilers;
    compilers.assemble = [](const std::string& assembly, std::vector<DWORD>& code, std::string& messages) {
        ComPtr<ID3DXBuffer> shader, errors;
        HRESULT hr = D3dxLibrary::Process().AssembleShader(assembly.data(), static_cast<UINT>(assembly.size()), nullptr,
                                                           nullptr, 0, shader.GetAddressOf(), errors.GetAddressOf());
        messages = BufferText(errors.Get());
        // Both the result code and the pointer are checked, since the code buffer is read below.
        // The messages are taken before this test, so they are also filled when assembling
        // succeeds with remarks.
        if (FAILED(hr) || !shader) {
            if (messages.empty()) messages = "the assembler failed";
            return false;
        }
        // The buffer size is in bytes: 200 bytes become 50 DWORDs. The words are copied because
        // the buffer is released when this function returns.
        const auto* words = static_cast<const DWORD*>(shader->GetBufferPointer());
        code.assign(words, words + shader->GetBufferSize() / sizeof(DWORD));
        return true;
    };
    compilers.compile = [](IDirect3DDevice9* device, const void* source, size_t size,
                           std::string& messages) -> std::shared_ptr<Effect> {
        ComPtr<ID3DXEffect> effect;
        ComPtr<ID3DXBuffer> errors;
        HRESULT hr = D3dxLibrary::Process().CreateEffect(device, source, static_cast<UINT>(size), nullptr, nullptr, 0,
                                                         nullptr, effect.GetAddressOf(), errors.GetAddressOf());
        messages = BufferText(errors.Get());
        if (FAILED(hr) || !effect) return nullptr;
        return std::make_shared<EffectCompiled>(std::move(effect));
    };
    return compilers;
}

// Asks for the library at once and returns an empty function when it is missing, whereas the
// function set in ProgramEffectCompilers asks for it when it runs.
ShaderFunctionCompiler SystemShaderFunctionCompiler() {
    if (!D3dCompilerLibrary::Process().Available()) return {};
    return [](const std::string& source, const std::string& entry, const std::string& profile, std::vector<DWORD>& code,
              std::string& messages) { return D3dCompilerLibrary::Process().Compile(source, entry, profile, code, messages); };
}

EffectCompilers ProgramEffectCompilers() {
    EffectCompilers compilers;
    // The compiler DLL is loaded only when a source with shader functions first needs it; where
    // it is missing, the function reports so and the source goes on to the next compiler.
    compilers.compileFunction = [](const std::string& source, const std::string& entry, const std::string& profile,
                                   std::vector<DWORD>& code, std::string& messages) {
        return D3dCompilerLibrary::Process().Compile(source, entry, profile, code, messages);
    };
    compilers.assemble = [](const std::string& assembly, std::vector<DWORD>& code, std::string& messages) {
        return ShaderAssembler::Assemble(assembly, code, messages);
    };
    // Likewise the utility library: most scenes never need it, and loading it at the first effect
    // would make the program differ between machines that have it and machines that do not.
    compilers.compile = [](IDirect3DDevice9* device, const void* source, size_t size,
                           std::string& messages) -> std::shared_ptr<Effect> {
        // The lookup is inside the lambda so that it happens at the first real need. An empty
        // function means the library is absent, and calling it would throw std::bad_function_call.
        const auto compile = UtilityLibraryEffectCompilers().compile;
        if (!compile) {
            messages = "the utility library is not installed";
            return nullptr;
        }
        return compile(device, source, size, messages);
    };
    return compilers;
}

std::shared_ptr<Effect> CreateEffectFromSource(IDirect3DDevice9* device, const void* source, size_t size,
                                               const EffectCompilers& compilers) {
    if (!device || !source || size == 0) {
        EffectLog::Write("no effect source");
        return nullptr;
    }
    // Sizes beyond what the library takes are not effect sources.
    if (size > 0x7fffffffu) {
        EffectLog::Write("effect source too large");
        return nullptr;
    }
    EffectDescription description;
    EffectParseError error;
    // Once the strict parse succeeds, the runtime's answer is final: a null from Create is
    // returned without trying the other compilers.
    if (EffectParser::Parse(std::string_view(static_cast<const char*>(source), size), description, error))
        return EffectRuntime::Create(device, std::move(description), compilers.assemble);

    EffectLog::Write("effect source is outside the subset: " + error.Message());
    if (compilers.compileFunction) {
        // A null falls through to the full compiler with the same source bytes.
        if (auto effect = CreateFromShaderFunctions(device, source, size, compilers)) return effect;
    }
    if (!compilers.compile) {
        EffectLog::Write("no effect compiler present; no effect");
        return nullptr;
    }
    std::string messages;
    std::shared_ptr<Effect> compiled = compilers.compile(device, source, size, messages);
    if (!compiled) EffectLog::Write("the effect compiler failed" + (messages.empty() ? std::string() : ": " + messages));
    return compiled;
}

std::shared_ptr<Effect> CreateEffectFromSource(IDirect3DDevice9* device, const void* source, size_t size) {
    return CreateEffectFromSource(device, source, size, ProgramEffectCompilers());
}
