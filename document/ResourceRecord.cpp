#include "document/ResourceRecord.h"

#include <cstring>

namespace {

// Copies size bytes when there are any; a record without bytes never owns an empty array, so
// "no data" is always a null pointer with size 0.
std::unique_ptr<uint8_t[]> CopyBytes(const std::unique_ptr<uint8_t[]>& source, int32_t size) {
    if (!source || size <= 0) return nullptr;
    auto copy = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(size));
    std::memcpy(copy.get(), source.get(), static_cast<size_t>(size));
    return copy;
}

int32_t CopiedSize(const std::unique_ptr<uint8_t[]>& source, int32_t size) {
    return (source && size > 0) ? size : 0;
}

}  // namespace

ResourceRecord::ResourceRecord(const ResourceRecord& other)
    : path(other.path),
      data(CopyBytes(other.data, other.size)),
      size(CopiedSize(other.data, other.size)),
      id(other.id),
      module(other.module) {}

ResourceRecord& ResourceRecord::operator=(const ResourceRecord& other) {
    if (this != &other) {
        ResourceRecord copy(other);
        *this = std::move(copy);
    }
    return *this;
}

NamedBlob::NamedBlob(const NamedBlob& other)
    : name(other.name), data(CopyBytes(other.data, other.size)), size(CopiedSize(other.data, other.size)) {}

NamedBlob& NamedBlob::operator=(const NamedBlob& other) {
    if (this != &other) {
        NamedBlob copy(other);
        *this = std::move(copy);
    }
    return *this;
}
