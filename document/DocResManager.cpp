#include "document/DocResManager.h"

#include <algorithm>

#include "document/ClassHeader.h"
#include "document/DocumentError.h"
#include "document/ResourceBuffer.h"
#include "document/StreamReader.h"
#include "params/FontMediaParam.h"
#include "platform/CurrentDevice.h"
#include "platform/GlyphFont.h"
#include "platform/PictureTexture.h"
#include "platform/Effect.h"
#include "platform/EffectLog.h"
#include "platform/OwnResourceTexture.h"

using Microsoft::WRL::ComPtr;

namespace {

DS_DocResManager* g_currentManager = nullptr;
TextureCache* g_currentTextureCache = nullptr;

// The size every render-target pair starts at.
constexpr UINT kPairSize = 512;

int32_t ReadCount(DS_IOF_Virtual& stream) {
    int32_t count = 0;
    stream.ReadInt(count);
    if (count < 0) ThrowDocumentUnreadable();
    return count;
}

void WriteCount(DS_IOF_Virtual& stream, size_t count) {
    const auto stored = static_cast<int32_t>(count);
    stream.WriteInt(stored);
}

LinkKey ReadKey(DS_IOF_Virtual& stream) {
    LinkKey key;
    stream.ReadString(key.path);
    stream.ReadInt64(key.stamp);
    return key;
}

void WriteKey(DS_IOF_Virtual& stream, const LinkKey& key) {
    stream.WriteString(key.path);
    stream.WriteInt64(key.stamp);
}

// Tables A and C: per entry a key, a count and that many records. Lists grow one element at a
// time so that a damaged count runs into the end of the document instead of into memory.
void ReadRecordTable(DS_IOF_Virtual& stream, std::map<LinkKey, DS_DocResManager::RecordList>& table) {
    const int32_t entries = ReadCount(stream);
    for (int32_t i = 0; i < entries; ++i) {
        LinkKey key = ReadKey(stream);
        DS_DocResManager::RecordList records;
        const int32_t count = ReadCount(stream);
        for (int32_t r = 0; r < count; ++r) {
            records.emplace_back();
            stream.ReadRecord(records.back());
        }
        table.try_emplace(std::move(key), std::move(records));
    }
}

void WriteRecordTable(DS_IOF_Virtual& stream, const std::map<LinkKey, DS_DocResManager::RecordList>& table) {
    WriteCount(stream, table.size());
    for (const auto& [key, records] : table) {
        WriteKey(stream, key);
        WriteCount(stream, records.size());
        for (const ResourceRecord& record : records) stream.WriteRecord(record);
    }
}

// Table B: per entry a key, a count and that many delays.
void ReadDelayTable(DS_IOF_Virtual& stream, std::map<LinkKey, std::vector<float>>& table) {
    const int32_t entries = ReadCount(stream);
    for (int32_t i = 0; i < entries; ++i) {
        LinkKey key = ReadKey(stream);
        std::vector<float> delays;
        const int32_t count = ReadCount(stream);
        for (int32_t d = 0; d < count; ++d) {
            delays.emplace_back();
            stream.ReadFloat(delays.back());
        }
        table.try_emplace(std::move(key), std::move(delays));
    }
}

void WriteDelayTable(DS_IOF_Virtual& stream, const std::map<LinkKey, std::vector<float>>& table) {
    WriteCount(stream, table.size());
    for (const auto& [key, delays] : table) {
        WriteKey(stream, key);
        WriteCount(stream, delays.size());
        for (const float delay : delays) stream.WriteFloat(delay);
    }
}

// Table D: per entry the GUID in its braced form, a name, a flag byte and the image file.
// An entry whose GUID cannot be parsed names no object: it is consumed and dropped.
void ReadGuidTable(DS_IOF_Virtual& stream, std::map<GUID, GuidImageEntry, GuidLess>& table) {
    const int32_t entries = ReadCount(stream);
    for (int32_t i = 0; i < entries; ++i) {
        std::wstring text;
        GuidImageEntry entry;
        stream.ReadString(text);
        stream.ReadString(entry.name);
        stream.ReadByte(entry.flag);
        stream.ReadBlob(entry.image);
        if (auto guid = GuidFromString(text)) {
            entry.guid = *guid;
            table.try_emplace(*guid, std::move(entry));
        }
    }
}

void WriteGuidTable(DS_IOF_Virtual& stream, const std::map<GUID, GuidImageEntry, GuidLess>& table) {
    WriteCount(stream, table.size());
    for (const auto& [guid, entry] : table) {
        stream.WriteString(GuidToString(guid));
        stream.WriteString(entry.name);
        stream.WriteByte(entry.flag);
        stream.WriteBlob(entry.image);
    }
}

// Table C as read: an entry whose records moved into the record store at load (left empty
// here) is written with the store's records of its key.
void WriteTableC(DS_IOF_Virtual& stream, const std::map<LinkKey, DS_DocResManager::RecordList>& tableC,
                 const std::map<LinkKey, DS_DocResManager::RecordList>& store) {
    WriteCount(stream, tableC.size());
    for (const auto& [key, records] : tableC) {
        const DS_DocResManager::RecordList* written = &records;
        if (records.empty()) {
            if (auto moved = store.find(key); moved != store.end()) written = &moved->second;
        }
        WriteKey(stream, key);
        WriteCount(stream, written->size());
        for (const ResourceRecord& record : *written) stream.WriteRecord(record);
    }
}

size_t ByteCount(const ResourceRecord& record) {
    return record.data ? static_cast<size_t>(std::max(record.size, 0)) : 0;
}

}  // namespace

