#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "document/DocumentError.h"

// The source under a document stream: a memory block it does not own (the locked document
// resource) or, as a fallback, a file. Unlike the bare cursor the stream format assumes, it
// knows where its source ends: every read that would go past the end throws before touching
// the destination, so a truncated or hostile document can never make a reader leave the block.
class ResourceBuffer {
public:
    ResourceBuffer() = default;
    ResourceBuffer(const void* block, size_t size)
        : cursor_(static_cast<const uint8_t*>(block)), end_(cursor_ + (block ? size : 0)) {}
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

private:
    void ReadFromFile(void* destination, size_t count);

    std::ifstream file_;
    uint64_t fileRemaining_ = 0;
    const uint8_t* cursor_ = nullptr;
    const uint8_t* end_ = nullptr;
};
