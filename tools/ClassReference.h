#pragma once
// The class reference for scene authors: every class a description can name, with every field
// of its field list as a description writes it (name, kind of value, accepted range, the value a
// description that leaves it out gets, and the stored version that brought it). The walk runs
// the same Fields(v) lists as the packer and follows the same value kinds as its conversions
// (JsonFields.h), so a class added to the packer appears here without a line of its own.
//
// Included at the end of JsonFields.h: PackableClass registers each class's description.

#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <span>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "document/DisplayUnits.h"
#include "document/PlainWords.h"
#include "scene/TimeInterval.h"
#include "tools/JsonFields.h"
#include "tools/PlainWords.h"
#include "tools/WriteOnlyStream.h"

namespace gwpack {

struct FieldReference {
    std::string name;        // as written in a description; "Base.Name" when a derived class hides it
    std::string declaredBy;  // the class whose field list declares it
    std::string kind;        // what to write
    std::string range;       // which values the packer accepts
    std::string defaultValue;
    int32_t since = 0;       // the class version that first stores it (0: every version)
    // In plain words (PlainWords.h): empty where the field has none.
    std::string label;
    std::string help;
    gw::Unit unit = gw::Unit::None;
    std::span<const gw::ChoiceWords> choices;  // the named values of a field that selects a behaviour
    std::string key;         // the name in its own class's list (name without "Base.")
};

struct ClassReferenceEntry {
    std::string name;
    int32_t version = 0;
    std::vector<FieldReference> fields;
    const gw::ClassWords* words = nullptr;  // the class's plain words, or null
};

// The described classes by name. Classes held by a field (a timeline, a camera, an edge control)
// are described once, from the first object that holds them.
class ClassCatalogue {
public:
    template <class T>
    void Add(T& object);

    bool Contains(const std::string& name) const { return entries_.count(name) != 0; }
    const std::map<std::string, ClassReferenceEntry>& Entries() const { return entries_; }
    // Every section met on the way, base sections included, with its current version.
    const std::map<std::string, int32_t>& SectionVersions() const { return sectionVersions_; }
    void NoteSection(const std::string& name, int32_t version) { sectionVersions_[name] = version; }

private:
    std::map<std::string, ClassReferenceEntry> entries_;
    std::map<std::string, int32_t> sectionVersions_;
};

// A heading of the reference and the classes under it, in order.
struct ReferenceGroup {
    std::string title;
    std::string position;  // where such classes stand in a description, or empty
    std::vector<std::string> classes;
};

// The reference as a Markdown page: the contents by group, then one table per class (each class
// once, in the order of the groups).
std::string ClassReferenceMarkdown(const ClassCatalogue& catalogue, const std::vector<ReferenceGroup>& groups);

// What a registered class contributes: its description, from an object made with its defaults.
template <class T>
void DescribeClass(ClassCatalogue& catalogue) {
    T object;
    catalogue.Add(object);
}

namespace reference_detail {

using json_detail::IsVector;
using json_detail::NameOf;
using json_detail::OwningPointer;
using json_detail::SingleValueParam;

inline std::string AnchorOf(const std::string& className) {
    std::string anchor;
    for (char c : className) {
        if ((c >= 'A' && c <= 'Z')) {
            anchor += static_cast<char>(c - 'A' + 'a');
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
            anchor += c;
        }
    }
    return anchor;
}

inline std::string LinkTo(const std::string& className) { return "[" + className + "](#" + AnchorOf(className) + ")"; }

// Seven significant digits: what a float holds, without the binary tail (0.6, not 0.6000000238).
inline std::string NumberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", value);
    return text;
}

inline std::string Code(const std::string& text) { return "`" + text + "`"; }

template <class Integer>
std::string IntegerRange() {
    return std::to_string(std::numeric_limits<Integer>::min()) + " to " +
           std::to_string(std::numeric_limits<Integer>::max());
}

inline std::string JsonText(const Json& value) { return Code(value.dump()); }

inline std::string ColourText(unsigned long stored) { return gw::ColourText(static_cast<uint32_t>(stored)); }

// A link as a description writes it (LinkFrom's forms), or nothing when it names nothing.
inline Json LinkJson(const LinkKey& key) {
    if (key.path.empty() && key.stamp == 0) return nullptr;
    if (key.path.empty()) return Json{{"Program", key.stamp}};
    if (IsModulePath(key.path)) {
        if (key.path == EmbeddedFiles::kCommonModuleName) return Json{{"Common", key.stamp}};
        return Json{{"Module", Utf8FromWide(key.path)}, {"Id", key.stamp}};
    }
    return Utf8FromWide(key.path);
}

// A type known only by its own Write: its values in the order it stores them, as the packer's
// JsonValueStream takes them back, with the kind and range of each.
class ValueRecorder final : public WriteOnlyStream {
public:
    void WriteString(const std::wstring& value) override { Add(Utf8FromWide(value), "text", "any text (UTF-8)"); }
    void WriteInt64(const int64_t& value) override { Add(value, "integer", IntegerRange<int64_t>()); }
    void WriteFloat(const float& value) override { Add(std::stod(NumberText(value)), "number", "any finite number"); }
    void WriteIntPair(const POINT& value) override {
        WriteInt(static_cast<int32_t>(value.x));
        WriteInt(static_cast<int32_t>(value.y));
    }
    void WriteInt(const int32_t& value) override { Add(value, "integer", IntegerRange<int32_t>()); }
    void WriteUInt(const uint32_t& value) override { Add(value, "integer", IntegerRange<uint32_t>()); }
    void WriteChar(const char& value) override { Add(static_cast<int>(value), "integer", IntegerRange<int8_t>()); }
    void WriteByte(const uint8_t& value) override { Add(value, "integer", IntegerRange<uint8_t>()); }
    void WriteULong(const unsigned long& value) override {
        Add(static_cast<uint64_t>(value), "integer", IntegerRange<uint32_t>());
    }

