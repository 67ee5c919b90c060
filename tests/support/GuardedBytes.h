#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gwtest {

// A copy of bytes placed so that its last byte is the last byte of a page and the page after it
// is inaccessible: a reader that takes one byte too many ends the test program instead of
// reading whatever happens to lie there. data() is null when the memory could not be had.
class GuardedBytes {
public:
    explicit GuardedBytes(const std::vector<uint8_t>& bytes);
    ~GuardedBytes();
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    void* block_ = nullptr;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace gwtest
