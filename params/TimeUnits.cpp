/*
 * Turns durations into stored units and back; both directions to units share one helper that
 * rounds and clamps in double.
 */
#include "params/TimeUnits.h"

#include <cmath>

#include "params/ScaledParams.h"

namespace {

uint32_t ToUnits(float seconds, double unitsPerSecond) {
    if (!(seconds > 0.0f)) return 0;  // also catches NaN
    // Halves go to the even unit in the default rounding mode: 0.125 s is 12.5 hundredths and
    // gives 12.
    const double units = std::nearbyint(static_cast<double>(seconds) * unitsPerSecond);
    if (units >= 4294967295.0) return UINT32_MAX;
    return static_cast<uint32_t>(units);
}

}  // namespace

float HundredthsToSeconds(uint32_t hundredths) {
    return ScaledToFloat(hundredths, TimeParam::kScale, 0.0f);
}

float MillisecondsToSeconds(uint32_t milliseconds) {
    return ScaledToFloat(milliseconds, 0.001f, 0.0f);
}

uint32_t SecondsToHundredths(float seconds) {
    return ToUnits(seconds, 100.0);
}

uint32_t SecondsToMilliseconds(float seconds) {
    return ToUnits(seconds, 1000.0);
}
