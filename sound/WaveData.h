#pragma once
#include <windows.h>
#include <mmreg.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The PCM samples of a WAV file and the format DirectSound plays them with.
struct WaveData {
    WAVEFORMATEX format{};
    std::vector<uint8_t> samples;
};

// Parses a WAV file held in memory through the multimedia I/O functions (a 'MEM ' file over
// the bytes). Only plain PCM is accepted, and only when every size the file states fits inside
// the bytes and agrees with the format; anything else gives no data, never a read past the end.
std::optional<WaveData> ParseWave(const uint8_t* bytes, size_t size);

// Playing time of size data bytes at the given byte rate, in hundredths of a second, rounded
// to the nearest hundredth. 0 when the rate is 0.
uint32_t DurationHundredths(uint32_t dataSize, uint32_t averageBytesPerSecond);
