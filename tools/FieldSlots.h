#pragma once
// The fields of one object as an editor shows them: every value of its field list, bases and
// member sections included, each with the kind of control it needs, its accepted range, its
// value as a description writes it, a way to set it from such a value (the packer's own
// conversion, so the editor accepts exactly what a description may say) and its stored bytes
// (so an edit can be taken back exactly). The walk runs the same Fields(v) lists as the packer
// and the class reference; nothing is declared per class.
//
// Included at the end of JsonFields.h: PackableClass registers each class's slot walk.

#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "document/ResourceBuffer.h"
#include "document/StreamReader.h"
#include "document/StreamWriter.h"
#include "scene/NotifyingField.h"
#include "tools/JsonFields.h"

namespace gwpack {

// From ClassReference.h, which may be read after this header (both end JsonFields.h).
namespace reference_detail {
struct ValueDescription;
template <class T> ValueDescription Describe(T& field, ClassCatalogue& catalogue);
}  // namespace reference_detail

// The control a field needs.
enum class FieldKind {
    Integer,    // an integer within [low, high]
    Number,     // a finite float
    Switch,     // true or false
    Character,  // one character
    Text,
    Colour,     // "#RRGGBB"
    Point,      // [x, y]
    Vector,     // [x, y, z]
    Sector,     // {"Direction", "Spread"}
    Rectangle,  // {"Left", "Right", "Top", "Bottom", "ExtraX", "ExtraY"}
    Quad,       // four corners [x, y, z]
    Font,       // {"Height", "Weight", "Italic", "Face"}
    Duration,   // stored in hundredths of a second, shown in seconds
    Picture,    // a picture link: a file, or a common resource by id
    Sound,      // a WAV file link
    Effect,     // an effect source link
    Mesh,       // a mesh link
    Mask,       // an effect's mask picture
    File,       // a file carried by value in the document
    Pictures,   // a list of picture links
    List,       // a list of plain values (numbers, texts)
    Values,     // anything else: the JSON form as text
};

struct FieldSlot {
    std::string name;        // as a description writes it; "Timeline.FadeIn" inside a member section
    std::string declaredBy;  // the class whose field list declares it
    FieldKind kind = FieldKind::Values;
    int64_t low = 0;         // Integer: the accepted range
    int64_t high = 0;
    std::function<Json()> value;
    // Throws PackError (through context.place) when the value is not accepted.
    std::function<void(const Json&, PackContext&)> apply;
    std::function<std::vector<uint8_t>()> stored;
    std::function<void(const std::vector<uint8_t>&)> restore;
    // The link a picture, sound, effect or mesh field names (for marking missing files).
    std::function<LinkKey()> link;
    // The links of a list of pictures, one per entry in the list's order.
    std::function<std::vector<LinkKey>()> links;
    // The field itself, inside its object: slots outlive the walk that made them.
    const void* address = nullptr;
};

namespace slot_detail {

using json_detail::IsVector;
using json_detail::NameOf;
using json_detail::OwningPointer;
using json_detail::SingleValueParam;

template <class T> struct NotifyingWrapper : std::false_type {};
template <class P> struct NotifyingWrapper<SetWhenReadField<P>> : std::true_type {};

template <class T>
std::vector<uint8_t> StoredBytes(const T& field) {
    DS_IOF_W stream;
    gw::WriteField(stream, field);
    return stream.TakeBytes();
}

template <class T>
void RestoreBytes(T& field, const std::vector<uint8_t>& bytes) {
    ResourceBuffer buffer(bytes.data(), bytes.size());
    DS_IOF_R<ResourceBuffer> stream(buffer);
    gw::ReadField(stream, field);
}

template <class Integer>
void SetRange(FieldSlot& slot) {
    slot.kind = FieldKind::Integer;
    slot.low = static_cast<int64_t>(std::numeric_limits<Integer>::min());
    const auto high = static_cast<uint64_t>(std::numeric_limits<Integer>::max());
    slot.high = high > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                    ? std::numeric_limits<int64_t>::max()
                    : static_cast<int64_t>(high);
}

// The kind of a value type, as the packer's conversions take it.
template <class T>
void SetKind(FieldSlot& slot) {
    if constexpr (std::is_same_v<T, bool>) {
        slot.kind = FieldKind::Switch;
    } else if constexpr (std::is_same_v<T, char>) {
        slot.kind = FieldKind::Character;
    } else if constexpr (std::is_integral_v<T>) {
        SetRange<T>(slot);
    } else if constexpr (std::is_same_v<T, float>) {
        slot.kind = FieldKind::Number;
    } else if constexpr (std::is_enum_v<T>) {
        SetRange<std::underlying_type_t<T>>(slot);
    } else if constexpr (std::is_same_v<T, std::wstring>) {
        slot.kind = FieldKind::Text;
    } else if constexpr (std::is_same_v<T, POINT>) {
        slot.kind = FieldKind::Point;
    } else if constexpr (std::is_same_v<T, D3DXVECTOR3>) {
        slot.kind = FieldKind::Vector;
    } else if constexpr (std::is_base_of_v<MediaColor, T>) {
        slot.kind = FieldKind::Colour;
    } else if constexpr (std::is_base_of_v<MediaSector, T>) {
        slot.kind = FieldKind::Sector;
    } else if constexpr (std::is_base_of_v<MediaRectangle, T>) {
        slot.kind = FieldKind::Rectangle;
    } else if constexpr (std::is_base_of_v<MediaQuad, T>) {
        slot.kind = FieldKind::Quad;
    } else if constexpr (std::is_base_of_v<FontMediaParam, T>) {
        slot.kind = FieldKind::Font;
    } else if constexpr (std::is_base_of_v<TimeParam, T>) {
        slot.kind = FieldKind::Duration;
        SetRange<unsigned int>(slot);
        slot.kind = FieldKind::Duration;
    } else if constexpr (std::is_base_of_v<DS_ImageFileLink, T>) {
        slot.kind = FieldKind::Picture;
    } else if constexpr (std::is_base_of_v<DS_HLSLEffectFile, T>) {
        slot.kind = FieldKind::Effect;
    } else if constexpr (std::is_base_of_v<DS_MeshFile, T>) {
        slot.kind = FieldKind::Mesh;
    } else if constexpr (std::is_base_of_v<DS_FileLink3, T>) {
        slot.kind = FieldKind::Sound;
    } else if constexpr (std::is_base_of_v<EffectMaskKey, T>) {
        slot.kind = FieldKind::Mask;
    } else if constexpr (SingleValueParam<T>) {
        using V = decltype(json_detail::ParamValueOf(std::declval<const T&>()));
        SetKind<V>(slot);
    } else if constexpr (std::is_same_v<T, ResourceRecord> || std::is_same_v<T, NamedBlob>) {
        slot.kind = FieldKind::File;
    } else if constexpr (IsVector<T>::value) {
        using Element = typename T::value_type;
        if constexpr (std::is_base_of_v<DS_ImageFileLink, Element>) {
            slot.kind = FieldKind::Pictures;
        } else if constexpr (std::is_arithmetic_v<Element> || std::is_same_v<Element, std::wstring>) {
            slot.kind = FieldKind::List;
        } else {
            slot.kind = FieldKind::Values;
        }
    } else {
        slot.kind = FieldKind::Values;
    }
}

class SlotVisitor {
public:
    static constexpr bool kReading = true;
    int32_t Version() const { return std::numeric_limits<int32_t>::max(); }

