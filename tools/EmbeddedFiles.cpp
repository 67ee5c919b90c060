/*
 * Collects the files, module resources and pictures a scene uses and writes them as the document's
 * resource manager section. Records sit in two tables keyed by path and stamp, one for pictures
 * and one for sounds and other files; frame delays and object pictures have lists of their own.
 * The Seed methods enter what a stored document already held and belong before the Add methods,
 * which leave seeded entries as they are and read the rest from disk or from a module. Write comes
 * last, as it emits what has been gathered by then.
 */
#include "tools/EmbeddedFiles.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "document/ClassHeader.h"
#include "document/DocResManager.h"
#include "document/FileLink.h"
#include "platform/Picture.h"
#include "sound/WaveData.h"
#include "tools/PackError.h"
#include "tools/PictureCheck.h"
#include "tools/PictureIntake.h"
#include "tools/WideText.h"

namespace gwpack {
namespace {

// Why the player could not play a WAV file, or empty: the packer refuses such a file instead of
// making a saver that stays silent.
std::string WaveProblem(const std::vector<uint8_t>& bytes) { return ReadWave(bytes.data(), bytes.size()).problem; }

// "picture "x" is 20000 x 100 texels: ..." when the player would show the default texture for a
// picture this large; empty otherwise.
std::string OversizeProblem(const std::vector<uint8_t>& bytes) {
    const std::optional<PictureSize> size = OversizedPicture(bytes);
    if (!size) return {};
    return "is " + std::to_string(size->width) + " x " + std::to_string(size->height) +
           " texels: larger than the player shows (at most " + std::to_string(PictureDecoder::kLargestSide) +
           " on a side and " + std::to_string(PictureDecoder::kLargestTexels) + " texels in all)";
}

// The result is the key of modules_, so "A.DLL" and "a.dll" share one loaded module.
std::wstring LowerCase(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text;
}

// The size is narrowed to 32 bits, so bytes must not be longer than 2147483647; ReadFile refuses
// larger files. Empty input gives size 0 and leaves data unset.
ResourceRecord MakeRecord(std::vector<uint8_t> bytes, int32_t id, std::wstring module, std::wstring path) {
    ResourceRecord record;
    record.id = id;
    record.module = std::move(module);
    record.path = std::move(path);
    record.size = static_cast<int32_t>(bytes.size());
    if (!bytes.empty()) {
        record.data = RecordBytes::CopyOf(bytes.data(), bytes.size());
    }
    return record;
}

// An entry without records still takes up its key and a zero count, because the reader finds its
// way by the counts alone.
void WriteRecordTable(DS_IOF_Virtual& stream, const std::map<LinkKey, EmbeddedFiles::RecordList>& table) {
    stream.WriteInt(static_cast<int32_t>(table.size()));
    for (const auto& [key, records] : table) {
        stream.WriteString(key.path);
        stream.WriteInt64(key.stamp);
        stream.WriteInt(static_cast<int32_t>(records.size()));
        for (const auto& record : records) stream.WriteRecord(record);
    }
}

}  // namespace

// A picture file as the player is to get it (PictureIntake.h): upright, small enough, readable.
std::vector<uint8_t> EmbeddedFiles::TakenPicture(std::vector<uint8_t> bytes, const std::string& writtenPath,
                                                 const PackPlace& place) {
    PictureIntake intake = TakePicture(std::move(bytes));
    // The refusal is tested first, so a change is noted only for a picture that is used.
    if (!intake.refusal.empty()) place.Fail("picture \"" + writtenPath + "\" cannot be used: " + intake.refusal);
    if (!intake.change.empty()) pictureChanges_.push_back("picture \"" + writtenPath + "\": " + intake.change);
    return std::move(intake.bytes);
}

EmbeddedFiles::EmbeddedFiles(std::filesystem::path sceneFolder, std::filesystem::path commonModule)
    : sceneFolder_(std::move(sceneFolder)), commonModulePath_(std::move(commonModule)) {}

// The set is borrowed and may be null; when given, it has to outlive this object, as ReadFile adds
// to it.
EmbeddedFiles::EmbeddedFiles(std::filesystem::path sceneFolder, std::filesystem::path commonModule,
                             std::set<std::filesystem::path>* namedFiles)
    : sceneFolder_(std::move(sceneFolder)), commonModulePath_(std::move(commonModule)), namedFiles_(namedFiles) {}

std::filesystem::path EmbeddedFiles::Resolve(const std::string& writtenPath, const PackPlace& place) const {
    if (writtenPath.empty()) place.Fail("a file path is empty");
    std::filesystem::path path;
    try {
        path = std::filesystem::path(WideFromUtf8(writtenPath));
    } catch (const std::invalid_argument&) {
        place.Fail("the file path is not valid UTF-8");
    }
    return path.is_absolute() ? path : sceneFolder_ / path;
}

std::vector<uint8_t> EmbeddedFiles::ReadFile(const std::string& writtenPath, const PackPlace& place) const {
    const std::filesystem::path path = Resolve(writtenPath, place);
    // Noted before the check that the file exists, so the set also holds paths that turn out to be
    // missing.
    if (namedFiles_) namedFiles_->insert(path);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) place.Fail("file \"" + writtenPath + "\" not found");
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) place.Fail("file \"" + writtenPath + "\" cannot be read");
    // Documents count sizes in signed 32-bit integers.
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        place.Fail("file \"" + writtenPath + "\" is larger than a document can hold");
    }
    return bytes;
}

