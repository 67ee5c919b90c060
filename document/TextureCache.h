#pragma once
#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/ResourceRecord.h"
#include "platform/MeshEntry.h"

// A texture with the size of the picture it was decoded from.
struct TextureEntry {
    Microsoft::WRL::ComPtr<IDirect3DTexture9> texture;
    UINT width = 0;
    UINT height = 0;
    float aspect = 1.0f;  // height ÷ width; 1 when nothing was decoded
};

// Resource modules loaded by name, each once, for their resources only: a module is mapped as
// data and none of its code runs (the names come from scene documents). The empty name is the
// program itself. A name that fails to load is tried again on the next request.
class ModuleTable {
public:
    ModuleTable() = default;
    ModuleTable(const ModuleTable&) = delete;
    ModuleTable& operator=(const ModuleTable&) = delete;
    ~ModuleTable();

    // The module, or null when it cannot be loaded.
    HMODULE Find(const std::wstring& name);
    // The module, or the program itself when it cannot be loaded.
    HMODULE FindOrProgram(const std::wstring& name);

private:
    std::map<std::wstring, HMODULE> modules_;
};

// Makes each texture of a scene once, on the device of its resource manager: from record bytes,
// from files, from the program's own pictures and from resource modules.
class TextureCache {
public:
    explicit TextureCache(IDirect3DDevice9* device) : device_(device) {}
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    IDirect3DDevice9* Device() const { return device_; }
    ModuleTable& Modules() { return modules_; }

    // The texture for a record: its bytes (path set, bytes present; not cached), the file at its
    // path (cached by path), or resource "DDS" id of its module (cached; the record's bytes when
    // the module lacks it or cannot be loaded).
    TextureEntry TextureFor(const ResourceRecord& record);
    // The texture decoded from a picture file image (not cached). preset is what the entry keeps
    // as size when decoding fails.
    TextureEntry TextureFromBytes(const void* data, size_t size, UINT presetWidth = 0,
                                  UINT presetHeight = 0);
    // A picture an owner holds as a record of its own (the falling objects' texture): resource
    // "DDS" id of the record's module first (the empty name meaning the program; cached like
    // the module textures above), then the record's bytes where the module lacks that id or
    // cannot be loaded, then the file at the record's path. Empty when none of them decodes.
    TextureEntry OwnedRecordTexture(const ResourceRecord& record);
    // The program's default texture (its own "DDS" 2 with a full mip chain), made once.
    Microsoft::WRL::ComPtr<IDirect3DTexture9> DefaultTexture();
    // A mesh held as a record of its owner, kept by the record's id when it comes from a module
    // (the empty module name meaning the program), else built from the record's bytes or file.
    MeshEntry MeshFor(const ResourceRecord& record, UINT vertexStride);

private:
    TextureEntry TextureFromFile(const std::wstring& path);

    IDirect3DDevice9* device_;  // not owned
    std::map<int32_t, Microsoft::WRL::ComPtr<IDirect3DTexture9>> ownTextures_;
    std::map<std::wstring, TextureEntry> fileTextures_;
    std::map<std::pair<uintptr_t, int32_t>, TextureEntry> moduleTextures_;
    std::map<std::pair<std::wstring, int32_t>, TextureEntry> unloadedModuleTextures_;
    std::map<int32_t, std::vector<MeshEntry>> moduleMeshes_;
    ModuleTable modules_;
};
