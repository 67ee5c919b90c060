#include "params/ScaledParams.h"

#include <algorithm>
#include <cmath>

float ScaledToFloat(uint32_t value, float scale, float offset) {
    return static_cast<float>(static_cast<double>(value) * scale + offset);
}

unsigned char ScaledToByte(uint32_t value, float scale, float offset) {
    const double exact = static_cast<double>(value) * scale + offset;
    if (!std::isfinite(exact)) return 0;
    // The low byte of the truncated integer, without converting an out-of-range double to an
    // integer type: fmod keeps the sign, so bring negatives into 0..255.
    double low = std::fmod(std::trunc(exact), 256.0);
    if (low < 0) low += 256.0;
    return static_cast<unsigned char>(low);
}

void MediaSpeedParam::Advance(float t) {
    const float elapsed = std::min(t - clock_.lastTime, kMaxFrameTime);
    clock_.step = elapsed * Output();
    clock_.accumulated += clock_.step;
    clock_.lastTime = t;
}
