#pragma once
#include <windows.h>
#include <dsound.h>
#include <wrl/client.h>

#include <cstdint>
#include <utility>

struct WaveData;

// One secondary DirectSound buffer holding a sound's samples. Copies made with Duplicate share
// the samples but play, stop and change volume on their own.
class SoundBuffer {
public:
    SoundBuffer() = default;

    // A buffer of the wave's size and format, filled with its samples; empty on failure.
    static SoundBuffer Create(IDirectSound8* directSound, DWORD extraFlags, const WaveData& wave);
    // A second buffer over the same samples (empty when this one is empty or duplication fails).
    SoundBuffer Duplicate(IDirectSound8* directSound) const;

    explicit operator bool() const { return buffer_ != nullptr; }
    IDirectSoundBuffer8* Get() const { return buffer_.Get(); }

    // Volume and pan as the document stores them, 0 to 100 each (values above 100 count as 100).
    void SetLevels(uint32_t volume, uint32_t pan);
    // From the first sample, once or looping.
    bool PlayFromStart(bool looping);
    // From where it was stopped, once or looping.
    bool PlayOn(bool looping);
    void Stop();
    // DSBSTATUS_ flags; 0 for an empty buffer.
    DWORD Status() const;

private:
    explicit SoundBuffer(Microsoft::WRL::ComPtr<IDirectSoundBuffer8> buffer) : buffer_(std::move(buffer)) {}

    Microsoft::WRL::ComPtr<IDirectSoundBuffer8> buffer_;
};

// Buffer volume in hundredths of a decibel: (volume − 100) × 50, from −5000 (0) to 0 (100).
LONG BufferVolumeFor(uint32_t volume);
// Buffer pan: (pan − 50) × 100, from −5000 (0, left) through 0 (50) to +5000 (100, right).
LONG BufferPanFor(uint32_t pan);
