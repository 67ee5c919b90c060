#include "sound/WaveData.h"

#include <dsound.h>
#include <mmsystem.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace {

struct MmioCloser {
    void operator()(HMMIO file) const { mmioClose(file, 0); }
};
using MmioFile = std::unique_ptr<std::remove_pointer_t<HMMIO>, MmioCloser>;

// The part of a WAVEFORMATEX a PCM 'fmt ' chunk must hold (cbSize is optional for PCM).
constexpr DWORD kPcmFormatSize = 16;
// An extensible format: the WAVEFORMATEX with cbSize, then 22 bytes of extension.
constexpr DWORD kExtensibleFormatSize = sizeof(WAVEFORMATEXTENSIBLE);
constexpr WORD kExtensionSize = kExtensibleFormatSize - sizeof(WAVEFORMATEX);
static_assert(kExtensibleFormatSize == 40, "WAVEFORMATEXTENSIBLE as stored in files");

constexpr WORD kFloatTag = 3;  // WAVE_FORMAT_IEEE_FLOAT
constexpr WORD kExtensibleTag = 0xFFFE;

// The sub-formats of the extensible form carry the plain tag in their first field; the rest is
// the same for every one of them.
constexpr GUID kSubFormatBase = {0x00000000, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
GUID SubFormatOf(WORD tag) {
    GUID g = kSubFormatBase;
    g.Data1 = tag;
    return g;
}
bool IsSubFormatOfATag(const GUID& g) {
    return g.Data1 <= 0xFFFF && g.Data2 == kSubFormatBase.Data2 && g.Data3 == kSubFormatBase.Data3 &&
           std::memcmp(g.Data4, kSubFormatBase.Data4, sizeof(g.Data4)) == 0;
}

// Start and end (exclusive) of a chunk's data as offsets into the file.
uint64_t ChunkEnd(const MMCKINFO& chunk) { return uint64_t{chunk.dwDataOffset} + chunk.cksize; }

const char* TagName(uint16_t tag) {
    switch (tag) {
        case 0x0001: return "PCM";
        case 0x0002: return "Microsoft ADPCM";
        case 0x0003: return "IEEE floating point";
        case 0x0006: return "A-law";
        case 0x0007: return "mu-law";
        case 0x0011: return "IMA ADPCM";
        case 0x0031: return "GSM 6.10";
        case 0x0050: return "MPEG";
        case 0x0055: return "MPEG layer 3";
        case 0x0161: return "Windows Media Audio";
        case 0x1610: return "AAC";
        case 0xF1AC: return "FLAC";
        case 0xFFFE: return "extensible";
        default: return nullptr;
    }
}

WaveReading Refused(std::string problem) { return WaveReading{std::nullopt, std::move(problem)}; }

std::string FormatText(const WAVEFORMATEX& f, uint16_t tag) {
    return DescribeWaveFormat(tag, f.wBitsPerSample, f.nChannels, f.nSamplesPerSec);
}

// Why samples of this format cannot be played, or empty. `tag` is the plain tag the samples
// have (the sub-format's for an extensible file).
std::string SampleProblem(const WAVEFORMATEX& f, uint16_t tag, uint16_t validBits) {
    const std::string format = FormatText(f, tag);
    if (tag != WAVE_FORMAT_PCM && tag != kFloatTag) {
        return format + ": compressed or unknown samples cannot be played (PCM or 32-bit floating point expected)";
    }
    if (f.nChannels == 0) return format + ": no channels";
    const uint16_t bits = f.wBitsPerSample;
    if (tag == kFloatTag ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        return format + ": samples of this size cannot be played (8, 16, 24 or 32 bits of PCM, 32 of floating point)";
    }
    if (validBits == 0 || validBits > bits) return format + ": " + std::to_string(validBits) + " valid bits";
    if (f.nSamplesPerSec < DSBFREQUENCY_MIN || f.nSamplesPerSec > DSBFREQUENCY_MAX) {
        return format + ": the sample rate is outside " + std::to_string(DSBFREQUENCY_MIN) + " to " +
               std::to_string(DSBFREQUENCY_MAX) + " Hz";
    }
    return {};
}

// Files written by careless tools carry a wrong byte rate or block align; the layout of PCM
// samples follows from channels and bits alone, so both are derived from those (a buffer made
// with the stored ones would be refused or play at the wrong length).
void DeriveSizes(WAVEFORMATEX& f) {
    f.nBlockAlign = static_cast<WORD>(f.nChannels * (f.wBitsPerSample / 8));
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
}

DWORD UsualSpeakers(WORD channels) {
    if (channels == 1) return SPEAKER_FRONT_CENTER;
    if (channels == 2) return SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
    return 0;
}

}  // namespace

std::string DescribeWaveFormat(uint16_t tag, uint16_t bits, uint16_t channels, uint32_t rate) {
    char code[8];
    std::snprintf(code, sizeof(code), "0x%04X", static_cast<unsigned>(tag));
    std::string text = std::string("format ") + code;
    if (const char* name = TagName(tag)) text += std::string(" (") + name + ")";
    text += ", " + std::to_string(bits) + " bits, " + std::to_string(channels) + (channels == 1 ? " channel, " : " channels, ") +
            std::to_string(rate) + " Hz";
    return text;
}

