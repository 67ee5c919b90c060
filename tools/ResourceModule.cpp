/*
 * Maps a module as data and copies single resources out of it; a module that fails to load leaves
 * Bytes returning nothing.
 */
#include "tools/ResourceModule.h"

namespace gwpack {

ResourceModule::ResourceModule(const std::filesystem::path& path)
    : path_(path),
      module_(LoadLibraryExW(path.c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}

std::optional<std::vector<uint8_t>> ResourceModule::Bytes(const wchar_t* type, int32_t id) const {
    // Resource ids are 16-bit; anything else cannot name a resource.
    if (!module_ || id <= 0 || id > 0xFFFF) return std::nullopt;
    HRSRC found = FindResourceW(module_.get(), MAKEINTRESOURCEW(id), type);
    if (!found) return std::nullopt;
    HGLOBAL loaded = LoadResource(module_.get(), found);
    const DWORD size = SizeofResource(module_.get(), found);
    const auto* bytes = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    if (!bytes) return std::nullopt;
    // LockResource points into the mapped module, so the bytes are copied: the result stays valid
    // after the module is freed.
    return std::vector<uint8_t>(bytes, bytes + size);
}

}  // namespace gwpack
