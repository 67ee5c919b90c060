/*
 * Checks the repeatable noise functions and the random range draw against values worked out beside
 * them. The noise tests build upwards: NoiseHash is compared with fixed numbers, SmoothNoise with
 * blends of NoiseHash, and FractalNoise with weighted sums of SmoothNoise. A failure in the hash
 * table alone therefore points at the hash itself. The random tests seed the C library generator,
 * which is shared state, so each sets its own seed before drawing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "params/RandomNoise.h"

namespace {

struct HashCase {
    int32_t k;
    double expected;  // from an independent 64-bit evaluation of the hash
};

TEST(Noise, HashTable) {
    // INT32_MAX and −1 differ only in their top bit and share one expected value, so that bit
    // leaves no trace in the result.
    const HashCase cases[] = {
        {0, -0.2817909838631749},   {1, -0.2263730512931943},  {2, 0.29363288078457117},
        {-1, 0.9001262886449695},   {-2, -0.703192631714046},  {7, 0.12306251656264067},
        {1000, 0.9561058087274432}, {-123456, 0.5156875131651759},
        {INT32_MAX, 0.9001262886449695},  // the products wrap at 32 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.k);
        EXPECT_NEAR(NoiseHash(c.k), c.expected, 1e-7);
    }
}

TEST(Noise, SmoothNoiseHitsTheHashAtIntegersAndBlendsBetween) {
    for (int k : {0, 1, 2, 17, 1000, 65535}) {
        SCOPED_TRACE(k);
        const float x = static_cast<float>(k);
        // Exact equality holds because the blend weight is zero at an integer.
        EXPECT_EQ(SmoothNoise(x), NoiseHash(k));
        // Halfway the cosine weight is one half; a quarter of the way it is (1 − cos 45°) ÷ 2.
        EXPECT_NEAR(SmoothNoise(x + 0.5f), (NoiseHash(k) + NoiseHash(k + 1)) * 0.5f, 1e-6f);
        // About 0.1464, so a quarter of the way along the value is still close to the left-hand
        // hash.
        const float w = (1.0f - std::cos(3.1415927f / 4)) * 0.5f;
        EXPECT_NEAR(SmoothNoise(x + 0.25f), NoiseHash(k) * (1 - w) + NoiseHash(k + 1) * w, 1e-6f);
    }
}

TEST(Noise, SmoothNoiseTruncatesNegativeArgumentsTowardZero) {
    // i = trunc(x), so below zero the blend runs between i and i + 1 with the weight of |x − i|.
    const float quarter = (1.0f - std::cos(3.1415927f / 4)) * 0.5f;
    const float threeQuarters = (1.0f - std::cos(3.1415927f * 3 / 4)) * 0.5f;
    const struct {
        float x;
        int32_t i;
        float w;
    } cases[] = {
        {-0.25f, 0, quarter},     {-0.5f, 0, 0.5f},          {-2.5f, -2, 0.5f},
        {-2.75f, -2, threeQuarters}, {-40.25f, -40, quarter}, {-3.0f, -3, 0.0f},
        {-1.0f, -1, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        // For −2.75 this takes 0.1464 of the hash at −2 and 0.8536 of the hash at −1, although the
        // argument lies nearer to −3.
        EXPECT_NEAR(SmoothNoise(c.x), NoiseHash(c.i) * (1 - c.w) + NoiseHash(c.i + 1) * c.w, 1e-6f);
    }
}

// Just below k the blend has nearly reached the hash of k, so both sides meet. Negative integers
// are left out because the curve jumps there: −0.999 comes close to the hash of 1, while −1 gives
// the hash of −1.
TEST(Noise, SmoothNoiseIsContinuousAcrossNonNegativeIntegers) {
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        const float x = static_cast<float>(k);
        EXPECT_NEAR(SmoothNoise(x - 1e-3f), SmoothNoise(x), 1e-4f);
        EXPECT_NEAR(SmoothNoise(x + 1e-3f), SmoothNoise(x), 1e-4f);
    }
    EXPECT_NEAR(SmoothNoise(1e-3f), SmoothNoise(0.0f), 1e-4f);
}

TEST(Noise, OutOfRangeInputsGiveBoundedValues) {
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (float x : odd) EXPECT_EQ(SmoothNoise(x), 0.0f);
    // These are finite but beyond the range of int32_t, where a plain conversion is undefined in
    // C++. Only a finite result within ±1 is required, not a particular value.
    for (float x : {3e9f, -3e9f, 1e20f, -1e30f, std::numeric_limits<float>::max()}) {
        SCOPED_TRACE(x);
        const float n = SmoothNoise(x);
        EXPECT_TRUE(std::isfinite(n));
        EXPECT_LE(std::fabs(n), 1.0f);
    }
    EXPECT_TRUE(std::isfinite(FractalNoise(5.0f, 0.0f, 0.5f, 2)));  // a zero wavelength
}

struct FractalCase {
    float x;
    float wavelength, persistence;
    int octaves;
};

TEST(Noise, FractalNoiseTable) {
    const FractalCase cases[] = {
        {10.0f, 75.0f, 0.5f, 1}, {10.0f, 75.0f, 0.5f, 2}, {123.4f, 75.0f, 0.5f, 4},
        {5000.0f, 75.0f, 0.5f, 2}, {-20.0f, 10.0f, 0.25f, 3}, {0.0f, 75.0f, 2.0f, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.octaves);
        // Octave o has weight persistence^o and runs 2^o times as fast. The sum is not scaled
        // back: at x = 0 with persistence 2 and three octaves it is (1 + 2 + 4) times the noise at
        // 0, about −1.97.
        float expected = 0.0f;
        for (int o = 0; o < c.octaves; ++o) {
            expected += std::pow(c.persistence, static_cast<float>(o)) *
                        SmoothNoise(static_cast<float>(1 << o) * c.x / c.wavelength);
        }
        EXPECT_NEAR(FractalNoise(c.x, c.wavelength, c.persistence, c.octaves), expected, 1e-6f);
    }
    // The two-octave noise of the screen effects: n(x ÷ 75) + 0.5 × n(2x ÷ 75).
    EXPECT_NEAR(FractalNoise(30.0f, 75.0f, 0.5f, 2), SmoothNoise(0.4f) + 0.5f * SmoothNoise(0.8f), 1e-6f);
    // With no octaves, or a negative number of them, the sum is empty.
    EXPECT_EQ(FractalNoise(30.0f, 75.0f, 0.5f, 0), 0.0f);
    EXPECT_EQ(FractalNoise(30.0f, 75.0f, 0.5f, -3), 0.0f);
}

struct RangeCase {
    float a, b;
};

TEST(Random, RangeFollowsTheGeneratorTable) {
    const RangeCase cases[] = {{0, 1}, {-1, 1}, {-30, 30}, {155, 205}, {5, 5}, {10, -10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ".." << c.b);
        std::srand(1234);
        int draws[64];
        for (int& r : draws) r = std::rand();
        // The same seed again, so RandomRange must use exactly one rand() per call, in order, to
        // match the recorded draws.
        std::srand(1234);
        const float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
        for (int r : draws) {
            const float v = RandomRange(c.a, c.b);
            // 32767 is RAND_MAX in the Microsoft C library: for 155..205 a draw of 0 gives 155 and
            // a draw of 32767 gives 205. Reversed bounds work too, which is why the limits are
            // sorted first.
            ASSERT_EQ(v, c.a + static_cast<float>(r) / 32767.0f * (c.b - c.a));
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
        }
    }
}

TEST(Random, RangeSpansTheWholeInterval) {
    std::srand(99);
    // Each starts at the opposite end, so the first draw already pulls both in.
    float lo = 1, hi = 0;
    for (int i = 0; i < 5000; ++i) {
        const float v = RandomRange(0.0f, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_LT(lo, 0.01f);
    EXPECT_GT(hi, 0.99f);
}

}  // namespace
