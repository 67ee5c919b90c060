#pragma once
#include <cstdint>
#include <string>

#include "document/Stream.h"

// Every class section opens with the class's name and the version of the layout that follows.
struct ClassHeader {
    std::wstring name;
    int32_t version = 0;
};

inline ClassHeader ReadClassHeader(DS_IOF_Virtual& stream) {
    ClassHeader header;
    stream.ReadString(header.name);
    stream.ReadInt(header.version);
    return header;
}

inline void WriteClassHeader(DS_IOF_Virtual& stream, const std::wstring& name, int32_t version) {
    stream.WriteString(name);
    stream.WriteInt(version);
}
