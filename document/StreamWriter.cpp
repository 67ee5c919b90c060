/*
 * Encodes the fields of a scene document as one run of bytes, so the order of calls is the order
 * of the stored data. Records, blobs and strings are broken down into scalar writes and raw
 * appends, in the order DS_IOF_R takes them back. Numbers carry no type or field mark, so a change
 * of order or width here needs the same change in the reader.
 */
#include "document/StreamWriter.h"

#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

// Append copies numbers as they lie in memory, which makes the stored form little-endian.
static_assert(std::endian::native == std::endian::little, "the document's byte order is the machine's");

void DS_IOF_W::Append(const void* data, size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), bytes, bytes + count);
}

// Size and bytes of a record or blob. An inconsistent value (a size without bytes, or a
// negative size) is written as "no data": writing the size alone would shift every later
// field of the document.
void DS_IOF_W::WriteBytes(const RecordBytes& data, int32_t size) {
    const int32_t written = (data && size > 0) ? size : 0;
    WriteInt(written);
    if (written > 0) Append(data.get(), static_cast<size_t>(written));
}

void DS_IOF_W::WriteRecord(const ResourceRecord& value) {
    WriteInt(value.id);
    WriteString(value.module);
    WriteBytes(value.data, value.size);
    WriteString(value.path);
}

void DS_IOF_W::WriteBlob(const NamedBlob& value) {
    WriteBytes(value.data, value.size);
    WriteString(value.name);
}

void DS_IOF_W::WriteString(const std::wstring& value) {
    static const uint8_t marker[3] = {0xFF, 0xFE, 0xFF};
    Append(marker, sizeof marker);
    const size_t length = value.size();
    // 254 units still fit the single byte; 255 is the escape value, so that length goes out as FF
    // FF 00.
    if (length < 0xFF) {
        WriteByte(static_cast<uint8_t>(length));
    } else if (length < 0xFFFF) {
        WriteByte(0xFF);
        const uint16_t length16 = static_cast<uint16_t>(length);
        Append(&length16, sizeof length16);
    } else {
        if (length > std::numeric_limits<uint32_t>::max()) throw std::length_error("string too long for a scene document");
        // The first FF leaves the byte form, the next two leave the 16-bit form: 65535 units give
        // FF FF FF, then FF FF 00 00.
        const uint8_t escape[3] = {0xFF, 0xFF, 0xFF};
        Append(escape, sizeof escape);
        const uint32_t length32 = static_cast<uint32_t>(length);
        Append(&length32, sizeof length32);
    }
    Append(value.data(), length * sizeof(wchar_t));
}

void DS_IOF_W::WriteIntPair(const POINT& value) {
    const int32_t xy[2] = {static_cast<int32_t>(value.x), static_cast<int32_t>(value.y)};
    Append(xy, sizeof xy);
}

void DS_IOF_W::WriteULong(const unsigned long& value) {
    // Four bytes whatever the width of unsigned long, because the reader takes a uint32_t.
    const uint32_t stored = static_cast<uint32_t>(value);
    Append(&stored, sizeof stored);
}

void DS_IOF_W::RefuseRead() {
    throw std::logic_error("a document writer cannot be read from");
}