// Returns the key under which the scene links to the file. A path seen before is answered from
// filesByWrittenPath_ after its kind is checked; a new one is read, converted or checked as its
// table requires, then stored under its path and modification stamp.
LinkKey EmbeddedFiles::AddFile(const std::string& writtenPath, EmbeddedTable table, const PackPlace& place) {
    // The old placeholder has to go, or the lookup below would return its key without reading the
    // file.
    if (const auto known = filesByWrittenPath_.find(writtenPath);
        known != filesByWrittenPath_.end() && missing_.count(writtenPath) && !tolerateMissing_) {
        // Noted as missing when the scene was opened: named again, it must be there now.
        filesByWrittenPath_.erase(known);
    }
    if (const auto known = filesByWrittenPath_.find(writtenPath); known != filesByWrittenPath_.end()) {
        // A stored file keeps the table the document had it in.
        if (seededWrittenPaths_.count(writtenPath)) return known->second;
        const bool picture = pictures_.count(known->second) != 0;
        // Sounds and other files share files_, so only picture against non-picture is a conflict:
        // a file stored first as a sound and now asked for as a picture gives false against true
        // and fails.
        if (picture != (table == EmbeddedTable::Pictures)) {
            place.Fail("file \"" + writtenPath + "\" is used both as a picture and as another kind of file");
        }
        // Named before by a link of another kind, the file still has to play as a sound here.
        if (table == EmbeddedTable::Sounds) {
            const ResourceRecord& record = files_.at(known->second).front();
            const std::vector<uint8_t> bytes(record.data.get(), record.data.get() + std::max(record.size, 0));
            if (const std::string problem = WaveProblem(bytes); !problem.empty()) {
                place.Fail("sound \"" + writtenPath + "\" cannot be played: " + problem);
            }
        }
        return known->second;
    }
    std::vector<uint8_t> bytes;
    bool usable = true;
    try {
        bytes = ReadFile(writtenPath, place);
        if (table == EmbeddedTable::Pictures) bytes = TakenPicture(std::move(bytes), writtenPath, place);
        if (table == EmbeddedTable::Sounds) {
            if (const std::string problem = WaveProblem(bytes); !problem.empty()) {
                place.Fail("sound \"" + writtenPath + "\" cannot be played: " + problem);
            }
        }
    } catch (const PackError&) {
        // With tolerateMissing_ set, a file that is missing, unreadable or refused becomes a
        // placeholder; an empty path names nothing and fails even then.
        if (!tolerateMissing_ || writtenPath.empty()) throw;
        usable = false;
    }
    // The document keeps the path as the scene names it, with Windows separators: build paths
    // of the packing machine do not end up in the screen saver.
    std::wstring stored = WideFromUtf8(writtenPath);
    std::replace(stored.begin(), stored.end(), L'/', L'\\');
    if (usable) missing_.erase(writtenPath);
    if (!usable) {
        missing_.insert(writtenPath);
        // The placeholder has stamp 0 and gets no record, so this step gives Write nothing to
        // emit.
        const LinkKey key{stored, 0};
        filesByWrittenPath_.emplace(writtenPath, key);
        return key;
    }
    LinkKey key{stored, DS_FileLink3::ModificationStamp(Resolve(writtenPath, place).wstring())};
    auto& entry = TableOf(table)[key];
    // Spellings such as "art/sky.png" and "art\sky.png" lead to the same key while the file is
    // unchanged; the first record stays and the second copy is dropped.
    if (entry.empty()) entry.push_back(MakeRecord(std::move(bytes), 0, L"", stored));
    filesByWrittenPath_.emplace(writtenPath, key);
    return key;
}

