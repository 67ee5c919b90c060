#pragma once
#include <windows.h>
#include <dsound.h>
#include <wrl/client.h>

#include <cstdint>

// The DirectSound object and its primary buffer: created once, with the main window as the
// cooperative window, and kept for the rest of the process. The primary buffer plays all the
// time (looping) so that secondary buffers start without delay; its volume carries the user's
// volume setting.
class SoundSystem {
public:
    SoundSystem() = default;
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // The process's sound system.
    static SoundSystem& Process();
    // The one sound objects use: the process's unless another was made current.
    static SoundSystem& Current();
    // nullptr makes the process's current again. Not owned.
    static void MakeCurrent(SoundSystem* system);

    // Creates the DirectSound object on the default device and starts the primary buffer.
    // Does nothing once the object exists. Returns whether the primary buffer plays.
    bool Create(HWND window);
    bool Exists() const { return directSound_ != nullptr; }

    IDirectSound8* DirectSound() const { return directSound_.Get(); }
    IDirectSoundBuffer* PrimaryBuffer() const { return primary_.Get(); }
    // Added to every buffer description.
    DWORD BufferFlags() const { return bufferFlags_; }

    // The user's volume (0 to 100) and mute switch on the primary buffer.
    bool ApplyPrimaryVolume(uint32_t volume, bool muted);
    bool SetPrimaryVolume(LONG hundredthsOfDecibel);
    // Device resources go: the primary buffer stops (it is not started again by later restores).
    void StopPrimary();
    // While nobody can see the saver the primary buffer rests (the mixer has nothing to keep
    // the device busy for); it plays again only when it played before.
    void PausePrimary();
    void ResumePrimary();

private:
    Microsoft::WRL::ComPtr<IDirectSound8> directSound_;
    Microsoft::WRL::ComPtr<IDirectSoundBuffer> primary_;
    DWORD bufferFlags_ = 0;
    bool primaryPaused_ = false;
};

// Called for every device restore: the process's sound system with the main window.
bool CreateSoundSystem(HWND window);

// Primary buffer volume in hundredths of a decibel: silence (-10000) when muted, otherwise
// volume × 50 − 5000 with the volume clamped to 0..100 (100 → 0, 50 → −2500, 0 → −5000).
LONG PrimaryVolumeFor(uint32_t volume, bool muted);
