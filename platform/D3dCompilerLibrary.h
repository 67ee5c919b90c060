#pragma once
#include <windows.h>

#include <string>
#include <vector>

// The system's shader compiler (d3dcompiler_47.dll, part of Windows since 8.1), loaded at run
// time and never linked, so that the program still starts where it is missing. It compiles
// the shader functions of effect files outside the own runtime's assembly subset.
class D3dCompilerLibrary {
public:
    // Loads the named DLL; a name that cannot be loaded gives an unavailable compiler (tests use
    // that to see the absence path).
    explicit D3dCompilerLibrary(const wchar_t* dllName = L"d3dcompiler_47.dll");
    ~D3dCompilerLibrary();
    D3dCompilerLibrary(const D3dCompilerLibrary&) = delete;
    D3dCompilerLibrary& operator=(const D3dCompilerLibrary&) = delete;

    // The process-wide instance, loaded on first use and kept until the process ends.
    static const D3dCompilerLibrary& Process();

    bool Available() const { return compile_ != nullptr; }

    // Compiles function `entry` of `source` for `profile` (vs_2_0, ps_2_0, ...) into Direct3D 9
    // shader byte code. On failure returns false with the compiler's messages (or the reason the
    // compiler could not be asked).
    bool Compile(const std::string& source, const std::string& entry, const std::string& profile,
                 std::vector<DWORD>& code, std::string& messages) const;

private:
    using CompileFunction = HRESULT(WINAPI*)(const void* data, SIZE_T size, const char* sourceName,
                                             const void* defines, void* include, const char* entry,
                                             const char* target, UINT flags1, UINT flags2, void** code,
                                             void** errors);
    HMODULE module_ = nullptr;
    CompileFunction compile_ = nullptr;
};