// Creates a module on first use and keeps it in modules_ even when it did not load, so later
// requests fail without creating it again.
const ResourceModule& EmbeddedFiles::ModuleNamed(const std::wstring& name, const PackPlace& place) {
    const std::wstring lower = LowerCase(name);
    auto& module = modules_[lower];
    if (!module) {
        // The common resources come from the packer's own module; other modules from the
        // scene's folder.
        const std::filesystem::path path =
            lower == kCommonModuleName ? commonModulePath_ : sceneFolder_ / std::filesystem::path(name);
        module = std::make_unique<ResourceModule>(path);
    }
    if (!module->Loaded()) {
        place.Fail("resource module \"" + Utf8FromWide(name) + "\" not found (looked for " +
                   Utf8FromWide(module->Path().wstring()) + ")");
    }
    return *module;
}

// Entries already there win, then the listing and note modes are settled, and only then is the
// resource read from its module, checked and stored. This order lets a stored resource do without
// its module on disk.
void EmbeddedFiles::AddModuleResource(const LinkKey& key, EmbeddedTable table, const wchar_t* type,
                                      const PackPlace& place) {
    if (const auto& existing = TableOf(table); existing.count(key) && !existing.at(key).empty()) return;
    // A stored module resource may sit in the other table; the player finds it there too.
    if (const auto& other = TableOf(table == EmbeddedTable::Pictures ? EmbeddedTable::Files : EmbeddedTable::Pictures);
        other.count(key) && seededKeys_.count(key)) {
        return;
    }
    if (modulesAsListed_) return;
    const std::string label = Utf8FromWide(key.path) + " resource " + std::to_string(key.stamp);
    if (missingNotes_) {
        const std::wstring lower = LowerCase(key.path);
        // Goes to modules_ directly because ModuleNamed fails for a module that is not loaded,
        // while here that only leads to a note.
        auto& module = modules_[lower];
        if (!module) {
            module = std::make_unique<ResourceModule>(lower == kCommonModuleName ? commonModulePath_
                                                                                 : sceneFolder_ / std::filesystem::path(key.path));
        }
        // The tests run left to right: an id such as 65536, or a module that is not loaded,
        // settles the answer before Bytes is called.
        const bool present = key.stamp > 0 && key.stamp <= 0xFFFF && module->Loaded() &&
                             module->Bytes(type, static_cast<int32_t>(key.stamp)).has_value();
        if (!present) {
            missingNotes_->push_back(place.Describe() + ": " + label + " is neither in the document nor in " +
                                     Utf8FromWide(module->Path().wstring()) + "; left out");
            return;
        }
    }
    // This lookup creates an empty entry. The range, existence and content checks below erase it
    // before they fail, since Write would otherwise emit a key with no records; after an erase the
    // reference must not be used.
    auto& entry = TableOf(table)[key];
    if (key.stamp <= 0 || key.stamp > 0xFFFF) {
        TableOf(table).erase(key);
        place.Fail(label + ": resource ids run from 1 to 65535");
    }
    const int32_t id = static_cast<int32_t>(key.stamp);
    auto bytes = ModuleNamed(key.path, place).Bytes(type, id);
    if (!bytes) {
        TableOf(table).erase(key);
        place.Fail(label + " does not exist");
    }
    // A module's picture is checked but not converted: it does not go through TakenPicture, so the
    // bytes recorded are the module's own.
    if (table == EmbeddedTable::Pictures) {
        if (const std::string problem = OversizeProblem(*bytes); !problem.empty()) {
            TableOf(table).erase(key);
            place.Fail(label + " " + problem);
        }
        if (!ReadablePicture(*bytes)) {
            TableOf(table).erase(key);
            place.Fail(label + " is not a readable picture");
        }
    }
    if (table == EmbeddedTable::Sounds) {
        if (const std::string problem = WaveProblem(*bytes); !problem.empty()) {
            TableOf(table).erase(key);
            place.Fail(label + " cannot be played as a sound: " + problem);
        }
    }
    // Module resources are recorded by module and id, with no path, as the player's own
    // lookups make them.
    entry.push_back(MakeRecord(std::move(*bytes), id, key.path, L""));
}

