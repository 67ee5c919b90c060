#pragma once
// The scene description side of the field lists: a visitor that fills an object from a JSON
// object by the names its class declares in Fields(v). Whatever the description leaves out keeps
// the value the class's constructor gave it; a name no class of the section declares is an error.
//
// A class's JSON object holds its own fields and those of its bases side by side:
//     {"Class": "DS_FlowConstructor", "Direction": 270, "Count": 40, "Name": "Drops"}
// A bare name belongs to the most derived class that declares it (as in C++); a base's field
// that a derived class hides is reached through an object named after the base:
//     {"Speed": 120.0, "DS_ViewObjCtrl": {"Speed": 60}}
// Members that are sections of their own (a timeline, a camera) are nested objects; lists are
// arrays; a position that holds one of several classes (a slide's layer, its objects) is an
// object whose "Class" names the class.
//
// One conversion per value type lives here (JsonValues), nothing per class: a class the player
// knows is described in JSON as soon as it lists its fields.

#include <windows.h>
#include <d3dx9math.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "document/DisplayUnits.h"
#include "document/FieldList.h"
#include "document/FileLink.h"
#include "document/LinkKey.h"
#include "effects/MaskKey.h"
#include "params/FontMediaParam.h"
#include "params/MediaColor.h"
#include "params/MediaParamT.h"
#include "params/MediaQuad.h"
#include "params/MediaRectangle.h"
#include "params/MediaSector.h"
#include "tools/EmbeddedFiles.h"
#include "tools/PackError.h"
#include "tools/WideText.h"

namespace gwpack {

using Json = nlohmann::json;

// What every conversion may need: where it is (for messages) and where files go.
struct PackContext {
    PackPlace place;
    EmbeddedFiles* files = nullptr;
};

template <class T> void ApplyJson(const Json& value, T& field, PackContext& context);
template <class T> void ApplyDefault(T& field, PackContext& context);

// The place segment of an array element, "[i]". Appended piece by piece: GCC 12 misreads the
// inlined `"[" + std::string&&` as an overlapping copy and warns (-Wrestrict) at every use.
inline std::string IndexSegment(size_t i) {
    std::string segment(1, '[');
    segment += std::to_string(i);
    segment += ']';
    return segment;
}
template <class T> void ApplySection(const Json& object, T& section, PackContext& context,
                                     const std::set<std::string>& alreadyUsed = {});

// The class reference (ClassReference.h) describes every class registered below.
class ClassCatalogue;
template <class T> void DescribeClass(ClassCatalogue& catalogue);
// The description writer (JsonDescription.h) writes every registered class back.
template <class T, class Root> void RegisterObjectWriter();

// The editor's view of an object's fields (FieldSlots.h) walks the same lists.
struct FieldSlot;
template <class T, class Root> void ListFieldSlots(Root& object, std::vector<FieldSlot>& slots);

// The polymorphic positions: a table per reader family root of the classes the packer can make
// by name (SceneClasses.h fills it).
template <class Root>
class PackableFamily {
public:
    using Make = std::unique_ptr<Root> (*)(const Json& object, PackContext& context);

    static std::map<std::wstring, Make>& Classes() {
        static std::map<std::wstring, Make> classes;
        return classes;
    }

    using Describe = void (*)(ClassCatalogue& catalogue);

    static std::map<std::wstring, Describe>& Descriptions() {
        static std::map<std::wstring, Describe> descriptions;
        return descriptions;
    }

