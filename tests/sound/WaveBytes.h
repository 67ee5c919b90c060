#pragma once
// WAV files made in memory for the sound tests, and the pieces of them tests change to make a
// file lie about itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/GuardedBytes.h"

namespace soundtest {

using Bytes = std::vector<uint8_t>;

struct WaveFormat {
    uint16_t tag = 1;  // PCM
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    uint32_t fmtSize = 16;  // 16 or 18 (with cbSize)
};

// Offsets of the fields of a file made by MakeWave (no extra chunks).
constexpr size_t kRiffSizeAt = 4;
constexpr size_t kFormTypeAt = 8;
constexpr size_t kFmtSizeAt = 16;
constexpr size_t kTagAt = 20;
constexpr size_t kChannelsAt = 22;
constexpr size_t kRateAt = 24;
constexpr size_t kAvgBytesAt = 28;
constexpr size_t kBlockAlignAt = 32;
constexpr size_t kBitsAt = 34;
inline size_t DataChunkAt(const WaveFormat& f) { return 20 + f.fmtSize; }

// RIFF/WAVE with a 'fmt ' chunk of the format (block align and byte rate derived from it) and a
// 'data' chunk of the samples.
Bytes MakeWave(const WaveFormat& format, const Bytes& samples);
// A square wave of 16-bit samples at full scale × level on every channel.
Bytes SquareWave(uint32_t rate, uint16_t channels, float seconds, float frequency, float level);

// A WAV file of tests/fixtures/sounds (written by sox); empty when it cannot be read.
Bytes SoxFile(const std::string& name);

void Put16(Bytes& bytes, size_t at, uint16_t value);
void Put32(Bytes& bytes, size_t at, uint32_t value);

using gwtest::GuardedBytes;

}  // namespace soundtest