// Links that are not of kind File count as embedded without a lookup. For a file, one non-empty
// list in either table is enough; a key with an empty list does not count.
bool EmbeddedFiles::Embeds(const LinkKey& key) const {
    if (KindOf(key) != LinkKind::File) return true;
    const auto picture = pictures_.find(key);
    if (picture != pictures_.end() && !picture->second.empty()) return true;
    const auto file = files_.find(key);
    return file != files_.end() && !file->second.empty();
}

// Files and Sounds share one table; asking for Sounds only adds the check that the file can be
// played.
std::map<LinkKey, EmbeddedFiles::RecordList>& EmbeddedFiles::TableOf(EmbeddedTable table) {
    return table == EmbeddedTable::Pictures ? pictures_ : files_;
}

// The order of the four tables and the width of each number are the format, so a change here needs
// the same change in the reader. Each count precedes its items because nothing marks a table's
// end.
void EmbeddedFiles::Write(DS_IOF_Virtual& stream) const {
    // The manager's own layout (its reader is DS_DocResManager::ReadBody); the packer has no
    // device, so it states the tables here instead of filling a manager.
    WriteClassHeader(stream, DS_DocResManager::kClassName, DS_DocResManager::kCurrentVersion);
    WriteRecordTable(stream, pictures_);
    // Table B: the frame delays of animated pictures, which only a stored document has.
    stream.WriteInt(static_cast<int32_t>(delays_.size()));
    for (const auto& [key, delays] : delays_) {
        stream.WriteString(key.path);
        stream.WriteInt64(key.stamp);
        stream.WriteInt(static_cast<int32_t>(delays.size()));
        for (float delay : delays) stream.WriteFloat(delay);
    }
    WriteRecordTable(stream, files_);
    // Table D: the pictures of single objects, under their keys.
    stream.WriteInt(static_cast<int32_t>(objectPictures_.size()));
    for (const ObjectPicture& entry : objectPictures_) {
        stream.WriteString(GuidToString(entry.key));
        stream.WriteString(entry.name);
        stream.WriteByte(entry.flag);
        stream.WriteBlob(entry.picture);
    }
}

