#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "document/DocumentError.h"
#include "document/ResourceRecord.h"

// A block of document bytes that the records read from it may refer to instead of copying:
// keeper keeps the block alive (empty when the block outlives every reader, as the locked
// resource of a module that stays loaded does).
struct SharedBlock {
    const void* data = nullptr;
    size_t size = 0;
    std::shared_ptr<const void> keeper;

    // A block of its own holding a copy of size bytes from data.
    static SharedBlock CopyOf(const void* data, size_t size);
};

// The source under a document stream: a memory block it does not own (the locked document
// resource) or, as a fallback, a file. Unlike the bare cursor the stream format assumes, it
// knows where its source ends: every read that would go past the end throws before touching
// the destination, so a truncated or hostile document can never make a reader leave the block.
// Over a shared block, the bytes of records and blobs are views into the block; over a bare
// block (which may go when the read ends) or a file they are copies.
class ResourceBuffer {
public:
    ResourceBuffer() = default;
    ResourceBuffer(const void* block, size_t size)
        : cursor_(static_cast<const uint8_t*>(block)), end_(cursor_ + (block ? size : 0)) {}
    explicit ResourceBuffer(const SharedBlock& block) : ResourceBuffer(block.data, block.size) {
        shared_ = block.data != nullptr;
        keeper_ = block.keeper;
    }
    ResourceBuffer(const ResourceBuffer&) = delete;
    ResourceBuffer& operator=(const ResourceBuffer&) = delete;

    // Reads from the file when no memory block is set. False when it cannot be opened.
    bool OpenFile(const std::filesystem::path& path);

    bool HasSource() const { return cursor_ != nullptr || file_.is_open(); }

    // Bytes left before the end of the source.
    uint64_t Remaining() const {
        return cursor_ ? static_cast<uint64_t>(end_ - cursor_) : fileRemaining_;
    }

    // Copies exactly count bytes and advances, or throws. In memory the check comes before the
    // copy, so a failed read touches nothing.
    void Read(void* destination, size_t count) {
        if (cursor_) {
            if (count > static_cast<size_t>(end_ - cursor_)) ThrowDocumentUnreadable();
            std::memcpy(destination, cursor_, count);
            cursor_ += count;
            return;
        }
        ReadFromFile(destination, count);
    }

    // The next count bytes as the bytes of a record or blob (a view into a shared block, else a
    // copy), or throws when fewer are left.
    RecordBytes TakeBytes(size_t count) {
        if (count > Remaining()) ThrowDocumentUnreadable();
        if (shared_) {
            RecordBytes view = RecordBytes::ViewInto(keeper_, cursor_);
            cursor_ += count;
            return view;
        }
        auto bytes = std::make_unique_for_overwrite<uint8_t[]>(count);
        Read(bytes.get(), count);
        return RecordBytes(std::move(bytes));
    }

private:
    void ReadFromFile(void* destination, size_t count);

    std::ifstream file_;
    uint64_t fileRemaining_ = 0;
    const uint8_t* cursor_ = nullptr;
    const uint8_t* end_ = nullptr;
    bool shared_ = false;
    std::shared_ptr<const void> keeper_;
};