DS_DocResManager::DS_DocResManager(IDirect3DDevice9* device) : textures_(device) {
    g_currentTextureCache = &textures_;
    SetCurrentVertexRing(&vertexRing_);
}

DS_DocResManager::DS_DocResManager() : DS_DocResManager(CurrentDevice()) {}

DS_DocResManager::~DS_DocResManager() {
    ReleaseDeviceObjects();
    if (g_currentManager == this) g_currentManager = nullptr;
    if (g_currentTextureCache == &textures_) g_currentTextureCache = nullptr;
    if (CurrentVertexRing() == &vertexRing_) SetCurrentVertexRing(nullptr);
}

void DS_DocResManager::ReadBody(DS_IOF_Virtual& stream, int32_t version) {
    ReadRecordTable(stream, tableA_);
    ReadDelayTable(stream, tableB_);
    for (auto& [key, records] : tableA_) {
        std::vector<float>& delays = undecoded_[key];
        if (records.size() > 1) {
            if (auto stored = tableB_.find(key); stored != tableB_.end()) delays = stored->second;
        }
        // The records (views of the document's bytes) wait in the store; decoding every slide's
        // pictures before the first frame would hold up the start for pictures shown much later.
        recordStore_[key] = std::move(records);
    }
    // The record store now holds the bytes; table A is refilled only for writing.
    tableA_.clear();
    if (version < 2) return;
    ReadRecordTable(stream, tableC_);
    // Table C's bytes move into the record store too, so that sounds, meshes and effect sources
    // are held once: table C keeps the keys with empty lists (and the records of a key the store
    // already had), and writing takes the moved records back from the store.
    for (auto& [key, records] : tableC_) {
        auto [entry, added] = recordStore_.try_emplace(key);
        if (!added) continue;
        entry->second = std::move(records);
        records.clear();
    }
    if (version < 3) return;
    // Table D stays as read: the GUID images exist nowhere else, and a document written back
    // without them would lose every object's own picture.
    ReadGuidTable(stream, tableD_);
    for (const auto& [guid, entry] : tableD_) undecodedGuidImages_.insert(guid);
}

