#pragma once
#include <windows.h>
#include <cstdint>
#include <string>

#include "document/ResourceRecord.h"

// The stream every serialisable class reads its fields from and writes them to. Write slot k
// and read slot k + 11 handle the same encoding. Here the writes do nothing and the reads are
// pure; the player's memory reader and the writer used by tools and tests fill them in.
class DS_IOF_Virtual {
public:
    virtual ~DS_IOF_Virtual() = default;

    virtual void WriteRecord(const ResourceRecord&) {}
    virtual void WriteBlob(const NamedBlob&) {}
    virtual void WriteString(const std::wstring&) {}
    virtual void WriteInt64(const int64_t&) {}
    virtual void WriteFloat(const float&) {}
    virtual void WriteIntPair(const POINT&) {}
    virtual void WriteInt(const int32_t&) {}
    virtual void WriteUInt(const uint32_t&) {}
    virtual void WriteChar(const char&) {}
    virtual void WriteByte(const uint8_t&) {}
    virtual void WriteULong(const unsigned long&) {}

    virtual void ReadRecord(ResourceRecord& value) = 0;
    virtual void ReadBlob(NamedBlob& value) = 0;
    virtual void ReadString(std::wstring& value) = 0;
    virtual void ReadInt64(int64_t& value) = 0;
    virtual void ReadFloat(float& value) = 0;
    virtual void ReadIntPair(POINT& value) = 0;
    virtual void ReadInt(int32_t& value) = 0;
    virtual void ReadUInt(uint32_t& value) = 0;
    virtual void ReadChar(char& value) = 0;
    virtual void ReadByte(uint8_t& value) = 0;
    virtual void ReadULong(unsigned long& value) = 0;
};
