#include <gtest/gtest.h>

#include <functional>

#include "WaveBytes.h"
#include "sound/WaveData.h"

using namespace soundtest;

namespace {

const Bytes kSamples = SquareWave(8000, 2, 0.01f, 440.0f, 0.5f);  // 80 frames, 320 bytes

std::optional<WaveData> ParseGuarded(const Bytes& bytes) {
    GuardedBytes guarded(bytes);
    return ParseWave(guarded.data(), guarded.size());
}

}  // namespace

TEST(WaveData, PlainPcmFilesGiveTheirFormatAndSamples) {
    struct Case {
        const char* name;
        WaveFormat format;
    };
    const Case cases[] = {
        {"16-bit stereo", {1, 2, 8000, 16, 16}},
        {"8-bit mono with cbSize", {1, 1, 22050, 8, 18}},
        {"24-bit stereo", {1, 2, 48000, 24, 16}},
        {"32-bit mono", {1, 1, 44100, 32, 18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint16_t block = static_cast<uint16_t>(c.format.channels * c.format.bits / 8);
        Bytes samples(kSamples.begin(), kSamples.begin() + 8 * 3 * block);  // whole frames
        const auto wave = ParseGuarded(MakeWave(c.format, samples));
        ASSERT_TRUE(wave.has_value());
        EXPECT_EQ(WAVE_FORMAT_PCM, wave->format.wFormatTag);
        EXPECT_EQ(c.format.channels, wave->format.nChannels);
        EXPECT_EQ(c.format.rate, wave->format.nSamplesPerSec);
        EXPECT_EQ(c.format.rate * block, wave->format.nAvgBytesPerSec);
        EXPECT_EQ(block, wave->format.nBlockAlign);
        EXPECT_EQ(c.format.bits, wave->format.wBitsPerSample);
        EXPECT_EQ(0, wave->format.cbSize);
        EXPECT_EQ(samples, wave->samples);
    }
}

// A 16-byte 'fmt ' chunk has no cbSize; the two bytes after it belong to the next chunk.
// Files as another program writes them (sox), plain and in the extensible form that recorders
// and editors use for more than 16 bits or more than two channels: the whole format chunk is
// read, the samples are those of the data chunk, and DirectSound is offered the file's own form
// first.
TEST(WaveData, FilesWrittenBySoxInEveryPlayableForm) {
    struct Case {
        const char* file;
        uint16_t tag, channels, bits, validBits;
        bool floatSamples;
        size_t dataBytes;  // 0.3 s at 22050 Hz
    };
    const Case cases[] = {
        {"pcm8.wav", WAVE_FORMAT_PCM, 1, 8, 8, false, 6615},
        {"pcm16_stereo.wav", WAVE_FORMAT_PCM, 2, 16, 16, false, 6615 * 4},
        {"pcm24.wav", WAVE_FORMAT_PCM, 1, 24, 24, false, 6615 * 3},
        {"pcm32.wav", WAVE_FORMAT_PCM, 1, 32, 32, false, 6615 * 4},
        {"extensible24.wav", WAVE_FORMAT_EXTENSIBLE, 1, 24, 24, false, 6615 * 3},
        {"extensible32_stereo.wav", WAVE_FORMAT_EXTENSIBLE, 2, 32, 32, false, 6615 * 8},
        {"float32.wav", 3, 1, 32, 32, true, 6615 * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes bytes = SoxFile(c.file);
        ASSERT_FALSE(bytes.empty());
        GuardedBytes guarded(bytes);
        const WaveReading reading = ReadWave(guarded.data(), guarded.size());
        ASSERT_TRUE(reading.wave.has_value()) << reading.problem;
        const WaveData& wave = *reading.wave;
        EXPECT_EQ(wave.format.wFormatTag, c.tag);
        EXPECT_EQ(wave.format.nChannels, c.channels);
        EXPECT_EQ(wave.format.nSamplesPerSec, 22050u);
        EXPECT_EQ(wave.format.wBitsPerSample, c.bits);
        EXPECT_EQ(wave.format.nBlockAlign, c.channels * c.bits / 8);
        EXPECT_EQ(wave.format.nAvgBytesPerSec, 22050u * c.channels * c.bits / 8);
        EXPECT_EQ(wave.validBits, c.validBits);
        EXPECT_EQ(wave.floatSamples, c.floatSamples);
        EXPECT_EQ(wave.samples.size(), c.dataBytes);
        const auto formats = DirectSoundFormats(wave);
        ASSERT_EQ(formats.size(), 2u);
        EXPECT_EQ(formats[0].Format.wFormatTag, c.tag);
        EXPECT_EQ(formats[0].Format.cbSize, c.tag == WAVE_FORMAT_EXTENSIBLE ? 22 : 0);
        const WAVEFORMATEXTENSIBLE& extensible = formats[c.tag == WAVE_FORMAT_EXTENSIBLE ? 0 : 1];
        EXPECT_EQ(extensible.Format.wFormatTag, WAVE_FORMAT_EXTENSIBLE);
        EXPECT_EQ(extensible.Samples.wValidBitsPerSample, c.validBits);
        EXPECT_EQ(extensible.SubFormat.Data1, c.floatSamples ? 3u : 1u);
        EXPECT_EQ(extensible.dwChannelMask, c.channels == 1 ? 0x4u : 0x3u);
    }
    // The first samples as sox wrote them: the 24-bit ones (little-endian, three bytes each)
    // start at the data chunk, in both forms alike.
    const auto plain = ParseWave(SoxFile("pcm24.wav").data(), SoxFile("pcm24.wav").size());
    const auto extensible = ParseWave(SoxFile("extensible24.wav").data(), SoxFile("extensible24.wav").size());
    ASSERT_TRUE(plain && extensible);
    EXPECT_EQ(plain->samples, extensible->samples);
}

// A compressed file, and an extensible one whose sub-format is compressed or whose format chunk
// lacks the extension, are refused with their format named.
TEST(WaveData, CompressedFormatsAreRefusedNamingTheirFormat) {
    const Bytes adpcm = SoxFile("ima_adpcm.wav");
    ASSERT_FALSE(adpcm.empty());
    WaveReading reading = ReadWave(adpcm.data(), adpcm.size());
    EXPECT_FALSE(reading.wave);
    EXPECT_NE(reading.problem.find("format 0x0011 (IMA ADPCM), 4 bits, 1 channel, 22050 Hz"), std::string::npos)
        << reading.problem;

    Bytes mp3 = SoxFile("extensible24.wav");
    ASSERT_GE(mp3.size(), 60u);
    Put16(mp3, 44, 0x55);  // the sub-format's tag: MPEG layer 3
    reading = ReadWave(mp3.data(), mp3.size());
    EXPECT_FALSE(reading.wave);
    EXPECT_NE(reading.problem.find("0x0055 (MPEG layer 3)"), std::string::npos) << reading.problem;

    Bytes cut = SoxFile("extensible24.wav");
    Put32(cut, kFmtSizeAt, 18);  // the extension's 22 bytes now lie outside the chunk
    Put16(cut, 36, 0);
    reading = ReadWave(cut.data(), cut.size());
    EXPECT_FALSE(reading.wave);
}

TEST(WaveData, ShortFormatChunkDoesNotBorrowTheNextChunk) {
    const auto wave = ParseGuarded(MakeWave({1, 2, 8000, 16, 16}, kSamples));
    ASSERT_TRUE(wave.has_value());
    EXPECT_EQ(0, wave->format.cbSize) << "not the 'da' of the data chunk's id";
}

TEST(WaveData, ChunksBeforeTheFormatAreSkipped) {
    Bytes bytes = MakeWave({}, kSamples);
    const Bytes list = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'};
    bytes.insert(bytes.begin() + 12, list.begin(), list.end());
    Put32(bytes, kRiffSizeAt, static_cast<uint32_t>(bytes.size() - 8));
    const auto wave = ParseGuarded(bytes);
    ASSERT_TRUE(wave.has_value());
    EXPECT_EQ(kSamples, wave->samples);
}

// Every file that is not plain PCM, is cut short or states sizes and rates that do not hold is
// rejected, and the parser never reads a byte past the file (it ends at an inaccessible page).
TEST(WaveData, FilesThatAreNotPcmOrLieAboutThemselvesAreRejected) {
    const WaveFormat f{1, 2, 8000, 16, 16};
    const size_t dataAt = DataChunkAt(f);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    const Case cases[] = {
        {"IEEE float", [](Bytes& b) { Put16(b, kTagAt, 3); }},
        {"MPEG layer 3", [](Bytes& b) { Put16(b, kTagAt, 0x55); }},
        {"extensible", [](Bytes& b) { Put16(b, kTagAt, 0xFFFE); }},
        {"data cut short", [](Bytes& b) { b.resize(b.size() - 100); }},
        {"data size beyond the file", [&](Bytes& b) { Put32(b, dataAt + 4, static_cast<uint32_t>(kSamples.size() + 2)); }},
        {"data size huge", [&](Bytes& b) { Put32(b, dataAt + 4, 0xFFFFFFF0u); }},
        {"riff ends before the data", [](Bytes& b) { Put32(b, kRiffSizeAt, 40); }},
        {"fmt size too small", [](Bytes& b) { Put32(b, kFmtSizeAt, 14); }},
        {"fmt size beyond the file", [](Bytes& b) { Put32(b, kFmtSizeAt, 0x7FFFFFF0u); }},
        {"no channels", [](Bytes& b) { Put16(b, kChannelsAt, 0); }},
        {"12 bits", [](Bytes& b) { Put16(b, kBitsAt, 12); }},
        {"rate below what buffers play", [](Bytes& b) { Put32(b, kRateAt, 50); Put32(b, kAvgBytesAt, 200); }},
        {"not RIFF", [](Bytes& b) { b[3] = 'X'; }},
        {"not WAVE", [](Bytes& b) { b[kFormTypeAt] = 'A'; }},
        {"no fmt chunk", [](Bytes& b) { b[12] = 'x'; }},
        {"no data chunk", [&](Bytes& b) { b[dataAt] = 'x'; }},
        {"data not whole frames", [&](Bytes& b) { Put32(b, dataAt + 4, static_cast<uint32_t>(kSamples.size() - 2)); }},
        {"data shorter than a buffer", [&](Bytes& b) {
             Put32(b, dataAt + 4, 0);
             b.resize(dataAt + 8);
             Put32(b, kRiffSizeAt, static_cast<uint32_t>(b.size() - 8));
         }},
        {"empty", [](Bytes& b) { b.clear(); }},
    };
    ASSERT_TRUE(ParseGuarded(MakeWave(f, kSamples)).has_value()) << "the undamaged file is accepted";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = MakeWave(f, kSamples);
        c.damage(bytes);
        EXPECT_FALSE(ParseGuarded(bytes).has_value());
    }
}

// Files as found in the wild that the chunk rules still read: a wrong byte rate or block align
// (derived again from channels and bits), a RIFF length past the end of the file, a pad byte
// after odd data, and chunks the reader does not know before, between and after the others.
TEST(WaveData, FilesFromTheWildWithSloppyHeadersPlay) {
    const WaveFormat f{1, 2, 8000, 16, 16};
    const size_t dataAt = DataChunkAt(f);
    const Bytes list = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'};
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
    };
    const Case cases[] = {
        {"block align wrong", [](Bytes& b) { Put16(b, kBlockAlignAt, 2); }},
        {"byte rate wrong", [](Bytes& b) { Put32(b, kAvgBytesAt, 176400); }},
        {"byte rate 0", [](Bytes& b) { Put32(b, kAvgBytesAt, 0); }},
        {"riff size beyond the file", [](Bytes& b) { Put32(b, kRiffSizeAt, static_cast<uint32_t>(b.size())); }},
        {"riff size huge", [](Bytes& b) { Put32(b, kRiffSizeAt, 0xFFFFFFF0u); }},
        {"trailing pad byte", [](Bytes& b) {
             b.push_back(0);
             Put32(b, kRiffSizeAt, static_cast<uint32_t>(b.size() - 8));
         }},
        {"chunk after the data", [&](Bytes& b) {
             b.insert(b.end(), list.begin(), list.end());
             Put32(b, kRiffSizeAt, static_cast<uint32_t>(b.size() - 8));
         }},
        {"chunk between format and data", [&](Bytes& b) {
             b.insert(b.begin() + static_cast<std::ptrdiff_t>(dataAt), list.begin(), list.end());
             Put32(b, kRiffSizeAt, static_cast<uint32_t>(b.size() - 8));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = MakeWave(f, kSamples);
        c.change(bytes);
        const auto wave = ParseGuarded(bytes);
        ASSERT_TRUE(wave.has_value());
        EXPECT_EQ(wave->samples, kSamples);
        EXPECT_EQ(wave->format.nBlockAlign, 4);
        EXPECT_EQ(wave->format.nAvgBytesPerSec, 32000u);
    }
}

TEST(WaveData, EveryTruncationIsRejectedWithoutReadingPastTheEnd) {
    const Bytes whole = MakeWave({1, 1, 8000, 16, 18}, Bytes(kSamples.begin(), kSamples.begin() + 64));
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(ParseGuarded(Bytes(whole.begin(), whole.begin() + length)).has_value());
    }
    EXPECT_TRUE(ParseGuarded(whole).has_value());
}

TEST(WaveData, DurationIsDataSizeOverByteRateInRoundedHundredths) {
    struct Case {
        uint32_t size, rate, hundredths;
    };
    const Case cases[] = {
        {4410000, 176400, 2500},  // 25 s of 44.1 kHz 16-bit stereo
        {176400, 176400, 100},
        {1, 3, 33},               // 33.3 rounds down
        {2, 3, 67},               // 66.7 rounds up
        {1, 200, 1},              // exactly half a hundredth rounds up
        {0, 176400, 0},
        {1000, 0, 0},             // no rate: no duration rather than a division by zero
        {0x0FFFFFFF, 100, 268435455},  // the largest buffer at the lowest rate, to the hundredth
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.hundredths, DurationHundredths(c.size, c.rate)) << c.size << " bytes at " << c.rate;
    }
}
