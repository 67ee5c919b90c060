/*
 * Turns the picture and mesh records of a scene into Direct3D textures and meshes, keeping many of
 * the results in maps for later requests. A record can name several sources: a module resource,
 * its own bytes and a path. TextureFor and OwnedRecordTexture try them in different orders but
 * share the module and file maps, so each may meet entries the other left. ModuleTable supplies
 * the module handles, which also serve as map keys and stay loaded until the table is destroyed.
 */
#include "document/TextureCache.h"

#include <algorithm>
#include <limits>

#include "platform/OwnResourceTexture.h"
#include "platform/PictureTexture.h"

using Microsoft::WRL::ComPtr;

namespace {

// The default texture's id among the program's own pictures.
constexpr int32_t kDefaultTextureId = 2;

// The decoder is skipped without a device, without data, or when the size does not fit a UINT; the
// entry then has no texture and keeps the preset size. The aspect follows the size only when there
// is a texture: a decoded 800 × 600 picture gives 0.75, a failed one with that preset stays at 1.
TextureEntry MakeEntry(IDirect3DDevice9* device, const void* data, size_t size, UINT presetWidth,
                       UINT presetHeight) {
    TextureEntry entry;
    UINT width = presetWidth, height = presetHeight;
    if (device && data && size > 0 && size <= std::numeric_limits<UINT>::max())
        CreateTextureFromPictureBytes(device, data, size, TextureRequest{}, &width, &height, entry.texture.GetAddressOf());
    entry.width = width;
    entry.height = height;
    entry.aspect = entry.texture && width > 0 ? static_cast<float>(height) / width : 1.0f;
    return entry;
}

}  // namespace

ModuleTable::~ModuleTable() {
    const HMODULE program = GetModuleHandleW(nullptr);
    for (auto& [name, module] : modules_)
        if (module && module != program) FreeLibrary(module);
}

HMODULE ModuleTable::Find(const std::wstring& name) {
    // The program's handle is returned without being stored: GetModuleHandleW adds no reference,
    // so there is nothing for the destructor to release.
    if (name.empty()) return GetModuleHandleW(nullptr);
    if (auto it = modules_.find(name); it != modules_.end()) return it->second;
    HMODULE module = LoadLibraryExW(name.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module) modules_.emplace(name, module);
    return module;
}

HMODULE ModuleTable::FindOrProgram(const std::wstring& name) {
    HMODULE module = Find(name);
    return module ? module : GetModuleHandleW(nullptr);
}

TextureEntry TextureCache::TextureFromBytes(const void* data, size_t size, UINT presetWidth,
                                            UINT presetHeight) {
    return MakeEntry(device_, data, size, presetWidth, presetHeight);
}

TextureEntry TextureCache::TextureFromFile(const std::wstring& path) {
    if (auto it = fileTextures_.find(path); it != fileTextures_.end()) return it->second;
    TextureEntry entry;
    UINT width = 0, height = 0;
    if (device_)
        CreateTextureFromPictureFile(device_, path, TextureRequest{}, &width, &height, entry.texture.GetAddressOf());
    if (entry.texture) {
        entry.width = width;
        entry.height = height;
        entry.aspect = width > 0 ? static_cast<float>(height) / width : 1.0f;
    }
    // A failed load is stored too, with size 0 × 0 and aspect 1, so the same path is not opened
    // again by this cache.
    fileTextures_.emplace(path, entry);
    return entry;
}

