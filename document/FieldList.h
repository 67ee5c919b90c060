#pragma once
// Field lists: a serialisable class declares its stored fields once, in stream order, and the
// same declaration is run by the reader, the writer and any other walker (the scene packer maps
// documents to JSON by the field names).
//
//   class DS_Example : public DS_Base {
//   public:
//       static constexpr const wchar_t* kClassName = L"DS_Example";
//       static constexpr int32_t kCurrentVersion = 2;
//
//       template <class V>
//       void Fields(V& v) {
//           v.Section(static_cast<DS_Base&>(*this));  // the base's own section, own header
//           v(L"Speed", speed_);
//           v(L"Tint", tint_, 2);                     // stored from version 2 on
//           v(L"Timeline", timeline_);                // a member section: header + its fields
//       }
//       void Write(DS_IOF_Virtual& s) const override { gw::WriteSection(*this, s); }
//   };
//
//   gw::ReadBody(object, stream, version)   what a reader factory runs after the class header
//   gw::ReadSection(object, stream)         a section at a fixed position: header, then body
//   gw::WriteSection(object, stream)        header with kClassName/kCurrentVersion, then body
//
// Field types: int32_t, uint32_t, unsigned long, int64_t, float, POINT, char, uint8_t, bool
// (a byte), std::wstring, ResourceRecord, NamedBlob and enums (as their underlying type) use
// the stream operation of their encoding. A type with `void Read(DS_IOF_Virtual&)` and
// `void Write(DS_IOF_Virtual&) const` (the parameter types) is read and written through them.
// A type with kClassName/kCurrentVersion is a nested section. std::vector<E> is an int count
// followed by the elements. Pointers to a reader family root (see ReaderRegistry.h) are read
// polymorphically by class name; other owning pointers hold a fixed-type section.
//
// The reader honours the stored version (a field or section given `since` k is read only when
// the stored version is at least k); the writer always writes everything, as the current
// version. A class whose older layouts need converting declares its own
//     void ReadBody(DS_IOF_Virtual& stream, int32_t version);
// which converts and runs `gw::FieldReader fields(stream, version); Fields(fields);` (or reads
// by hand); gw::ReadBody then uses it. `void WriteBody(DS_IOF_Virtual&) const` likewise
// replaces the list on the write side. Only members declared by the class itself count, so a
// derived class never silently runs its base's list.
//
// A visitor is any class with operator()(name, field, since) and Section(base, since); it may
// test V::kReading to tell reading from writing where a list must differ.

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "document/ClassHeader.h"
#include "document/DocumentError.h"
#include "document/Stream.h"

class DS_ABObj_Constructor;
class DS_2D_Light;
class DS_SlideContainer;

namespace gw {

class FieldReader;
class FieldWriter;

// Types whose own members read and write their stored value (parameters).
template <class T>
concept StreamValue = requires(T& value, const T& constant, DS_IOF_Virtual& stream) {
    value.Read(stream);
    constant.Write(stream);
};

// Types stored as a section of their own, with a class header.
template <class T>
concept StreamSection = requires {
    { T::kClassName } -> std::convertible_to<const wchar_t*>;
    { T::kCurrentVersion } -> std::convertible_to<int32_t>;
};

// Roots of the polymorphic reader families (ReaderRegistry.h): a pointer to one of them is read
// by class name. Declared here so that no field list can see a root as a plain section.
template <class Base>
inline constexpr bool kReaderFamily = false;
template <>
inline constexpr bool kReaderFamily<DS_ABObj_Constructor> = true;
template <>
inline constexpr bool kReaderFamily<DS_2D_Light> = true;
template <>
inline constexpr bool kReaderFamily<DS_SlideContainer> = true;

template <class T>
concept DeclaresReadBody = requires { &T::ReadBody; } &&
    std::is_same_v<decltype(&T::ReadBody), void (T::*)(DS_IOF_Virtual&, int32_t)>;

template <class T>
concept DeclaresWriteBody = requires { &T::WriteBody; } &&
    std::is_same_v<decltype(&T::WriteBody), void (T::*)(DS_IOF_Virtual&) const>;

template <class T, class V>
concept DeclaresFields = requires { &T::template Fields<V>; } &&
    std::is_same_v<decltype(&T::template Fields<V>), void (T::*)(V&)>;

template <class T> void ReadBody(T& object, DS_IOF_Virtual& stream, int32_t version);
template <class T> void WriteBody(const T& object, DS_IOF_Virtual& stream);
template <class T> void ReadSection(T& object, DS_IOF_Virtual& stream);
template <class T> void WriteSection(const T& object, DS_IOF_Virtual& stream);
template <class T> void ReadField(DS_IOF_Virtual& stream, T& field);
template <class T> void WriteField(DS_IOF_Virtual& stream, const T& field);

// Reads an object of a reader family by its class name (ReaderRegistry.h).
template <class Base> std::unique_ptr<Base> ReadPolymorphic(DS_IOF_Virtual& stream);

class FieldReader {
public:
    static constexpr bool kReading = true;

