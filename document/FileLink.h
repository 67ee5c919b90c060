#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "document/LinkKey.h"
#include "document/ResourceRecord.h"
#include "document/Stream.h"
#include "params/MediaParam.h"
#include "platform/MeshEntry.h"

class Effect;
struct TextureSet;

// A parameter that names an external resource by its LinkKey; the current resource manager
// keeps the bytes and the device objects made from them. Stream form: path (string), then stamp
// (64-bit integer), stored without notifying the link's controls.
class DS_FileLink3 : public MediaParam {
public:
    DS_FileLink3() = default;
    // A resource of a module (or, with an empty name, of the program itself).
    DS_FileLink3(const std::wstring& module, int32_t id) : key_{module, id} {}
    // A file on disk: the stamp is its modification time (0 when it does not exist).
    explicit DS_FileLink3(const std::wstring& path);
    // The link that designates a record: (module, id) for a module resource, else the record's
    // path with the next run-time stamp.
    explicit DS_FileLink3(const ResourceRecord& record);
    DS_FileLink3(const DS_FileLink3& other) : MediaParam(other), key_(other.key_) {}
    // Takes the other's identity (the controls of this link stay and are not told).
    DS_FileLink3& operator=(const DS_FileLink3& other) {
        key_ = other.key_;
        return *this;
    }

    const LinkKey& Key() const { return key_; }
    const std::wstring& Path() const { return key_.path; }
    int64_t Stamp() const { return key_.stamp; }
    bool operator==(const DS_FileLink3& other) const { return key_ == other.key_; }

    // Changes the identity without notifying.
    void Assign(const LinkKey& key) { key_ = key; }

    void Read(DS_IOF_Virtual& stream);
    void Write(DS_IOF_Virtual& stream) const;

    // Seconds since 1970-01-01 UTC of the file's last change; 0 when it cannot be read.
    static int64_t ModificationStamp(const std::wstring& path);

private:
    LinkKey key_;
};

// A picture (or a picture package) named by a link. Its first control is its undo control.
class DS_ImageFileLink : public DS_FileLink3 {
public:
    // The editor's history of the link's identity, at most 20 entries.
    class UndoImage : public MediaControl {
    public:
        static constexpr size_t kMaxHistory = 20;

        explicit UndoImage(DS_ImageFileLink* owner) : owner_(owner) {}
        ~UndoImage() override {
            if (owner_) owner_->RemoveControl(this);
        }
        UndoImage(const UndoImage&) = delete;
        UndoImage& operator=(const UndoImage&) = delete;

        void Detach() override { owner_ = nullptr; }
        // Keeps the snapshot equal to the owner's identity.
        void OnChanged(MediaControl* source) override;
        void Record();
        void Undo();
        void Redo();

        const LinkKey& Snapshot() const { return snapshot_; }
        const std::deque<LinkKey>& History() const { return history_; }

    private:
        void Apply();

        LinkKey snapshot_;
        DS_ImageFileLink* owner_;
        std::deque<LinkKey> history_;
        size_t cursor_ = 0;
    };

    DS_ImageFileLink() : undo_(this) { AttachUndo(); }
    DS_ImageFileLink(const std::wstring& module, int32_t id) : DS_FileLink3(module, id), undo_(this) { AttachUndo(); }
    explicit DS_ImageFileLink(const std::wstring& path) : DS_FileLink3(path), undo_(this) { AttachUndo(); }
    explicit DS_ImageFileLink(const ResourceRecord& record) : DS_FileLink3(record), undo_(this) { AttachUndo(); }
    DS_ImageFileLink(const DS_ImageFileLink& other) : DS_FileLink3(other), undo_(this) { AttachUndo(); }
    DS_ImageFileLink& operator=(const DS_ImageFileLink& other) {
        DS_FileLink3::operator=(other);
        return *this;
    }

    UndoImage& Undo() { return undo_; }

    // The frames of the picture from the current resource manager; null without a manager.
    TextureSet* GetTextureSet() const;
    TextureSet* GetPackageTextureSet() const;

    // Writes the link after handing its pictures to the current manager's tables for writing.
    void Write(DS_IOF_Virtual& stream) const;

    // The editor's hook: the player has no file dialog, so it chooses no file and nothing
    // changes. EditWithPath is what a chosen file leads to.
    void Edit(HWND parent, MediaControl* source) override;
    void EditWithPath(const std::wstring& path, MediaControl* source);

private:
    void AttachUndo() {
        AddControl(&undo_);
        undo_.OnChanged(nullptr);
    }

    UndoImage undo_;
};

// A mesh named by a link.
class DS_MeshFile : public DS_FileLink3 {
public:
    using DS_FileLink3::DS_FileLink3;
    // The mesh from the current resource manager; an empty entry when there is none.
    MeshEntry GetMesh(UINT vertexStride = kMeshVertexSize) const;
};

// A WAV sound named by a link; stored like any file link. The packer checks the file it names
// as the player reads it.
class DS_WaveFileLink : public DS_FileLink3 {
public:
    using DS_FileLink3::DS_FileLink3;
};

// An effect source named by a link.
class DS_HLSLEffectFile : public DS_FileLink3 {
public:
    using DS_FileLink3::DS_FileLink3;
    // The effect from the current resource manager, shared by every link with the same key;
    // null when there is none.
    std::shared_ptr<Effect> GetEffect() const;
};
