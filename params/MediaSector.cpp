/*
 * Picks a random unit direction within a sector.
 */
#include "params/MediaSector.h"

#include <cmath>

#include "params/RandomNoise.h"

D3DXVECTOR3 MediaSector::RandomDirection() const {
    const float w = static_cast<float>(Spread());
    const float d = static_cast<float>(Direction()) + RandomRange(-w, w);
    // Subtracting from 360 mirrors the angle: d = 90 becomes 270 degrees, about (0, -1).
    const float a = (360.0f - d) * kNoisePi / 180.0f;
    return D3DXVECTOR3(std::cos(a), std::sin(a), 0.0f);
}
