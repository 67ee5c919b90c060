// What the wave, underwater, light and water effects send for given clocks, scales and pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "effects/LightFX.h"
#include "effects/UnderwaterFX.h"
#include "effects/WaterFX.h"
#include "effects/WavesFX.h"

namespace {

// Runs an effect's clock to object time t in frames of 0.05 s (each frame counts fully).
template <class T>
void RunClock(T& effect, float t) {
    for (float now = 0.05f; now <= t + 1e-4f; now += 0.05f) effect.FrameMove(now);
}

TEST(WaterEffectsValues, WavesDirectionAndDisplacementVectors) {
    const struct {
        unsigned direction;
        int longitudinal;
        float direction2[2];
        float directionN[2];
    } table[] = {
        {0, 0, {-1, 0}, {0, 1}},
        {0, 1, {-1, 0}, {-1, 0}},
        {90, 0, {0, 1}, {1, 0}},
        {90, 1, {0, 1}, {0, 1}},
        {180, 0, {1, 0}, {0, -1}},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << ", longitudinal " << c.longitudinal);
        DS_WavesFX waves;
        // Set through the parameters: the bound control recomputes the vectors.
        waves.Direction().Set(c.direction);
        waves.Longitudinal().Set(c.longitudinal);
        const auto v = waves.ComputeValues(1.0f);
        EXPECT_NEAR(v.direction[0], c.direction2[0], 1e-5f);
        EXPECT_NEAR(v.direction[1], c.direction2[1], 1e-5f);
        EXPECT_NEAR(v.directionN[0], c.directionN[0], 1e-5f);
        EXPECT_NEAR(v.directionN[1], c.directionN[1], 1e-5f);
    }
}

TEST(WaterEffectsValues, WavesFrequencyAmplitudeAndTime) {
    DS_WavesFX waves;
    auto v = waves.ComputeValues(0.5f);
    EXPECT_FLOAT_EQ(v.frequency, 1.0f / 0.026f);
    EXPECT_FLOAT_EQ(v.amplitude, 0.0125f * 0.5f);  // fades with the object
    EXPECT_FLOAT_EQ(v.time, 0.0f);
    RunClock(waves, 1.0f);
    EXPECT_NEAR(waves.ComputeValues(1.0f).time, 2.0f, 1e-3f);  // speed 25: 2 per second
    RunClock(waves, 2.0f);
    // The clock ran on from 1 to 2 (each frame counts fully): 2 more.
    EXPECT_NEAR(waves.ComputeValues(1.0f).time, 4.0f, 1e-3f);
    // A wavelength of 0 still has the offset: the frequency stays finite.
    waves.Wavelength().Set(0);
    EXPECT_FLOAT_EQ(waves.ComputeValues(1.0f).frequency, 1000.0f);
}

TEST(WaterEffectsValues, UnderwaterFrequencyKeepsThePhysicalPeriod) {
    const struct {
        UINT width, height;
        float frequency[2];
    } table[] = {{800, 600, {800.0f / 600 / 0.101f, 1 / 0.101f}}, {1000, 1000, {1 / 0.101f, 1 / 0.101f}},
                 {640, 0, {1 / 0.101f, 1 / 0.101f}}};
    for (const auto& c : table) {
        DS_UnderwaterFX underwater;
        const auto v = underwater.ComputeValues(c.width, c.height);
        EXPECT_FLOAT_EQ(v.frequency[0], c.frequency[0]) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ(v.frequency[1], c.frequency[1]);
        EXPECT_FLOAT_EQ(v.amplitude, 0.00625f);
    }
    DS_UnderwaterFX underwater;
    RunClock(underwater, 0.5f);
    EXPECT_NEAR(underwater.ComputeValues(800, 600).time, 1.0f, 1e-3f);
}

// The flicker's noise written out from its definition: two octaves of cosine-blended value
// noise over the 32-bit integer hash, period 75, persistence 0.5.
double Hash(int32_t k) {
    uint32_t n = static_cast<uint32_t>(k);
    n = (n << 13) ^ n;
    const uint32_t product = n * (n * n * 15731u + 789221u) + static_cast<uint32_t>(-771171059);
    return 1.0 - static_cast<double>(product & 0x7FFFFFFFu) / 1073741824.0;
}
double ValueNoise(double y) {
    const auto i = static_cast<int32_t>(y);
    const double t = y - i;
    const double w = (1 - std::cos(t * 3.14159265358979)) * 0.5;
    return Hash(i) * (1 - w) + Hash(i + 1) * w;
}
double Flicker(double clock) {
    const double x = 10 * clock;
    return (ValueNoise(x / 75) + 0.5 * ValueNoise(2 * x / 75) + 1) * 0.5;
}