    // By the dynamic type of an object: its class name and the walk of its fields.
    using SlotWalk = void (*)(Root& object, std::vector<FieldSlot>& slots);
    static std::map<std::type_index, SlotWalk>& SlotWalks() {
        static std::map<std::type_index, SlotWalk> walks;
        return walks;
    }
    static std::map<std::type_index, std::wstring>& Names() {
        static std::map<std::type_index, std::wstring> names;
        return names;
    }
    // The document class name of an object of the family, or empty when its class is not registered.
    static std::wstring NameOf(const Root& object) {
        const auto found = Names().find(std::type_index(typeid(object)));
        return found == Names().end() ? std::wstring() : found->second;
    }
};

// Registers class T at the family of Root under its document class name.
template <class T, class Root>
struct PackableClass {
    PackableClass() {
        PackableFamily<Root>::Classes()[T::kClassName] = &Make;
        PackableFamily<Root>::Descriptions()[T::kClassName] = &DescribeClass<T>;
        PackableFamily<Root>::SlotWalks()[std::type_index(typeid(T))] = &ListFieldSlots<T, Root>;
        PackableFamily<Root>::Names()[std::type_index(typeid(T))] = T::kClassName;
        RegisterObjectWriter<T, Root>();
    }

    static std::unique_ptr<Root> Make(const Json& object, PackContext& context) {
        auto made = std::make_unique<T>();
        ApplySection(object, *made, context, {"Class"});
        return made;
    }
};

namespace json_detail {

inline std::string NameOf(const wchar_t* name) { return Utf8FromWide(name); }

// The names a class declares itself (not those of its bases).
class NameCollector {
public:
    static constexpr bool kReading = true;
    int32_t Version() const { return std::numeric_limits<int32_t>::max(); }

    template <class T>
    void operator()(const wchar_t* name, T&, int32_t = 0) {
        names.insert(NameOf(name));
    }
    template <class Base>
    void Section(Base&, int32_t = 0) {}

    std::set<std::string> names;
};

// Which keys of which JSON objects a section has used; the rest are unknown names.
class KeyUse {
public:
    void Track(const Json& object) { used_[&object]; }
    void Use(const Json& object, const std::string& key) { used_[&object].insert(key); }

    // The first key of a tracked object that nothing used, or nothing.
    std::optional<std::string> FirstUnused() const {
        for (const auto& [object, keys] : used_) {
            for (auto item = object->begin(); item != object->end(); ++item) {
                if (!keys.count(item.key())) return item.key();
            }
        }
        return std::nullopt;
    }

private:
    std::map<const Json*, std::set<std::string>> used_;
};

// A JSON object in which a class level looks its names up; names declared by a more derived
// level are not this level's when written bare.
struct Source {
    const Json* object;
    std::set<std::string> hidden;
};

template <class T> void VisitLevel(T& object, std::vector<Source> sources, PackContext& context, KeyUse& use);

class JsonFieldVisitor {
public:
    static constexpr bool kReading = true;

    JsonFieldVisitor(std::vector<Source> sources, std::set<std::string> ownNames, PackContext& context, KeyUse& use)
        : sources_(std::move(sources)), ownNames_(std::move(ownNames)), context_(&context), use_(&use) {}

    // Descriptions state the newest layout.
    int32_t Version() const { return std::numeric_limits<int32_t>::max(); }

    template <class T>
    void operator()(const wchar_t* name, T& field, int32_t /*since*/ = 0) {
        const std::string key = NameOf(name);
        PackPlace::Scope scope(context_->place, key);
        if (const Json* value = Find(key)) {
            ApplyJson(*value, field, *context_);
        } else {
            ApplyDefault(field, *context_);
        }
    }

    template <class Base>
    void Section(Base& base, int32_t /*since*/ = 0) {
        const std::string baseName = NameOf(Base::kClassName);
        std::vector<Source> baseSources;
        // An object named after the base speaks for the base alone, so it comes first.
        for (const Source& source : sources_) {
            if (source.object->contains(baseName)) {
                const Json& explicitObject = (*source.object)[baseName];
                use_->Use(*source.object, baseName);
                PackPlace::Scope scope(context_->place, baseName);
                if (!explicitObject.is_object()) context_->place.Fail("expects an object of the fields of " + baseName);
                use_->Track(explicitObject);
                baseSources.push_back(Source{&explicitObject, {}});
            }
        }
        for (const Source& source : sources_) {
            Source inherited = source;
            inherited.hidden.insert(ownNames_.begin(), ownNames_.end());
            baseSources.push_back(std::move(inherited));
        }
        VisitLevel(base, std::move(baseSources), *context_, *use_);
    }

private:
    const Json* Find(const std::string& key) {
        for (const Source& source : sources_) {
            if (source.hidden.count(key)) continue;
            const auto found = source.object->find(key);
            if (found == source.object->end()) continue;
            use_->Use(*source.object, key);
            return &*found;
        }
        return nullptr;
    }

