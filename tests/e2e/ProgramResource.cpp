#include "tests/e2e/ProgramResource.h"

namespace e2e {
namespace {

// A program file mapped as data for reading its resources.
class ProgramImage {
public:
    explicit ProgramImage(const std::wstring& path)
        : module_(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~ProgramImage() {
        if (module_) FreeLibrary(module_);
    }
    ProgramImage(const ProgramImage&) = delete;
    ProgramImage& operator=(const ProgramImage&) = delete;
    HMODULE Module() const { return module_; }

private:
    HMODULE module_;
};

BOOL CALLBACK TakeFirstLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR context) {
    *reinterpret_cast<WORD*>(context) = language;
    return FALSE;
}

}  // namespace

std::vector<uint8_t> ProgramResourceBytes(const std::wstring& program, const wchar_t* type, WORD id) {
    ProgramImage image(program);
    if (!image.Module()) return {};
    HRSRC found = FindResourceW(image.Module(), MAKEINTRESOURCEW(id), type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(image.Module(), found);
    const auto* data = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    if (!data) return {};
    return std::vector<uint8_t>(data, data + SizeofResource(image.Module(), found));
}

bool ReplaceProgramResource(const std::wstring& program, const wchar_t* type, WORD id,
                            const std::vector<uint8_t>& bytes) {
    WORD language = 0xffff;
    {
        ProgramImage image(program);
        if (!image.Module()) return false;
        EnumResourceLanguagesW(image.Module(), type, MAKEINTRESOURCEW(id), TakeFirstLanguage,
                               reinterpret_cast<LONG_PTR>(&language));
    }
    if (language == 0xffff) return false;
    HANDLE update = BeginUpdateResourceW(program.c_str(), FALSE);
    if (!update) return false;
    const bool replaced = UpdateResourceW(update, type, MAKEINTRESOURCEW(id), language,
                                          const_cast<uint8_t*>(bytes.data()), static_cast<DWORD>(bytes.size())) != FALSE;
    return EndUpdateResourceW(update, !replaced) != FALSE && replaced;
}

}  // namespace e2e
