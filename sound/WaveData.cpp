#include "sound/WaveData.h"

#include <dsound.h>
#include <mmsystem.h>

#include <algorithm>
#include <cmath>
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

// Start and end (exclusive) of a chunk's data as offsets into the file.
uint64_t ChunkEnd(const MMCKINFO& chunk) { return uint64_t{chunk.dwDataOffset} + chunk.cksize; }

bool FormatIsPlayablePcm(const WAVEFORMATEX& f) {
    if (f.wFormatTag != WAVE_FORMAT_PCM) return false;
    if (f.nChannels == 0) return false;
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16 && f.wBitsPerSample != 24 && f.wBitsPerSample != 32)
        return false;
    return f.nSamplesPerSec >= DSBFREQUENCY_MIN && f.nSamplesPerSec <= DSBFREQUENCY_MAX;
}

// Files written by careless tools carry a wrong byte rate or block align; the layout of PCM
// samples follows from channels and bits alone, so both are derived from those (a buffer made
// with the stored ones would be refused or play at the wrong length).
void DeriveSizes(WAVEFORMATEX& f) {
    f.nBlockAlign = static_cast<WORD>(f.nChannels * (f.wBitsPerSample / 8));
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
}

}  // namespace

std::optional<WaveData> ParseWave(const uint8_t* bytes, size_t size) {
    if (!bytes || size == 0 || size > static_cast<size_t>(std::numeric_limits<LONG>::max())) return std::nullopt;

    MMIOINFO info{};
    info.fccIOProc = FOURCC_MEM;
    // The memory file is opened for reading only: the multimedia functions never write to the
    // buffer, they only need the non-const pointer type.
    info.pchBuffer = reinterpret_cast<HPSTR>(const_cast<uint8_t*>(bytes));
    info.cchBuffer = static_cast<LONG>(size);
    MmioFile file(mmioOpenW(nullptr, &info, MMIO_READ));
    if (!file) return std::nullopt;

    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(file.get(), &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) return std::nullopt;
    // A RIFF length past the end of the file (common in the wild: a length never fixed up, or
    // one counting a lost tail) ends at the file's end; the chunks inside must still fit.
    const uint64_t riffEnd = std::min<uint64_t>(ChunkEnd(riff), size);

    MMCKINFO fmt{};
    fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if (mmioDescend(file.get(), &fmt, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return std::nullopt;
    if (fmt.cksize < kPcmFormatSize || ChunkEnd(fmt) > riffEnd) return std::nullopt;

    WaveData wave;
    // A 16-byte chunk has no cbSize: reading 18 bytes would take two bytes of the next chunk.
    const LONG formatBytes = static_cast<LONG>(std::min<DWORD>(fmt.cksize, sizeof(WAVEFORMATEX)));
    if (mmioRead(file.get(), reinterpret_cast<HPSTR>(&wave.format), formatBytes) != formatBytes) return std::nullopt;
    wave.format.cbSize = 0;
    if (!FormatIsPlayablePcm(wave.format)) return std::nullopt;
    DeriveSizes(wave.format);

    if (mmioSeek(file.get(), 0, SEEK_SET) != 0) return std::nullopt;
    riff = MMCKINFO{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(file.get(), &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) return std::nullopt;
    MMCKINFO data{};
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(file.get(), &data, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return std::nullopt;
    if (ChunkEnd(data) > riffEnd) return std::nullopt;
    if (data.cksize < DSBSIZE_MIN || data.cksize > DSBSIZE_MAX) return std::nullopt;
    if (data.cksize % wave.format.nBlockAlign != 0) return std::nullopt;

    wave.samples.resize(data.cksize);
    const LONG dataBytes = static_cast<LONG>(data.cksize);
    if (mmioRead(file.get(), reinterpret_cast<HPSTR>(wave.samples.data()), dataBytes) != dataBytes) return std::nullopt;
    return wave;
}

uint32_t DurationHundredths(uint32_t dataSize, uint32_t averageBytesPerSecond) {
    if (averageBytesPerSecond == 0) return 0;
    // Double precision: a float loses whole hundredths for long sounds.
    const double hundredths = static_cast<double>(dataSize) * 100.0 / static_cast<double>(averageBytesPerSecond);
    return static_cast<uint32_t>(std::floor(hundredths + 0.5));
}
