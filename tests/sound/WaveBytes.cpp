/*
 * Builds WAV files in memory, little-endian whatever the host, and loads stored ones from disk.
 * MakeWave grows one vector chunk by chunk; the Append helpers extend it, then fill the new bytes.
 * SquareWave makes 16-bit samples that can serve as its data.
 */
#include "WaveBytes.h"

#include <fstream>
#include <iterator>

#include <windows.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace soundtest {

// Overwrites in place: at + 1 must already lie inside the vector, as the index is unchecked.
void Put16(Bytes& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

namespace {

// Byte by byte into the grown vector: GCC 12 misreads an inserted range at the end of an empty
// vector as an overflow (-Wstringop-overflow).
void Append(Bytes& bytes, const char* fourcc) {
    const size_t at = bytes.size();
    bytes.resize(at + 4);
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(fourcc[i]);
}

void Append32(Bytes& bytes, uint32_t value) {
    bytes.resize(bytes.size() + 4);
    Put32(bytes, bytes.size() - 4, value);
}

}  // namespace

Bytes MakeWave(const WaveFormat& f, const Bytes& samples) {
    Bytes bytes;
    Append(bytes, "RIFF");
    Append32(bytes, 0);
    Append(bytes, "WAVE");
    Append(bytes, "fmt ");
    Append32(bytes, f.fmtSize);
    const size_t fmtAt = bytes.size();
    // The fields below need 16 bytes, so fmtSize must not be smaller; with 18, cbSize stays zero.
    bytes.resize(fmtAt + f.fmtSize, 0);
    const uint16_t blockAlign = static_cast<uint16_t>(f.channels * (f.bits / 8));
    Put16(bytes, fmtAt, f.tag);
    Put16(bytes, fmtAt + 2, f.channels);
    Put32(bytes, fmtAt + 4, f.rate);
    Put32(bytes, fmtAt + 8, f.rate * blockAlign);
    Put16(bytes, fmtAt + 12, blockAlign);
    Put16(bytes, fmtAt + 14, f.bits);
    Append(bytes, "data");
    Append32(bytes, static_cast<uint32_t>(samples.size()));
    bytes.insert(bytes.end(), samples.begin(), samples.end());
    if (samples.size() % 2) bytes.push_back(0);  // chunks are padded to even sizes
    // Leaves out the first eight bytes but counts the pad: 320 sample bytes after a 16-byte format
    // give 364 - 8 = 356.
    Put32(bytes, kRiffSizeAt, static_cast<uint32_t>(bytes.size() - 8));
    return bytes;
}

Bytes SquareWave(uint32_t rate, uint16_t channels, float seconds, float frequency, float level) {
    const size_t frames = static_cast<size_t>(rate * seconds);
    const auto high = static_cast<int16_t>(32767 * level);
    Bytes bytes(frames * channels * 2);
    for (size_t i = 0; i < frames; ++i) {
        // At 440 Hz and rate 8000, frame 9 has phase 0.495 and is high, frame 10 has 0.55 and is
        // low.
        const bool upper = std::fmod(i * frequency / rate, 1.0f) < 0.5f;
        const int16_t value = upper ? high : static_cast<int16_t>(-high);
        for (uint16_t c = 0; c < channels; ++c) Put16(bytes, (i * channels + c) * 2, static_cast<uint16_t>(value));
    }
    return bytes;
}

Bytes SoxFile(const std::string& name) {
    std::ifstream file(std::string(GW_SOUNDS_DIR) + "/" + name, std::ios::binary);
    // A file that failed to open yields no characters, hence an empty result.
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace soundtest
