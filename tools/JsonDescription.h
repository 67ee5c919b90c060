#pragma once
// The other direction of the packer's conversions (JsonFields.h): objects held in memory become
// a scene description that the packer turns back into the same objects. Every field of every
// object is written, defaults included, by the names its class declares in Fields(v), with the
// same rules ApplySection reads them by: a class's fields and its bases' side by side, a base
// field that a derived class hides inside an object named after the base, "Class" wherever one
// of several classes may stand. Nothing here is written per class.
//
// What the bytes of a document hold beyond plain values goes into one optional member of the
// slide show's object, "Document", which an author never needs to write: the header string, the
// resource manager's tables (each embedded file's stored name, stamp and records, the delays of
// animated pictures, the per-object pictures under their GUIDs) and whether the document carries
// the module resources its links name. With it the packer writes the document's bytes again.
//
// Embedded files go wherever a DescriptionMedia puts them; the description names them by the
// path it returns. Stored names come from the document and are never used as paths:
// SafeMediaNames turns each into a plain file name of its own.
//
//   gwpack::MediaCollection media;                       // files kept in memory, named safely
//   gwpack::Json scene = gwpack::DescribeScene(show, resources, media);
//   media.WriteInto(folder);                             // folder/media/...
//   write scene.dump(2) to folder/scene.json
//
// DescribeObject(object, context) describes one object of any class the packer registers
// (SceneClasses.cpp), DescribeFields(object, context) any section.

#include <windows.h>
#include <d3dx9math.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "document/DocResManager.h"
#include "document/FieldList.h"
#include "document/FileLink.h"
#include "document/LinkKey.h"
#include "document/ResourceRecord.h"
#include "document/Stream.h"
#include "effects/MaskKey.h"
#include "params/FontMediaParam.h"
#include "params/MediaColor.h"
#include "params/MediaParamT.h"
#include "params/MediaQuad.h"
#include "params/MediaRectangle.h"
#include "params/MediaSector.h"
#include "tools/EmbeddedFiles.h"
#include "tools/JsonFields.h"
#include "tools/PackError.h"
#include "tools/WideText.h"
#include "tools/WriteOnlyStream.h"

class DS_SlideShow_Light;

namespace gwpack {

// --- the resource manager's tables as stored ----------------------------------------------

struct StoredTableEntry {
    LinkKey key;
    std::vector<ResourceRecord> records;
    uint64_t offset = 0;  // where the entry starts in the document, when read from one
};

struct StoredDelayEntry {
    LinkKey key;
    std::vector<float> delays;
};

// The tables of a "DS_DocResManager" section in stream order, entries of a repeated key
// included (the player keeps the first of them). No picture is decoded.
struct StoredResources {
    std::vector<StoredTableEntry> pictures;      // table A
    std::vector<StoredDelayEntry> delays;        // table B
    std::vector<StoredTableEntry> files;         // table C (from version 2)
    std::vector<GuidImageEntry> objectPictures;  // table D (from version 3)