    FieldReader(DS_IOF_Virtual& stream, int32_t version) : stream_(&stream), version_(version) {}

    int32_t Version() const { return version_; }
    DS_IOF_Virtual& Stream() const { return *stream_; }

    template <class T>
    void operator()(const wchar_t* /*name*/, T& field, int32_t since = 0) {
        if (version_ >= since) ReadField(*stream_, field);
    }

    template <class Base>
    void Section(Base& base, int32_t since = 0) {
        if (version_ >= since) ReadSection(base, *stream_);
    }

private:
    DS_IOF_Virtual* stream_;
    int32_t version_;
};

class FieldWriter {
public:
    static constexpr bool kReading = false;

    explicit FieldWriter(DS_IOF_Virtual& stream) : stream_(&stream) {}

    DS_IOF_Virtual& Stream() const { return *stream_; }

    template <class T>
    void operator()(const wchar_t* /*name*/, const T& field, int32_t /*since*/ = 0) {
        WriteField(*stream_, field);
    }

    template <class Base>
    void Section(const Base& base, int32_t /*since*/ = 0) {
        WriteSection(base, *stream_);
    }

private:
    DS_IOF_Virtual* stream_;
};

namespace detail {

template <class T> struct IsVector : std::false_type {};
template <class E, class A> struct IsVector<std::vector<E, A>> : std::true_type {};

template <class T> struct OwningPointer : std::false_type {};
template <class P> struct OwningPointer<std::unique_ptr<P>> : std::true_type { using Pointee = P; };
template <class P> struct OwningPointer<std::shared_ptr<P>> : std::true_type { using Pointee = P; };

template <class T> inline constexpr bool kUnsupported = false;

// A list count: negative counts cannot come from a writer.
inline int32_t ReadCount(DS_IOF_Virtual& stream) {
    int32_t count = 0;
    stream.ReadInt(count);
    if (count < 0) ThrowDocumentUnreadable();
    return count;
}

inline void WriteCount(DS_IOF_Virtual& stream, size_t count) {
    if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        throw std::length_error("list too long for a scene document");
    }
    stream.WriteInt(static_cast<int32_t>(count));
}

}  // namespace detail

template <class T>
void ReadBody(T& object, DS_IOF_Virtual& stream, int32_t version) {
    if constexpr (DeclaresReadBody<T>) {
        object.ReadBody(stream, version);
    } else if constexpr (DeclaresFields<T, FieldReader>) {
        FieldReader reader(stream, version);
        object.Fields(reader);
    } else {
        static_assert(detail::kUnsupported<T>, "the class declares neither Fields nor ReadBody");
    }
}

template <class T>
void WriteBody(const T& object, DS_IOF_Virtual& stream) {
    if constexpr (DeclaresWriteBody<T>) {
        object.WriteBody(stream);
    } else if constexpr (DeclaresFields<T, FieldWriter>) {
        FieldWriter writer(stream);
        // The writer only reads the fields; Fields is one non-const list for both directions.
        const_cast<T&>(object).Fields(writer);
    } else {
        static_assert(detail::kUnsupported<T>, "the class declares neither Fields nor WriteBody");
    }
}

template <class T>
void ReadSection(T& object, DS_IOF_Virtual& stream) {
    const ClassHeader header = ReadClassHeader(stream);
    ReadBody(object, stream, header.version);
}

template <class T>
void WriteSection(const T& object, DS_IOF_Virtual& stream) {
    WriteClassHeader(stream, T::kClassName, T::kCurrentVersion);
    WriteBody(object, stream);
}