TextureEntry TextureCache::TextureFor(const ResourceRecord& record) {
    // A path settles the source: the module and id are not consulted, even if the bytes beside the
    // path do not decode.
    if (!record.path.empty()) {
        if (record.data && record.size > 0)
            return TextureFromBytes(record.data.get(), static_cast<size_t>(record.size));
        return TextureFromFile(record.path);
    }
    // A negative size becomes 0 here, since the cast to size_t would turn it into a huge count.
    const size_t ownSize = record.data ? static_cast<size_t>(std::max(record.size, 0)) : 0;
    if (HMODULE module = modules_.Find(record.module)) {
        const auto key = std::make_pair(reinterpret_cast<uintptr_t>(module), record.id);
        if (auto it = moduleTextures_.find(key); it != moduleTextures_.end()) return it->second;
        TextureEntry entry;
        const ModuleResourceBytes bytes = FindModuleResource(module, record.id, L"DDS");
        if (bytes.data) entry = TextureFromBytes(bytes.data, bytes.size);
        if (!entry.texture) entry = TextureFromBytes(record.data.get(), ownSize);
        // Stored even when nothing decoded, so later requests for this module and id return at the
        // lookup above.
        moduleTextures_.emplace(key, entry);
        return entry;
    }
    // Without a handle the module's name takes its place in the key. Find has already retried the
    // load, so once the module loads, requests take the branch above instead of this map.
    const auto key = std::make_pair(record.module, record.id);
    if (auto it = unloadedModuleTextures_.find(key); it != unloadedModuleTextures_.end())
        return it->second;
    TextureEntry entry = TextureFromBytes(record.data.get(), ownSize, 800, 600);
    unloadedModuleTextures_.emplace(key, entry);
    return entry;
}

// Unlike TextureFor, this goes on to the next source when one fails to decode, and it tries the
// path last.
TextureEntry TextureCache::OwnedRecordTexture(const ResourceRecord& record) {
    // Id 0 names no resource: such a record is a plain file with its bytes.
    if (record.id != 0) {
        if (HMODULE module = modules_.Find(record.module)) {
            const auto key = std::make_pair(reinterpret_cast<uintptr_t>(module), record.id);
            // TextureFor may have left an entry without a texture under this key; it counts as a
            // miss here, so the record's own bytes still get their turn.
            if (auto it = moduleTextures_.find(key); it != moduleTextures_.end() && it->second.texture) return it->second;
            const ModuleResourceBytes bytes = FindModuleResource(module, record.id, L"DDS");
            if (bytes.data) {
                TextureEntry entry = TextureFromBytes(bytes.data, bytes.size);
                if (entry.texture) {
                    // Assigned rather than emplaced, because emplace would keep an empty entry
                    // already under the key.
                    moduleTextures_[key] = entry;
                    return entry;
                }
            }
        }
    }
    if (record.data && record.size > 0) {
        TextureEntry entry = TextureFromBytes(record.data.get(), static_cast<size_t>(record.size));
        // With no path left to try, the failed entry is the answer.
        if (entry.texture || record.path.empty()) return entry;
    }
    if (!record.path.empty()) return TextureFromFile(record.path);
    return TextureEntry{};
}

ComPtr<IDirect3DTexture9> TextureCache::DefaultTexture() {
    auto it = ownTextures_.find(kDefaultTextureId);
    if (it == ownTextures_.end()) {
        ComPtr<IDirect3DTexture9> texture;
        CreateOwnResourceTexture(device_, kDefaultTextureId, true, texture.GetAddressOf());
        // Stored whatever the creation gave, so a null texture is also returned from the map next
        // time.
        it = ownTextures_.emplace(kDefaultTextureId, texture).first;
    }
    return it->second;
}

MeshEntry TextureCache::MeshFor(const ResourceRecord& record, UINT vertexStride) {
    if (auto it = moduleMeshes_.find(record.id); it != moduleMeshes_.end() && !it->second.empty())
        return it->second.front();
    if (HMODULE module = modules_.Find(record.module)) {
        const ModuleResourceBytes bytes = FindModuleResource(module, record.id, L"DDS");
        // A resource that is found settles the source: its mesh is kept and returned without
        // trying the record's bytes or file.
        if (bytes.data) {
            MeshEntry entry = BuildMeshFromMemory(device_, bytes.data, bytes.size, vertexStride);
            moduleMeshes_[record.id].push_back(entry);
            return entry;
        }
    }
    // Meshes from the record's bytes or file are not kept here; each call builds a new one.
    if (record.data && record.size > 0)
        return BuildMeshFromMemory(device_, record.data.get(), static_cast<size_t>(record.size),
                                   vertexStride);
    return BuildMeshFromFile(device_, record.path, vertexStride);
}
