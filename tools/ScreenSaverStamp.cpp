#include "tools/ScreenSaverStamp.h"

#include <windows.h>

#include <limits>
#include <memory>
#include <type_traits>

#include "tools/PackError.h"
#include "tools/WideText.h"

namespace gwpack {
namespace {

struct Unload {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
using DataModule = std::unique_ptr<std::remove_pointer_t<HMODULE>, Unload>;

// Maps the file for its resources only, so none of its code runs. The result is null when the file
// can't be mapped, and unique_ptr then never calls Unload.
DataModule OpenAsData(const std::filesystem::path& file) {
    return DataModule(LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR list) {
    reinterpret_cast<std::vector<WORD>*>(list)->push_back(language);
    return TRUE;
}

std::vector<WORD> DocumentLanguages(const std::filesystem::path& program) {
    std::vector<WORD> languages;
    // The module is unloaded when this if ends, so the file is no longer mapped when the caller
    // starts updating it. A program without the resource gives an empty list.
    if (DataModule module = OpenAsData(program)) {
        EnumResourceLanguagesW(module.get(), kDocumentResourceType, MAKEINTRESOURCEW(kDocumentResourceId),
                               &CollectLanguage, reinterpret_cast<LONG_PTR>(&languages));
    }
    return languages;
}

// Ends a resource update, discarding it unless Commit was called.
class ResourceUpdate {
public:
    explicit ResourceUpdate(const std::filesystem::path& file) : handle_(BeginUpdateResourceW(file.c_str(), FALSE)) {}
    ~ResourceUpdate() {
        if (handle_) EndUpdateResourceW(handle_, TRUE);
    }
    ResourceUpdate(const ResourceUpdate&) = delete;
    ResourceUpdate& operator=(const ResourceUpdate&) = delete;

    bool Open() const { return handle_ != nullptr; }
    bool Replace(WORD language, const void* data, DWORD size) {
        return UpdateResourceW(handle_, kDocumentResourceType, MAKEINTRESOURCEW(kDocumentResourceId), language,
                               const_cast<void*>(data), size) != FALSE;
    }
    bool Commit() {
        const bool written = EndUpdateResourceW(handle_, FALSE) != FALSE;
        // Cleared whether or not the write worked, since the update handle may be ended only once
        // and the destructor would otherwise end it again.
        handle_ = nullptr;
        return written;
    }

private:
    HANDLE handle_;
};

// A damaged or hostile file can state a resource larger than the file: its bytes must lie in
// the one mapping of the file, committed all the way.
bool InsideOneMapping(const uint8_t* bytes, size_t size) {
    MEMORY_BASIC_INFORMATION first{};
    if (!VirtualQuery(bytes, &first, sizeof first) || first.State != MEM_COMMIT) return false;
    const uint8_t* end = bytes + size;
    for (const uint8_t* at = bytes; at < end;) {
        MEMORY_BASIC_INFORMATION region{};
        if (!VirtualQuery(at, &region, sizeof region)) return false;
        if (region.State != MEM_COMMIT || region.AllocationBase != first.AllocationBase) return false;
        at = static_cast<const uint8_t*>(region.BaseAddress) + region.RegionSize;
    }
    return true;
}

}  // namespace

void StampScreenSaver(const std::filesystem::path& player, const std::filesystem::path& output,
                      const std::vector<uint8_t>& document) {
    const std::string outputLabel = Utf8FromWide(output.wstring());
    // The size is narrowed to a DWORD further down, hence the upper limit.
    if (document.empty() || document.size() > std::numeric_limits<DWORD>::max()) {
        throw PackError(outputLabel + ": the document cannot be stored as a resource");
    }
    if (!OpenAsData(player)) {
        throw PackError(Utf8FromWide(player.wstring()) + ": not a Windows program that can carry a scene");
    }
    std::filesystem::path temporary = output;
    temporary += L".partial";
    if (!CopyFileW(player.c_str(), temporary.c_str(), FALSE)) {
        throw PackError(outputLabel + ": cannot copy the player " + Utf8FromWide(player.wstring()));
    }
    auto fail = [&](const std::string& problem) {
        DeleteFileW(temporary.c_str());
        throw PackError(outputLabel + ": " + problem);
    };
    const std::vector<WORD> oldLanguages = DocumentLanguages(temporary);
    {
        ResourceUpdate update(temporary);
        if (!update.Open()) fail("cannot update the resources of the copy");
        const WORD neutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
        for (WORD language : oldLanguages) {
            // Null data of size 0 deletes a resource. Neutral is left out because adding the
            // document below overwrites that version: with old languages 1033 and 0, only 1033 is
            // deleted here.
            if (language != neutral && !update.Replace(language, nullptr, 0)) fail("cannot remove the old scene");
        }
        if (!update.Replace(neutral, document.data(), static_cast<DWORD>(document.size()))) {
            fail("cannot add the scene document");
        }
        if (!update.Commit()) fail("cannot write the resources of the copy");
    }
    if (!MoveFileExW(temporary.c_str(), output.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        fail("cannot be replaced");
    }
}

std::vector<uint8_t> ReadDocumentResource(const std::filesystem::path& program) {
    DataModule module = OpenAsData(program);
    if (!module) return {};
    HRSRC found = FindResourceW(module.get(), MAKEINTRESOURCEW(kDocumentResourceId), kDocumentResourceType);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module.get(), found);
    const auto* bytes = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    const DWORD size = SizeofResource(module.get(), found);
    if (!bytes || size == 0 || !InsideOneMapping(bytes, size)) return {};
    return std::vector<uint8_t>(bytes, bytes + size);
}

}  // namespace gwpack
