/*
 * Manages the bytes behind records and named blobs, which are either owned arrays or views into a
 * block that a keeper holds alive. Copying a record or blob duplicates its bytes, while SharedCopy
 * lets two records refer to the same ones. Both paths pair null data with size 0.
 */
#include "document/ResourceRecord.h"

#include <cstring>

RecordBytes::RecordBytes(std::unique_ptr<uint8_t[]> owned) {
    if (!owned) return;
    // The array form of shared_ptr keeps delete[] as the deleter; bytes_ then points at the first
    // element and shares that ownership.
    std::shared_ptr<uint8_t[]> block(std::move(owned));
    bytes_ = std::shared_ptr<const uint8_t>(block, block.get());
}

RecordBytes RecordBytes::CopyOf(const void* data, size_t size) {
    if (!data || size == 0) return nullptr;
    auto copy = std::make_unique_for_overwrite<uint8_t[]>(size);
    std::memcpy(copy.get(), data, size);
    return RecordBytes(std::move(copy));
}

// With an empty keeper the view is non-null but owns nothing, so the block must outlive it.
RecordBytes RecordBytes::ViewInto(const std::shared_ptr<const void>& keeper, const uint8_t* data) {
    RecordBytes view;
    // The aliasing constructor: the view points at data and shares the keeper's lifetime.
    if (data) view.bytes_ = std::shared_ptr<const uint8_t>(keeper, data);
    return view;
}

namespace {

// Copies size bytes when there are any; a record without bytes never owns an empty array, so
// "no data" is always a null pointer with size 0.
RecordBytes CopyBytes(const RecordBytes& source, int32_t size) {
    if (!source || size <= 0) return nullptr;
    return RecordBytes::CopyOf(source.get(), static_cast<size_t>(size));
}

// Matches CopyBytes: a size of -3, or 12 with null data, becomes 0.
int32_t CopiedSize(const RecordBytes& source, int32_t size) {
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
        // Copying first means a failed allocation throws before this record has changed.
        ResourceRecord copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ResourceRecord ResourceRecord::SharedCopy() const {
    ResourceRecord shared;
    shared.path = path;
    shared.data = data;
    shared.size = CopiedSize(data, size);
    // A size of 0 or less must not leave a pointer behind, so the reference to the block is
    // dropped too.
    if (shared.size == 0) shared.data.reset();
    shared.id = id;
    shared.module = module;
    return shared;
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