void DS_DocResManager::DecodeIfUndecoded(const LinkKey& link) {
    auto waiting = undecoded_.find(link);
    if (waiting == undecoded_.end()) return;
    TextureSet& set = textureSets_[link];
    FillTextureSet(set, recordStore_[link]);
    set.delays = std::move(waiting->second);
    undecoded_.erase(waiting);
    ShowDefaultForUnmadeFrames(set);
}

void DS_DocResManager::DecodeGuidImage(const GUID& guid) {
    if (undecodedGuidImages_.erase(guid) == 0) return;
    auto entry = tableD_.find(guid);
    if (entry == tableD_.end()) return;
    const NamedBlob& image = entry->second.image;
    const size_t size = image.data ? static_cast<size_t>(std::max(image.size, 0)) : 0;
    guidImages_[guid] = textures_.TextureFromBytes(image.data.get(), size).texture;
}

bool DS_DocResManager::DecodeNextPicture() {
    if (!undecoded_.empty()) {
        DecodeIfUndecoded(undecoded_.begin()->first);
        return true;
    }
    if (!undecodedGuidImages_.empty()) {
        DecodeGuidImage(*undecodedGuidImages_.begin());
        return true;
    }
    return false;
}

void DS_DocResManager::WriteBody(DS_IOF_Virtual& stream) const {
    WriteRecordTable(stream, tableA_);
    WriteDelayTable(stream, tableB_);
    WriteTableC(stream, tableC_, recordStore_);
    WriteGuidTable(stream, tableD_);
}

void DS_DocResManager::Write(DS_IOF_Virtual& stream) const {
    WriteClassHeader(stream, kClassName, kCurrentVersion);
    WriteBody(stream);
}

void DS_DocResManager::FillTextureSet(TextureSet& set, const RecordList& records) {
    set.frames.assign(records.size(), nullptr);
    for (size_t i = 0; i < records.size(); ++i) {
        TextureEntry entry = textures_.TextureFor(records[i]);
        set.frames[i] = entry.texture;
        set.width = entry.width;
        set.height = entry.height;
        set.aspect = entry.aspect;
    }
}

void DS_DocResManager::ShowDefaultForUnmadeFrames(TextureSet& set) {
    // A picture nothing could make a texture of (damaged, larger than the program can hold)
    // shows the default texture, as a missing one does; so does such a frame of an animation.
    if (set.frames.empty()) return;
    if (std::none_of(set.frames.begin(), set.frames.end(), [](const auto& frame) { return frame != nullptr; })) {
        ShowDefaultTexture(set);
        return;
    }
    for (auto& frame : set.frames)
        if (!frame) frame = textures_.DefaultTexture();
}

void DS_DocResManager::ShowDefaultTexture(TextureSet& set) {
    set.frames.assign(1, textures_.DefaultTexture());
    set.delays.clear();
    set.current = 0;
    set.reserved = 0.0f;
    D3DSURFACE_DESC desc{};
    if (set.frames[0] && SUCCEEDED(set.frames[0]->GetLevelDesc(0, &desc))) {
        set.width = desc.Width;
        set.height = desc.Height;
        set.aspect = desc.Width > 0 ? static_cast<float>(desc.Height) / desc.Width : 1.0f;
    }
}

TextureSet& DS_DocResManager::TextureSetFor(const LinkKey& link) {
    DecodeIfUndecoded(link);
    TextureSet& set = textureSets_[link];
    if (!set.frames.empty()) return set;
    if (KindOf(link) != LinkKind::File) {
        ResourceRecord record;
        record.id = static_cast<int32_t>(link.stamp);
        record.module = link.path;
        RecordList& stored = recordStore_[link];
        if (stored.empty()) stored.push_back(record);
        TextureEntry entry = textures_.TextureFor(stored.front());
        set.frames.assign(1, entry.texture);
        set.width = entry.width;
        set.height = entry.height;
        set.aspect = entry.aspect;
        set.reserved = 0.0f;
        if (!entry.texture) ShowDefaultTexture(set);
        return set;
    }
    // A plain file the document does not carry: its record entry stays empty (nothing is
    // written for it) and the owner shows the default texture instead of indexing nothing.
    recordStore_.try_emplace(link);
    ShowDefaultTexture(set);
    return set;
}

