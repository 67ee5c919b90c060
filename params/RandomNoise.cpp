#include "params/RandomNoise.h"

#include <cmath>
#include <cstdlib>

float RandomRange(float a, float b) {
    const float r = static_cast<float>(std::rand());
    return a + r / 32767.0f * (b - a);
}

float NoiseHash(int32_t k) {
    // Unsigned arithmetic gives the 32-bit wrap-around the hash is defined with.
    uint32_t n = static_cast<uint32_t>(k);
    n = (n << 13) ^ n;
    const uint32_t mixed = (n * (n * n * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu;
    return static_cast<float>(1.0 - static_cast<double>(mixed) / 1073741824.0);
}

namespace {

// A 32-bit integer part, wrapping instead of overflowing.
int32_t WrapToInt32(double whole) {
    double wrapped = std::fmod(whole, 4294967296.0);
    if (wrapped < 0) wrapped += 4294967296.0;
    return static_cast<int32_t>(static_cast<uint32_t>(wrapped));
}

}  // namespace

float SmoothNoise(float x) {
    if (!std::isfinite(x)) return 0.0f;
    // The lower neighbour is x truncated toward zero, as the stored scenes' effects were made
    // with: below zero the fraction is negative, and the cosine weight (an even function) blends
    // towards the next integer up, so the noise jumps at negative integers.
    const double whole = std::trunc(static_cast<double>(x));
    const float f = static_cast<float>(static_cast<double>(x) - whole);
    const int32_t i = WrapToInt32(whole);
    const int32_t j = static_cast<int32_t>(static_cast<uint32_t>(i) + 1u);
    const float w = (1.0f - std::cos(f * kNoisePi)) * 0.5f;
    return NoiseHash(i) * (1.0f - w) + NoiseHash(j) * w;
}

float FractalNoise(float x, float wavelength, float persistence, int octaves) {
    float sum = 0.0f;
    float amplitude = 1.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * SmoothNoise(std::ldexp(x, o) / wavelength);
        amplitude *= persistence;
    }
    return sum;
}
