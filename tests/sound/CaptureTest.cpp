// What is heard: under Wine, ALSA's default device is a file sink (scripts/wine-env.sh) whose
// WAV file grows with everything DirectSound mixes, silence included. These tests mark places
// in that file by its size and look at the samples between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "SoundFixture.h"
#include "sound/SoundSystem.h"

using namespace soundtest;

namespace {

class CaptureFile {
public:
    // The sink's file as the Windows side sees it (the Unix path under drive Z:).
    CaptureFile() {
        wchar_t unixPath[MAX_PATH] = {};
        if (!GetEnvironmentVariableW(L"GW_SOUND_CAPTURE", unixPath, MAX_PATH)) return;
        path_ = L"Z:" + std::wstring(unixPath);
        std::replace(path_.begin(), path_.end(), L'/', L'\\');
    }

    bool Configured() const { return !path_.empty(); }
    const std::wstring& Path() const { return path_; }

    uint64_t Size() const {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW(path_.c_str(), GetFileExInfoStandard, &data)) return 0;
        return (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    }

    // Reads the format and where the samples start; false until the sink has written them.
    bool ReadHeader() {
        const Bytes head = Read(0, 512);
        if (head.size() < 12 || std::string(head.begin(), head.begin() + 4) != "RIFF") return false;
        size_t at = 12;
        bool haveFormat = false;
        while (at + 8 <= head.size()) {
            const std::string id(head.begin() + at, head.begin() + at + 4);
            const uint32_t size = Get32(head, at + 4);
            if (id == "fmt " && at + 24 <= head.size()) {
                tag_ = Get16(head, at + 8);
                channels_ = Get16(head, at + 10);
                byteRate_ = Get32(head, at + 16);
                blockAlign_ = Get16(head, at + 20);
                bits_ = Get16(head, at + 22);
                haveFormat = true;
            }
            if (id == "data") {
                dataStart_ = at + 8;
                return haveFormat && byteRate_ > 0 && blockAlign_ > 0;
            }
            at += 8 + size + (size & 1);
        }
        return false;
    }

    uint32_t ByteRate() const { return byteRate_; }

    // Waits (up to 20 s: the sink writes in its own rhythm) until the file holds at least
    // `bytes` more than `from`; returns the size reached.
    uint64_t WaitBeyond(uint64_t from, uint64_t bytes) const {
        uint64_t size = Size();
        for (int i = 0; i < 2000 && size < from + bytes; ++i) {
            Sleep(10);
            size = Size();
        }
        return size;
    }

    // Largest sample magnitude (0 to 1) between two file offsets.
    double Peak(uint64_t from, uint64_t to) const {
        from = std::max<uint64_t>(from, dataStart_);
        from = dataStart_ + (from - dataStart_) / blockAlign_ * blockAlign_;
        if (to <= from) return -1.0;
        const Bytes bytes = Read(from, static_cast<size_t>(to - from));
        const size_t sampleBytes = bits_ / 8;
        double peak = 0.0;
        for (size_t at = 0; at + sampleBytes <= bytes.size(); at += sampleBytes) {
            double value = 0.0;
            if (tag_ == 3 && bits_ == 32) {
                float f;
                std::memcpy(&f, &bytes[at], 4);
                value = f;
            } else if (bits_ == 16) {
                value = static_cast<int16_t>(Get16(bytes, at)) / 32768.0;
            } else if (bits_ == 32) {
                value = static_cast<int32_t>(Get32(bytes, at)) / 2147483648.0;
            } else if (bits_ == 8) {
                value = (bytes[at] - 128) / 128.0;
            }
            peak = std::max(peak, std::fabs(value));
        }
        return peak;
    }

    std::string Describe() const {
        return "tag " + std::to_string(tag_) + ", " + std::to_string(channels_) + " channels, " +
               std::to_string(bits_) + " bits, " + std::to_string(byteRate_) + " bytes/s";
    }

private:
    static uint16_t Get16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
    static uint32_t Get32(const Bytes& b, size_t at) {
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
    }

