/*
 * Reads, replaces and removes resources in program files on disk. Reading maps the file as data,
 * so none of its code runs, while writing goes through the Windows resource update calls. Both
 * writing functions first gather what they need from a mapping, close it, and only then open the
 * update. Removal works by copying the program, emptying the copy's resources and adding back all
 * but the unwanted one.
 */
#include "tests/e2e/ProgramResource.h"

#include <string>
#include <vector>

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

// Returning FALSE ends the enumeration after the first language, which is all the caller wants.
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
    // The bytes are copied out because the resource memory belongs to the mapping, which ends with
    // this function.
    return std::vector<uint8_t>(data, data + SizeofResource(image.Module(), found));
}

// Changes the file in place, and only for the first language found under this type and id. A
// program without that resource is left alone and gives false.
bool ReplaceProgramResource(const std::wstring& program, const wchar_t* type, WORD id,
                            const std::vector<uint8_t>& bytes) {
    // Stays at this value when the callback never runs, which means the resource does not exist.
    WORD language = 0xffff;
    {
        // The inner scope unmaps the file before the update, which could not write to a file still
        // loaded.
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
    // Called on failure too, since it also closes the update handle; its second argument then
    // discards the change.
    return EndUpdateResourceW(update, !replaced) != FALSE && replaced;
}

namespace {

// A resource name or type as the enumeration gives it: a number or a string.
struct ResourceName {
    bool isNumber = false;
    WORD number = 0;
    std::wstring text;

    static ResourceName Of(LPCWSTR name) {
        ResourceName result;
        // Windows passes a numeric name as a pointer whose value is the number itself, so it must
        // not be read as a string.
        if (IS_INTRESOURCE(name)) {
            result.isNumber = true;
            result.number = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
        } else {
            result.text = name;
        }
        return result;
    }
    // For a text name the pointer leads into this object, so it is good only while the object
    // lives unchanged.
    LPCWSTR Pointer() const { return isNumber ? MAKEINTRESOURCEW(number) : text.c_str(); }
};

struct ResourceEntry {
    ResourceName type, name;
    WORD language;
    std::vector<uint8_t> bytes;
};

struct Enumeration {
    HMODULE module;
    std::vector<ResourceEntry> entries;
    ResourceName type, name;
};

BOOL CALLBACK CollectLanguage(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR context) {
    auto* all = reinterpret_cast<Enumeration*>(context);
    HRSRC found = FindResourceExW(module, type, name, language);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const auto* data = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    // Type, name and bytes are all copied, because the entries are used after the module has been
    // unmapped.
    ResourceEntry entry{ResourceName::Of(type), ResourceName::Of(name), language, {}};
    if (data) entry.bytes.assign(data, data + SizeofResource(module, found));
    all->entries.push_back(std::move(entry));
    return TRUE;
}

BOOL CALLBACK CollectName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR context) {
    // The inner result is ignored: returning FALSE here would stop the outer enumeration and lose
    // the remaining names.
    return EnumResourceLanguagesW(module, type, name, CollectLanguage, context) || TRUE;
}

BOOL CALLBACK CollectType(HMODULE module, LPWSTR type, LONG_PTR context) {
    return EnumResourceNamesW(module, type, CollectName, context) || TRUE;
}

// A number matches only a number, so id 10 differs from the text "10"; text is compared without
// regard to case.
bool SameName(const ResourceName& name, const wchar_t* other) {
    if (IS_INTRESOURCE(other)) return name.isNumber && name.number == static_cast<WORD>(reinterpret_cast<ULONG_PTR>(other));
    return !name.isNumber && _wcsicmp(name.text.c_str(), other) == 0;
}

}  // namespace

// Drops every language of the resource. The search comes before the copy, so when the source lacks
// the resource the target file is not touched.
bool CopyProgramWithoutResource(const std::wstring& from, const std::wstring& to, const wchar_t* type, WORD id) {
    Enumeration all{};
    {
        ProgramImage image(from);
        if (!image.Module()) return false;
        all.module = image.Module();
        EnumResourceTypesW(image.Module(), CollectType, reinterpret_cast<LONG_PTR>(&all));
    }
    bool dropped = false;
    for (const ResourceEntry& entry : all.entries)
        dropped = dropped || (SameName(entry.type, type) && entry.name.isNumber && entry.name.number == id);
    if (!dropped || !CopyFileW(from.c_str(), to.c_str(), FALSE)) return false;
    // Passing TRUE deletes the resources already in the copy, so whatever is not added back below
    // is gone.
    HANDLE update = BeginUpdateResourceW(to.c_str(), TRUE);  // start from no resources at all
    if (!update) return false;
    bool written = true;
    for (const ResourceEntry& entry : all.entries) {
        if (SameName(entry.type, type) && entry.name.isNumber && entry.name.number == id) continue;
        // After one failure the remaining entries are skipped, and the update is discarded as a
        // whole at the end.
        written = written && UpdateResourceW(update, entry.type.Pointer(), entry.name.Pointer(), entry.language,
                                             const_cast<uint8_t*>(entry.bytes.data()),
                                             static_cast<DWORD>(entry.bytes.size())) != FALSE;
    }
    return EndUpdateResourceW(update, !written) != FALSE && written;
}

}  // namespace e2e
