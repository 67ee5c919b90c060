#include "document/ResourceBuffer.h"

SharedBlock SharedBlock::CopyOf(const void* data, size_t size) {
    SharedBlock block;
    if (!data || size == 0) return block;
    auto copy = std::make_shared_for_overwrite<uint8_t[]>(size);
    std::memcpy(copy.get(), data, size);
    block.data = copy.get();
    block.size = size;
    block.keeper = std::move(copy);
    return block;
}

bool ResourceBuffer::OpenFile(const std::filesystem::path& path) {
    file_.close();
    fileRemaining_ = 0;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return false;
    file_.open(path, std::ios::binary);
    if (!file_.is_open()) return false;
    fileRemaining_ = size;
    return true;
}

void ResourceBuffer::ReadFromFile(void* destination, size_t count) {
    // A buffer with no source at all is as unreadable as an empty document: silently leaving
    // the destination as it was would let a load "succeed" with default values.
    if (!file_.is_open() || count > fileRemaining_) ThrowDocumentUnreadable();
    // The length was checked against the file size; a read that still comes up short (the file
    // changed under us) fails the load, and the stream readers drop whatever they were filling.
    if (!file_.read(static_cast<char*>(destination), static_cast<std::streamsize>(count))) {
        fileRemaining_ = 0;
        ThrowDocumentUnreadable();
    }
    fileRemaining_ -= count;
}
