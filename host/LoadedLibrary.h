#pragma once
#include <windows.h>

// A DLL loaded at run time and freed when this object goes. Programs that must start even when
// an optional system library is missing load it through this instead of importing it.
class LoadedLibrary {
public:
    LoadedLibrary() = default;
    explicit LoadedLibrary(const wchar_t* name) : module_(LoadLibraryW(name)) {}
    ~LoadedLibrary() { Free(); }
    LoadedLibrary(LoadedLibrary&& other) noexcept : module_(other.module_) { other.module_ = nullptr; }
    LoadedLibrary& operator=(LoadedLibrary&& other) noexcept {
        if (this != &other) {
            Free();
            module_ = other.module_;
            other.module_ = nullptr;
        }
        return *this;
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool IsLoaded() const { return module_ != nullptr; }
    HMODULE Module() const { return module_; }

    // The export as a function pointer of type Function, or null when the library or the export
    // is missing.
    template <typename Function>
    Function Find(const char* exportName) const {
        if (!module_) return nullptr;
        return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module_, exportName)));
    }

private:
    void Free() {
        if (module_) FreeLibrary(module_);
        module_ = nullptr;
    }

    HMODULE module_ = nullptr;
};