    // The section body of the given version, as DS_DocResManager::ReadBody reads it. `where`,
    // when given, tells the stream's offset, noted at every entry.
    void ReadBody(DS_IOF_Virtual& stream, int32_t version, const std::function<uint64_t()>& where = {});
    std::vector<uint64_t> objectPictureOffsets;  // one per objectPictures entry, when read
    // The tables a loaded manager holds (its pictures, once read, live in its record store:
    // every record-store entry with bytes that is not a table C entry counts as a picture).
    static StoredResources FromManager(const DS_DocResManager& manager);
};

// --- where embedded files go ----------------------------------------------------------------

enum class MediaKind {
    Picture,        // a picture of table A
    File,           // a sound, effect source, mesh or other file of table C
    ObjectPicture,  // the picture of one object (table D), an effect's mask
    CarriedFile,    // a file an object carries by value (a background sound, an old inline record)
};

struct MediaItem {
    MediaKind kind = MediaKind::File;
    std::wstring storedName;  // as the document gives it: untrusted
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Keeps the bytes of one embedded file and says how the description names it: a path relative
// to the description, with "/" separators. Each call is a different file, even when the stored
// names are equal.
class DescriptionMedia {
public:
    virtual ~DescriptionMedia() = default;
    virtual std::string Store(const MediaItem& item) = 0;
    // A link to a plain file the tables do not carry (a picture an editor has just chosen, say):
    // the path the description names it by, or nothing to write the link's stored identity
    // ({"Path", "Stamp"}), which the packer keeps without embedding anything.
    virtual std::optional<std::string> UncarriedFile(const LinkKey& /*key*/) { return std::nullopt; }
};

// Plain file names made from stored names: the last component only, with no drive, no
// separators, no control or reserved characters, no device name (CON, NUL, COM1 ...), no
// trailing dots or spaces, at most 100 characters, an extension from the bytes when the name
// has none, and unique among the names given so far with letter case ignored (as on Windows).
class SafeMediaNames {
public:
    std::wstring Claim(const std::wstring& storedName, const uint8_t* data, size_t size);
    // The safe form of one stored name, before uniqueness.
    static std::wstring SafeName(const std::wstring& storedName, const uint8_t* data, size_t size);
    // ".png", ".jpg", ".bmp", ".gif", ".dds", ".wav", ".x", or ".bin", from the first bytes.
    static std::wstring ExtensionFromBytes(const uint8_t* data, size_t size);

private:
    std::set<std::wstring> taken_;  // lower-case
};

// Files kept in memory under safe names in a folder of the description ("media"), written out
// once the whole description is made.
class MediaCollection final : public DescriptionMedia {
public:
    struct File {
        std::wstring name;  // the safe file name inside the folder
        std::wstring storedName;
        MediaKind kind;
        std::vector<uint8_t> bytes;
    };

    explicit MediaCollection(std::wstring folder = L"media") : folder_(std::move(folder)) {}

    std::string Store(const MediaItem& item) override;

    const std::wstring& Folder() const { return folder_; }
    const std::vector<File>& Files() const { return files_; }
    // Writes every file into descriptionFolder / Folder(); throws PackError when one cannot be.
    void WriteInto(const std::filesystem::path& descriptionFolder) const;

private:
    std::wstring folder_;
    SafeMediaNames names_;
    std::vector<File> files_;
};

// --- describing objects -------------------------------------------------------------------

struct DescriptionOptions {
    std::wstring header = L"QRT v 4.0.0";
    // Files of the tables that no object names are kept too (so that the packer writes the
    // document's bytes again); an editor that drops what no object uses turns this off.
    bool keepUnreferencedFiles = true;
    // A label for the places named in notes ("scene.json").
    std::string label = "scene";
};

// What one description writing needs and finds: the stored tables, the media sink, and notes
// about values a description cannot hold as the document does (they are written in a form the
// packer accepts, and each is said here).
class DescriptionContext {
public:
    DescriptionContext(const StoredResources& resources, DescriptionMedia& media, DescriptionOptions options = {});

    PackPlace& Place() { return place_; }
    const std::vector<std::string>& Notes() const { return notes_; }
    void Note(const std::string& problem) { notes_.push_back(place_.Describe() + ": " + problem); }

    // The value conversions that need the tables or the media sink.
    Json LinkJson(const LinkKey& key, EmbeddedTable table);
    Json MaskJson(const GUID& key);
    Json RecordJson(const ResourceRecord& record);
    Json BlobJson(const NamedBlob& blob);
    Json FloatJson(float value);
    Json TextJson(const std::wstring& text);
    Json ColourJson(unsigned long stored);

    // The "Document" member: header, tables, and whether the module resources are complete.
    Json DocumentJson();

private:
    struct Entry {
        const StoredTableEntry* stored = nullptr;
        EmbeddedTable table = EmbeddedTable::Files;
        std::vector<std::string> files;  // one per record; empty for a record without bytes
        bool placed = false;
    };

