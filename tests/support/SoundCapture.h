#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gwtest {

// What was heard: under Wine, ALSA's default device is a file sink (scripts/wine-env.sh) whose
// WAV file, named by GW_SOUND_CAPTURE, grows with everything DirectSound mixes, silence
// included. The sink starts the file afresh when a program opens the device, so places in it are
// marked by its size once the program under test plays, and the samples between marks are read.
class SoundCapture {
public:
    SoundCapture();

    bool Configured() const { return !path_.empty(); }
    // The sink's file as a Windows path.
    const std::wstring& Path() const { return path_; }
    uint64_t Size() const;
    // Reads the format and where the samples start; false while the sink has not written them.
    bool ReadHeader();
    // ReadHeader, retried for a few seconds (stretched in slow runs) while the sink opens its file.
    bool WaitForHeader();
    uint32_t ByteRate() const { return byteRate_; }
    std::string Describe() const;

    // Waits (within a limit: the sink writes in its own rhythm) until the file holds at least
    // `bytes` more than `from`; returns the size reached.
    uint64_t WaitBeyond(uint64_t from, uint64_t bytes) const;

    struct Level {
        double peak = -1.0;  // largest magnitude, 0 to 1; negative when nothing could be read
        double rms = -1.0;   // root mean square, 0 to 1
    };
    // The level of the samples between two file offsets.
    Level LevelBetween(uint64_t from, uint64_t to) const;

private:
    std::vector<uint8_t> Read(uint64_t from, size_t count) const;
    bool LooksLikeFloat(const std::vector<uint8_t>& bytes) const;
    double Sample(const std::vector<uint8_t>& bytes, size_t at, bool asFloat) const;

    std::wstring path_;
    uint16_t tag_ = 0, channels_ = 0, bits_ = 0, blockAlign_ = 0;
    uint32_t byteRate_ = 0;
    uint64_t dataStart_ = 0;
};

}  // namespace gwtest