    std::vector<Source> sources_;
    std::set<std::string> ownNames_;
    PackContext* context_;
    KeyUse* use_;
};

template <class T>
void VisitLevel(T& object, std::vector<Source> sources, PackContext& context, KeyUse& use) {
    static_assert(gw::DeclaresFields<T, JsonFieldVisitor>,
                  "a class must list its fields (Fields) to be described in a scene description");
    NameCollector collector;
    object.Fields(collector);
    JsonFieldVisitor visitor(std::move(sources), std::move(collector.names), context, use);
    object.Fields(visitor);
}

// --- value conversions -------------------------------------------------------------------

template <class T> inline constexpr bool kUnsupported = false;

template <class T> struct IsVector : std::false_type {};
template <class E, class A> struct IsVector<std::vector<E, A>> : std::true_type {};
template <class T> struct OwningPointer : std::false_type {};
template <class P> struct OwningPointer<std::unique_ptr<P>> : std::true_type { using Pointee = P; };
template <class P> struct OwningPointer<std::shared_ptr<P>> : std::true_type { using Pointee = P; };

// The value type of a single-value parameter (MediaParamTB<V> and everything built on it).
template <class V> V ParamValueOf(const MediaParamTB<V>&);
template <class T>
concept SingleValueParam = requires(const T& parameter) { ParamValueOf(parameter); };

inline const char* KindOf(const Json& value) { return value.type_name(); }

template <class Integer>
Integer IntegerFrom(const Json& value, PackContext& context) {
    constexpr auto low = std::numeric_limits<Integer>::min();
    constexpr auto high = std::numeric_limits<Integer>::max();
    const std::string range = "an integer from " + std::to_string(low) + " to " + std::to_string(high);
    if (!value.is_number_integer()) context.place.Fail(std::string("expects ") + range + ", not " + KindOf(value));
    bool inside;
    if (value.is_number_unsigned()) {
        inside = value.get<uint64_t>() <= static_cast<uint64_t>(high);
    } else {
        const int64_t number = value.get<int64_t>();
        inside = (low == 0 ? number >= 0 : number >= static_cast<int64_t>(low)) &&
                 (number < 0 || static_cast<uint64_t>(number) <= static_cast<uint64_t>(high));
    }
    if (!inside) context.place.Fail("value " + value.dump() + " is out of range: expects " + range);
    return value.is_number_unsigned() ? static_cast<Integer>(value.get<uint64_t>())
                                      : static_cast<Integer>(value.get<int64_t>());
}

inline float FloatFrom(const Json& value, PackContext& context) {
    if (!value.is_number()) context.place.Fail(std::string("expects a number, not ") + KindOf(value));
    const double number = value.get<double>();
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
        context.place.Fail("value " + value.dump() + " is out of range for a float");
    }
    return static_cast<float>(number);
}

inline std::wstring TextFrom(const Json& value, PackContext& context) {
    if (!value.is_string()) context.place.Fail(std::string("expects a string, not ") + KindOf(value));
    try {
        return WideFromUtf8(value.get<std::string>());
    } catch (const std::invalid_argument&) {
        context.place.Fail("the text is not valid UTF-8");
    }
}

// A member of a small JSON object ({"x": 1, "y": 2}), converted at its own place.
template <class T>
void ApplyMember(const Json& object, const char* key, T& field, PackContext& context, KeyUse& use) {
    const auto found = object.find(key);
    if (found == object.end()) return;
    use.Use(object, key);
    PackPlace::Scope scope(context.place, key);
    ApplyJson(*found, field, context);
}

inline void RequireObject(const Json& value, const char* what, PackContext& context) {
    if (!value.is_object()) context.place.Fail(std::string("expects ") + what + ", not " + KindOf(value));
}

inline void RejectUnknownMembers(const KeyUse& use, PackContext& context) {
    if (const std::optional<std::string> unknown = use.FirstUnused()) {
        PackPlace::Scope scope(context.place, *unknown);
        context.place.Fail("unknown field (no class of this object declares \"" + *unknown + "\")");
    }
}

// Slides are named in messages by number and name rather than by list position.
template <class E>
constexpr bool IsSlide() {
    if constexpr (OwningPointer<E>::value) {
        using Pointee = typename OwningPointer<E>::Pointee;
        if constexpr (gw::StreamSection<Pointee>) {
            return std::wstring_view(Pointee::kClassName) == L"DS_SlideContainer";
        }
    }
    return false;
}

class SlideScope {
public:
    SlideScope(PackPlace& place, bool active, size_t index, const Json& slide) : place_(place), active_(active) {
        if (!active_) return;
        const auto name = slide.is_object() ? slide.find("Name") : slide.end();
        place_.EnterSlide(index, name != slide.end() && name->is_string() ? name->get<std::string>() : "");
    }
    ~SlideScope() {
        if (active_) place_.LeaveSlide();
    }
    SlideScope(const SlideScope&) = delete;
    SlideScope& operator=(const SlideScope&) = delete;

private:
    PackPlace& place_;
    bool active_;
};

// An array of exactly n elements, each converted at its index.
template <class Each>
void ApplyArray(const Json& value, size_t n, const char* what, PackContext& context, Each each) {
    if (!value.is_array() || value.size() != n) {
        context.place.Fail(std::string("expects ") + what + " (an array of " + std::to_string(n) + ")");
    }
    for (size_t i = 0; i < n; ++i) {
        PackPlace::Scope scope(context.place, IndexSegment(i));
        each(value[i], i);
    }
}

// "#RRGGBB" as one writes colours, stored as 0x00BBGGRR; or the stored number itself.
inline unsigned long ColorFrom(const Json& value, PackContext& context) {
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        // The editor's conversion (DisplayUnits.h), held to the written form: '#' and six digits.
        const std::optional<uint32_t> stored =
            text.size() == 7 && text[0] == '#' ? gw::ParseColour(text) : std::nullopt;
        if (!stored) context.place.Fail("colour \"" + text + "\" is not of the form \"#RRGGBB\"");
        return *stored;
    }
    if (value.is_number_integer()) {
        const unsigned long stored = IntegerFrom<uint32_t>(value, context);
        if (stored > 0xFFFFFF) context.place.Fail("colour " + value.dump() + " is out of range: expects 0 to 0xFFFFFF");
        return stored;
    }
    context.place.Fail(std::string("expects a colour \"#RRGGBB\", not ") + KindOf(value));
}