TEST(WaterEffectsValues, LightPulsesBlinksAndFlickers) {
    const float clocks[] = {0.0f, 3.3f, 7.85f, 12.0f, 23.55f, 40.0f, 101.7f, 512.25f};
    for (float c : clocks) {
        SCOPED_TRACE(testing::Message() << "clock " << c);
        const float pulse = (std::sin(0.2f * c) + 1) * 0.5f;
        EXPECT_NEAR(DS_LightFX::Brightness(c, 0), pulse, 1e-5f);
        EXPECT_EQ(DS_LightFX::Brightness(c, 1), pulse > 0.5f ? 1.0f : 0.0f);
        EXPECT_NEAR(DS_LightFX::Brightness(c, 2), Flicker(c), 1e-4);
        EXPECT_NEAR(DS_LightFX::Brightness(c, 7), Flicker(c), 1e-4);
    }
    // Mode 1 sends exactly 0 or fade × intensity.
    DS_LightFX light;
    light.Mode().Set(1);
    std::vector<float> seen;
    for (float t = 0.05f; t < 40.0f; t += 0.05f) {
        light.FrameMove(t);
        const float m = light.Multiplier(0.5f);
        EXPECT_TRUE(m == 0.0f || m == 0.5f * light.Intensity().Output()) << m;
        seen.push_back(m);
    }
    EXPECT_NE(std::count(seen.begin(), seen.end(), 0.0f), 0);
    EXPECT_NE(std::count(seen.begin(), seen.end(), 0.5f * light.Intensity().Output()), 0);
}

TEST(WaterEffectsValues, WaterValues) {
    DS_WaterFX water;
    auto v = water.ComputeValues();
    // Direction 40 by default (not symmetric: swapped or mirrored components show); the wave
    // vector turns by the direction itself, not by 360 minus it as the waves' does.
    const float c40 = std::cos(40.0f * 3.1415927f / 180.0f), s40 = std::sin(40.0f * 3.1415927f / 180.0f);
    EXPECT_NEAR(v.direction1[0], -c40 * 0.5f / 0.011f, 1e-3f);
    EXPECT_NEAR(v.direction1[1], -s40 * 0.5f / 0.011f, 1e-3f);
    EXPECT_NEAR(v.direction2[0], -c40 * 0.5f * 0.005f, 1e-7f);
    EXPECT_NEAR(v.direction2[1], -s40 * 0.5f * 0.005f, 1e-7f);
    EXPECT_FLOAT_EQ(v.shadows, 0.0f);
    EXPECT_FLOAT_EQ(v.time, 0.0f);
    water.Direction().Set(0);
    v = water.ComputeValues();
    EXPECT_NEAR(v.direction1[0], -0.5f / 0.011f, 1e-3f);
    EXPECT_NEAR(v.direction1[1], 0.0f, 1e-4f);
    EXPECT_NEAR(v.direction2[0], -0.5f * 0.005f, 1e-7f);
    EXPECT_NEAR(v.direction2[1], 0.0f, 1e-7f);
    water.Direction().Set(90);
    v = water.ComputeValues();
    EXPECT_NEAR(v.direction1[0], 0.0f, 1e-3f);
    EXPECT_NEAR(v.direction1[1], -0.5f / 0.011f, 1e-3f);
    EXPECT_NEAR(v.direction2[0], 0.0f, 1e-7f);
    EXPECT_NEAR(v.direction2[1], -0.5f * 0.005f, 1e-7f);
    // Light height 0: the half vector (1, 2, 0) / √5.
    EXPECT_NEAR(v.vhalf[0], 1 / std::sqrt(5.0f), 1e-6f);
    EXPECT_NEAR(v.vhalf[1], 2 / std::sqrt(5.0f), 1e-6f);
    EXPECT_FLOAT_EQ(v.vhalf[2], 0.0f);
    // Refraction 0.002: k = 999.
    const float k = 999.0f;
    EXPECT_NEAR(v.p1[0], -0.998f, 1e-6f);
    EXPECT_FLOAT_EQ(v.p1[1], -1.0f);
    EXPECT_NEAR(v.p1[2], -0.998f, 1e-6f);
    EXPECT_FLOAT_EQ(v.p2[0], 1.0f);
    EXPECT_NEAR(v.p2[1], (std::sqrt(k) + k) / (k - 1), 1e-3f);
    EXPECT_FLOAT_EQ(v.p2[2], 1.0f);
    EXPECT_FLOAT_EQ(v.color[0], 1.0f);  // white by default
    EXPECT_FLOAT_EQ(v.color[1], 1.0f);
    EXPECT_FLOAT_EQ(v.color[2], 1.0f);
    water.Colour().Set(0x00FF8000);  // 0x00BBGGRR: blue 255, green 128, red 0
    v = water.ComputeValues();
    EXPECT_FLOAT_EQ(v.color[0], 0.0f);
    EXPECT_NEAR(v.color[1], 128 / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(v.color[2], 1.0f);
    // Refraction values without a finite middle value send 0 there.
    for (unsigned refraction : {0u, 10000u}) {
        water.Refraction().Set(refraction);
        EXPECT_EQ(water.ComputeValues().p2[1], 0.0f) << refraction;
    }
    // The bump transform turns by 4.5 per clock unit at the bump strength; "Time" is twice the clock.
    DS_WaterFX clocked;
    RunClock(clocked, 0.5f);
    const float c = clocked.Clock();
    EXPECT_NEAR(c, 0.5f, 1e-4f);
    const float* b = clocked.BumpTransform();
    EXPECT_NEAR(b[0], 0.02f * std::cos(c * 4.5f), 1e-6f);
    EXPECT_NEAR(b[1], -0.02f * std::sin(c * 4.5f), 1e-6f);
    EXPECT_NEAR(b[2], 0.02f * std::sin(c * 4.5f), 1e-6f);
    EXPECT_NEAR(b[3], 0.02f * std::cos(c * 4.5f), 1e-6f);
    EXPECT_NEAR(clocked.ComputeValues().time, 2 * c, 1e-5f);
}

}  // namespace
