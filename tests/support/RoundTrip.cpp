/*
 * Builds the failure texts for round-trip tests, showing where two byte strings part and giving
 * error codes in hex.
 */
#include "tests/support/RoundTrip.h"

#include <algorithm>
#include <cstdio>

namespace gwtest::roundtrip_detail {

namespace {

// Shows up to eight bytes before the offset and eight from it on: offset 10 of 12 bytes gives
// bytes 2 to 11. An offset at the end brackets nothing.
std::string HexAround(const Bytes& bytes, size_t offset) {
    std::string text;
    const size_t begin = offset >= 8 ? offset - 8 : 0;
    const size_t end = std::min(bytes.size(), offset + 8);
    char cell[8];
    for (size_t i = begin; i < end; ++i) {
        std::snprintf(cell, sizeof cell, i == offset ? "[%02X]" : " %02X", bytes[i]);
        text += cell;
    }
    return text;
}

}  // namespace

std::string DescribeDifference(const Bytes& first, const Bytes& second) {
    const size_t common = std::min(first.size(), second.size());
    // If one string is a prefix of the other, this stops at the shorter length.
    size_t offset = 0;
    while (offset < common && first[offset] == second[offset]) ++offset;
    return "sizes " + std::to_string(first.size()) + " and " + std::to_string(second.size()) +
           ", first difference at offset " + std::to_string(offset) + ": first" + HexAround(first, offset) +
           " / second" + HexAround(second, offset);
}

std::string HexCode(long code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
    return text;
}

}  // namespace gwtest::roundtrip_detail
