/*
 * Measures how loud the sound in a WAV file is while another program may still be writing it. The
 * constructor takes the file's path from the environment, and WaitForHeader polls until the format
 * is known. That must succeed before LevelBetween, which needs the sample layout and otherwise
 * returns a default level. Size and WaitBeyond give positions as byte offsets in the whole file,
 * header included, and LevelBetween takes the same kind of offset.
 */
#include "tests/support/SoundCapture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tests/support/WaitLimits.h"

namespace gwtest {
namespace {

uint16_t Get16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    // The top byte is made unsigned before the shift, since a value of 0x80 or more would not fit
    // a signed int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

constexpr uint16_t kFloatTag = 3;

}  // namespace

SoundCapture::SoundCapture() {
    wchar_t unixPath[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"GW_SOUND_CAPTURE", unixPath, MAX_PATH);
    // Zero means the variable is unset or empty, and a length of MAX_PATH or more means it did not
    // fit. Either way path_ stays empty and Size reports 0.
    if (length == 0 || length >= MAX_PATH) return;
    // The Unix path as the Windows side sees it, under drive Z:.
    path_ = L"Z:" + std::wstring(unixPath);
    std::replace(path_.begin(), path_.end(), L'/', L'\\');
}

uint64_t SoundCapture::Size() const {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path_.empty() || !GetFileAttributesExW(path_.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

bool SoundCapture::ReadHeader() {
    // The format and the start of the data chunk must lie within these 512 bytes. A file still too
    // short just fails, and the caller may try again.
    const std::vector<uint8_t> head = Read(0, 512);
    if (head.size() < 12 || std::memcmp(head.data(), "RIFF", 4) != 0 || std::memcmp(head.data() + 8, "WAVE", 4) != 0)
        return false;
    size_t at = 12;
    bool haveFormat = false;
    while (at + 8 <= head.size()) {
        const uint32_t size = Get32(head, at + 4);
        // 24 is the 8-byte chunk header plus the 16 bytes of basic format fields read below.
        if (std::memcmp(head.data() + at, "fmt ", 4) == 0 && at + 24 <= head.size()) {
            tag_ = Get16(head, at + 8);
            channels_ = Get16(head, at + 10);
            byteRate_ = Get32(head, at + 16);
            blockAlign_ = Get16(head, at + 20);
            bits_ = Get16(head, at + 22);
            haveFormat = true;
        }
        if (std::memcmp(head.data() + at, "data", 4) == 0) {
            // The data chunk's own length is not used; how far the sound reaches is judged by the
            // file size.
            dataStart_ = at + 8;
            return haveFormat && byteRate_ > 0 && blockAlign_ > 0 && (bits_ == 8 || bits_ == 16 || bits_ == 32);
        }
        if (size > head.size()) return false;
        // RIFF pads chunks to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    return false;
}

bool SoundCapture::WaitForHeader() {
    const DWORD rounds = ScaledLimitMs(3000) / 10;
    bool header = ReadHeader();
    for (DWORD i = 0; i < rounds && !header; ++i) {
        Sleep(10);
        header = ReadHeader();
    }
    return header;
}

std::string SoundCapture::Describe() const {
    return "tag " + std::to_string(tag_) + ", " + std::to_string(channels_) + " channels, " + std::to_string(bits_) +
           " bits, " + std::to_string(byteRate_) + " bytes/s";
}

// Returns the last size seen even when time runs out, so the caller must compare it with from +
// bytes.
uint64_t SoundCapture::WaitBeyond(uint64_t from, uint64_t bytes) const {
    uint64_t size = Size();
    const DWORD rounds = ScaledLimitMs(15000) / 10;
    for (DWORD i = 0; i < rounds && size < from + bytes; ++i) {
        Sleep(10);
        size = Size();
    }
    return size;
}

// ALSA's file sink labels 32-bit float samples as integer PCM (format tag 1), so 32-bit samples
// are taken as floats when every one of them reads as a float in the audio range. Integer
// samples never pass: any negative one reads as a float of huge magnitude.
bool SoundCapture::LooksLikeFloat(const std::vector<uint8_t>& bytes) const {
    if (bits_ != 32) return false;
    if (tag_ == kFloatTag) return true;
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        float value;
        std::memcpy(&value, &bytes[at], 4);
        if (!std::isfinite(value) || std::fabs(value) > 2.0f) return false;
    }
    return true;
}

// Scales to about -1 to 1. Eight-bit WAV samples are unsigned around 128, so 0 gives -1.0 and 128
// gives 0.0.
double SoundCapture::Sample(const std::vector<uint8_t>& bytes, size_t at, bool asFloat) const {
    if (asFloat) {
        float value;
        std::memcpy(&value, &bytes[at], 4);
        return value;
    }
    if (bits_ == 16) return static_cast<int16_t>(Get16(bytes, at)) / 32768.0;
    if (bits_ == 32) return static_cast<int32_t>(Get32(bytes, at)) / 2147483648.0;
    return (bytes[at] - 128) / 128.0;
}

SoundCapture::Level SoundCapture::LevelBetween(uint64_t from, uint64_t to) const {
    Level level;
    if (blockAlign_ == 0 || bits_ == 0) return level;
    from = std::max<uint64_t>(from, dataStart_);
    // Rounds down to a whole frame so that samples are not read from their middle: with data at 44
    // and 4-byte frames, 51 becomes 48.
    from = dataStart_ + (from - dataStart_) / blockAlign_ * blockAlign_;
    if (to <= from) return level;
    const std::vector<uint8_t> bytes = Read(from, static_cast<size_t>(to - from));
    const size_t sampleBytes = bits_ / 8;
    const bool asFloat = LooksLikeFloat(bytes);
    double peak = 0.0, sumOfSquares = 0.0;
    size_t count = 0;
    // Samples of all channels go into one peak and one RMS value; an incomplete sample at the end
    // is left out.
    for (size_t at = 0; at + sampleBytes <= bytes.size(); at += sampleBytes, ++count) {
        const double value = Sample(bytes, at, asFloat);
        peak = std::max(peak, std::fabs(value));
        sumOfSquares += value * value;
    }
    if (count == 0) return level;
    level.peak = peak;
    level.rms = std::sqrt(sumOfSquares / static_cast<double>(count));
    return level;
}

std::vector<uint8_t> SoundCapture::Read(uint64_t from, size_t count) const {
    // The sharing flags let the open succeed while the writer still has the file open.
    HANDLE file = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    LARGE_INTEGER offset;
    offset.QuadPart = static_cast<LONGLONG>(from);
    std::vector<uint8_t> bytes(count);
    DWORD read = 0;
    if (!SetFilePointerEx(file, offset, nullptr, FILE_BEGIN) ||
        !ReadFile(file, bytes.data(), static_cast<DWORD>(count), &read, nullptr))
        read = 0;
    CloseHandle(file);
    // Shrinks to what was really read, so a range past the end gives fewer bytes and a failed read
    // gives none.
    bytes.resize(read);
    return bytes;
}

}  // namespace gwtest