std::vector<TextureSet*> DS_DocResManager::TextureSetsFor(const std::vector<LinkKey>& links) {
    std::vector<TextureSet*> sets;
    sets.reserve(links.size());
    for (const LinkKey& link : links) sets.push_back(&TextureSetFor(link));
    return sets;
}

TextureSet& DS_DocResManager::PackageTextureSetFor(const LinkKey& link) {
    DecodeIfUndecoded(link);
    TextureSet& set = textureSets_[link];
    if (!set.frames.empty()) return set;
    HMODULE module = textures_.Modules().FindOrProgram(link.path);
    const ModuleResourceBytes bytes =
        FindModuleResource(module, static_cast<int32_t>(link.stamp), L"DDS");
    if (!bytes.data) return set;
    // The package: int n, n delays, int m, m records. A damaged package leaves the set empty.
    std::vector<float> delays;
    RecordList records;
    try {
        // The package's pictures are read in place: the module table keeps the module loaded.
        ResourceBuffer buffer(SharedBlock{bytes.data, bytes.size, nullptr});
        DS_IOF_R<ResourceBuffer> stream(buffer);
        const int32_t delayCount = ReadCount(stream);
        for (int32_t i = 0; i < delayCount; ++i) {
            delays.emplace_back();
            stream.ReadFloat(delays.back());
        }
        const int32_t recordCount = ReadCount(stream);
        for (int32_t i = 0; i < recordCount; ++i) {
            records.emplace_back();
            stream.ReadRecord(records.back());
        }
    } catch (HRESULT) {
        return set;
    }
    set.delays = std::move(delays);
    FillTextureSet(set, records);
    RecordList& stored = recordStore_[link];
    for (ResourceRecord& record : records) stored.push_back(std::move(record));
    return set;
}

DS_DocResManager::RecordList& DS_DocResManager::RecordsFetchedFromModule(const LinkKey& link,
                                                                         const wchar_t* type) {
    RecordList& records = recordStore_[link];
    if (!records.empty()) return records;
    ResourceRecord record;
    record.id = static_cast<int32_t>(link.stamp);
    record.module = link.path;
    HMODULE module = textures_.Modules().FindOrProgram(link.path);
    const ModuleResourceBytes bytes = FindModuleResource(module, record.id, type);
    if (bytes.data && bytes.size > 0) {
        // The bytes stay in the module, which this manager's module table keeps loaded for as
        // long as the record store lives.
        record.size = static_cast<int32_t>(bytes.size);
        record.data = RecordBytes::ViewInto(nullptr, static_cast<const uint8_t*>(bytes.data));
    }
    records.push_back(std::move(record));
    return records;
}

const ResourceRecord* DS_DocResManager::RecordFor(const LinkKey& link) {
    if (auto it = recordStore_.find(link); it != recordStore_.end() && !it->second.empty())
        return &it->second.front();
    if (KindOf(link) == LinkKind::File) return nullptr;
    return &RecordsFetchedFromModule(link, L"DDS").front();
}

namespace {

// A link's path for the effect log: its ASCII characters, '?' for the others.
std::string NarrowForLog(const std::wstring& text) {
    std::string narrow;
    for (wchar_t c : text) narrow += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    return narrow;
}

}  // namespace

