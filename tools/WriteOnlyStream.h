#pragma once
#include "document/Stream.h"

namespace gwpack {

// A stream that only listens to what a type writes of itself (its values, in stored order):
// nothing is ever read from it, so every read leaves its value as it was.
class WriteOnlyStream : public DS_IOF_Virtual {
public:
    void ReadRecord(ResourceRecord&) override {}
    void ReadBlob(NamedBlob&) override {}
    void ReadString(std::wstring&) override {}
    void ReadInt64(int64_t&) override {}
    void ReadFloat(float&) override {}
    void ReadIntPair(POINT&) override {}
    void ReadInt(int32_t&) override {}
    void ReadUInt(uint32_t&) override {}
    void ReadChar(char&) override {}
    void ReadByte(uint8_t&) override {}
    void ReadULong(unsigned long&) override {}
};

}  // namespace gwpack