template <class T>
void ReadField(DS_IOF_Virtual& stream, T& field) {
    if constexpr (std::is_same_v<T, bool>) {
        uint8_t stored = 0;
        stream.ReadByte(stored);
        field = stored != 0;
    } else if constexpr (std::is_same_v<T, int32_t>) {
        stream.ReadInt(field);
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        stream.ReadUInt(field);
    } else if constexpr (std::is_same_v<T, unsigned long>) {
        stream.ReadULong(field);
    } else if constexpr (std::is_same_v<T, int64_t>) {
        stream.ReadInt64(field);
    } else if constexpr (std::is_same_v<T, float>) {
        stream.ReadFloat(field);
    } else if constexpr (std::is_same_v<T, POINT>) {
        stream.ReadIntPair(field);
    } else if constexpr (std::is_same_v<T, char>) {
        stream.ReadChar(field);
    } else if constexpr (std::is_same_v<T, uint8_t>) {
        stream.ReadByte(field);
    } else if constexpr (std::is_same_v<T, std::wstring>) {
        stream.ReadString(field);
    } else if constexpr (std::is_same_v<T, ResourceRecord>) {
        stream.ReadRecord(field);
    } else if constexpr (std::is_same_v<T, NamedBlob>) {
        stream.ReadBlob(field);
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> stored{};
        ReadField(stream, stored);
        field = static_cast<T>(stored);
    } else if constexpr (StreamValue<T>) {
        field.Read(stream);
    } else if constexpr (detail::IsVector<T>::value) {
        // Grown one element at a time: a hostile count runs into the end of the document
        // instead of reserving memory for it.
        const int32_t count = detail::ReadCount(stream);
        T items;
        for (int32_t i = 0; i < count; ++i) {
            items.emplace_back();
            ReadField(stream, items.back());
        }
        field = std::move(items);
    } else if constexpr (detail::OwningPointer<T>::value) {
        using Pointee = typename detail::OwningPointer<T>::Pointee;
        if constexpr (kReaderFamily<Pointee>) {
            field = ReadPolymorphic<Pointee>(stream);
        } else {
            auto object = std::make_unique<Pointee>();
            ReadSection(*object, stream);
            field = std::move(object);
        }
    } else if constexpr (StreamSection<T>) {
        ReadSection(field, stream);
    } else {
        static_assert(detail::kUnsupported<T>, "no stream encoding for this field type");
    }
}

template <class T>
void WriteField(DS_IOF_Virtual& stream, const T& field) {
    if constexpr (std::is_same_v<T, bool>) {
        const uint8_t stored = field ? 1 : 0;
        stream.WriteByte(stored);
    } else if constexpr (std::is_same_v<T, int32_t>) {
        stream.WriteInt(field);
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        stream.WriteUInt(field);
    } else if constexpr (std::is_same_v<T, unsigned long>) {
        stream.WriteULong(field);
    } else if constexpr (std::is_same_v<T, int64_t>) {
        stream.WriteInt64(field);
    } else if constexpr (std::is_same_v<T, float>) {
        stream.WriteFloat(field);
    } else if constexpr (std::is_same_v<T, POINT>) {
        stream.WriteIntPair(field);
    } else if constexpr (std::is_same_v<T, char>) {
        stream.WriteChar(field);
    } else if constexpr (std::is_same_v<T, uint8_t>) {
        stream.WriteByte(field);
    } else if constexpr (std::is_same_v<T, std::wstring>) {
        stream.WriteString(field);
    } else if constexpr (std::is_same_v<T, ResourceRecord>) {
        stream.WriteRecord(field);
    } else if constexpr (std::is_same_v<T, NamedBlob>) {
        stream.WriteBlob(field);
    } else if constexpr (std::is_enum_v<T>) {
        const auto stored = static_cast<std::underlying_type_t<T>>(field);
        WriteField(stream, stored);
    } else if constexpr (StreamValue<T>) {
        field.Write(stream);
    } else if constexpr (detail::IsVector<T>::value) {
        detail::WriteCount(stream, field.size());
        for (const auto& item : field) WriteField(stream, item);
    } else if constexpr (detail::OwningPointer<T>::value) {
        using Pointee = typename detail::OwningPointer<T>::Pointee;
        // An empty entry has no stored form; writing nothing would shift the rest.
        if (!field) throw std::logic_error("an empty object cannot be written to a scene document");
        if constexpr (kReaderFamily<Pointee>) {
            field->Write(stream);  // the object's own class header selects its reader
        } else {
            WriteSection(*field, stream);
        }
    } else if constexpr (StreamSection<T>) {
        WriteSection(field, stream);
    } else {
        static_assert(detail::kUnsupported<T>, "no stream encoding for this field type");
    }
}

}  // namespace gw

// The registries belong to every field list that holds polymorphic objects.
#include "document/ReaderRegistry.h"
