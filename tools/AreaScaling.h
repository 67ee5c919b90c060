#pragma once
// Scaling a picture down by area averaging: each texel of the smaller picture is the mean of the
// source texels it covers, weighted by how much of each it covers, with colours weighted by
// their alpha so that transparent texels do not darken the edges of what is opaque. The imaging
// component's Fant filter averages the same way; Wine's scaler samples single texels instead,
// which leaves fine detail (hair, leaves, stripes) jagged, so the packer scales with its own.

#include <cstdint>
#include <vector>

namespace gwpack {

// Texels in memory order blue, green, red, alpha, row by row.
struct BgraPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bgra;
};

// The picture at width × height, each no larger than the source's and at least 1.
BgraPicture ScaledDown(const BgraPicture& source, uint32_t width, uint32_t height);

}  // namespace gwpack
