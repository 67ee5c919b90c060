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
    using RecordList = std::vector<ResourceRecord>;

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

    // What a description's "Document" member says the document held (JsonDescription.h), given
    // before the objects are converted: an entry of table A or C under its stored key, named in
    // the description by writtenPath (empty: by its key alone); the delays of table B in stored
    // order; a picture of table D under its GUID.
    void SeedEntry(EmbeddedTable table, const LinkKey& key, RecordList records, const std::string& writtenPath);
    void SeedDelays(const LinkKey& key, std::vector<float> delays);
    void SeedObjectPicture(const GUID& key, std::wstring name, uint8_t flag, NamedBlob picture,
                           const std::string& writtenPath);
    // The document carried only the module resources it lists: the others its links name are
    // not embedded.
    void KeepModuleResourcesAsListed() { modulesAsListed_ = true; }
    // A module resource that a link names but neither the document nor the module holds is left
    // out with a line in `notes` instead of failing the pack (moving an old scene whose
    // authoring tool had common resources this build does not).
    void LeaveOutMissingModuleResources(std::vector<std::string>* notes) { missingNotes_ = notes; }
    // A key an object states itself: keys made for other objects leave it alone.
    void UseObjectKey(const GUID& key);

    // The record a file gets in the document when nothing else is said: a module resource is
    // named by module and id with no path, a plain file by its path.
    static ResourceRecord StandardRecordOf(const LinkKey& key);

    // The resource-manager section: class header "DS_DocResManager" with version 3, then the
    // tables of pictures (A), picture delays (B), other files (C) and GUID images (D).
    void Write(DS_IOF_Virtual& stream) const;

    // What was done to pictures on their way in (PictureIntake.h), one line per changed picture:
    // "picture \"big.jpg\": scaled from 6000 x 4000 to 3240 x 2160".
    const std::vector<std::string>& PictureChanges() const { return pictureChanges_; }

    const std::map<LinkKey, RecordList>& Pictures() const { return pictures_; }
    const std::map<LinkKey, RecordList>& Files() const { return files_; }

    static constexpr const wchar_t* kCommonModuleName = L"common_res.dll";

    // An editor opens a scene whose files have gone missing: then a file that is not there (or a
    // picture that does not decode) is noted instead of stopping the read, its link keeps the
    // path with stamp 0 and nothing is embedded for it (the player shows its default texture, or
    // plays nothing). The packer never tolerates them.
    void TolerateMissingFiles(bool tolerate) { tolerateMissing_ = tolerate; }
    // The paths as written of the files noted so.
    const std::set<std::string>& MissingFiles() const { return missing_; }
    // Whether a link's file has bytes here (module resources and the program's own count as
    // present: they are looked up when packed).
    bool Embeds(const LinkKey& key) const;

private:
    std::filesystem::path Resolve(const std::string& writtenPath, const PackPlace& place) const;
    std::vector<uint8_t> TakenPicture(std::vector<uint8_t> bytes, const std::string& writtenPath, const PackPlace& place);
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
        std::wstring name;
        uint8_t flag = 1;
    };
    std::vector<ObjectPicture> objectPictures_;
    std::map<std::string, GUID> objectPicturesByWrittenPath_;
    std::set<GUID, GuidLess> usedObjectKeys_;
    std::vector<std::pair<LinkKey, std::vector<float>>> delays_;
    std::set<std::string> seededWrittenPaths_;
    std::set<LinkKey> seededKeys_;
    bool modulesAsListed_ = false;
    std::vector<std::string>* missingNotes_ = nullptr;
    uint32_t objectKeys_ = 0;
    std::vector<std::string> pictureChanges_;
    bool tolerateMissing_ = false;
    std::set<std::string> missing_;
};

}  // namespace gwpack