template <class V>
V PlainValueFrom(const Json& value, PackContext& context) {
    V result{};
    ApplyJson(value, result, context);
    return result;
}

// The files a link names go to the table and resource type of its kind.
struct LinkUse {
    EmbeddedTable table;
    const wchar_t* resourceType;
};

template <class T>
constexpr LinkUse LinkUseOf() {
    if constexpr (std::is_base_of_v<DS_ImageFileLink, T>) {
        return {EmbeddedTable::Pictures, L"DDS"};
    } else if constexpr (std::is_base_of_v<DS_HLSLEffectFile, T>) {
        return {EmbeddedTable::Files, MAKEINTRESOURCEW(10)};  // RT_RCDATA: effect sources
    } else if constexpr (std::is_base_of_v<DS_WaveFileLink, T>) {
        return {EmbeddedTable::Sounds, L"DDS"};
    } else {
        return {EmbeddedTable::Files, L"DDS"};
    }
}

inline EmbeddedFiles& FilesOf(PackContext& context) {
    if (!context.files) context.place.Fail("files cannot be embedded here");
    return *context.files;
}

// Embeds what a link designates: a module resource's bytes; a plain file was embedded when it
// was named; the program's own resources (empty path) are the player's.
inline void EmbedLinked(const LinkKey& key, const LinkUse& use, PackContext& context) {
    if (IsModulePath(key.path)) FilesOf(context).AddModuleResource(key, use.table, use.resourceType, context.place);
}

