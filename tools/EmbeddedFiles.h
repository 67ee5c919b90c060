#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/LinkKey.h"
#include "document/ResourceRecord.h"
#include "document/Stream.h"
#include "tools/ResourceModule.h"

namespace gwpack {

class PackPlace;

// Which table of the resource-manager section a file goes to: pictures become textures when
// the document is loaded; every other file (sounds, effect sources, meshes) is kept as bytes.
// WAV sounds go to the files' table, checked first as the player will read them.
enum class EmbeddedTable { Pictures, Files, Sounds };

// Every file a scene uses, gathered while the description is converted, and written as the
// document's resource-manager section. Files are read (and pictures decoded) when they are
// added, so a missing or unreadable file is reported at the field that names it.
class EmbeddedFiles {
public:
    // Relative paths in the scene are taken from sceneFolder; module links to "common_res.dll"
    // are served from commonModule.
    EmbeddedFiles(std::filesystem::path sceneFolder, std::filesystem::path commonModule);
    // The same, noting in `namedFiles` every file the scene names as it is read (found or not),
    // for a preview that repacks when one of them changes.
    EmbeddedFiles(std::filesystem::path sceneFolder, std::filesystem::path commonModule,
                  std::set<std::filesystem::path>* namedFiles);

    // A file named by the scene: read once, embedded under its key. Pictures must decode, WAV
    // sounds must be files the player can play.
    LinkKey AddFile(const std::string& writtenPath, EmbeddedTable table, const PackPlace& place);
    // The bytes of a file named by the scene, for fields that carry a file by value.
    std::vector<uint8_t> ReadFile(const std::string& writtenPath, const PackPlace& place) const;
    // A resource of a module named by a link (path = module file name, stamp = id), of the given
    // resource type ("DDS" for pictures, meshes and records, RT_RCDATA for effect sources).
    void AddModuleResource(const LinkKey& key, EmbeddedTable table, const wchar_t* type,
                           const PackPlace& place);

    // A picture of one object (an effect's mask), kept in the table of per-object pictures
    // under a key made for it; returns the key. Pictures must decode.
    GUID AddObjectPicture(const std::string& writtenPath, const PackPlace& place);
    // A key for an object without a picture of its own. Keys are numbered in the order the
    // scene asks for them, so that packing the same scene twice gives the same document.
    GUID NextObjectKey();

    // The resource-manager section: class header "DS_DocResManager" with version 3, then the
    // tables of pictures (A), picture delays (B), other files (C) and GUID images (D).
    void Write(DS_IOF_Virtual& stream) const;

    using RecordList = std::vector<ResourceRecord>;
    const std::map<LinkKey, RecordList>& Pictures() const { return pictures_; }
    const std::map<LinkKey, RecordList>& Files() const { return files_; }

    static constexpr const wchar_t* kCommonModuleName = L"common_res.dll";

private:
    std::filesystem::path Resolve(const std::string& writtenPath, const PackPlace& place) const;
    const ResourceModule& ModuleNamed(const std::wstring& name, const PackPlace& place);
    std::map<LinkKey, RecordList>& TableOf(EmbeddedTable table);

    std::filesystem::path sceneFolder_;
    std::filesystem::path commonModulePath_;
    std::set<std::filesystem::path>* namedFiles_ = nullptr;
    std::map<std::wstring, std::unique_ptr<ResourceModule>> modules_;  // by lower-case name
    std::map<std::string, LinkKey> filesByWrittenPath_;
    std::map<LinkKey, RecordList> pictures_;
    std::map<LinkKey, RecordList> files_;
    struct ObjectPicture {
        GUID key;
        NamedBlob picture;
    };
    std::vector<ObjectPicture> objectPictures_;
    uint32_t objectKeys_ = 0;
};

}  // namespace gwpack
