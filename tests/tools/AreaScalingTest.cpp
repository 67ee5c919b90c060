// Scaling down by area averaging, on pictures small enough to check texel by texel.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tools/AreaScaling.h"

namespace {

using gwpack::BgraPicture;

BgraPicture Row(const std::vector<uint32_t>& argb) {
    BgraPicture picture{static_cast<uint32_t>(argb.size()), 1, {}};
    for (uint32_t texel : argb) {
        picture.bgra.insert(picture.bgra.end(), {static_cast<uint8_t>(texel), static_cast<uint8_t>(texel >> 8),
                                                 static_cast<uint8_t>(texel >> 16), static_cast<uint8_t>(texel >> 24)});
    }
    return picture;
}

uint32_t At(const BgraPicture& picture, uint32_t x, uint32_t y = 0) {
    const uint8_t* t = picture.bgra.data() + (size_t{y} * picture.width + x) * 4;
    return (uint32_t{t[3]} << 24) | (t[2] << 16) | (t[1] << 8) | t[0];
}

TEST(AreaScaling, EachTexelIsTheCoverageWeightedMeanOfTheTexelsUnderIt) {
    // Three texels into two: each takes one whole texel and half of the middle one.
    const BgraPicture scaled = gwpack::ScaledDown(Row({0xFF000000, 0xFF787878, 0xFFF0F0F0}), 2, 1);
    ASSERT_EQ(scaled.width, 2u);
    EXPECT_EQ(At(scaled, 0), 0xFF282828u);  // (0 + 0.5 × 120) ÷ 1.5 = 40
    EXPECT_EQ(At(scaled, 1), 0xFFC8C8C8u);  // (0.5 × 120 + 240) ÷ 1.5 = 200

    // Two rows of four into one texel: the mean of all eight.
    BgraPicture square{4, 2, {}};
    for (int i = 0; i < 8; ++i) square.bgra.insert(square.bgra.end(), {uint8_t(i * 20), 0, 0, 255});
    const BgraPicture one = gwpack::ScaledDown(square, 1, 1);
    EXPECT_EQ(At(one, 0), 0xFF000046u);  // (0 + 20 + ... + 140) ÷ 8 = 70
}

TEST(AreaScaling, TransparentTexelsDoNotDarkenTheColour) {
    // Opaque white beside transparent black: white at half opacity, not grey.
    const BgraPicture scaled = gwpack::ScaledDown(Row({0xFFFFFFFF, 0x00000000}), 1, 1);
    EXPECT_EQ(At(scaled, 0), 0x80FFFFFFu);
    const BgraPicture clear = gwpack::ScaledDown(Row({0x00000000, 0x00000000}), 1, 1);
    EXPECT_EQ(At(clear, 0), 0x00000000u);
}

TEST(AreaScaling, KeepsSizesWithinTheSource) {
    const BgraPicture source = Row({0xFF102030, 0xFF405060});
    const BgraPicture same = gwpack::ScaledDown(source, 2, 1);
    EXPECT_EQ(same.bgra, source.bgra);
    const BgraPicture clamped = gwpack::ScaledDown(source, 5, 0);
    EXPECT_EQ(clamped.width, 2u);
    EXPECT_EQ(clamped.height, 1u);
}

}  // namespace