// "file.png" (relative to the scene), {"Common": id} (common_res.dll), {"Module": "x.dll",
// "Id": id} or {"Program": id} (the player's own resource).
inline LinkKey LinkFrom(const Json& value, const LinkUse& use, PackContext& context) {
    if (value.is_string()) {
        return FilesOf(context).AddFile(value.get<std::string>(), use.table, context.place);
    }
    if (!value.is_object()) {
        context.place.Fail(std::string("expects a file path or {\"Common\": id}, not ") + KindOf(value));
    }
    KeyUse used;
    used.Track(value);
    LinkKey key;
    int32_t id = -1;
    std::wstring module;
    int32_t common = -1;
    int32_t program = -1;
    // A stored identity as it stands (what an unpacked document names without carrying it).
    std::optional<std::wstring> storedPath;
    int64_t storedStamp = 0;
    ApplyMember(value, "Common", common, context, used);
    ApplyMember(value, "Module", module, context, used);
    ApplyMember(value, "Id", id, context, used);
    ApplyMember(value, "Program", program, context, used);
    if (value.contains("Path")) {
        storedPath.emplace();
        ApplyMember(value, "Path", *storedPath, context, used);
        ApplyMember(value, "Stamp", storedStamp, context, used);
    }
    RejectUnknownMembers(used, context);
    const int forms = (common >= 0) + (!module.empty() || id >= 0) + (program >= 0) + storedPath.has_value();
    if (forms != 1) context.place.Fail("expects exactly one of {\"Common\": id}, {\"Module\": name, \"Id\": id}, {\"Program\": id}");
    if (storedPath) {
        key = LinkKey{*storedPath, storedStamp};
    } else if (common >= 0) {
        key = LinkKey{EmbeddedFiles::kCommonModuleName, common};
    } else if (program >= 0) {
        key = LinkKey{L"", program};
    } else {
        if (!IsModulePath(module) || id < 0) context.place.Fail("expects \"Module\": a file name ending in .dll, and \"Id\"");
        key = LinkKey{module, id};
    }
    EmbedLinked(key, use, context);
    return key;
}

// Values of a type known only by its own Read (a field wrapper, a small list): its reads are
// answered in order from the JSON value, a single value or an array of them.
class JsonValueStream final : public DS_IOF_Virtual {
public:
    JsonValueStream(const Json& value, PackContext& context) : context_(&context) {
        if (value.is_array()) {
            for (const auto& item : value) values_.push_back(&item);
        } else {
            values_.push_back(&value);
        }
    }

    void Finish() const {
        if (next_ != values_.size()) {
            context_->place.Fail("expects " + std::to_string(next_) + (next_ == 1 ? " value" : " values") + ", not " +
                                 std::to_string(values_.size()));
        }
    }

    void ReadRecord(ResourceRecord&) override { context_->place.Fail("a file cannot be given here"); }
    void ReadBlob(NamedBlob&) override { context_->place.Fail("a file cannot be given here"); }
    void ReadString(std::wstring& value) override { value = TextFrom(Next(), *context_); }
    void ReadInt64(int64_t& value) override { value = IntegerFrom<int64_t>(Next(), *context_); }
    void ReadFloat(float& value) override { value = FloatFrom(Next(), *context_); }
    void ReadIntPair(POINT& value) override {
        value.x = IntegerFrom<int32_t>(Next(), *context_);
        value.y = IntegerFrom<int32_t>(Next(), *context_);
    }
    void ReadInt(int32_t& value) override { value = IntegerFrom<int32_t>(Next(), *context_); }
    void ReadUInt(uint32_t& value) override { value = IntegerFrom<uint32_t>(Next(), *context_); }
    void ReadChar(char& value) override { value = static_cast<char>(IntegerFrom<int8_t>(Next(), *context_)); }
    void ReadByte(uint8_t& value) override { value = IntegerFrom<uint8_t>(Next(), *context_); }
    void ReadULong(unsigned long& value) override { value = IntegerFrom<uint32_t>(Next(), *context_); }

private:
    const Json& Next() {
        if (next_ >= values_.size()) context_->place.Fail("expects more values than " + std::to_string(values_.size()));
        return *values_[next_++];
    }

