#include "tests/support/DocumentDamage.h"

#include <algorithm>
#include <cstring>

namespace gwtest {

// Seeded damage of one of six kinds: single and multiple byte changes, runs of loud bytes, runs
// overwritten and the end cut, and 32-bit values that are valid encodings but absurd (counts of
// 4 000 000 000, -1, the lowest int, NaN, -1.0, infinity, zero) written at any offset.
std::vector<uint8_t> DamagedCopy(const std::vector<uint8_t>& document, int n, std::mt19937& random) {
    std::uniform_int_distribution<size_t> offset(0, document.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    static const uint8_t loud[] = {0x00, 0x7F, 0x80, 0xFE, 0xFF};
    static const uint32_t absurd[] = {4000000000u, 0xFFFFFFFFu, 0x80000000u, 0x7FC00000u /* NaN */,
                                      0xBF800000u /* -1.0f */, 0x7F800000u /* infinity */, 0u, 0x7FFFFFFFu};
    auto variant = document;
    switch (n % 6) {
        case 0:
            variant[offset(random)] ^= static_cast<uint8_t>(1 + byte(random) % 255);
            break;
        case 1:
            for (int k = 0; k < 4; ++k) variant[offset(random)] = static_cast<uint8_t>(byte(random));
            break;
        case 2: {
            const size_t at = offset(random);
            for (size_t k = at; k < std::min(at + 4, variant.size()); ++k) variant[k] = loud[byte(random) % 5];
            break;
        }
        case 3: {
            const size_t at = offset(random);
            const size_t run = 1 + byte(random) % 32;
            for (size_t k = at; k < std::min(at + run, variant.size()); ++k) variant[k] = static_cast<uint8_t>(byte(random));
            variant.resize(variant.size() - byte(random) % 3);
            break;
        }
        default: {
            const size_t at = offset(random) % (variant.size() - 3);
            const uint32_t value = absurd[byte(random) % 8];
            std::memcpy(&variant[at], &value, 4);
            break;
        }
    }
    return variant;
}


}  // namespace gwtest