    SlotVisitor(std::vector<FieldSlot>& slots, std::string prefix, std::string level, std::set<std::string> hidden,
                std::set<std::string> ownNames)
        : slots_(&slots), prefix_(std::move(prefix)), level_(std::move(level)), hidden_(std::move(hidden)),
          ownNames_(std::move(ownNames)) {}

    template <class T>
    void operator()(const wchar_t* name, T& field, int32_t /*since*/ = 0) {
        const std::string key = NameOf(name);
        const std::string shown = prefix_ + (hidden_.count(key) ? level_ + "." + key : key);
        if constexpr (NotifyingWrapper<T>::value) {
            // A wrapper made for this walk only (it notifies when read): the slot keeps the
            // parameter it wraps, which lives with the object.
            AddLeaf(shown, field.Parameter());
        } else if constexpr (OwningPointer<T>::value) {
            using Pointee = typename OwningPointer<T>::Pointee;
            // A slide's layer and objects are the editor's structure, not properties.
            if constexpr (!gw::kReaderFamily<Pointee>) {
                if (!field) field.reset(new Pointee());
                Walk(*field, *slots_, shown + ".");
            }
        } else if constexpr (IsVector<T>::value) {
            using Element = typename T::value_type;
            if constexpr (OwningPointer<Element>::value) {
                using Pointee = typename OwningPointer<Element>::Pointee;
                if constexpr (!gw::kReaderFamily<Pointee>) {
                    for (size_t i = 0; i < field.size(); ++i) {
                        if (!field[i]) field[i].reset(new Pointee());
                        Walk(*field[i], *slots_, shown + IndexSegment(i) + ".");
                    }
                }
            } else if constexpr (gw::StreamSection<Element> && !SingleValueParam<Element>) {
                for (size_t i = 0; i < field.size(); ++i) Walk(field[i], *slots_, shown + IndexSegment(i) + ".");
            } else {
                AddLeaf(shown, field);
            }
        } else if constexpr (gw::StreamSection<T> && !SingleValueParam<T> && !std::is_base_of_v<MediaParam, T>) {
            Walk(field, *slots_, shown + ".");
        } else {
            AddLeaf(shown, field);
        }
    }