    PackContext* context_;
    std::vector<const Json*> values_;
    size_t next_ = 0;
};

}  // namespace json_detail

template <class T>
void ApplyJson(const Json& value, T& field, PackContext& context) {
    using namespace json_detail;
    if constexpr (std::is_same_v<T, bool>) {
        if (value.is_boolean()) {
            field = value.get<bool>();
        } else {
            field = IntegerFrom<uint8_t>(value, context) != 0;
        }
    } else if constexpr (std::is_same_v<T, char>) {
        if (value.is_string() && value.get<std::string>().size() == 1) {
            field = value.get<std::string>()[0];
        } else {
            field = static_cast<char>(IntegerFrom<int8_t>(value, context));
        }
    } else if constexpr (std::is_integral_v<T>) {
        field = IntegerFrom<T>(value, context);
    } else if constexpr (std::is_same_v<T, float>) {
        field = FloatFrom(value, context);
    } else if constexpr (std::is_enum_v<T>) {
        field = static_cast<T>(IntegerFrom<std::underlying_type_t<T>>(value, context));
    } else if constexpr (std::is_same_v<T, std::wstring>) {
        field = TextFrom(value, context);
    } else if constexpr (std::is_same_v<T, POINT>) {
        ApplyArray(value, 2, "a point [x, y]", context, [&](const Json& item, size_t i) {
            (i == 0 ? field.x : field.y) = IntegerFrom<int32_t>(item, context);
        });
    } else if constexpr (std::is_same_v<T, D3DXVECTOR3>) {
        ApplyArray(value, 3, "a vector [x, y, z]", context, [&](const Json& item, size_t i) {
            (i == 0 ? field.x : i == 1 ? field.y : field.z) = FloatFrom(item, context);
        });
    } else if constexpr (std::is_base_of_v<MediaColor, T>) {
        field.Set(ColorFrom(value, context));
    } else if constexpr (std::is_base_of_v<MediaSector, T>) {
        RequireObject(value, "an object {\"Direction\": degrees, \"Spread\": degrees}", context);
        KeyUse use;
        use.Track(value);
        unsigned int direction = field.Direction();
        unsigned int spread = field.Spread();
        ApplyMember(value, "Direction", direction, context, use);
        ApplyMember(value, "Spread", spread, context, use);
        RejectUnknownMembers(use, context);
        field.Set(direction);
        field.spread.Set(spread);
    } else if constexpr (std::is_base_of_v<MediaRectangle, T>) {
        RequireObject(value, "an object {\"Left\", \"Right\", \"Top\", \"Bottom\", \"ExtraX\", \"ExtraY\"}", context);
        KeyUse use;
        use.Track(value);
        ApplyMember(value, "Left", field.left, context, use);
        ApplyMember(value, "Right", field.right, context, use);
        ApplyMember(value, "Top", field.top, context, use);
        ApplyMember(value, "Bottom", field.bottom, context, use);
        ApplyMember(value, "ExtraX", field.extraX, context, use);
        ApplyMember(value, "ExtraY", field.extraY, context, use);
        RejectUnknownMembers(use, context);
    } else if constexpr (std::is_base_of_v<MediaQuad, T>) {
        ApplyArray(value, MediaQuad::kCorners, "four corners [x, y, z]", context,
                   [&](const Json& item, size_t i) { ApplyJson(item, field.corners[i], context); });
    } else if constexpr (std::is_base_of_v<FontMediaParam, T>) {
        RequireObject(value, "an object {\"Height\", \"Weight\", \"Italic\", \"Face\"}", context);
        KeyUse use;
        use.Track(value);
        FontDescription font = field.Value();
        ApplyMember(value, "Height", font.height, context, use);
        ApplyMember(value, "Weight", font.weight, context, use);
        ApplyMember(value, "Italic", font.italic, context, use);
        ApplyMember(value, "Face", font.face, context, use);
        RejectUnknownMembers(use, context);
        field.Set(font);
    } else if constexpr (std::is_base_of_v<DS_FileLink3, T>) {
        field.Assign(LinkFrom(value, LinkUseOf<T>(), context));
    } else if constexpr (std::is_base_of_v<EffectMaskKey, T>) {
        // An effect's mask: a picture file of the scene, kept under a key made for the effect;
        // or, as unpacked documents state it, the effect's own key {"Key": "{GUID}"}.
        if (value.is_object()) {
            KeyUse use;
            use.Track(value);
            std::wstring text;
            ApplyMember(value, "Key", text, context, use);
            RejectUnknownMembers(use, context);
            const std::optional<GUID> key = GuidFromString(text);
            if (!key) context.place.Fail("expects \"Key\": a GUID {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}");
            field.Assign(*key);
            if (context.files) context.files->UseObjectKey(*key);
            return;
        }
        if (!value.is_string()) context.place.Fail(std::string("expects a picture file path, not ") + KindOf(value));
        field.Assign(FilesOf(context).AddObjectPicture(value.get<std::string>(), context.place));
    } else if constexpr (SingleValueParam<T>) {
        using V = decltype(ParamValueOf(field));
        field.Set(PlainValueFrom<V>(value, context));
    } else if constexpr (std::is_same_v<T, ResourceRecord>) {
        // A file carried by value: its bytes and the path it came from. Unpacked documents
        // state what the record held: {"File": "media/x.png", "Path": stored, "Id", "Module"}.
        if (value.is_object()) {
            KeyUse use;
            use.Track(value);
            ResourceRecord record;
            std::wstring wideFile;
            ApplyMember(value, "File", wideFile, context, use);
            const std::string file = Utf8FromWide(wideFile);
            ApplyMember(value, "Path", record.path, context, use);
            ApplyMember(value, "Id", record.id, context, use);
            ApplyMember(value, "Module", record.module, context, use);
            RejectUnknownMembers(use, context);
            if (!file.empty()) {
                PackPlace::Scope scope(context.place, "File");
                auto bytes = FilesOf(context).ReadFile(file, context.place);
                record.size = static_cast<int32_t>(bytes.size());
                if (!bytes.empty()) record.data = RecordBytes::CopyOf(bytes.data(), bytes.size());
            }
            field = std::move(record);
            return;
        }
        const std::wstring path = TextFrom(value, context);
        auto bytes = context.files->ReadFile(value.get<std::string>(), context.place);
        ResourceRecord record;
        record.path = path;
        record.size = static_cast<int32_t>(bytes.size());
        if (!bytes.empty()) {
            record.data = RecordBytes::CopyOf(bytes.data(), bytes.size());
        }
        field = std::move(record);
    } else if constexpr (std::is_same_v<T, NamedBlob>) {
        // The unpacked form: {"File": "media/x.wav", "Name": stored name}.
        if (value.is_object()) {
            KeyUse use;
            use.Track(value);
            NamedBlob blob;
            std::wstring wideFile;
            ApplyMember(value, "File", wideFile, context, use);
            const std::string file = Utf8FromWide(wideFile);
            ApplyMember(value, "Name", blob.name, context, use);
            RejectUnknownMembers(use, context);
            if (!file.empty()) {
                PackPlace::Scope scope(context.place, "File");
                auto bytes = FilesOf(context).ReadFile(file, context.place);
                blob.size = static_cast<int32_t>(bytes.size());
                if (!bytes.empty()) blob.data = RecordBytes::CopyOf(bytes.data(), bytes.size());
            }
            field = std::move(blob);
            return;
        }
        const std::wstring path = TextFrom(value, context);
        auto bytes = context.files->ReadFile(value.get<std::string>(), context.place);
        NamedBlob blob;
        blob.name = path;
        blob.size = static_cast<int32_t>(bytes.size());
        if (!bytes.empty()) {
            blob.data = RecordBytes::CopyOf(bytes.data(), bytes.size());
        }
        field = std::move(blob);
    } else if constexpr (IsVector<T>::value) {
        if (!value.is_array()) context.place.Fail(std::string("expects an array, not ") + KindOf(value));
        T items;
        for (size_t i = 0; i < value.size(); ++i) {
            PackPlace::Scope scope(context.place, IndexSegment(i));
            SlideScope slide(context.place, IsSlide<typename T::value_type>(), i, value[i]);
            items.emplace_back();
            ApplyJson(value[i], items.back(), context);
        }
        field = std::move(items);
    } else if constexpr (OwningPointer<T>::value) {
        using Pointee = typename OwningPointer<T>::Pointee;
        RequireObject(value, "an object", context);
        if constexpr (gw::kReaderFamily<Pointee>) {
            // Without "Class" the family's root class itself is made, where it can be (a plain
            // slide, a plain layer).
            const auto& classes = PackableFamily<Pointee>::Classes();
            const auto named = value.find("Class");
            std::wstring className;
            if constexpr (gw::StreamSection<Pointee>) className = Pointee::kClassName;
            if (named != value.end()) {
                PackPlace::Scope scope(context.place, "Class");
                className = TextFrom(*named, context);
            } else if (!classes.count(className)) {
                context.place.Fail("expects \"Class\": the name of the class to make here");
            }
            const auto make = classes.find(className);
            if (make == classes.end()) {
                PackPlace::Scope scope(context.place, "Class");
                context.place.Fail("unknown class \"" + named->get<std::string>() + "\" at this position");
            }
            field = make->second(value, context);
        } else {
            auto made = std::make_unique<Pointee>();
            ApplySection(value, *made, context);
            field = std::move(made);
        }
    } else if constexpr (gw::StreamSection<T>) {
        ApplySection(value, field, context);
    } else if constexpr (gw::StreamValue<T>) {
        JsonValueStream stream(value, context);
        field.Read(stream);
        stream.Finish();
    } else {
        static_assert(kUnsupported<T>, "no scene-description conversion for this field type");
    }
}