std::shared_ptr<Effect> DS_DocResManager::EffectFor(const LinkKey& link) {
    if (auto it = effects_.find(link); it != effects_.end()) return it->second;
    const RecordList& records = RecordsFetchedFromModule(link, MAKEINTRESOURCEW(10));
    std::shared_ptr<Effect> effect;
    const ResourceRecord& source = records.front();
    if (source.data && source.size > 0 && Device()) {
        effect = CreateEffectFromSource(Device(), source.data.get(), ByteCount(source));
        if (!effect) effect = OwnEffectInstead(link);
    }
    // A source that does not compile is remembered as none, not compiled again on every request.
    effects_[link] = effect;
    return effect;
}

std::shared_ptr<Effect> DS_DocResManager::OwnEffectInstead(const LinkKey& link) {
    std::string name = "(";
    name += NarrowForLog(link.path);
    name += ", ";
    name += std::to_string(link.stamp);
    name += ")";
    // Only a resource id can name one of the program's own effects (a file's stamp is a time).
    const bool resourceId = KindOf(link) != LinkKind::File && link.stamp > 0 && link.stamp <= 0xFFFF;
    const ModuleResourceBytes own = resourceId ? FindModuleResource(GetModuleHandleW(nullptr), static_cast<int>(link.stamp),
                                                                    MAKEINTRESOURCEW(10))
                                               : ModuleResourceBytes{};
    // The program's own source for the id is what the document failed with when it came from there.
    const ResourceRecord& failed = recordStore_[link].front();
    if (!own.data || own.size == 0 || own.data == static_cast<const void*>(failed.data.get())) {
        EffectLog::Write("effect " + name + ": its source does not compile, and the program has no effect of its own for it");
        return nullptr;
    }
    std::shared_ptr<Effect> effect = CreateEffectFromSource(Device(), own.data, own.size);
    EffectLog::Write("effect " + name + ": its source does not compile; " +
                     (effect ? "the program's own effect " + std::to_string(link.stamp) + " is used instead"
                             : std::string("the program's own effect of that id does not compile either")));
    return effect;
}

const MeshEntry& DS_DocResManager::MeshFor(const LinkKey& link, UINT vertexStride) {
    MeshEntry& entry = meshes_[link];
    if (!entry.Empty()) return entry;
    const RecordList& records =
        KindOf(link) == LinkKind::File ? recordStore_[link] : RecordsFetchedFromModule(link, L"DDS");
    if (!records.empty() && records.front().data)
        entry = BuildMeshFromMemory(Device(), records.front().data.get(), ByteCount(records.front()),
                                    vertexStride);
    return entry;
}

ComPtr<ID3DXFont> DS_DocResManager::FontFor(const GUID& guid, const FontMediaParam& font) {
    ComPtr<ID3DXFont>& slot = fonts_[guid];
    slot.Reset();
    if (Device())
        CreateGlyphFont(Device(), font.Height(), 0, static_cast<UINT>(font.Weight()), font.Italic() ? TRUE : FALSE,
                        DEFAULT_CHARSET, 0, 0, 0, font.Face().c_str(), slot.GetAddressOf());
    return slot;
}

namespace {

// Copies a picture into the pair's current texture, scaled with a triangle filter.
void CopyImageInto(IDirect3DTexture9* image, RenderTargetPair& pair) {
    if (!image || !pair.Current()) return;
    ComPtr<IDirect3DSurface9> from, to;
    if (FAILED(image->GetSurfaceLevel(0, from.GetAddressOf())) ||
        FAILED(pair.Current()->GetSurfaceLevel(0, to.GetAddressOf())))
        return;
    CopySurfaceScaled(to.Get(), from.Get(), PictureFilter::Smooth);
}

}  // namespace

RenderTargetPair* DS_DocResManager::RenderTargetPairFor(const GUID& guid) {
    auto it = renderTargetPairs_.find(guid);
    if (it != renderTargetPairs_.end()) return it->second.get();
    auto pair = std::make_unique<RenderTargetPair>(Device());
    pair->Create(kPairSize, kPairSize);
    CopyImageInto(GuidImage(guid), *pair);
    return renderTargetPairs_.emplace(guid, std::move(pair)).first->second.get();
}

