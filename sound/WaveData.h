#pragma once
#include <windows.h>
#include <mmreg.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The samples of a WAV file and the format they are played with. Integer PCM of 8, 16, 24 or
// 32 bits and 32-bit floating point, stated plainly (WAVE_FORMAT_PCM, WAVE_FORMAT_IEEE_FLOAT)
// or in the extensible form (WAVE_FORMAT_EXTENSIBLE, which recorders and editors write for
// more than 16 bits or more than two channels).
struct WaveData {
    // As the file states it (its tag kept); byte rate and block align derived from channels
    // and bits; cbSize 0.
    WAVEFORMATEX format{};
    // The extension of an extensible file; for a plain one what the extensible form of the same
    // samples would say (all bits valid, the usual speakers for one or two channels).
    uint16_t validBits = 0;
    uint32_t channelMask = 0;
    bool floatSamples = false;
    std::vector<uint8_t> samples;
};

// What reading a WAV file gave: the data, or what keeps it from being played.
struct WaveReading {
    std::optional<WaveData> wave;
    std::string problem;  // empty when wave holds the data
};

// Parses a WAV file held in memory through the multimedia I/O functions (a 'MEM ' file over
// the bytes), reading its whole format chunk. Only the sample formats above are accepted, and
// only when every size the file states fits inside the bytes and agrees with the format;
// anything else gives no data (with the reason), never a read past the end. The player and the
// packer read WAV files with this one reader.
WaveReading ReadWave(const uint8_t* bytes, size_t size);
std::optional<WaveData> ParseWave(const uint8_t* bytes, size_t size);

// The formats to offer DirectSound for a WAV's samples, the file's own form first, then the
// other form of the same samples where there is one (plain for an extensible file whose bits
// are all valid, extensible for a plain one). Each is a complete format: cbSize 0 for the plain
// form, 22 with the extension filled in for the extensible one.
std::vector<WAVEFORMATEXTENSIBLE> DirectSoundFormats(const WaveData& wave);

// "format 0x0011 (IMA ADPCM), 4 bits, 1 channel, 22050 Hz" for messages.
std::string DescribeWaveFormat(uint16_t tag, uint16_t bits, uint16_t channels, uint32_t rate);

// Playing time of size data bytes at the given byte rate, in hundredths of a second, rounded
// to the nearest hundredth. 0 when the rate is 0.
uint32_t DurationHundredths(uint32_t dataSize, uint32_t averageBytesPerSecond);