// Builds the record a key implies, without content: a module key gives id and module, a file key
// only the path. AddModuleResource and AddFile make the same split when they call MakeRecord.
ResourceRecord EmbeddedFiles::StandardRecordOf(const LinkKey& key) {
    ResourceRecord record;
    if (IsModulePath(key.path)) {
        record.id = static_cast<int32_t>(key.stamp);
        record.module = key.path;
    } else {
        record.path = key.path;
    }
    return record;
}

// The first non-empty list for a key wins; a repeat returns before its written path is noted. The
// entries in seededKeys_ and seededWrittenPaths_ are what let later Add calls accept the stored
// records without reading a file or checking its kind.
void EmbeddedFiles::SeedEntry(EmbeddedTable table, const LinkKey& key, RecordList records,
                              const std::string& writtenPath) {
    auto& entry = TableOf(table)[key];
    if (!entry.empty()) return;
    entry = std::move(records);
    seededKeys_.insert(key);
    if (!writtenPath.empty()) {
        filesByWrittenPath_.emplace(writtenPath, key);
        seededWrittenPaths_.insert(writtenPath);
    }
}

// Delays are kept in a list, so they are written in the order given, and a repeated key would
// appear twice.
void EmbeddedFiles::SeedDelays(const LinkKey& key, std::vector<float> delays) {
    delays_.emplace_back(key, std::move(delays));
}

void EmbeddedFiles::SeedObjectPicture(const GUID& key, std::wstring name, uint8_t flag, NamedBlob picture,
                                      const std::string& writtenPath) {
    // A key counts as taken whether it was seeded, reserved by UseObjectKey or handed out by
    // NextObjectKey; in each case the picture is dropped.
    if (usedObjectKeys_.count(key)) return;
    usedObjectKeys_.insert(key);
    ObjectPicture entry{key, std::move(picture), std::move(name), flag};
    objectPictures_.push_back(std::move(entry));
    if (!writtenPath.empty()) objectPicturesByWrittenPath_.emplace(writtenPath, key);
}

// Reserves a key without storing a picture, so that NextObjectKey passes over it.
void EmbeddedFiles::UseObjectKey(const GUID& key) { usedObjectKeys_.insert(key); }

// The counter goes, high byte first, into the last four bytes of a fixed GUID: at 258, which is
// 0x102, the last two bytes are 1 and 2. It is raised before each try, so a key already taken
// leads on to the next number.
GUID EmbeddedFiles::NextObjectKey() {
    GUID key;
    // Keys a stored document gave its objects stay theirs.
    do {
        ++objectKeys_;
        key = GUID{0x474D574B, 0x5041, 0x434B, {0x80, 0, 0, 0, 0, 0, 0, 0}};
        for (int i = 0; i < 4; ++i) key.Data4[7 - i] = static_cast<uint8_t>(objectKeys_ >> (8 * i));
    } while (usedObjectKeys_.count(key));
    usedObjectKeys_.insert(key);
    return key;
}

// Only pictures seeded from a stored document are found by written path. A new one is read and
// given its own key on each call, so two objects naming the same file get two entries.
GUID EmbeddedFiles::AddObjectPicture(const std::string& writtenPath, const PackPlace& place) {
    if (const auto stored = objectPicturesByWrittenPath_.find(writtenPath); stored != objectPicturesByWrittenPath_.end()) {
        return stored->second;
    }
    std::vector<uint8_t> bytes = TakenPicture(ReadFile(writtenPath, place), writtenPath, place);
    ObjectPicture entry{NextObjectKey(), {}, L"", 1};
    std::wstring stored = WideFromUtf8(writtenPath);
    std::replace(stored.begin(), stored.end(), L'/', L'\\');
    entry.picture.name = stored;
    entry.picture.size = static_cast<int32_t>(bytes.size());
    if (!bytes.empty()) {
        entry.picture.data = RecordBytes::CopyOf(bytes.data(), bytes.size());
    }
    objectPictures_.push_back(std::move(entry));
    return objectPictures_.back().key;
}

}  // namespace gwpack
