/*
 * Derives two perpendicular unit axes from an angle in whole degrees, afresh on each call.
 */
#include "params/MediaDirection.h"

#include <cmath>

#include "params/RandomNoise.h"

namespace {
float Radians(unsigned int degrees) {
    return static_cast<float>(degrees) * kNoisePi / 180.0f;
}
}  // namespace

D3DXVECTOR4 MediaDirection::FirstAxis() const {
    const float a = Radians(Value());
    return D3DXVECTOR4(std::cos(a), std::sin(a), 0.0f, 0.0f);
}

// A quarter turn ahead of FirstAxis: 90 degrees gives about (-1, 0).
D3DXVECTOR4 MediaDirection::SecondAxis() const {
    const float a = Radians(Value());
    return D3DXVECTOR4(-std::sin(a), std::cos(a), 0.0f, 0.0f);
}
