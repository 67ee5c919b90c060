#pragma once
#include <bit>
#include <cstdint>
#include <memory>
#include <string>

#include "document/DocumentError.h"
#include "document/ResourceBuffer.h"
#include "document/Stream.h"

static_assert(std::endian::native == std::endian::little, "the document's byte order is the machine's");

// The reading stream over a buffer (ResourceBuffer in the program). Writes stay the do-nothing
// writes of the interface. Every read either fills its destination completely or throws
// SAVER_E_MEDIANOTFOUND; lengths are checked against what is left before anything is allocated,
// and compound values (strings, records, blobs) are assembled aside and only then moved into
// the destination.
template <class Buffer>
class DS_IOF_R final : public DS_IOF_Virtual {
public:
    explicit DS_IOF_R(Buffer& buffer) : buffer_(&buffer) {}

    uint64_t Remaining() const { return buffer_->Remaining(); }

    void ReadRecord(ResourceRecord& value) override {
        ResourceRecord record;
        record.id = Take<int32_t>();
        record.module = TakeString();
        record.size = Take<int32_t>();
        record.data = TakeBytes(record.size);
        record.path = TakeString();
        value = std::move(record);
    }

    void ReadBlob(NamedBlob& value) override {
        NamedBlob blob;
        blob.size = Take<int32_t>();
        blob.data = TakeBytes(blob.size);
        blob.name = TakeString();
        value = std::move(blob);
    }

    void ReadString(std::wstring& value) override { value = TakeString(); }
    void ReadInt64(int64_t& value) override { value = Take<int64_t>(); }
    void ReadFloat(float& value) override { value = Take<float>(); }
    void ReadIntPair(POINT& value) override {
        int32_t xy[2];
        buffer_->Read(xy, sizeof xy);
        value.x = xy[0];
        value.y = xy[1];
    }
    void ReadInt(int32_t& value) override { value = Take<int32_t>(); }
    void ReadUInt(uint32_t& value) override { value = Take<uint32_t>(); }
    void ReadChar(char& value) override { value = Take<char>(); }
    void ReadByte(uint8_t& value) override { value = Take<uint8_t>(); }
    void ReadULong(unsigned long& value) override { value = Take<uint32_t>(); }

private:
    template <class T>
    T Take() {
        T value;
        buffer_->Read(&value, sizeof value);
        return value;
    }

    // size bytes of a record or blob; none for size 0. A negative size can only come from a
    // damaged document.
    RecordBytes TakeBytes(int32_t size) {
        if (size == 0) return nullptr;
        if (size < 0 || static_cast<uint64_t>(size) > buffer_->Remaining()) ThrowDocumentUnreadable();
        return buffer_->TakeBytes(static_cast<size_t>(size));
    }

    // Marker bytes (not checked), then the shortest of three length forms, then the UTF-16
    // units. The text ends at its first 0 unit; the units after it are still consumed.
    std::wstring TakeString() {
        uint8_t head[4];
        buffer_->Read(head, sizeof head);
        uint32_t length = head[3];
        if (length == 0xFF) {
            length = Take<uint16_t>();
            if (length == 0xFFFF) length = Take<uint32_t>();
        }
        if (length == 0) return {};
        const uint64_t byteCount = uint64_t{length} * sizeof(wchar_t);
        if (byteCount > buffer_->Remaining()) ThrowDocumentUnreadable();
        std::wstring text(length, L'\0');
        buffer_->Read(text.data(), static_cast<size_t>(byteCount));
        const auto end = text.find(L'\0');
        if (end != std::wstring::npos) text.resize(end);
        return text;
    }

    static_assert(sizeof(wchar_t) == 2, "document strings are UTF-16 code units");

    Buffer* buffer_;
};
