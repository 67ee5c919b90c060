#include "sound/SoundBuffer.h"

#include <algorithm>
#include <cstring>

#include "sound/WaveData.h"

// MinGW's dsound.h gives the buffer interfaces no compile-time IIDs, so the queries name them.
using Microsoft::WRL::ComPtr;

namespace {

// Stored levels above 100 would ask DirectSound for amplification or a pan past the side,
// which it refuses, leaving the buffer at whatever it had before.
LONG Clamped(uint32_t value) { return static_cast<LONG>(std::min<uint32_t>(value, 100)); }

}  // namespace

SoundBuffer SoundBuffer::Create(IDirectSound8* directSound, DWORD extraFlags, const WaveData& wave) {
    if (!directSound || wave.samples.empty()) return {};
    DSBUFFERDESC description{};
    description.dwSize = sizeof(DSBUFFERDESC);
    description.dwFlags = extraFlags | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
    description.dwBufferBytes = static_cast<DWORD>(wave.samples.size());
    // Systems differ in which form of a format they take for more than 16 bits or two
    // channels: the file's own first, then the other form of the same samples.
    ComPtr<IDirectSoundBuffer> plain;
    for (WAVEFORMATEXTENSIBLE format : DirectSoundFormats(wave)) {
        description.lpwfxFormat = &format.Format;
        if (SUCCEEDED(directSound->CreateSoundBuffer(&description, plain.ReleaseAndGetAddressOf(), nullptr))) break;
        plain.Reset();
    }
    if (!plain) return {};
    ComPtr<IDirectSoundBuffer8> buffer;
    if (FAILED(plain->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(buffer.GetAddressOf()))))
        return {};

    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0;
    DWORD secondBytes = 0;
    if (FAILED(buffer->Lock(0, 0, &first, &firstBytes, &second, &secondBytes, DSBLOCK_ENTIREBUFFER))) return {};
    // The whole buffer comes back in one piece; the bounds still follow what Lock reported.
    const size_t total = wave.samples.size();
    const size_t firstCopy = std::min<size_t>(firstBytes, total);
    std::memcpy(first, wave.samples.data(), firstCopy);
    const size_t secondCopy = second ? std::min<size_t>(secondBytes, total - firstCopy) : 0;
    if (secondCopy) std::memcpy(second, wave.samples.data() + firstCopy, secondCopy);
    buffer->Unlock(first, firstBytes, second, secondBytes);
    return SoundBuffer(std::move(buffer));
}

SoundBuffer SoundBuffer::Duplicate(IDirectSound8* directSound) const {
    if (!buffer_ || !directSound) return {};
    // Duplication takes and returns the base interface, so the buffer is queried down to it and
    // the copy back up.
    ComPtr<IDirectSoundBuffer> original;
    if (FAILED(buffer_->QueryInterface(IID_IDirectSoundBuffer, reinterpret_cast<void**>(original.GetAddressOf()))))
        return {};
    ComPtr<IDirectSoundBuffer> plain;
    if (FAILED(directSound->DuplicateSoundBuffer(original.Get(), plain.GetAddressOf()))) return {};
    ComPtr<IDirectSoundBuffer8> buffer;
    if (FAILED(plain->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(buffer.GetAddressOf()))))
        return {};
    return SoundBuffer(std::move(buffer));
}

void SoundBuffer::SetLevels(uint32_t volume, uint32_t pan) {
    if (!buffer_) return;
    buffer_->SetVolume(BufferVolumeFor(volume));
    buffer_->SetPan(BufferPanFor(pan));
}

bool SoundBuffer::PlayFromStart(bool looping) {
    if (!buffer_) return false;
    // Stop leaves the play position where it was; without this a stopped sound would resume
    // midway.
    buffer_->SetCurrentPosition(0);
    return SUCCEEDED(buffer_->Play(0, 0, looping ? DSBPLAY_LOOPING : 0));
}

bool SoundBuffer::PlayOn(bool looping) {
    return buffer_ && SUCCEEDED(buffer_->Play(0, 0, looping ? DSBPLAY_LOOPING : 0));
}

void SoundBuffer::Stop() {
    if (buffer_) buffer_->Stop();
}

DWORD SoundBuffer::Status() const {
    DWORD status = 0;
    if (!buffer_ || FAILED(buffer_->GetStatus(&status))) return 0;
    return status;
}

// Clamped returns a signed LONG, so the difference may go negative: 70 gives −30 × 50 = −1500.
LONG BufferVolumeFor(uint32_t volume) { return (Clamped(volume) - 100) * 50; }

// A pan of 75 gives 25 × 100 = 2500, to the right.
LONG BufferPanFor(uint32_t pan) { return (Clamped(pan) - 50) * 100; }
