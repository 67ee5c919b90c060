/*
 * Wraps the D3DCompile function of a DLL loaded at run time. The constructor finds the entry
 * point, and Compile turns the returned blobs into a word vector and a message string, so callers
 * handle no COM objects. Without the entry point Compile still works as a call, but fails with an
 * explanation.
 */
#include "platform/D3dCompilerLibrary.h"

#include <d3dcommon.h>

#include "platform/ComOwnership.h"

namespace {

std::string BlobText(ID3DBlob* blob) {
    if (!blob || !blob->GetBufferPointer()) return {};
    // The blob's size can include the terminating zero and line ends, which would otherwise end up
    // inside the string.
    std::string text(static_cast<const char*>(blob->GetBufferPointer()), blob->GetBufferSize());
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

D3dCompilerLibrary::D3dCompilerLibrary(const wchar_t* dllName) {
    module_ = LoadLibraryW(dllName);
    if (!module_) return;
    compile_ = reinterpret_cast<CompileFunction>(reinterpret_cast<void*>(GetProcAddress(module_, "D3DCompile")));
    // A DLL without the function is released at once, and clearing module_ keeps the destructor
    // from freeing it again.
    if (!compile_) {
        FreeLibrary(module_);
        module_ = nullptr;
    }
}

D3dCompilerLibrary::~D3dCompilerLibrary() {
    if (module_) FreeLibrary(module_);
}

const D3dCompilerLibrary& D3dCompilerLibrary::Process() {
    // Never destroyed: effects compiled late in the process may still be released after static
    // destructors have run, and the DLL must not go before them.
    static const D3dCompilerLibrary* library = new D3dCompilerLibrary();
    return *library;
}

bool D3dCompilerLibrary::Compile(const std::string& source, const std::string& entry, const std::string& profile,
                                 std::vector<DWORD>& code, std::string& messages) const {
    messages.clear();
    if (!compile_) {
        messages = "no shader compiler (d3dcompiler_47.dll) present";
        return false;
    }
    // D3DCompile hands over both blobs with a reference already counted, so they are adopted below
    // before the first return.
    ID3DBlob* rawCode = nullptr;
    ID3DBlob* rawErrors = nullptr;
    const HRESULT hr = compile_(source.data(), source.size(), "effect", nullptr, nullptr, entry.c_str(),
                                profile.c_str(), 0, 0, reinterpret_cast<void**>(&rawCode),
                                reinterpret_cast<void**>(&rawErrors));
    const auto blob = AdoptComReference(rawCode);
    const auto errors = AdoptComReference(rawErrors);
    // Filled on success too, so warnings can accompany a true result.
    messages = BlobText(errors.Get());
    // Success requires at least one whole word of code. On failure `code` keeps its previous
    // contents, and `messages` is never left empty.
    if (FAILED(hr) || !blob || blob->GetBufferSize() < sizeof(DWORD)) {
        if (messages.empty()) {
            char text[48];
            std::snprintf(text, sizeof text, "the shader compiler failed (0x%08lX)", static_cast<unsigned long>(hr));
            messages = text;
        }
        return false;
    }
    const auto* words = static_cast<const DWORD*>(blob->GetBufferPointer());
    code.assign(words, words + blob->GetBufferSize() / sizeof(DWORD));
    return true;
}