    Entry* FindEntry(const LinkKey& key, EmbeddedTable preferred);
    void Place(Entry& entry);
    void PlaceObjectPicture(size_t index);
    Json EntryJson(const Entry& entry) const;

    const StoredResources* resources_;
    DescriptionMedia* media_;
    DescriptionOptions options_;
    PackPlace place_;
    std::vector<std::string> notes_;
    std::vector<Entry> entries_;                                   // tables A then C, stored order
    std::map<LinkKey, size_t> pictureIndex_, fileIndex_;           // first entry of each key
    std::map<GUID, size_t, GuidLess> objectPictureIndex_;          // first table D entry of a GUID
    std::vector<std::string> objectPictureFiles_;
    std::vector<bool> objectPicturePlaced_;
    bool moduleResourceMissing_ = false;
};

template <class T> Json DescribeValue(T& field, DescriptionContext& context);
template <class T> Json DescribeFields(const T& section, DescriptionContext& context);

// The object of a reader family (a slide, a layer, a constructor) as the packer's "Class" form,
// by its own class; throws std::logic_error for a class the packer cannot make.
template <class Root> Json DescribeObject(const Root& object, DescriptionContext& context);

// The whole slide show: its description, with the "Document" member. Notes go to `notes` when
// given.
Json DescribeScene(const DS_SlideShow_Light& show, const StoredResources& resources, DescriptionMedia& media,
                   const DescriptionOptions& options = {}, std::vector<std::string>* notes = nullptr);

// The value a description writes for a float: the shortest decimal that reads back as the same
// float (0.6, not 0.6000000238418579).
double ShortestFloat(float value);

namespace description_detail {

using json_detail::IsVector;
using json_detail::NameOf;
using json_detail::OwningPointer;
using json_detail::SingleValueParam;

// A type known only by its own Write: its values in order, as JsonValueStream reads them back.
class ValueRecorder final : public WriteOnlyStream {
public:
    explicit ValueRecorder(DescriptionContext& context) : context_(&context) {}

    void WriteString(const std::wstring& value) override { values.push_back(context_->TextJson(value)); }
    void WriteInt64(const int64_t& value) override { values.push_back(value); }
    void WriteFloat(const float& value) override { values.push_back(context_->FloatJson(value)); }
    void WriteIntPair(const POINT& value) override {
        values.push_back(static_cast<int32_t>(value.x));
        values.push_back(static_cast<int32_t>(value.y));
    }
    void WriteInt(const int32_t& value) override { values.push_back(value); }
    void WriteUInt(const uint32_t& value) override { values.push_back(value); }
    void WriteChar(const char& value) override { values.push_back(static_cast<int>(static_cast<int8_t>(value))); }
    void WriteByte(const uint8_t& value) override { values.push_back(value); }
    void WriteULong(const unsigned long& value) override { values.push_back(static_cast<uint32_t>(value)); }
    void WriteRecord(const ResourceRecord&) override { throw std::logic_error("a value holds a file"); }
    void WriteBlob(const NamedBlob&) override { throw std::logic_error("a value holds a file"); }

    Json values = Json::array();

private:
    DescriptionContext* context_;
};

template <class T> void WriteLevel(T& object, Json& json, std::set<std::string> hidden, DescriptionContext& context);

// One level of an object (its class or one of its bases): its fields go beside those of the
// levels above, except the names a more derived level declares too, which go inside an object
// named after this level.
class LevelWriter {
public:
    static constexpr bool kReading = false;
    int32_t Version() const { return std::numeric_limits<int32_t>::max(); }

    LevelWriter(Json& json, std::set<std::string> hidden, std::set<std::string> ownNames, std::string level,
                DescriptionContext& context)
        : json_(&json), hidden_(std::move(hidden)), ownNames_(std::move(ownNames)), level_(std::move(level)),
          context_(&context) {}

