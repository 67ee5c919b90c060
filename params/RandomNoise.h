#pragma once
#include <cstdint>

// The scene's shared random and noise functions. Randomness comes from the C runtime's rand(),
// which the scene never seeds except where an object explicitly asks for repeatable numbers.

inline constexpr float kNoisePi = 3.1415927f;

// a + rand() / 32767 × (b − a) in single precision; b itself is reachable.
float RandomRange(float a, float b);

// The integer hash behind the value noise: a value in about [−1, 1] for every integer k, with
// 32-bit wrap-around arithmetic.
float NoiseHash(int32_t k);

// One-dimensional value noise: the hashes of i = x truncated toward zero and of i + 1, blended
// with the cosine weight of x − i. Equals NoiseHash(x) at integers; continuous for x ≥ 0, while
// between two negative integers it blends the upper one with the one above it. Inputs that are
// not finite give 0; integer parts beyond 32 bits wrap.
float SmoothNoise(float x);

// Σ over o = 0 … octaves − 1 of persistence^o × SmoothNoise(2^o × x ÷ wavelength); no octaves
// (or a negative count) give 0.
float FractalNoise(float x, float wavelength, float persistence, int octaves);
