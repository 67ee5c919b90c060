#pragma once
#include <cstdint>
#include <memory>
#include <string>

// One resource embedded in a scene document: a plain file (id 0, empty module) or a resource
// of a resource module (id, module name), with its bytes and the path the author took it from.
struct ResourceRecord {
    std::wstring path;
    std::unique_ptr<uint8_t[]> data;  // none when size is 0
    int32_t size = 0;
    int32_t id = 0;
    std::wstring module;

    ResourceRecord() = default;
    ResourceRecord(const ResourceRecord& other);
    ResourceRecord& operator=(const ResourceRecord& other);
    ResourceRecord(ResourceRecord&&) noexcept = default;
    ResourceRecord& operator=(ResourceRecord&&) noexcept = default;
};

// A named block of bytes in a scene document.
struct NamedBlob {
    std::wstring name;
    std::unique_ptr<uint8_t[]> data;  // none when size is 0
    int32_t size = 0;

    NamedBlob() = default;
    NamedBlob(const NamedBlob& other);
    NamedBlob& operator=(const NamedBlob& other);
    NamedBlob(NamedBlob&&) noexcept = default;
    NamedBlob& operator=(NamedBlob&&) noexcept = default;
};