WaveReading ReadWave(const uint8_t* bytes, size_t size) {
    if (!bytes || size == 0) return Refused("the file is empty");
    if (size > static_cast<size_t>(std::numeric_limits<LONG>::max())) return Refused("the file is too large");

    MMIOINFO info{};
    info.fccIOProc = FOURCC_MEM;
    // The memory file is opened for reading only: the multimedia functions never write to the
    // buffer, they only need the non-const pointer type.
    info.pchBuffer = reinterpret_cast<HPSTR>(const_cast<uint8_t*>(bytes));
    info.cchBuffer = static_cast<LONG>(size);
    MmioFile file(mmioOpenW(nullptr, &info, MMIO_READ));
    if (!file) return Refused("the file cannot be opened");

    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(file.get(), &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) {
        return Refused("not a RIFF WAVE file");
    }
    // A RIFF length past the end of the file (common in the wild: a length never fixed up, or
    // one counting a lost tail) ends at the file's end; the chunks inside must still fit.
    const uint64_t riffEnd = std::min<uint64_t>(ChunkEnd(riff), size);

    MMCKINFO fmt{};
    fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if (mmioDescend(file.get(), &fmt, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return Refused("no format chunk");
    if (fmt.cksize < kPcmFormatSize) return Refused("the format chunk is shorter than 16 bytes");
    if (ChunkEnd(fmt) > riffEnd) return Refused("the format chunk runs past the end of the file");

    // The whole chunk as far as any format this reader knows goes; a 16-byte chunk has no
    // cbSize, and what lies beyond the chunk is never taken for part of it.
    WAVEFORMATEXTENSIBLE stated{};
    const LONG formatBytes = static_cast<LONG>(std::min<DWORD>(fmt.cksize, kExtensibleFormatSize));
    if (mmioRead(file.get(), reinterpret_cast<HPSTR>(&stated), formatBytes) != formatBytes) {
        return Refused("the format chunk cannot be read");
    }
    WaveData wave;
    wave.format = stated.Format;
    wave.format.cbSize = 0;
    uint16_t sampleTag = wave.format.wFormatTag;
    wave.validBits = wave.format.wBitsPerSample;
    if (sampleTag == kExtensibleTag) {
        if (fmt.cksize < kExtensibleFormatSize || stated.Format.cbSize < kExtensionSize) {
            return Refused(FormatText(wave.format, sampleTag) + ": the format chunk lacks the extension");
        }
        if (!IsSubFormatOfATag(stated.SubFormat)) {
            return Refused(FormatText(wave.format, sampleTag) + ": unknown sub-format");
        }
        sampleTag = static_cast<uint16_t>(stated.SubFormat.Data1);
        wave.validBits = stated.Samples.wValidBitsPerSample;
        wave.channelMask = stated.dwChannelMask;
    } else {
        wave.channelMask = UsualSpeakers(wave.format.nChannels);
    }
    if (std::string problem = SampleProblem(wave.format, sampleTag, wave.validBits); !problem.empty()) {
        return Refused(problem);
    }
    wave.floatSamples = sampleTag == kFloatTag;
    DeriveSizes(wave.format);

    if (mmioSeek(file.get(), 0, SEEK_SET) != 0) return Refused("the file cannot be read again");
    riff = MMCKINFO{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(file.get(), &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) return Refused("not a RIFF WAVE file");
    MMCKINFO data{};
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(file.get(), &data, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return Refused("no data chunk");
    if (ChunkEnd(data) > riffEnd) return Refused("the data chunk runs past the end of the file");
    if (data.cksize < DSBSIZE_MIN || data.cksize > DSBSIZE_MAX) {
        return Refused("the data chunk holds " + std::to_string(data.cksize) + " bytes (" + std::to_string(DSBSIZE_MIN) +
                       " to " + std::to_string(DSBSIZE_MAX) + " can be played)");
    }
    if (data.cksize % wave.format.nBlockAlign != 0) return Refused("the data chunk does not hold whole frames");

    try {
        wave.samples.resize(data.cksize);
    } catch (const std::bad_alloc&) {
        return Refused("no memory for the samples");
    }
    const LONG dataBytes = static_cast<LONG>(data.cksize);
    if (mmioRead(file.get(), reinterpret_cast<HPSTR>(wave.samples.data()), dataBytes) != dataBytes) {
        return Refused("the data chunk cannot be read");
    }
    return WaveReading{std::move(wave), {}};
}

std::optional<WaveData> ParseWave(const uint8_t* bytes, size_t size) { return ReadWave(bytes, size).wave; }

std::vector<WAVEFORMATEXTENSIBLE> DirectSoundFormats(const WaveData& wave) {
    WAVEFORMATEXTENSIBLE plain{};
    plain.Format = wave.format;
    plain.Format.wFormatTag = wave.floatSamples ? kFloatTag : WAVE_FORMAT_PCM;
    plain.Format.cbSize = 0;
    WAVEFORMATEXTENSIBLE extensible{};
    extensible.Format = wave.format;
    extensible.Format.wFormatTag = kExtensibleTag;
    extensible.Format.cbSize = kExtensionSize;
    extensible.Samples.wValidBitsPerSample = wave.validBits;
    extensible.dwChannelMask = wave.channelMask;
    extensible.SubFormat = SubFormatOf(wave.floatSamples ? kFloatTag : WAVE_FORMAT_PCM);
    // The plain form cannot say that only some bits of each sample are valid.
    const bool plainPossible = wave.validBits == wave.format.wBitsPerSample;
    if (wave.format.wFormatTag == kExtensibleTag) {
        if (plainPossible) return {extensible, plain};
        return {extensible};
    }
    return {plain, extensible};
}

uint32_t DurationHundredths(uint32_t dataSize, uint32_t averageBytesPerSecond) {
    if (averageBytesPerSecond == 0) return 0;
    // Double precision: a float loses whole hundredths for long sounds.
    const double hundredths = static_cast<double>(dataSize) * 100.0 / static_cast<double>(averageBytesPerSecond);
    return static_cast<uint32_t>(std::floor(hundredths + 0.5));
}