IDirect3DTexture9* DS_DocResManager::GuidImage(const GUID& guid) {
    DecodeGuidImage(guid);
    auto it = guidImages_.find(guid);
    return it == guidImages_.end() ? nullptr : it->second.Get();
}

LinkKey DS_DocResManager::LinkForRecord(const ResourceRecord& record) const {
    if (record.id != 0) return LinkKey{record.module, record.id};
    return LinkKey{record.path, NextRunTimeStamp()};
}

LinkKey DS_DocResManager::AddRecord(const ResourceRecord& record) {
    const LinkKey link = LinkForRecord(record);
    RecordList& stored = recordStore_[link];
    // The owner keeps its record; the store shares its bytes instead of holding a second copy.
    if (stored.empty()) stored.push_back(record.SharedCopy());
    TextureEntry entry = textures_.TextureFor(stored.front());
    TextureSet& set = textureSets_[link];
    set.frames.assign(1, entry.texture);
    set.width = entry.width;
    set.height = entry.height;
    set.aspect = entry.aspect;
    ShowDefaultForUnmadeFrames(set);
    return link;
}

LinkKey DS_DocResManager::AddRecords(const RecordList& records, const std::vector<float>& delays) {
    if (records.empty()) return LinkKey{};
    const LinkKey link = LinkForRecord(records.front());
    AddRecordsAs(link, records, delays);
    return link;
}

void DS_DocResManager::AddRecordsAs(const LinkKey& link, const RecordList& records, const std::vector<float>& delays) {
    if (records.empty()) return;
    TextureSet& set = textureSets_[link];
    if (!set.frames.empty()) return;
    RecordList& stored = recordStore_[link];
    for (const ResourceRecord& record : records) {
        TextureEntry entry = textures_.TextureFor(record);
        set.frames.push_back(entry.texture);
        set.width = entry.width;
        set.height = entry.height;
        set.aspect = entry.aspect;
        stored.push_back(record.SharedCopy());
    }
    set.delays = delays;
    ShowDefaultForUnmadeFrames(set);
}

void DS_DocResManager::CollectForWriting(const LinkKey& link) {
    if (link.path.empty()) return;
    auto records = recordStore_.find(link);
    // Nothing embedded (a file the document never carried): nothing to write for it.
    if (records == recordStore_.end() || records->second.empty()) return;
    if (auto waiting = undecoded_.find(link); waiting != undecoded_.end())
        tableB_[link] = waiting->second;
    else if (auto set = textureSets_.find(link); set != textureSets_.end() && !set->second.frames.empty())
        tableB_[link] = set->second.delays;
    tableA_[link] = records->second;
}

void DS_DocResManager::ReleaseDeviceObjects() {
    vertexRing_.Release();
    for (auto& [key, effect] : effects_)
        if (effect) effect->OnLostDevice();
    for (auto& [guid, pair] : renderTargetPairs_) pair->Release();
    for (auto& [guid, font] : fonts_)
        if (font) font->OnLostDevice();
}

void DS_DocResManager::RestoreDeviceObjects() {
    for (auto& [key, effect] : effects_)
        if (effect) effect->OnResetDevice();
    for (auto& [guid, pair] : renderTargetPairs_) {
        pair->Create(pair->Width(), pair->Height());
        CopyImageInto(GuidImage(guid), *pair);
    }
    for (auto& [guid, font] : fonts_)
        if (font) font->OnResetDevice();
}

DS_DocResManager* CurrentResManager() { return g_currentManager; }

void SetCurrentResManager(DS_DocResManager* manager) {
    g_currentManager = manager;
    // Lazy requests must reach the cache of the same device as the manager's scene.
    g_currentTextureCache = manager ? &manager->Textures() : nullptr;
    SetCurrentVertexRing(manager ? &manager->Vertices() : nullptr);
}

TextureCache* CurrentTextureCache() { return g_currentTextureCache; }