    template <class T>
    void operator()(const wchar_t* name, T& field, int32_t /*since*/ = 0) {
        const std::string key = NameOf(name);
        PackPlace::Scope scope(context_->Place(), key);
        Json value = DescribeValue(field, *context_);
        if (value.is_discarded()) return;
        if (hidden_.count(key)) {
            (*json_)[level_][key] = std::move(value);
        } else {
            (*json_)[key] = std::move(value);
        }
    }

    template <class Base>
    void Section(Base& base, int32_t /*since*/ = 0) {
        std::set<std::string> hidden = hidden_;
        hidden.insert(ownNames_.begin(), ownNames_.end());
        WriteLevel(base, *json_, std::move(hidden), *context_);
    }

private:
    Json* json_;
    std::set<std::string> hidden_;
    std::set<std::string> ownNames_;
    std::string level_;
    DescriptionContext* context_;
};

template <class T>
void WriteLevel(T& object, Json& json, std::set<std::string> hidden, DescriptionContext& context) {
    static_assert(gw::DeclaresFields<T, LevelWriter>, "a class must list its fields (Fields) to be described");
    json_detail::NameCollector collector;
    object.Fields(collector);
    LevelWriter writer(json, std::move(hidden), std::move(collector.names), NameOf(T::kClassName), context);
    object.Fields(writer);
}

// The writer of each class the packer can make, by its C++ type: a polymorphic position holds
// an object of a derived class behind its family's root.
template <class Root>
struct ObjectWriters {
    using Write = Json (*)(const Root& object, DescriptionContext& context);
    static std::map<std::type_index, Write>& Table() {
        static std::map<std::type_index, Write> table;
        return table;
    }
};

template <class T, class Root>
Json WriteObjectAs(const Root& object, DescriptionContext& context) {
    Json json = Json::object();
    json["Class"] = NameOf(T::kClassName);
    WriteLevel(const_cast<T&>(static_cast<const T&>(object)), json, {}, context);
    return json;
}

// A freshly made object of each class, described: what a description that leaves every field
// out gets.
template <class Root>
struct DefaultObjects {
    using Write = Json (*)(DescriptionContext& context);
    static std::map<std::wstring, Write>& Table() {
        static std::map<std::wstring, Write> table;
        return table;
    }
};

template <class T, class Root>
Json WriteDefaultObject(DescriptionContext& context) {
    T fresh;
    return WriteObjectAs<T, Root>(fresh, context);
}

}  // namespace description_detail

template <class T>
Json DescribeFields(const T& section, DescriptionContext& context) {
    Json json = Json::object();
    // Fields is one non-const list for every direction; describing only reads the fields.
    description_detail::WriteLevel(const_cast<T&>(section), json, {}, context);
    return json;
}

template <class Root>
Json DescribeObject(const Root& object, DescriptionContext& context) {
    const auto& table = description_detail::ObjectWriters<Root>::Table();
    const auto found = table.find(std::type_index(typeid(object)));
    if (found == table.end()) {
        throw std::logic_error(context.Place().Describe() + ": an object of a class the packer cannot make");
    }
    return found->second(object, context);
}

// Value conversions, in the order ApplyJson tells the types apart.
template <class T>
Json DescribeValue(T& field, DescriptionContext& context) {
    using namespace description_detail;
    if constexpr (std::is_same_v<T, bool>) {
        return field;
    } else if constexpr (std::is_same_v<T, char>) {
        return static_cast<int>(static_cast<int8_t>(field));
    } else if constexpr (std::is_integral_v<T>) {
        return field;
    } else if constexpr (std::is_same_v<T, float>) {
        return context.FloatJson(field);
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<std::underlying_type_t<T>>(field);
    } else if constexpr (std::is_same_v<T, std::wstring>) {
        return context.TextJson(field);
    } else if constexpr (std::is_same_v<T, POINT>) {
        return Json::array({static_cast<int32_t>(field.x), static_cast<int32_t>(field.y)});
    } else if constexpr (std::is_same_v<T, D3DXVECTOR3>) {
        return Json::array({context.FloatJson(field.x), context.FloatJson(field.y), context.FloatJson(field.z)});
    } else if constexpr (std::is_base_of_v<MediaColor, T>) {
        return context.ColourJson(field.Value());
    } else if constexpr (std::is_base_of_v<MediaSector, T>) {
        return Json{{"Direction", field.Direction()}, {"Spread", field.Spread()}};
    } else if constexpr (std::is_base_of_v<MediaRectangle, T>) {
        Json json = Json::object();
        json["Left"] = DescribeValue(field.left, context);
        json["Right"] = DescribeValue(field.right, context);
        json["Top"] = DescribeValue(field.top, context);
        json["Bottom"] = DescribeValue(field.bottom, context);
        json["ExtraX"] = DescribeValue(field.extraX, context);
        json["ExtraY"] = DescribeValue(field.extraY, context);
        return json;
    } else if constexpr (std::is_base_of_v<MediaQuad, T>) {
        Json corners = Json::array();
        for (auto& corner : field.corners) corners.push_back(DescribeValue(corner, context));
        return corners;
    } else if constexpr (std::is_base_of_v<FontMediaParam, T>) {
        const FontDescription& font = field.Value();
        return Json{{"Height", font.height}, {"Weight", font.weight}, {"Italic", font.italic},
                    {"Face", context.TextJson(font.face)}};
    } else if constexpr (std::is_base_of_v<DS_FileLink3, T>) {
        return context.LinkJson(field.Key(), json_detail::LinkUseOf<T>().table);
    } else if constexpr (std::is_base_of_v<EffectMaskKey, T>) {
        return context.MaskJson(field.Guid());
    } else if constexpr (SingleValueParam<T>) {
        auto value = field.Value();
        return DescribeValue(value, context);
    } else if constexpr (std::is_same_v<T, ResourceRecord>) {
        return context.RecordJson(field);
    } else if constexpr (std::is_same_v<T, NamedBlob>) {
        return context.BlobJson(field);
    } else if constexpr (IsVector<T>::value) {
        Json items = Json::array();
        for (size_t i = 0; i < field.size(); ++i) {
            PackPlace::Scope scope(context.Place(), IndexSegment(i));
            Json item = DescribeValue(field[i], context);
            items.push_back(item.is_discarded() ? Json::object() : std::move(item));
        }
        return items;
    } else if constexpr (OwningPointer<T>::value) {
        using Pointee = typename OwningPointer<T>::Pointee;
        if (!field) return Json(Json::value_t::discarded);  // nothing stored: the packer makes the default
        if constexpr (gw::kReaderFamily<Pointee>) {
            return DescribeObject<Pointee>(*field, context);
        } else {
            return DescribeFields(*field, context);
        }
    } else if constexpr (gw::StreamSection<T>) {
        return DescribeFields(field, context);
    } else if constexpr (gw::StreamValue<T>) {
        ValueRecorder recorder(context);
        field.Write(recorder);
        if (recorder.values.size() == 1) return recorder.values[0];
        return recorder.values;
    } else {
        static_assert(json_detail::kUnsupported<T>, "no scene-description conversion for this field type");
    }
}

// Registers the writer of class T for its family; PackableClass does it for every class.
template <class T, class Root>
void RegisterObjectWriter() {
    description_detail::ObjectWriters<Root>::Table()[std::type_index(typeid(T))] =
        &description_detail::WriteObjectAs<T, Root>;
    description_detail::DefaultObjects<Root>::Table()[T::kClassName] = &description_detail::WriteDefaultObject<T, Root>;
}

// The description of a fresh object of the named class of a family, or null for a class the
// packer cannot make.
template <class Root>
Json DescribeDefaultObject(const std::wstring& className, DescriptionContext& context) {
    const auto& table = description_detail::DefaultObjects<Root>::Table();
    const auto found = table.find(className);
    return found == table.end() ? Json() : found->second(context);
}

}  // namespace gwpack