// A field the description leaves out keeps its value; what it contains is still walked, so
// that the files its defaults name are embedded and missing objects are reported.
template <class T>
void ApplyDefault(T& field, PackContext& context) {
    using namespace json_detail;
    if constexpr (std::is_base_of_v<DS_FileLink3, T>) {
        EmbedLinked(field.Key(), LinkUseOf<T>(), context);
    } else if constexpr (std::is_base_of_v<EffectMaskKey, T>) {
        // A key of the packer's numbering instead of a random one: packing stays repeatable.
        if (context.files) field.Assign(context.files->NextObjectKey());
    } else if constexpr (IsVector<T>::value) {
        for (size_t i = 0; i < field.size(); ++i) {
            PackPlace::Scope scope(context.place, IndexSegment(i));
            ApplyDefault(field[i], context);
        }
    } else if constexpr (OwningPointer<T>::value) {
        using Pointee = typename OwningPointer<T>::Pointee;
        if constexpr (gw::kReaderFamily<Pointee>) {
            // Which class belongs here cannot be guessed, and a document cannot hold nothing.
            if (!field) context.place.Fail("missing: give an object with \"Class\"");
        } else {
            if (!field) field.reset(new Pointee());
            ApplySection(Json::object(), *field, context);
        }
    } else if constexpr (gw::StreamSection<T> && !SingleValueParam<T>) {
        ApplySection(Json::object(), field, context);
    }
}

template <class T>
void ApplySection(const Json& object, T& section, PackContext& context, const std::set<std::string>& alreadyUsed) {
    using namespace json_detail;
    RequireObject(object, ("an object of the fields of " + NameOf(T::kClassName)).c_str(), context);
    KeyUse use;
    use.Track(object);
    for (const auto& key : alreadyUsed) use.Use(object, key);
    VisitLevel(section, {Source{&object, {}}}, context, use);
    RejectUnknownMembers(use, context);
}

}  // namespace gwpack

// The reference walks the same lists; each registered class brings its description along.
#include "tools/ClassReference.h"
#include "tools/FieldSlots.h"
#include "tools/JsonDescription.h"
