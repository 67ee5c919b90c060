#pragma once
#include <cstdint>

// Conversions between the stored duration units and the float seconds the scene runs on.
// Timelines store hundredths of a second, edge controls milliseconds. Stored → seconds uses
// the same single rounding as a scaled parameter (TimeParam gives the identical result).
float HundredthsToSeconds(uint32_t hundredths);
float MillisecondsToSeconds(uint32_t milliseconds);

// Seconds → stored units, rounded to the nearest unit. Negative or not-a-number seconds give 0
// and durations beyond the unsigned range give its maximum, so a stored value never wraps.
uint32_t SecondsToHundredths(float seconds);
uint32_t SecondsToMilliseconds(float seconds);
