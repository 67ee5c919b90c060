#pragma once
// Stored records spelled out byte by byte for the storage tests, independent of the program's
// stream writer: little-endian integers and floats, strings as FF FE FF, a one-byte length and
// UTF-16 code units.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace effecttest {

class HandBytes {
public:
    HandBytes& U32(uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    HandBytes& I32(int32_t value) { return U32(static_cast<uint32_t>(value)); }
    HandBytes& I64(int64_t value) {
        U32(static_cast<uint32_t>(static_cast<uint64_t>(value) & 0xFFFFFFFFu));
        return U32(static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32));
    }
    HandBytes& F32(float value) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        return U32(bits);
    }
    HandBytes& Byte(uint8_t value) {
        bytes_.push_back(value);
        return *this;
    }
    // Short strings only (fewer than 255 code units), as every string of these records is.
    HandBytes& Str(const std::wstring& text) {
        bytes_.insert(bytes_.end(), {0xFF, 0xFE, 0xFF, static_cast<uint8_t>(text.size())});
        for (wchar_t c : text) {
            bytes_.push_back(static_cast<uint8_t>(c & 0xFF));
            bytes_.push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
        }
        return *this;
    }
    HandBytes& Header(const std::wstring& className, int32_t version) { return Str(className).I32(version); }
    HandBytes& Link(const std::wstring& path, int64_t stamp) { return Str(path).I64(stamp); }
    HandBytes& Append(const HandBytes& other) {
        bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
        return *this;
    }

    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace effecttest