    template <class Base>
    void Section(Base& base, int32_t /*since*/ = 0) {
        std::set<std::string> hidden = hidden_;
        hidden.insert(ownNames_.begin(), ownNames_.end());
        VisitLevel(base, *slots_, prefix_, std::move(hidden));
    }

    template <class T>
    static void VisitLevel(T& object, std::vector<FieldSlot>& slots, const std::string& prefix,
                           std::set<std::string> hidden) {
        json_detail::NameCollector collector;
        object.Fields(collector);
        SlotVisitor visitor(slots, prefix, NameOf(T::kClassName), std::move(hidden), std::move(collector.names));
        object.Fields(visitor);
    }

    // A member section's fields, under its own name.
    template <class T>
    static void Walk(T& section, std::vector<FieldSlot>& slots, const std::string& prefix) {
        VisitLevel(section, slots, prefix, {});
    }

private:
    template <class T>
    void AddLeaf(const std::string& shown, T& field) {
        FieldSlot slot;
        slot.name = shown;
        slot.declaredBy = level_;
        SetKind<T>(slot);
        T* address = &field;
        slot.address = address;
        slot.value = [address]() -> Json {
            if constexpr (std::is_base_of_v<EffectMaskKey, T>) {
                return nullptr;
            } else {
                ClassCatalogue scratch;
                return reference_detail::Describe(*address, scratch).value;
            }
        };
        slot.apply = [address](const Json& value, PackContext& context) { ApplyJson(value, *address, context); };
        slot.stored = [address] { return StoredBytes(*address); };
        slot.restore = [address](const std::vector<uint8_t>& bytes) { RestoreBytes(*address, bytes); };
        if constexpr (std::is_base_of_v<DS_FileLink3, T>) {
            slot.link = [address] { return address->Key(); };
        }
        if constexpr (IsVector<T>::value) {
            if constexpr (std::is_base_of_v<DS_FileLink3, typename T::value_type>) {
                slot.links = [address] {
                    std::vector<LinkKey> keys;
                    for (const auto& entry : *address) keys.push_back(entry.Key());
                    return keys;
                };
            }
        }
        slots_->push_back(std::move(slot));
    }

    std::vector<FieldSlot>* slots_;
    std::string prefix_;
    std::string level_;
    std::set<std::string> hidden_;
    std::set<std::string> ownNames_;
};

}  // namespace slot_detail

// The slots of an object of class T (registered by PackableClass; callers with a family root
// find it through PackableFamily<Root>::SlotsOf).
template <class T, class Root>
void ListFieldSlots(Root& object, std::vector<FieldSlot>& slots) {
    slot_detail::SlotVisitor::VisitLevel(static_cast<T&>(object), slots, "", {});
}

// The slots of an object of a registered family; empty when its class is not registered.
template <class Root>
std::vector<FieldSlot> FieldSlotsOf(Root& object) {
    std::vector<FieldSlot> slots;
    const auto& walks = PackableFamily<Root>::SlotWalks();
    const auto found = walks.find(std::type_index(typeid(object)));
    if (found != walks.end()) found->second(object, slots);
    return slots;
}

}  // namespace gwpack