    Bytes Read(uint64_t from, size_t count) const {
        HANDLE file = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return {};
        LARGE_INTEGER offset;
        offset.QuadPart = static_cast<LONGLONG>(from);
        Bytes bytes(count);
        DWORD read = 0;
        if (!SetFilePointerEx(file, offset, nullptr, FILE_BEGIN) ||
            !ReadFile(file, bytes.data(), static_cast<DWORD>(count), &read, nullptr)) {
            read = 0;
        }
        CloseHandle(file);
        bytes.resize(read);
        return bytes;
    }

    std::wstring path_;
    uint16_t tag_ = 0, channels_ = 0, bits_ = 0, blockAlign_ = 0;
    uint32_t byteRate_ = 0;
    uint64_t dataStart_ = 0;
};

class Capture : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        if (HasFatalFailure()) return;
        if (!capture_.Configured()) GTEST_SKIP() << "no ALSA file sink (run through scripts/wine-env.sh)";
        for (int i = 0; i < 2000 && !capture_.ReadHeader(); ++i) Sleep(10);
        ASSERT_TRUE(capture_.ReadHeader()) << "the sink writes its file once DirectSound runs";
        // What the mixer has already queued reaches the file later than it was decided: a
        // change is judged only after this much more has been written.
        settle_ = capture_.ByteRate() * 3 / 4;
        second_ = capture_.ByteRate();
    }

    // Plays for a while and returns the peak of what was written meanwhile (after the settling
    // margin).
    double PeakOfNextSecond() {
        const uint64_t start = capture_.WaitBeyond(capture_.Size(), settle_);
        const uint64_t end = capture_.WaitBeyond(start, second_);
        return capture_.Peak(start, end);
    }

    CaptureFile capture_;
    uint64_t settle_ = 0;
    uint64_t second_ = 0;
};

}  // namespace

// The slide with a looping sound is current: the sound is heard, for longer than the file
// lasts. The slide changes (the slide show switches the sound objects off): silence.
TEST_F(Capture, LoopingSoundIsHeardWhileItsSlideIsCurrentAndSilentAfter) {
    SCOPED_TRACE(capture_.Describe());
    auto sound = SoundFor(*ConstructorFor(LoudWave(0.25f)));
    ASSERT_TRUE(sound);
    EXPECT_LT(PeakOfNextSecond(), 0.01) << "silence before the slide starts";

    sound->SetActive(true);
    sound->Advance(0.03f);
    EXPECT_GT(PeakOfNextSecond(), 0.3) << "the loop is heard well past the file's 0.25 s";

    sound->SetActive(false);
    EXPECT_LT(PeakOfNextSecond(), 0.01) << "silent after the slide changed";
}

// "MuteSound" = 1 puts the primary buffer at -10000: nothing is heard although the sound
// plays; the stored volume brings it back.
TEST_F(Capture, MutedPrimaryBufferSilencesPlayingSounds) {
    SCOPED_TRACE(capture_.Describe());
    auto sound = SoundFor(*ConstructorFor(LoudWave(0.25f)));
    ASSERT_TRUE(sound);
    SoundSystem& system = SoundSystem::Process();
    ASSERT_TRUE(system.ApplyPrimaryVolume(100, true));
    LONG volume = 0;
    ASSERT_EQ(DS_OK, system.PrimaryBuffer()->GetVolume(&volume));
    EXPECT_EQ(-10000, volume);

    sound->SetActive(true);
    sound->Advance(0.03f);
    EXPECT_LT(PeakOfNextSecond(), 0.01) << "muted";

    ASSERT_TRUE(system.ApplyPrimaryVolume(100, false));
    EXPECT_GT(PeakOfNextSecond(), 0.3) << "heard again at full volume";
    sound->SetActive(false);
}
