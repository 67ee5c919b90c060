/*
 * Reads a scene description from disk, applies the stored tables of its "Document" member and
 * writes finished files. ApplyStoredDocument walks the lists "Files", "Delays" and
 * "ObjectPictures" and seeds an EmbeddedFiles with what each item holds, so it has to run before
 * the scene's objects are converted against that same EmbeddedFiles. The context's place follows
 * the walk through nested scopes, so that a failure names the member and index it happened at.
 * Members are tracked as they are used, and the leftovers are rejected at the end of each object.
 */
#include "tools/SceneDocument.h"

#include <windows.h>

#include <fstream>
#include <iterator>

#include "tools/WideText.h"

namespace gwpack {

// Throws PackError both when the file cannot be opened and when its text is not valid JSON; the
// label in front of the message is the path in UTF-8.
Json ParseSceneFile(const std::filesystem::path& file) {
    const std::string label = Utf8FromWide(file.wstring());
    std::ifstream in(file, std::ios::binary);
    if (!in) throw PackError(label + ": cannot open the scene description");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& problem) {
        // nlohmann reports a byte offset; the user wants a line and column.
        const size_t offset = std::min<size_t>(problem.byte, text.size());
        size_t line = 1;
        size_t column = 1;
        for (size_t i = 0; i + 1 < offset; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw PackError(label + ":" + std::to_string(line) + ":" + std::to_string(column) +
                        ": not valid JSON (" + problem.what() + ")");
    }
}

namespace {

using json_detail::ApplyMember;
using json_detail::KeyUse;
using json_detail::RejectUnknownMembers;

// The bytes of a media file the description names, as a record's data.
RecordBytes MediaBytes(const std::string& file, int32_t& size, PackContext& context) {
    // The size is cleared first, so an item that names no file ends with size 0 and null data
    // instead of an error. A named file that is empty gives the same pair. The caller's size and
    // the returned data are set together and must stay matched.
    size = 0;
    if (file.empty()) return nullptr;
    PackPlace::Scope scope(context.place, "File");
    std::vector<uint8_t> bytes = context.files->ReadFile(file, context.place);
    size = static_cast<int32_t>(bytes.size());
    return bytes.empty() ? RecordBytes() : RecordBytes::CopyOf(bytes.data(), bytes.size());
}

// Called before a list is walked by index, so that a wrong type is reported at the current place.
void RequireArray(const Json& value, PackContext& context) {
    if (!value.is_array()) context.place.Fail(std::string("expects an array, not ") + value.type_name());
}

// An item takes one of two forms. With "Records" each listed record brings its own path, id,
// module and file; without it, "File" is required and becomes the single record. Nothing is seeded
// until the whole item has been checked and its files read, so an item that fails leaves no
// partial entry.
void ApplyStoredFile(const Json& item, EmbeddedFiles& files, PackContext& context) {
    json_detail::RequireObject(item, "an object {\"Table\", \"Path\", \"Stamp\", \"File\"}", context);
    KeyUse use;
    use.Track(item);
    std::wstring wideTable;
    LinkKey key;
    std::wstring wideFile;
    ApplyMember(item, "Table", wideTable, context, use);
    ApplyMember(item, "Path", key.path, context, use);
    ApplyMember(item, "Stamp", key.stamp, context, use);
    ApplyMember(item, "File", wideFile, context, use);
    const std::string table = Utf8FromWide(wideTable);
    const std::string file = Utf8FromWide(wideFile);
    if (table != "Pictures" && table != "Files") {
        PackPlace::Scope scope(context.place, "Table");
        context.place.Fail("expects \"Pictures\" or \"Files\"");
    }
    EmbeddedFiles::RecordList records;
    if (const auto listed = item.find("Records"); listed != item.end()) {
        // Marks the member as used. Without this the RejectUnknownMembers call at the end would
        // refuse "Records", since it is not read through ApplyMember.
        use.Use(item, "Records");
        PackPlace::Scope scope(context.place, "Records");
        RequireArray(*listed, context);
        for (size_t i = 0; i < listed->size(); ++i) {
            PackPlace::Scope at(context.place, IndexSegment(i));
            const Json& each = (*listed)[i];
            json_detail::RequireObject(each, "an object {\"File\", \"Path\", \"Id\", \"Module\"}", context);
            KeyUse recordUse;
            recordUse.Track(each);
            // A record may leave out "File": MediaBytes then gives it null data and size 0. An
            // empty "Records" array is accepted too and seeds an entry with no records.
            ResourceRecord record;
            std::wstring recordFile;
            ApplyMember(each, "File", recordFile, context, recordUse);
            ApplyMember(each, "Path", record.path, context, recordUse);
            ApplyMember(each, "Id", record.id, context, recordUse);
            ApplyMember(each, "Module", record.module, context, recordUse);
            // Checked before the file is read, so a misspelled member is reported ahead of any
            // trouble with the media file.
            RejectUnknownMembers(recordUse, context);
            record.data = MediaBytes(Utf8FromWide(recordFile), record.size, context);
            records.push_back(std::move(record));
        }
    } else {
        if (file.empty()) context.place.Fail("expects \"File\" (or \"Records\")");
        // The record's description is derived from the link key; only its data and size come from
        // the file.
        ResourceRecord record = EmbeddedFiles::StandardRecordOf(key);
        record.data = MediaBytes(file, record.size, context);
        records.push_back(std::move(record));
    }
    RejectUnknownMembers(use, context);
    // The table name was checked above, so anything other than "Pictures" is "Files" here.
    files.SeedEntry(table == "Pictures" ? EmbeddedTable::Pictures : EmbeddedTable::Files, key, std::move(records), file);
}

// Delays are stored under the same kind of key as files, a path and a stamp, but need no media
// file of their own.
void ApplyStoredDelays(const Json& item, EmbeddedFiles& files, PackContext& context) {
    json_detail::RequireObject(item, "an object {\"Path\", \"Stamp\", \"Delays\"}", context);
    KeyUse use;
    use.Track(item);
    LinkKey key;
    std::vector<float> delays;
    ApplyMember(item, "Path", key.path, context, use);
    ApplyMember(item, "Stamp", key.stamp, context, use);
    ApplyMember(item, "Delays", delays, context, use);
    RejectUnknownMembers(use, context);
    files.SeedDelays(key, std::move(delays));
}

// The picture is seeded under a GUID instead of a path and stamp. Its "Path" becomes the name
// inside the blob, while "File" says where the bytes are read from; leaving out "File" gives a
// picture with no bytes.
void ApplyStoredObjectPicture(const Json& item, EmbeddedFiles& files, PackContext& context) {
    json_detail::RequireObject(item, "an object {\"Key\", \"Name\", \"Flag\", \"Path\", \"File\"}", context);
    KeyUse use;
    use.Track(item);
    std::wstring keyText;
    std::wstring name;
    uint8_t flag = 1;
    NamedBlob picture;
    std::wstring wideFile;
    ApplyMember(item, "Key", keyText, context, use);
    ApplyMember(item, "Name", name, context, use);
    ApplyMember(item, "Flag", flag, context, use);
    ApplyMember(item, "Path", picture.name, context, use);
    ApplyMember(item, "File", wideFile, context, use);
    RejectUnknownMembers(use, context);
    const std::string file = Utf8FromWide(wideFile);
    const std::optional<GUID> key = GuidFromString(keyText);
    // The key is checked before the picture is read, and the dereference below relies on Fail not
    // returning.
    if (!key) {
        PackPlace::Scope scope(context.place, "Key");
        context.place.Fail("expects a GUID {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}");
    }
    picture.data = MediaBytes(file, picture.size, context);
    files.SeedObjectPicture(*key, std::move(name), flag, std::move(picture), file);
}

// Runs the callback on each item of an optional list. A missing member is simply skipped, but one
// that is present must be an array. The index scope lives for one turn of the loop, so a failure
// in the callback is placed at, for example, the member "Files" and its item.
template <class Each>
void ForEachStored(const Json& document, const char* member, KeyUse& use, PackContext& context, Each each) {
    const auto found = document.find(member);
    if (found == document.end()) return;
    use.Use(document, member);
    PackPlace::Scope scope(context.place, member);
    RequireArray(*found, context);
    for (size_t i = 0; i < found->size(); ++i) {
        PackPlace::Scope at(context.place, IndexSegment(i));
        each((*found)[i]);
    }
}

}  // namespace

// Items are seeded as they are read, so a failure in a later list leaves the earlier ones in the
// given EmbeddedFiles; a caller should drop it when this throws.
std::wstring ApplyStoredDocument(const Json& document, EmbeddedFiles& files, PackContext& context) {
    PackPlace::Scope scope(context.place, "Document");
    json_detail::RequireObject(document, "an object (the stored document)", context);
    KeyUse use;
    use.Track(document);
    std::wstring header = kDocumentHeader;
    ApplyMember(document, "Header", header, context, use);
    std::wstring wideModules;
    ApplyMember(document, "ModuleResources", wideModules, context, use);
    const std::string modules = Utf8FromWide(wideModules);
    // Leaving the member out and writing "Listed" are the two accepted cases; another text fails
    // instead of being ignored.
    if (!modules.empty() && modules != "Listed") {
        PackPlace::Scope at(context.place, "ModuleResources");
        context.place.Fail("expects \"Listed\"");
    }
    if (modules == "Listed") files.KeepModuleResourcesAsListed();
    ForEachStored(document, "Files", use, context, [&](const Json& item) { ApplyStoredFile(item, files, context); });
    ForEachStored(document, "Delays", use, context, [&](const Json& item) { ApplyStoredDelays(item, files, context); });
    ForEachStored(document, "ObjectPictures", use, context,
                  [&](const Json& item) { ApplyStoredObjectPicture(item, files, context); });
    // Has to follow the three lists, because each marks its member as used only when it is walked.
    RejectUnknownMembers(use, context);
    return header;
}

// The temporary file takes the target's full name plus ".partial", so it sits in the same folder
// and the final move is a rename within one volume.
void WriteFileWhole(const std::filesystem::path& target, const std::vector<uint8_t>& bytes) {
    const std::string label = Utf8FromWide(target.wstring());
    std::filesystem::path temporary = target;
    temporary += L".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffered bytes, so the stream is tested only afterwards; a full disk
        // may show up no earlier. The same test covers a failed open, since writing to an unopened
        // stream just leaves it failed. The file must also be closed before it can be moved.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw PackError(label + ": cannot be written");
        }
    }
    // Replaces an existing target, and write-through makes the call return only once the move has
    // reached the disk. On failure the temporary file is removed, and an error in that removal is
    // ignored so that the PackError is what the caller sees.
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw PackError(label + ": cannot be replaced");
    }
}

}  // namespace gwpack
