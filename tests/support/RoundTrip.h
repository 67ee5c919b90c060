#pragma once
// Round trips through the document stream for tests: write an object, read it back, write the
// copy again, and require the same bytes with nothing left unread.
//
//   EXPECT_TRUE(gwtest::RoundTrips(speed));                 // a parameter, a section, a field
//   EXPECT_TRUE(gwtest::RoundTrips(*layer, [](DS_IOF_Virtual& s) { return ReadLayer(s); }));
//   auto copy = gwtest::ReadBack(speed);                      // the object as read back
//   auto bytes = gwtest::WriteBytes(speed);                   // the stored form, to compare
//   auto value = gwtest::ReadFromBytes<MediaColor>(bytes);    // reading prepared bytes
//
// Objects are written with their own Write when they have one (parameters write their value,
// items their class header and fields), else as a section or a plain field; they are read with
// their own Read, as a section, or as a plain field. Objects read some other way (polymorphic
// reads, readers with extra arguments) pass a read function returning the object or a pointer.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "document/DocumentError.h"
#include "document/FieldList.h"
#include "document/ResourceBuffer.h"
#include "document/StreamReader.h"
#include "document/StreamWriter.h"

namespace gwtest {

using Bytes = std::vector<uint8_t>;

namespace roundtrip_detail {

template <class T>
concept HasOwnWrite = requires(const T& object, DS_IOF_Virtual& stream) { object.Write(stream); };

template <class T>
concept Dereferencable = requires(const T& pointer) { *pointer; static_cast<bool>(pointer); };

template <class T>
void Write(const T& object, DS_IOF_Virtual& stream) {
    if constexpr (Dereferencable<T> && !std::is_same_v<T, std::wstring>) {
        Write(*object, stream);
    } else if constexpr (HasOwnWrite<T>) {
        object.Write(stream);
    } else if constexpr (gw::StreamSection<T>) {
        gw::WriteSection(object, stream);
    } else {
        gw::WriteField(stream, object);
    }
}

template <class T>
void Read(T& object, DS_IOF_Virtual& stream) {
    if constexpr (gw::StreamValue<T>) {
        object.Read(stream);
    } else if constexpr (gw::StreamSection<T>) {
        gw::ReadSection(object, stream);
    } else {
        gw::ReadField(stream, object);
    }
}

// First differing offset of two byte strings, with a few bytes around it in hex.
std::string DescribeDifference(const Bytes& first, const Bytes& second);
std::string HexCode(long code);

}  // namespace roundtrip_detail

template <class T>
Bytes WriteBytes(const T& object) {
    DS_IOF_W writer;
    roundtrip_detail::Write(object, writer);
    return writer.TakeBytes();
}

// Reads one object with read(stream), requiring the bytes to be consumed exactly; the result
// goes to out. Failures come back as a test assertion with the reason.
template <class ReadFn, class Out>
::testing::AssertionResult ReadExactly(const Bytes& bytes, ReadFn read, Out& out) {
    ResourceBuffer buffer(bytes.data(), bytes.size());
    DS_IOF_R<ResourceBuffer> stream(buffer);
    try {
        out = read(stream);
    } catch (HRESULT code) {
        return ::testing::AssertionFailure() << "reading " << bytes.size() << " bytes threw "
                                             << roundtrip_detail::HexCode(code);
    }
    if (stream.Remaining() != 0) {
        return ::testing::AssertionFailure() << "the reader left " << stream.Remaining() << " of "
                                             << bytes.size() << " bytes unread";
    }
    return ::testing::AssertionSuccess();
}

// The object stored in bytes; a failed or incomplete read fails the current test and returns
// a default object.
template <class T>
T ReadFromBytes(const Bytes& bytes) {
    T object{};
    auto read = [](DS_IOF_Virtual& stream) {
        T value{};
        roundtrip_detail::Read(value, stream);
        return value;
    };
    EXPECT_TRUE(ReadExactly(bytes, read, object));
    return object;
}

template <class T, class ReadFn>
::testing::AssertionResult RoundTrips(const T& object, ReadFn read) {
    const Bytes first = WriteBytes(object);
    decltype(read(std::declval<DS_IOF_Virtual&>())) copy{};
    if (auto result = ReadExactly(first, read, copy); !result) return result;
    if constexpr (roundtrip_detail::Dereferencable<decltype(copy)> &&
                  !std::is_same_v<decltype(copy), std::wstring>) {
        if (!copy) return ::testing::AssertionFailure() << "the read returned no object";
    }
    const Bytes second = WriteBytes(copy);
    if (first != second) {
        return ::testing::AssertionFailure() << "writing the copy gave other bytes: "
                                             << roundtrip_detail::DescribeDifference(first, second);
    }
    return ::testing::AssertionSuccess() << first.size() << " bytes";
}

template <class T>
::testing::AssertionResult RoundTrips(const T& object) {
    return RoundTrips(object, [](DS_IOF_Virtual& stream) {
        T value{};
        roundtrip_detail::Read(value, stream);
        return value;
    });
}

// The object after one write and read.
template <class T>
T ReadBack(const T& object) {
    return ReadFromBytes<T>(WriteBytes(object));
}

}  // namespace gwtest
