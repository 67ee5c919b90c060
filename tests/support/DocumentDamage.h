#pragma once
#include <cstdint>
#include <random>
#include <vector>

namespace gwtest {

// The damaged copies every reader of stored documents is tried with (the player's and the
// packer's): copy n of `document`, damaged in the way n selects, from the seeded generator.
std::vector<uint8_t> DamagedCopy(const std::vector<uint8_t>& document, int n, std::mt19937& random);

}  // namespace gwtest
