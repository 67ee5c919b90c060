/*
 * Checks the byte layout that DS_IOF_R reads and DS_IOF_W writes, down to how many bytes a value
 * takes. Expected streams are built by hand from Concat, Int32, Utf16 and literal bytes, so reader
 * and writer are held to a fixed layout and not just to each other. Several tests go through
 * Consumed, which puts a ResourceBuffer and a DS_IOF_R over the bytes and reduces the outcome to
 * one number. Fields lie back to back, so reads must follow the order of the writes, and one wrong
 * length would shift whatever comes after it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/ResourceBuffer.h"
#include "document/StreamReader.h"
#include "document/StreamWriter.h"
#include "host/SaverErrors.h"
#include "tests/support/RoundTrip.h"

namespace {

using gwtest::Bytes;

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Copies the units as they lie in memory, without a length or terminator. The factor 2 relies on
// the 2-byte wchar_t of Windows; the callers put the string header in front themselves.
Bytes Utf16(const std::wstring& text) {
    Bytes bytes(text.size() * 2);
    std::memcpy(bytes.data(), text.data(), bytes.size());
    return bytes;
}

// Takes the bytes in the machine's own order, which is little-endian on Windows: 300 becomes 2C 01
// 00 00.
Bytes Int32(int32_t value) {
    Bytes bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

// Runs read over bytes; returns how many bytes it consumed, or -1 when it threw the
// document-unreadable code (any other exception fails the test).
template <class Read>
long long Consumed(const Bytes& bytes, Read read) {
    ResourceBuffer buffer(bytes.data(), bytes.size());
    DS_IOF_R<ResourceBuffer> stream(buffer);
    try {
        read(stream);
    } catch (HRESULT code) {
        EXPECT_EQ(code, SAVER_E_MEDIANOTFOUND);
        return -1;
    }
    // What the stream has not taken yet is subtracted from the total, so a value followed by
    // unread bytes gives less than bytes.size().
    return static_cast<long long>(bytes.size() - stream.Remaining());
}

struct StringCase {
    const char* label;
    Bytes stored;
    std::wstring expected;
    // Counts header and units together: seven units behind a 4-byte header give 4 + 14 = 18.
    long long consumed;
};

// After three marker bytes comes a one-byte length. FF there means a 16-bit length follows, and
// FFFF in that means a 32-bit one follows, so the headers are 4, 6 or 10 bytes long. For example
// FF 2C 01 is 0x012C = 300 units. The marker bytes may have other values, and a 0 unit ends the
// text although all stored units are still consumed, as in 4 + 8 = 12 bytes for a text of two
// units.
TEST(StreamString, ReadsEveryLengthForm) {
    const std::wstring w300(300, L'x'), w255(255, L'y'), w65535(65535, L'z');
    const StringCase cases[] = {
        {"seven units", Concat({{0xFF, 0xFE, 0xFF, 0x07}, Utf16(L"Slide 1")}), L"Slide 1", 18},
        {"empty", {0xFF, 0xFE, 0xFF, 0x00}, L"", 4},
        {"300 units, 16-bit length", Concat({{0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}, Utf16(w300)}), w300, 606},
        {"255 units, 16-bit length", Concat({{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}, Utf16(w255)}), w255, 6 + 510},
        {"65535 units, 32-bit length",
         Concat({{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}, Utf16(w65535)}), w65535,
         10 + 131070},
        {"other marker bytes", Concat({{0x00, 0x12, 0x34, 0x02}, Utf16(L"ab")}), L"ab", 8},
        {"0 unit inside cuts the text", Concat({{0xFF, 0xFE, 0xFF, 0x04}, Utf16(std::wstring(L"ab\0cd", 4))}),
         L"ab", 12},
        {"0 unit first", Concat({{0xFF, 0xFE, 0xFF, 0x02}, Utf16(std::wstring(L"\0a", 2))}), L"", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Starts non-empty so that the cases expecting an empty text prove that the read replaced
        // the old one.
        std::wstring text = L"previous";
        EXPECT_EQ(Consumed(c.stored, [&](DS_IOF_Virtual& s) { s.ReadString(text); }), c.consumed);
        EXPECT_EQ(text, c.expected);
    }
}

// The lengths sit on both sides of each switch. 254 is the last to fit one byte, because FF is
// taken as the sign for a longer form, and 65534 is the last to fit 16 bits for the same reason.
// 70000 is 0x00011170, stored as 70 11 01 00.
TEST(StreamString, WriterUsesShortestForm) {
    const struct {
        size_t length;
        Bytes head;
    } cases[] = {
        {0, {0xFF, 0xFE, 0xFF, 0x00}},
        {7, {0xFF, 0xFE, 0xFF, 0x07}},
        {254, {0xFF, 0xFE, 0xFF, 0xFE}},
        {255, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
        {300, {0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}},
        {65534, {0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF}},
        {65535, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::wstring text(c.length, L'q');
        DS_IOF_W writer;
        writer.WriteString(text);
        const Bytes expected = Concat({c.head, Utf16(text)});
        EXPECT_EQ(writer.Bytes(), expected);
        EXPECT_EQ(gwtest::ReadFromBytes<std::wstring>(writer.Bytes()), text);
    }
}

// The eight values fill 34 bytes with no padding between them. Negative numbers are stored in
// two's complement, so -2 is FE FF FF FF, and 1.5f has the bits 0x3FC00000, stored as 00 00 C0 3F.
// An int pair is x followed by y.
TEST(StreamPrimitives, LittleEndianLayoutBothWays) {
    DS_IOF_W writer;
    writer.WriteInt(-2);
    writer.WriteUInt(0x01020304u);
    writer.WriteULong(0xA0B0C0D0ul);
    writer.WriteInt64(0x0102030405060708ll);
    writer.WriteFloat(1.5f);
    writer.WriteIntPair(POINT{-1, 7});
    writer.WriteChar('Q');
    writer.WriteByte(0xAB);
    const Bytes expected = {0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xD0, 0xC0, 0xB0, 0xA0,
                            0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0xC0, 0x3F,
                            0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x00, 0x00, 0x00, 'Q',  0xAB};
    // The same literal bytes feed the reads below, so a mistake shared by writer and reader cannot
    // cancel out.
    ASSERT_EQ(writer.Bytes(), expected);

    int32_t i = 0;
    uint32_t u = 0;
    unsigned long ul = 0;
    int64_t i64 = 0;
    float f = 0;
    POINT p{};
    char c = 0;
    uint8_t b = 0;
    EXPECT_EQ(Consumed(expected,
                       [&](DS_IOF_Virtual& s) {
                           s.ReadInt(i);
                           s.ReadUInt(u);
                           s.ReadULong(ul);
                           s.ReadInt64(i64);
                           s.ReadFloat(f);
                           s.ReadIntPair(p);
                           s.ReadChar(c);
                           s.ReadByte(b);
                       }),
              static_cast<long long>(expected.size()));
    EXPECT_EQ(i, -2);
    EXPECT_EQ(u, 0x01020304u);
    EXPECT_EQ(ul, 0xA0B0C0D0ul);
    EXPECT_EQ(i64, 0x0102030405060708ll);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(p.x, -1);
    EXPECT_EQ(p.y, 7);
    EXPECT_EQ(c, 'Q');
    EXPECT_EQ(b, 0xAB);
}

TEST(StreamRecord, ReadsFieldsInOrderAndCopiesBytes) {
    // The order is id, module, size, the raw bytes, then path. 0x0E is the 14 units of the module
    // name, and the whole record takes 4 + 32 + 4 + 3 + 16 = 59 bytes.
    const Bytes stored = Concat({Int32(40), {0xFF, 0xFE, 0xFF, 0x0E}, Utf16(L"common_res.dll"), Int32(3),
                                 {0x89, 0x50, 0x4E}, {0xFF, 0xFE, 0xFF, 0x06}, Utf16(L"BUFFER")});
    ResourceRecord record;
    EXPECT_EQ(Consumed(stored, [&](DS_IOF_Virtual& s) { s.ReadRecord(record); }),
              static_cast<long long>(stored.size()));
    EXPECT_EQ(record.id, 40);
    EXPECT_EQ(record.module, L"common_res.dll");
    ASSERT_EQ(record.size, 3);
    ASSERT_NE(record.data, nullptr);
    EXPECT_EQ(record.data[0], 0x89);
    EXPECT_EQ(record.data[2], 0x4E);
    EXPECT_EQ(record.path, L"BUFFER");

    const ResourceRecord copy = record;
    ASSERT_NE(copy.data, nullptr);
    // The copy must own a block of its own; the comparison after it shows that the contents are
    // equal all the same.
    EXPECT_NE(copy.data.get(), record.data.get());
    EXPECT_EQ(gwtest::WriteBytes(copy), stored);
    EXPECT_TRUE(gwtest::RoundTrips(record));
}

TEST(StreamRecord, SizeZeroHasNoDataAndPathFollowsAtOnce) {
    const Bytes stored = Concat({Int32(0), {0xFF, 0xFE, 0xFF, 0x00}, Int32(0), {0xFF, 0xFE, 0xFF, 0x01}, Utf16(L"p")});
    ResourceRecord record;
    // Leftovers of an earlier value: reading a record of size 0 has to drop this block as well as
    // reset the size.
    record.size = 5;
    record.data = std::make_unique<uint8_t[]>(5);
    EXPECT_EQ(Consumed(stored, [&](DS_IOF_Virtual& s) { s.ReadRecord(record); }),
              static_cast<long long>(stored.size()));
    EXPECT_EQ(record.size, 0);
    EXPECT_EQ(record.data, nullptr);
    EXPECT_EQ(record.path, L"p");
    const ResourceRecord copy = record;
    EXPECT_EQ(copy.data, nullptr);
}

// A blob has its name last, behind the size and the bytes, and carries no id.
TEST(StreamBlob, ReadsSizeBytesName) {
    const Bytes stored = Concat({Int32(2), {0x01, 0x02}, {0xFF, 0xFE, 0xFF, 0x03}, Utf16(L"img")});
    NamedBlob blob;
    EXPECT_EQ(Consumed(stored, [&](DS_IOF_Virtual& s) { s.ReadBlob(blob); }), static_cast<long long>(stored.size()));
    EXPECT_EQ(blob.name, L"img");
    ASSERT_EQ(blob.size, 2);
    EXPECT_EQ(blob.data[1], 0x02);
    NamedBlob copy;
    copy = blob;
    EXPECT_EQ(gwtest::WriteBytes(copy), stored);
}

// Inconsistent in-memory values must not produce a stream that reads back shifted.
TEST(StreamWriter, SizeWithoutBytesIsWrittenAsNoData) {
    ResourceRecord record;
    record.size = 12;  // but no bytes
    record.path = L"after";
    // If the size 12 were written with no bytes behind it, the reader would take the first 12 of
    // the 14 bytes that hold the path as data, so the stream has to carry 0 instead.
    const ResourceRecord read = gwtest::ReadBack(record);
    EXPECT_EQ(read.size, 0);
    EXPECT_EQ(read.path, L"after");
}

// Every truncation of a stored value, and every length larger than what is left, throws the
// document code without reading outside the block.
TEST(StreamBounds, ShortOrOversizeInputThrows) {
    // Some lengths are chosen to upset size arithmetic: 0xFFFFFFFF units doubled do not fit in 32
    // bits, 2^31-1 is the largest signed size, and -4 would become huge if taken as unsigned. The
    // last one has eight bytes behind it, so it must be refused for its sign and not for lack of
    // data.
    const struct {
        const char* label;
        Bytes stored;
        void (*read)(DS_IOF_Virtual&);
    } cases[] = {
        {"int of 3 bytes", {1, 2, 3}, [](DS_IOF_Virtual& s) { int32_t v; s.ReadInt(v); }},
        {"int64 of 7 bytes", {1, 2, 3, 4, 5, 6, 7}, [](DS_IOF_Virtual& s) { int64_t v; s.ReadInt64(v); }},
        {"point of 4 bytes", {1, 2, 3, 4}, [](DS_IOF_Virtual& s) { POINT v; s.ReadIntPair(v); }},
        {"byte of nothing", {}, [](DS_IOF_Virtual& s) { uint8_t v; s.ReadByte(v); }},
        {"string marker cut", {0xFF, 0xFE}, [](DS_IOF_Virtual& s) { std::wstring v; s.ReadString(v); }},
        {"string 16-bit length cut", {0xFF, 0xFE, 0xFF, 0xFF, 0x01},
         [](DS_IOF_Virtual& s) { std::wstring v; s.ReadString(v); }},
        {"string 32-bit length cut", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x01},
         [](DS_IOF_Virtual& s) { std::wstring v; s.ReadString(v); }},
        {"string units missing", {0xFF, 0xFE, 0xFF, 0x03, 'a', 0, 'b', 0},
         [](DS_IOF_Virtual& s) { std::wstring v; s.ReadString(v); }},
        {"string of 4 billion units", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         [](DS_IOF_Virtual& s) { std::wstring v; s.ReadString(v); }},
        {"record bytes beyond the end", Concat({Int32(0), {0xFF, 0xFE, 0xFF, 0x00}, Int32(100), {1, 2, 3}}),
         [](DS_IOF_Virtual& s) { ResourceRecord v; s.ReadRecord(v); }},
        {"record size 2^31-1", Concat({Int32(0), {0xFF, 0xFE, 0xFF, 0x00}, Int32(0x7FFFFFFF)}),
         [](DS_IOF_Virtual& s) { ResourceRecord v; s.ReadRecord(v); }},
        {"record negative size", Concat({Int32(0), {0xFF, 0xFE, 0xFF, 0x00}, Int32(-4), {1, 2, 3, 4, 5, 6, 7, 8}}),
         [](DS_IOF_Virtual& s) { ResourceRecord v; s.ReadRecord(v); }},
        {"record path missing", Concat({Int32(0), {0xFF, 0xFE, 0xFF, 0x00}, Int32(1), {9}}),
         [](DS_IOF_Virtual& s) { ResourceRecord v; s.ReadRecord(v); }},
        {"blob bytes beyond the end", Concat({Int32(9), {1, 2}}), [](DS_IOF_Virtual& s) { NamedBlob v; s.ReadBlob(v); }},
        {"blob negative size", Concat({Int32(-1), {0xFF, 0xFE, 0xFF, 0x00}}),
         [](DS_IOF_Virtual& s) { NamedBlob v; s.ReadBlob(v); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The buffer is told the stored size only; the byte after it must never be taken.
        auto block = std::make_unique<uint8_t[]>(c.stored.size() + 16);
        // The 16 bytes past the end belong to the allocation and hold 0x01, so a read that runs
        // over gets plausible data instead of crashing. The 3-byte int would then come out as
        // 0x01030201 without an exception, and the case would fail.
        std::memset(block.get(), 0x01, c.stored.size() + 16);
        std::memcpy(block.get(), c.stored.data(), c.stored.size());
        ResourceBuffer buffer(block.get(), c.stored.size());
        DS_IOF_R<ResourceBuffer> stream(buffer);
        bool threw = false;
        try {
            c.read(stream);
        } catch (HRESULT code) {
            // An HRESULT with another code leaves threw false, so the kind of failure counts as
            // well as the fact of it.
            threw = code == SAVER_E_MEDIANOTFOUND;
        }
        EXPECT_TRUE(threw);
    }
}

// A failed read leaves what the caller had: a half-read record or string is never stored.
TEST(StreamBounds, FailedReadLeavesDestinationUnchanged) {
    // Id and module are complete and the cut comes inside the data, 2 bytes of the 4 announced. By
    // then the reader has already seen id 7, yet the record must still hold 3.
    const Bytes cut = Concat({Int32(7), {0xFF, 0xFE, 0xFF, 0x01}, Utf16(L"m"), Int32(4), {1, 2}});
    ResourceRecord record;
    record.path = L"kept";
    record.id = 3;
    EXPECT_EQ(Consumed(cut, [&](DS_IOF_Virtual& s) { s.ReadRecord(record); }), -1);
    EXPECT_EQ(record.path, L"kept");
    EXPECT_EQ(record.id, 3);

    std::wstring text = L"kept";
    // Five units need 10 bytes and only 2 are left.
    EXPECT_EQ(Consumed({0xFF, 0xFE, 0xFF, 0x05, 'a', 0}, [&](DS_IOF_Virtual& s) { s.ReadString(text); }), -1);
    EXPECT_EQ(text, L"kept");
}

// A default-constructed buffer has nothing to read, which must end in the same type of exception
// as a short input and leave the value alone.
TEST(StreamBuffer, WithoutSourceReadsThrow) {
    ResourceBuffer buffer;
    EXPECT_FALSE(buffer.HasSource());
    DS_IOF_R<ResourceBuffer> stream(buffer);
    int32_t value = 5;
    EXPECT_THROW(stream.ReadInt(value), HRESULT);
    EXPECT_EQ(value, 5);
}

TEST(StreamBuffer, FileSourceReadsTheSameAsMemory) {
    // The trailing 99 shows that the position in the file is right after the record, not just that
    // the record's own fields are.
    const Bytes stored = Concat({Int32(0), {0xFF, 0xFE, 0xFF, 0x00}, Int32(2), {7, 8}, {0xFF, 0xFE, 0xFF, 0x01},
                                 Utf16(L"f"), Int32(99)});
    wchar_t folder[MAX_PATH], path[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
    ASSERT_NE(GetTempFileNameW(folder, L"gwd", 0, path), 0u);
    {
        // The inner block closes the stream, so the bytes are flushed to disk before the buffer
        // opens the file.
        std::ofstream out(std::filesystem::path(path), std::ios::binary);
        out.write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
    }
    ResourceBuffer buffer;
    ASSERT_TRUE(buffer.OpenFile(path));
    DS_IOF_R<ResourceBuffer> stream(buffer);
    ResourceRecord record;
    int32_t last = 0;
    stream.ReadRecord(record);
    stream.ReadInt(last);
    EXPECT_EQ(record.size, 2);
    EXPECT_EQ(record.data[1], 8);
    EXPECT_EQ(record.path, L"f");
    EXPECT_EQ(last, 99);
    EXPECT_EQ(stream.Remaining(), 0u);
    // With nothing remaining, even a single byte must throw; last merely lends its storage as the
    // destination.
    EXPECT_THROW(stream.ReadByte(*reinterpret_cast<uint8_t*>(&last)), HRESULT);
    EXPECT_FALSE(buffer.OpenFile(std::wstring(path) + L".missing"));
    DeleteFileW(path);
}

// The writer offers the read calls too, but using them is a programming error and not a bad
// document, hence std::logic_error in place of an HRESULT.
TEST(StreamWriter, RefusesReads) {
    DS_IOF_W writer;
    int32_t value = 0;
    EXPECT_THROW(writer.ReadInt(value), std::logic_error);
}

}  // namespace