    Json values = Json::array();
    std::vector<std::string> kinds;
    std::vector<std::string> ranges;

private:
    void Add(Json value, std::string kind, std::string range) {
        values.push_back(std::move(value));
        kinds.push_back(std::move(kind));
        ranges.push_back(std::move(range));
    }
};

// Value types whose stored form is a list the recorder cannot see when empty say it themselves.
template <class T>
struct StoredFormNote {
    static constexpr const char* kKind = nullptr;
};
template <>
struct StoredFormNote<IntervalSet> {
    static constexpr const char* kKind =
        "intervals `[count, start, end, fade-in end, fade-out start, ...]` (seconds, one four after another)";
};

// Kind and range of a value type, and its default as JSON (or as a note when it has none).
struct ValueDescription {
    std::string kind;
    std::string range;
    Json value;        // the default, as a description would write it
    std::string note;  // instead of the value, when it is not one (a section, a required object)
};

template <class T>
ValueDescription Describe(T& field, ClassCatalogue& catalogue);

// A plain value type's description with the given default.
template <class V>
ValueDescription DescribePlain(const V& value, ClassCatalogue& catalogue) {
    V copy = value;
    return Describe(copy, catalogue);
}

template <class Family>
std::string FamilyChoices() {
    std::string choices;
    for (const auto& [name, make] : PackableFamily<Family>::Classes()) {
        choices += (choices.empty() ? "" : ", ") + LinkTo(NameOf(name.c_str()));
    }
    return choices.empty() ? "(none yet)" : choices;
}

template <class Section>
ValueDescription DescribeSection(Section& section, ClassCatalogue& catalogue) {
    catalogue.Add(section);
    const std::string name = NameOf(Section::kClassName);
    return {"object: the fields of " + LinkTo(name), "", nullptr, "see " + LinkTo(name)};
}

template <class T>
ValueDescription Describe(T& field, ClassCatalogue& catalogue) {
    if constexpr (std::is_same_v<T, bool>) {
        return {"true or false", "true, false (or 0, 1)", field, ""};
    } else if constexpr (std::is_same_v<T, char>) {
        return {"character", "one character, or " + IntegerRange<int8_t>(), static_cast<int>(field), ""};
    } else if constexpr (std::is_integral_v<T>) {
        return {"integer", IntegerRange<T>(), field, ""};
    } else if constexpr (std::is_same_v<T, float>) {
        return {"number", "any finite number", std::stod(NumberText(field)), ""};
    } else if constexpr (std::is_enum_v<T>) {
        using U = std::underlying_type_t<T>;
        return {"integer", IntegerRange<U>(), static_cast<U>(field), ""};
    } else if constexpr (std::is_same_v<T, std::wstring>) {
        return {"text", "any text (UTF-8)", Utf8FromWide(field), ""};
    } else if constexpr (std::is_same_v<T, POINT>) {
        return {"point `[x, y]`", "integers from " + IntegerRange<int32_t>(), Json::array({field.x, field.y}), ""};
    } else if constexpr (std::is_same_v<T, D3DXVECTOR3>) {
        return {"vector `[x, y, z]`", "finite numbers",
                Json::array({std::stod(NumberText(field.x)), std::stod(NumberText(field.y)),
                             std::stod(NumberText(field.z))}),
                ""};
    } else if constexpr (std::is_base_of_v<MediaColor, T>) {
        return {"colour `\"#RRGGBB\"`", "#000000 to #FFFFFF", ColourText(field.Value()), ""};
    } else if constexpr (std::is_base_of_v<MediaSector, T>) {
        return {"`{\"Direction\": degrees, \"Spread\": degrees}`", "integers from " + IntegerRange<uint32_t>(),
                Json{{"Direction", field.Direction()}, {"Spread", field.Spread()}}, ""};
    } else if constexpr (std::is_base_of_v<MediaRectangle, T>) {
        return {"`{\"Left\", \"Right\", \"Top\", \"Bottom\", \"ExtraX\", \"ExtraY\"}`",
                "integers from " + IntegerRange<int32_t>(),
                Json{{"Left", field.left.Value()},
                     {"Right", field.right.Value()},
                     {"Top", field.top.Value()},
                     {"Bottom", field.bottom.Value()},
                     {"ExtraX", field.extraX.Value()},
                     {"ExtraY", field.extraY.Value()}},
                ""};
    } else if constexpr (std::is_base_of_v<MediaQuad, T>) {
        Json corners = Json::array();
        for (auto& corner : field.corners) corners.push_back(DescribePlain(corner.Value(), catalogue).value);
        return {"four corners `[[x, y, z], ...]`", "finite numbers", corners, ""};
    } else if constexpr (std::is_base_of_v<FontMediaParam, T>) {
        const FontDescription& font = field.Value();
        return {"font `{\"Height\", \"Weight\", \"Italic\", \"Face\"}`", "integers, and the face's name",
                Json{{"Height", font.height}, {"Weight", font.weight}, {"Italic", font.italic},
                     {"Face", Utf8FromWide(font.face)}},
                ""};
    } else if constexpr (std::is_base_of_v<DS_FileLink3, T>) {
        const json_detail::LinkUse use = json_detail::LinkUseOf<T>();
        const bool picture = use.table == EmbeddedTable::Pictures;
        const bool effect = !picture && use.resourceType == MAKEINTRESOURCEW(10);
        const bool sound = use.table == EmbeddedTable::Sounds;
        const std::string what = picture ? "picture (JPEG, PNG, BMP, GIF, TIFF or DDS)"
                                 : effect ? "effect source"
                                 : sound  ? "sound (WAV: 8-, 16-, 24- or 32-bit PCM or 32-bit floating point)"
                                          : "file";
        return {what,
                "a path relative to the description, `{\"Common\": id}`, `{\"Module\": \"x.dll\", \"Id\": id}` "
                "or `{\"Program\": id}`",
                LinkJson(field.Key()), ""};
    } else if constexpr (std::is_base_of_v<EffectMaskKey, T>) {
        // The stored key is a GUID made anew for every effect; a description names the mask picture
        // that the packer keeps under it.
        return {"picture (JPEG, PNG, BMP, GIF, TIFF or DDS): the effect's mask", "a path relative to the description",
                nullptr, "none (not masked)"};
    } else if constexpr (SingleValueParam<T>) {
        return DescribePlain(field.Value(), catalogue);
    } else if constexpr (std::is_same_v<T, ResourceRecord>) {
        return {"file, carried in the document", "a path relative to the description",
                field.path.empty() ? Json(nullptr) : Json(Utf8FromWide(field.path)), ""};
    } else if constexpr (std::is_same_v<T, NamedBlob>) {
        return {"file, carried in the document", "a path relative to the description",
                field.name.empty() ? Json(nullptr) : Json(Utf8FromWide(field.name)), ""};
    } else if constexpr (IsVector<T>::value) {
        typename T::value_type element{};
        if constexpr (OwningPointer<typename T::value_type>::value) {
            using Pointee = typename OwningPointer<typename T::value_type>::Pointee;
            if constexpr (!gw::kReaderFamily<Pointee>) element.reset(new Pointee());
        }
        ValueDescription each = Describe(element, catalogue);
        Json items = Json::array();
        for (auto& item : field) items.push_back(Describe(item, catalogue).value);
        return {"list of: " + each.kind, each.range, items, ""};
    } else if constexpr (OwningPointer<T>::value) {
        using Pointee = typename OwningPointer<T>::Pointee;
        if constexpr (gw::kReaderFamily<Pointee>) {
            std::string kind = "object with `\"Class\"`: one of " + FamilyChoices<Pointee>();
            if constexpr (gw::StreamSection<Pointee>) {
                if (PackableFamily<Pointee>::Classes().count(Pointee::kClassName)) {
                    kind += " (without `\"Class\"`: " + NameOf(Pointee::kClassName) + ")";
                }
            }
            return {kind, "", nullptr, field ? "an object of its own class" : "required"};
        } else if (field) {
            return DescribeSection(*field, catalogue);
        } else {
            Pointee fresh;
            return DescribeSection(fresh, catalogue);
        }
    } else if constexpr (gw::StreamSection<T>) {
        return DescribeSection(field, catalogue);
    } else if constexpr (gw::StreamValue<T>) {
        ValueRecorder recorder;
        field.Write(recorder);
        const size_t count = recorder.values.size();
        Json value = count == 1 ? recorder.values[0] : recorder.values;
        if constexpr (StoredFormNote<T>::kKind != nullptr) {
            return {StoredFormNote<T>::kKind, "integer count, then finite numbers", value, ""};
        }
        if (count == 1) return {recorder.kinds[0], recorder.ranges[0], value, ""};
        std::string kinds;
        for (const std::string& kind : recorder.kinds) kinds += (kinds.empty() ? "" : ", ") + kind;
        return {std::to_string(count) + " values `[...]` in this order: " + kinds, "", value, ""};
    } else {
        static_assert(json_detail::kUnsupported<T>, "no description for this field type");
    }
}

// One level of a class (the class itself or one of its bases): its fields in list order, its
// bases' fields where it names them. Names declared by a more derived level hide the level's own,
// which a description then writes inside an object named after the level.
class ReferenceVisitor {
public:
    static constexpr bool kReading = true;
    int32_t Version() const { return std::numeric_limits<int32_t>::max(); }

