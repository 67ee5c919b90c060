#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/Stream.h"

// The writing stream of tools and tests: appends every encoding to a growable byte vector, in
// exactly the form DS_IOF_R reads (marker bytes FF FE FF, shortest string length form). Its
// reads are not available: a writer is never read from, and calling one throws.
class DS_IOF_W final : public DS_IOF_Virtual {
public:
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::vector<uint8_t> TakeBytes() { return std::move(bytes_); }

    void WriteRecord(const ResourceRecord& value) override;
    void WriteBlob(const NamedBlob& value) override;
    void WriteString(const std::wstring& value) override;
    void WriteInt64(const int64_t& value) override { Append(&value, sizeof value); }
    void WriteFloat(const float& value) override { Append(&value, sizeof value); }
    void WriteIntPair(const POINT& value) override;
    void WriteInt(const int32_t& value) override { Append(&value, sizeof value); }
    void WriteUInt(const uint32_t& value) override { Append(&value, sizeof value); }
    void WriteChar(const char& value) override { Append(&value, sizeof value); }
    void WriteByte(const uint8_t& value) override { Append(&value, sizeof value); }
    void WriteULong(const unsigned long& value) override;

    void ReadRecord(ResourceRecord&) override { RefuseRead(); }
    void ReadBlob(NamedBlob&) override { RefuseRead(); }
    void ReadString(std::wstring&) override { RefuseRead(); }
    void ReadInt64(int64_t&) override { RefuseRead(); }
    void ReadFloat(float&) override { RefuseRead(); }
    void ReadIntPair(POINT&) override { RefuseRead(); }
    void ReadInt(int32_t&) override { RefuseRead(); }
    void ReadUInt(uint32_t&) override { RefuseRead(); }
    void ReadChar(char&) override { RefuseRead(); }
    void ReadByte(uint8_t&) override { RefuseRead(); }
    void ReadULong(unsigned long&) override { RefuseRead(); }

private:
    void Append(const void* data, size_t count);
    void WriteBytes(const RecordBytes& data, int32_t size);
    [[noreturn]] static void RefuseRead();

    std::vector<uint8_t> bytes_;
};
