/*
 * Keys pictures, meshes and effects by path and stamp, and resolves a key through whichever
 * resource manager is current at the time of the call. Without a current manager, lookups give
 * null or an empty mesh. Image links also keep an undo history of keys, not pixels.
 */
#include "document/FileLink.h"

#include "document/DocResManager.h"

DS_FileLink3::DS_FileLink3(const std::wstring& path) : key_{path, ModificationStamp(path)} {}

DS_FileLink3::DS_FileLink3(const ResourceRecord& record) {
    if (record.id != 0) {
        key_ = LinkKey{record.module, record.id};
    } else {
        key_ = LinkKey{record.path, NextRunTimeStamp()};
    }
}

void DS_FileLink3::Read(DS_IOF_Virtual& stream) {
    // Filled locally so that a read that throws midway leaves the old key whole.
    LinkKey key;
    stream.ReadString(key.path);
    stream.ReadInt64(key.stamp);
    key_ = std::move(key);
}

void DS_FileLink3::Write(DS_IOF_Virtual& stream) const {
    stream.WriteString(key_.path);
    stream.WriteInt64(key_.stamp);
}

int64_t DS_FileLink3::ModificationStamp(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path.empty() || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    // FILETIME counts 100 ns since 1601-01-01; 11644473600 s lie between then and 1970.
    const uint64_t ticks = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                           data.ftLastWriteTime.dwLowDateTime;
    // Division drops fractions of a second: 116444736010000000 ticks give 1.
    return static_cast<int64_t>(ticks / 10000000ull) - 11644473600ll;
}

void DS_ImageFileLink::UndoImage::OnChanged(MediaControl*) {
    if (owner_ && !(snapshot_ == owner_->Key())) snapshot_ = owner_->Key();
}

// Entries before the cursor are the redo steps, dropped here because a new edit invalidates them.
void DS_ImageFileLink::UndoImage::Record() {
    history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(cursor_));
    history_.push_front(snapshot_);
    if (history_.size() > kMaxHistory) history_.pop_back();
    cursor_ = 0;
}

void DS_ImageFileLink::UndoImage::Undo() {
    if (history_.empty() || cursor_ >= history_.size()) return;
    // Swapping keeps the replaced key for Redo. With snapshot B and history [A], Undo leaves
    // snapshot A, history [B] and cursor 1; Redo swaps them back.
    std::swap(snapshot_, history_[cursor_]);
    ++cursor_;
    Apply();
}

void DS_ImageFileLink::UndoImage::Redo() {
    if (history_.empty() || cursor_ == 0) return;
    --cursor_;
    std::swap(snapshot_, history_[cursor_]);
    Apply();
}

void DS_ImageFileLink::UndoImage::Apply() {
    if (!owner_) return;
    owner_->Assign(snapshot_);
    owner_->Notify(this);
}

TextureSet* DS_ImageFileLink::GetTextureSet() const {
    DS_DocResManager* manager = CurrentResManager();
    return manager ? &manager->TextureSetFor(Key()) : nullptr;
}

TextureSet* DS_ImageFileLink::GetPackageTextureSet() const {
    DS_DocResManager* manager = CurrentResManager();
    return manager ? &manager->PackageTextureSetFor(Key()) : nullptr;
}

void DS_ImageFileLink::Write(DS_IOF_Virtual& stream) const {
    // Must happen before the manager's own section is written, which follows the root's, or this
    // picture would be absent from its tables.
    if (DS_DocResManager* manager = CurrentResManager()) manager->CollectForWriting(Key());
    DS_FileLink3::Write(stream);
}

void DS_ImageFileLink::Edit(HWND, MediaControl* source) {
    EditWithPath(std::wstring(), source);
}

void DS_ImageFileLink::EditWithPath(const std::wstring& path, MediaControl* source) {
    if (path.empty()) return;
    const DS_FileLink3 chosen(path);
    // Requested first so the frames exist before listeners hear of the new key.
    if (DS_DocResManager* manager = CurrentResManager()) manager->TextureSetFor(chosen.Key());
    Assign(chosen.Key());
    Notify(source);
}

// Returned by value, since without a manager there is no stored entry to refer to.
MeshEntry DS_MeshFile::GetMesh(UINT vertexStride) const {
    DS_DocResManager* manager = CurrentResManager();
    return manager ? manager->MeshFor(Key(), vertexStride) : MeshEntry{};
}

std::shared_ptr<Effect> DS_HLSLEffectFile::GetEffect() const {
    DS_DocResManager* manager = CurrentResManager();
    return manager ? manager->EffectFor(Key()) : nullptr;
}