    ReferenceVisitor(ClassCatalogue& catalogue, ClassReferenceEntry& entry, std::string level,
                     std::set<std::string> hidden, std::set<std::string> ownNames)
        : catalogue_(&catalogue), entry_(&entry), level_(std::move(level)), hidden_(std::move(hidden)),
          ownNames_(std::move(ownNames)) {}

    template <class T>
    void operator()(const wchar_t* name, T& field, int32_t since = 0) {
        const std::string key = NameOf(name);
        const ValueDescription described = Describe(field, *catalogue_);
        FieldReference reference;
        reference.name = hidden_.count(key) ? level_ + "." + key : key;
        reference.declaredBy = level_;
        reference.kind = described.kind;
        reference.range = described.range;
        reference.defaultValue = described.note.empty() ? JsonText(described.value) : described.note;
        reference.since = since;
        reference.key = key;
        if (const gw::FieldWords* words = FieldWordsFor(entry_->name, level_, key)) {
            reference.label = words->label;
            reference.help = words->help;
            reference.unit = words->unit;
            reference.choices = words->choices;
        }
        entry_->fields.push_back(std::move(reference));
    }

    template <class Base>
    void Section(Base& base, int32_t /*since*/ = 0) {
        std::set<std::string> hidden = hidden_;
        hidden.insert(ownNames_.begin(), ownNames_.end());
        catalogue_->NoteSection(NameOf(Base::kClassName), Base::kCurrentVersion);
        VisitLevel(base, *catalogue_, *entry_, std::move(hidden));
    }

    template <class T>
    static void VisitLevel(T& object, ClassCatalogue& catalogue, ClassReferenceEntry& entry,
                           std::set<std::string> hidden) {
        json_detail::NameCollector collector;
        object.Fields(collector);
        ReferenceVisitor visitor(catalogue, entry, NameOf(T::kClassName), std::move(hidden),
                                 std::move(collector.names));
        object.Fields(visitor);
    }

private:
    ClassCatalogue* catalogue_;
    ClassReferenceEntry* entry_;
    std::string level_;
    std::set<std::string> hidden_;
    std::set<std::string> ownNames_;
};

}  // namespace reference_detail

template <class T>
void ClassCatalogue::Add(T& object) {
    const std::string name = reference_detail::NameOf(T::kClassName);
    if (entries_.count(name)) return;
    NoteSection(name, T::kCurrentVersion);
    // Entered before the walk, so that a class holding itself ends the walk.
    entries_[name] = ClassReferenceEntry{name, T::kCurrentVersion, {}};
    ClassReferenceEntry entry{name, T::kCurrentVersion, {}, ClassWordsFor(name)};
    reference_detail::ReferenceVisitor::VisitLevel(object, *this, entry, {});
    entries_[name] = std::move(entry);
}

}  // namespace gwpack
