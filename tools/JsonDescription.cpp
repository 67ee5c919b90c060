/*
 * Turns the resource tables of a stored document into media files and JSON from which the document
 * can be packed again. StoredResources holds the tables, and DescriptionContext indexes them by
 * key. While DescribeScene walks the scene's fields, links and masks are looked up there, and an
 * entry's bytes go to DescriptionMedia the first time it is named. DocumentJson has to run after
 * that walk, because it lists what the walk placed and whether a module resource was not found.
 * The context keeps pointers into StoredResources and the media, so both must outlive it.
 */
#include "tools/JsonDescription.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <fstream>

#include "document/DocumentError.h"
#include "scene/SlideShow.h"

namespace gwpack {
namespace {

// Zero is a valid count and gives an empty list; a negative one is refused before a loop can use
// it. No upper limit is set here, so callers must not reserve memory from the result.
int32_t ReadCount(DS_IOF_Virtual& stream) {
    int32_t count = 0;
    stream.ReadInt(count);
    if (count < 0) ThrowDocumentUnreadable();
    return count;
}

// Path and stamp together identify an entry: two entries with the same path but different stamps
// are different files.
LinkKey ReadKey(DS_IOF_Virtual& stream) {
    LinkKey key;
    stream.ReadString(key.path);
    stream.ReadInt64(key.stamp);
    return key;
}

// Lists grow one element at a time: a hostile count runs into the end of the section.
void ReadRecordTable(DS_IOF_Virtual& stream, std::vector<StoredTableEntry>& table,
                     const std::function<uint64_t()>& where) {
    const int32_t entries = ReadCount(stream);
    for (int32_t i = 0; i < entries; ++i) {
        StoredTableEntry entry;
        // Taken before the key is read, so the offset is that of the entry's first byte. Without a
        // `where` function the offset keeps its default.
        if (where) entry.offset = where();
        entry.key = ReadKey(stream);
        const int32_t records = ReadCount(stream);
        for (int32_t r = 0; r < records; ++r) {
            entry.records.emplace_back();
            stream.ReadRecord(entry.records.back());
        }
        table.push_back(std::move(entry));
    }
}

// Used for comparing names only; the names that are written keep their own case.
std::wstring LowerCase(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text;
}

// The length is tested first, so memcmp stays inside the data: looking for "WAVE" at offset 8
// needs at least 12 bytes. The magic is measured with strlen and so cannot contain a zero byte.
bool StartsWith(const uint8_t* data, size_t size, const char* magic, size_t offset = 0) {
    const size_t length = std::strlen(magic);
    return size >= offset + length && std::memcmp(data + offset, magic, length) == 0;
}

// "common_res-40" for resource 40 of common_res.dll; the extension comes from the bytes.
std::wstring ModuleResourceName(const std::wstring& module, int64_t id) {
    // With an empty module path the stem becomes "program", so id 7 gives "program-7".
    std::wstring stem = module;
    if (const size_t dot = stem.find_last_of(L'.'); dot != std::wstring::npos) stem.erase(dot);
    if (const size_t cut = stem.find_last_of(L"\\/:"); cut != std::wstring::npos) stem.erase(0, cut + 1);
    if (stem.empty()) stem = L"program";
    return stem + L"-" + std::to_wstring(id);
}

// Sounds share the files' table, so both Files and Sounds give "Files".
const char* TableName(EmbeddedTable table) { return table == EmbeddedTable::Pictures ? "Pictures" : "Files"; }

}  // namespace

// --- stored tables ----------------------------------------------------------------------------

void StoredResources::ReadBody(DS_IOF_Virtual& stream, int32_t version, const std::function<uint64_t()>& where) {
    // The tables follow one another without markers, in the order pictures, delays, files, object
    // pictures. Each must be read to its end before the next can be found.
    ReadRecordTable(stream, pictures, where);
    const int32_t delayEntries = ReadCount(stream);
    for (int32_t i = 0; i < delayEntries; ++i) {
        StoredDelayEntry entry;
        entry.key = ReadKey(stream);
        const int32_t count = ReadCount(stream);
        for (int32_t d = 0; d < count; ++d) {
            float delay = 0;
            stream.ReadFloat(delay);
            entry.delays.push_back(delay);
        }
        delays.push_back(std::move(entry));
    }
    // Version 1 ends after the delays and version 2 after the files. Reading on would take bytes
    // that belong to whatever follows the section, so the later lists simply stay empty.
    if (version < 2) return;
    ReadRecordTable(stream, files, where);
    if (version < 3) return;
    const int32_t guidEntries = ReadCount(stream);
    for (int32_t i = 0; i < guidEntries; ++i) {
        // All four fields are read before the key is judged, so that a dropped picture still
        // leaves the stream at the start of the next entry.
        const uint64_t offset = where ? where() : 0;
        std::wstring text;
        GuidImageEntry entry;
        stream.ReadString(text);
        stream.ReadString(entry.name);
        stream.ReadByte(entry.flag);
        stream.ReadBlob(entry.image);
        // As in the player: a key that is no GUID names no object, and its picture is dropped.
        if (auto guid = GuidFromString(text)) {
            entry.guid = *guid;
            // The picture and its offset are added together, which keeps index i of both lists on
            // the same entry.
            objectPictures.push_back(std::move(entry));
            objectPictureOffsets.push_back(offset);
        }
    }
}

// Rebuilds the tables from a manager that has already loaded them. Its record store mixes files
// and pictures, so table C is taken first and what is left of the store becomes the pictures.
StoredResources StoredResources::FromManager(const DS_DocResManager& manager) {
    StoredResources resources;
    const auto& store = manager.RecordStore();
    for (const auto& [key, records] : manager.TableC()) {
        StoredTableEntry entry{key, records};
        // An entry of table C without records of its own takes those the store holds under the
        // same key. If the store has none either, the entry is kept with an empty list.
        if (entry.records.empty()) {
            if (auto moved = store.find(key); moved != store.end()) entry.records = moved->second;
        }
        resources.files.push_back(std::move(entry));
    }
    for (const auto& [key, records] : store) {
        // Keys of table C were handled above; without this test they would be listed a second time
        // as pictures.
        if (manager.TableC().count(key) || records.empty()) continue;
        // One record with bytes is enough to keep the whole entry, so the empty frames of a
        // picture stay in their places.
        const bool carried = std::any_of(records.begin(), records.end(),
                                         [](const ResourceRecord& record) { return record.data && record.size > 0; });
        if (carried) resources.pictures.push_back(StoredTableEntry{key, records});
    }
    for (const auto& [key, delays] : manager.TableB()) resources.delays.push_back(StoredDelayEntry{key, delays});
    // No stream is read here, so objectPictureOffsets stays empty on this path.
    for (const auto& [guid, entry] : manager.TableD()) resources.objectPictures.push_back(entry);
    return resources;
}

// --- safe names -------------------------------------------------------------------------------

std::wstring SafeMediaNames::ExtensionFromBytes(const uint8_t* data, size_t size) {
    // Decides by the leading bytes alone. A RIFF file that is not WAVE passes its test and ends as
    // ".bin", as do plain text and empty data.
    if (!data) return L".bin";
    if (StartsWith(data, size, "\x89PNG")) return L".png";
    if (StartsWith(data, size, "\xFF\xD8\xFF")) return L".jpg";
    if (StartsWith(data, size, "GIF8")) return L".gif";
    if (StartsWith(data, size, "BM")) return L".bmp";
    if (StartsWith(data, size, "DDS ")) return L".dds";
    if (StartsWith(data, size, "RIFF") && StartsWith(data, size, "WAVE", 8)) return L".wav";
    if (StartsWith(data, size, "xof ")) return L".x";
    return L".bin";
}

// Makes a single file name from whatever the document stored. For example "..\art\CON.png" loses
// its folders, splits into "CON" and ".png", is recognised as a device and comes out as
// "_CON.png".
std::wstring SafeMediaNames::SafeName(const std::wstring& storedName, const uint8_t* data, size_t size) {
    // The last component of either kind of separator: no folder of the stored name survives.
    std::wstring name = storedName;
    if (const size_t cut = name.find_last_of(L"\\/"); cut != std::wstring::npos) name.erase(0, cut + 1);
    // A drive ("C:x.png") or a stream name ("a.png:evil") cannot be part of a file name.
    if (const size_t colon = name.find_last_of(L':'); colon != std::wstring::npos) name.erase(0, colon + 1);
    // Each refused character becomes one underscore, so "a?b" gives "a_b" and the length does not
    // change. The second control range, 0x80 to 0x9F, is refused like the first.
    for (wchar_t& c : name) {
        const bool control = c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
        // Lone surrogates cannot be written as UTF-8 file names; nor can the reserved characters.
        const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        if (control || surrogate || std::wcschr(L"<>:\"/\\|?*", c)) c = L'_';
    }
    // Windows drops trailing dots and spaces, which would make "a.png." the same file as "a.png".
    while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
    while (!name.empty() && name.front() == L' ') name.erase(0, 1);
    // Names made of dots and spaces, or ending in a separator, have nothing left by now: "..."
    // with PNG bytes becomes "file.png".
    if (name.empty() || name == L"." || name == L"..") name = L"file";
    std::wstring stem = name;
    std::wstring extension;
    // Only a short run of letters and digits counts as an extension ("a.png", not "v1.2-final").
    if (const size_t dot = name.find_last_of(L'.'); dot != std::wstring::npos && dot > 0) {
        const std::wstring tail = name.substr(dot + 1);
        // The test for ASCII comes before iswalnum, which may accept letters of other alphabets
        // depending on the locale.
        const bool plain = !tail.empty() && tail.size() <= 5 &&
                           std::all_of(tail.begin(), tail.end(), [](wchar_t c) { return c < 0x80 && std::iswalnum(c); });
        if (plain) {
            stem = name.substr(0, dot);
            extension = L"." + tail;
        }
    }
    // "v1.2-final" has no extension by the rule above, so with PNG bytes it becomes
    // "v1.2-final.png".
    if (extension.empty()) extension = ExtensionFromBytes(data, size);
    // Device names stay devices whatever follows them ("CON.png", "nul .txt").
    std::wstring device = LowerCase(stem.substr(0, stem.find(L'.')));
    while (!device.empty() && device.back() == L' ') device.pop_back();
    static const wchar_t* const kDevices[] = {L"con", L"prn", L"aux", L"nul", L"conin$", L"conout$", L"clock$"};
    bool reserved = std::any_of(std::begin(kDevices), std::end(kDevices), [&](const wchar_t* d) { return device == d; });
    // Windows reserves COM and LPT with one digit, and counts the superscripts 1, 2 and 3 (0xB9,
    // 0xB2, 0xB3) as digits. "com10" has five characters and is an ordinary name.
    if (device.size() == 4 && (device.compare(0, 3, L"com") == 0 || device.compare(0, 3, L"lpt") == 0)) {
        const wchar_t digit = device[3];
        reserved = reserved || (digit >= L'0' && digit <= L'9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
    }
    if (reserved) stem = L"_" + stem;
    // Cut after the underscore is added and without touching the extension. With an extension of
    // at most a dot and five characters, the result has at most 106.
    if (stem.size() > 100) stem.resize(100);
    return stem + extension;
}

// Gives each stored file a name of its own within this collection. Taken names are compared in
// lower case, since Windows treats "A.png" and "a.png" as one file: after "A.png", a stored
// "a.png" becomes "a-2.png".
std::wstring SafeMediaNames::Claim(const std::wstring& storedName, const uint8_t* data, size_t size) {
    const std::wstring safe = SafeName(storedName, data, size);
    // SafeName always ends in an extension of its own.
    const size_t dot = safe.find_last_of(L'.');
    const std::wstring stem = safe.substr(0, dot);
    const std::wstring extension = safe.substr(dot);
    std::wstring name = safe;
    // The number goes before the extension, so the file type stays readable. Every candidate is
    // tested too, because a stored file may itself have been called "a-2.png".
    for (int n = 2; taken_.count(LowerCase(name)); ++n) name = stem + L"-" + std::to_wstring(n) + extension;
    taken_.insert(LowerCase(name));
    return name;
}

// Returns the path the description will contain, relative to the description's folder and with a
// forward slash. Nothing reaches the disk until WriteInto.
std::string MediaCollection::Store(const MediaItem& item) {
    File file;
    file.name = names_.Claim(item.storedName, item.data, item.size);
    file.storedName = item.storedName;
    file.kind = item.kind;
    // The bytes are copied, so the item's data need only live during this call. An item without
    // data still gets a name and becomes an empty file.
    if (item.data && item.size) file.bytes.assign(item.data, item.data + item.size);
    files_.push_back(std::move(file));
    return Utf8FromWide(folder_ + L"/" + files_.back().name);
}

void MediaCollection::WriteInto(const std::filesystem::path& descriptionFolder) const {
    // A scene without media leaves no empty folder behind.
    if (files_.empty()) return;
    const std::filesystem::path folder = descriptionFolder / folder_;
    std::error_code error;
    // A folder that already exists is no error, and files in it with the same names are
    // overwritten.
    std::filesystem::create_directories(folder, error);
    if (error) throw PackError(Utf8FromWide(folder.wstring()) + ": cannot be made");
    for (const File& file : files_) {
        const std::filesystem::path target = folder / file.name;
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
        // Closed before the test because buffered bytes may only be written now, and a full disk
        // would show here. Files written before a failure stay where they are.
        out.close();
        if (!out) throw PackError(Utf8FromWide(target.wstring()) + ": cannot be written");
    }
}

// --- the context ------------------------------------------------------------------------------

double ShortestFloat(float value) {
    // Finds the fewest digits that read back as the same float. For 0.1f one digit is enough, so
    // the description says 0.1 and not 0.10000000149011612. Nine digits suffice for any finite
    // float; comparing the bits also keeps -0 apart from 0.
    char text[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        const double candidate = std::strtod(text, nullptr);
        const float back = static_cast<float>(candidate);
        if (std::memcmp(&back, &value, sizeof value) == 0) return candidate;
    }
    return static_cast<double>(value);
}

DescriptionContext::DescriptionContext(const StoredResources& resources, DescriptionMedia& media,
                                       DescriptionOptions options)
    : resources_(&resources), media_(&media), options_(std::move(options)), place_(options_.label) {
    auto index = [&](const std::vector<StoredTableEntry>& table, EmbeddedTable kind, std::map<LinkKey, size_t>& byKey) {
        for (const StoredTableEntry& stored : table) {
            Entry entry;
            entry.stored = &stored;
            entry.table = kind;
            if (byKey.count(stored.key)) {
                // The player keeps the first entry of a key; so does the description.
                PackPlace::Scope scope(place_, std::string("Document.") + TableName(kind));
                Note("the stored file \"" + Utf8FromWide(stored.key.path) + "\" (stamp " +
                     std::to_string(stored.key.stamp) + ") is stored twice; the second copy is left out");
                continue;
            }
            // The map holds the position the entry is about to get, so this line has to come
            // before push_back.
            byKey[stored.key] = entries_.size();
            entries_.push_back(std::move(entry));
        }
    };
    entries_.reserve(resources.pictures.size() + resources.files.size());
    index(resources.pictures, EmbeddedTable::Pictures, pictureIndex_);
    index(resources.files, EmbeddedTable::Files, fileIndex_);
    // Sized by the stored count, duplicates included, so one index serves the stored pictures,
    // their files and their placed flags. An empty file name means that no bytes were stored.
    objectPictureFiles_.resize(resources.objectPictures.size());
    objectPicturePlaced_.resize(resources.objectPictures.size());
    for (size_t i = 0; i < resources.objectPictures.size(); ++i) {
        const GUID& guid = resources.objectPictures[i].guid;
        if (objectPictureIndex_.count(guid)) {
            Note("the picture of object " + Utf8FromWide(GuidToString(guid)) + " is stored twice; the second is left out");
            // A duplicate keeps its index but is not entered in the map, which is how DocumentJson
            // later recognises and skips it.
            continue;
        }
        objectPictureIndex_[guid] = i;
    }
}

DescriptionContext::Entry* DescriptionContext::FindEntry(const LinkKey& key, EmbeddedTable preferred) {
    // The player looks a link up in one store of both tables; the link's own kind comes first.
    const auto& first = preferred == EmbeddedTable::Pictures ? pictureIndex_ : fileIndex_;
    // Sounds search the files first, like every kind other than Pictures.
    const auto& second = preferred == EmbeddedTable::Pictures ? fileIndex_ : pictureIndex_;
    if (auto found = first.find(key); found != first.end()) return &entries_[found->second];
    if (auto found = second.find(key); found != second.end()) return &entries_[found->second];
    return nullptr;
}

// Stores the bytes of an entry once, however many links name it. The flag also tells DocumentJson
// that the entry is in use, so it is set even when no record has bytes.
void DescriptionContext::Place(Entry& entry) {
    if (entry.placed) return;
    entry.placed = true;
    for (const ResourceRecord& record : entry.stored->records) {
        if (!record.data || record.size <= 0) {
            // An empty name holds the place of a record without bytes. EntryJson uses the same
            // index for records and files, so skipping it would shift the later frames.
            entry.files.emplace_back();
            continue;
        }
        // A module resource has no path of its own: it is named after its module and id.
        std::wstring name = record.path;
        if (name.empty()) name = ModuleResourceName(entry.stored->key.path, entry.stored->key.stamp);
        const MediaKind kind = entry.table == EmbeddedTable::Pictures ? MediaKind::Picture : MediaKind::File;
        entry.files.push_back(media_->Store(MediaItem{kind, name, record.data.get(), static_cast<size_t>(record.size)}));
    }
}

// Works as Place does: the flag means that the picture was asked for, not that a file exists for
// it.
void DescriptionContext::PlaceObjectPicture(size_t index) {
    if (objectPicturePlaced_[index]) return;
    objectPicturePlaced_[index] = true;
    const GuidImageEntry& entry = resources_->objectPictures[index];
    if (!entry.image.data || entry.image.size <= 0) return;
    // The picture's own name comes first, then the entry's, and "object" when both are empty.
    std::wstring name = entry.image.name.empty() ? entry.name : entry.image.name;
    if (name.empty()) name = L"object";
    objectPictureFiles_[index] = media_->Store(
        MediaItem{MediaKind::ObjectPicture, name, entry.image.data.get(), static_cast<size_t>(entry.image.size)});
}

// Picks the shortest form that still identifies the link. "common_res.dll" with stamp 40 gives
// {"Common": 40}, another module gives its name and id, and an empty path without an entry gives
// {"Program": id}. A carried file gives its media path, and whatever fits none of these falls
// through to path and stamp.
Json DescriptionContext::LinkJson(const LinkKey& key, EmbeddedTable table) {
    const bool module = IsModulePath(key.path);
    Entry* entry = FindEntry(key, table);
    if (entry) Place(*entry);
    if (module) {
        // Remembered for DocumentJson, which then marks the module resources as listed.
        if (!entry) moduleResourceMissing_ = true;
        // Ids outside 0 to 2147483647 do not take the short form; the last return writes the stamp
        // in full.
        if (key.stamp >= 0 && key.stamp <= std::numeric_limits<int32_t>::max()) {
            if (key.path == EmbeddedFiles::kCommonModuleName) return Json{{"Common", key.stamp}};
            return Json{{"Module", TextJson(key.path)}, {"Id", key.stamp}};
        }
    } else if (key.path.empty() && !entry) {
        if (key.stamp >= 0 && key.stamp <= std::numeric_limits<int32_t>::max()) return Json{{"Program", key.stamp}};
    } else if (entry && !entry->files.empty() && !entry->files.front().empty()) {
        // An animated picture is linked by its first frame; the others appear under "Records" in
        // EntryJson.
        return entry->files.front();
    }
    if (!entry && !module && !key.path.empty()) {
        // Asked only for a plain path with no stored entry. The media may know a file to name for
        // it; if not, the stored identity is written.
        if (std::optional<std::string> named = media_->UncarriedFile(key)) return *named;
    }
    // A file the document does not carry (or carries without bytes): its stored identity alone.
    return Json{{"Path", TextJson(key.path)}, {"Stamp", key.stamp}};
}

// A mask with bytes is given by its file, and DocumentJson records which GUID belongs to that
// file. An unknown key, or one without bytes, is written as the key itself.
Json DescriptionContext::MaskJson(const GUID& key) {
    if (auto found = objectPictureIndex_.find(key); found != objectPictureIndex_.end()) {
        PlaceObjectPicture(found->second);
        if (!objectPictureFiles_[found->second].empty()) return objectPictureFiles_[found->second];
    }
    return Json{{"Key", TextJson(GuidToString(key))}};
}

// Nothing is remembered between calls, unlike in Place: two fields carrying the same bytes store
// them twice.
Json DescriptionContext::RecordJson(const ResourceRecord& record) {
    Json json = Json::object();
    if (record.data && record.size > 0) {
        std::wstring name = record.path;
        if (name.empty()) name = ModuleResourceName(record.module, record.id);
        json["File"] = media_->Store(MediaItem{MediaKind::CarriedFile, name, record.data.get(), static_cast<size_t>(record.size)});
    }
    // The stored path is written beside "File" because the media may have given the file another
    // name.
    json["Path"] = TextJson(record.path);
    json["Id"] = record.id;
    json["Module"] = TextJson(record.module);
    return json;
}

Json DescriptionContext::BlobJson(const NamedBlob& blob) {
    Json json = Json::object();
    if (blob.data && blob.size > 0) {
        // The substitute "file" serves only to name the media file; "Name" below still gives the
        // stored name, even when it is empty.
        json["File"] = media_->Store(MediaItem{MediaKind::CarriedFile, blob.name.empty() ? L"file" : blob.name,
                                               blob.data.get(), static_cast<size_t>(blob.size)});
    }
    json["Name"] = TextJson(blob.name);
    return json;
}

Json DescriptionContext::FloatJson(float value) {
    // JSON has no way to write nan or infinity, so the value becomes 0 and a note says what was
    // lost.
    if (!std::isfinite(value)) {
        Note(std::string("the stored value ") + (std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf") +
             " is not a finite number; the description gives 0");
        return 0.0;
    }
    return ShortestFloat(value);
}

Json DescriptionContext::TextJson(const std::wstring& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        // A high surrogate followed by a low one is a single valid character, so both units are
        // passed over.
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        if (high || low) {
            Note("the stored text holds a lone UTF-16 surrogate; the description gives U+FFFD instead");
            // One note per text is enough, however many lone surrogates it holds.
            break;
        }
    }
    return Utf8FromWide(text);
}

Json DescriptionContext::ColourJson(unsigned long stored) {
    if (stored > 0xFFFFFF) {
        Note("the stored colour " + std::to_string(stored) + " has bits above 0xFFFFFF; the description keeps the low 24");
        stored &= 0xFFFFFF;
    }
    // Red is in the lowest byte, as in a Windows COLORREF: 0x332211 gives "#112233". The buffer
    // holds exactly the sign, six digits and the terminator, which is why each part is masked to
    // one byte.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", static_cast<unsigned>(stored & 0xFF),
                  static_cast<unsigned>((stored >> 8) & 0xFF), static_cast<unsigned>((stored >> 16) & 0xFF));
    return text;
}

// Place must have run for this entry, since one file name per record is expected here.
Json DescriptionContext::EntryJson(const Entry& entry) const {
    const StoredTableEntry& stored = *entry.stored;
    Json json = Json::object();
    json["Table"] = TableName(entry.table);
    json["Path"] = Utf8FromWide(stored.key.path);
    json["Stamp"] = stored.key.stamp;
    const ResourceRecord standard = EmbeddedFiles::StandardRecordOf(stored.key);
    // The record count is tested first, so front() and records[0] are reached only when they
    // exist. An entry in standard form needs no "Records", because its record follows from the key
    // alone.
    const bool standardForm = stored.records.size() == 1 && !entry.files.front().empty() &&
                              stored.records[0].id == standard.id && stored.records[0].module == standard.module &&
                              stored.records[0].path == standard.path;
    if (standardForm) {
        json["File"] = entry.files.front();
        return json;
    }
    // Frames of an animated picture, or records whose names differ from the key's.
    if (!entry.files.empty() && !entry.files.front().empty()) json["File"] = entry.files.front();
    // Every record gets an item, even one without bytes, which simply has no "File". The number
    // and order of the frames are kept that way.
    Json records = Json::array();
    for (size_t i = 0; i < stored.records.size(); ++i) {
        const ResourceRecord& record = stored.records[i];
        Json item = Json::object();
        if (!entry.files[i].empty()) item["File"] = entry.files[i];
        item["Path"] = Utf8FromWide(record.path);
        item["Id"] = record.id;
        item["Module"] = Utf8FromWide(record.module);
        records.push_back(std::move(item));
    }
    json["Records"] = std::move(records);
    return json;
}

Json DescriptionContext::DocumentJson() {
    Json document = Json::object();
    document["Header"] = TextJson(options_.header);
    Json files = Json::array();
    std::set<LinkKey> kept;
    for (Entry& entry : entries_) {
        // Entries that no link named are left out unless the options keep them. For those that are
        // kept, the Place call below stores their bytes now; for entries already placed it does
        // nothing.
        if (!entry.placed && !options_.keepUnreferencedFiles) continue;
        Place(entry);
        kept.insert(entry.stored->key);
        files.push_back(EntryJson(entry));
    }
    document["Files"] = std::move(files);
    Json delays = Json::array();
    for (const StoredDelayEntry& entry : resources_->delays) {
        // Delays go with their entry: if the entry was left out above, its delays are too.
        if (!options_.keepUnreferencedFiles && !kept.count(entry.key)) continue;
        Json values = Json::array();
        for (float delay : entry.delays) values.push_back(FloatJson(delay));
        delays.push_back(Json{{"Path", Utf8FromWide(entry.key.path)}, {"Stamp", entry.key.stamp}, {"Delays", values}});
    }
    document["Delays"] = std::move(delays);
    Json pictures = Json::array();
    for (size_t i = 0; i < resources_->objectPictures.size(); ++i) {
        const GuidImageEntry& entry = resources_->objectPictures[i];
        const auto first = objectPictureIndex_.find(entry.guid);
        // Only the first picture of a GUID is in the map under its own index, so later copies are
        // skipped here.
        if (first == objectPictureIndex_.end() || first->second != i) continue;
        if (!objectPicturePlaced_[i] && !options_.keepUnreferencedFiles) continue;
        PlaceObjectPicture(i);
        Json item = Json::object();
        item["Key"] = Utf8FromWide(GuidToString(entry.guid));
        item["Name"] = Utf8FromWide(entry.name);
        item["Flag"] = entry.flag;
        item["Path"] = Utf8FromWide(entry.image.name);
        if (!objectPictureFiles_[i].empty()) item["File"] = objectPictureFiles_[i];
        pictures.push_back(std::move(item));
    }
    document["ObjectPictures"] = std::move(pictures);
    // The packer embeds every module resource a link names; a document that did not carry one
    // of them stays without it.
    if (moduleResourceMissing_) document["ModuleResources"] = "Listed";
    return document;
}

Json DescribeScene(const DS_SlideShow_Light& show, const StoredResources& resources, DescriptionMedia& media,
                   const DescriptionOptions& options, std::vector<std::string>* notes) {
    // The options are copied into the context, but the resources and media are held by pointer.
    DescriptionContext context(resources, media, options);
    Json scene = DescribeFields(show, context);
    scene["Document"] = context.DocumentJson();
    // Taken last so that notes made by DocumentJson, such as a delay that is not finite, are
    // included. The caller's list is replaced, not extended.
    if (notes) *notes = context.Notes();
    return scene;
}

}  // namespace gwpack
