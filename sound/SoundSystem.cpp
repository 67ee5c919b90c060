/*
 * Sets up DirectSound and keeps its primary buffer looping; the volume, pause and stop calls all
 * act on that one buffer. CreateSoundSystem works on the process's own system, while Current() may
 * hand out another one set through MakeCurrent. Create has to make the primary buffer first:
 * without it the volume setters return false, and stopping or pausing does nothing.
 */
#include "sound/SoundSystem.h"

#include <algorithm>

namespace {

// Borrowed: reset it with nullptr before the system it points to is destroyed, or Current()
// returns a dangling reference.
SoundSystem* g_current = nullptr;

// The size DirectSound 8 expects in a buffer description.
constexpr DWORD kDescriptionSize = sizeof(DSBUFFERDESC);

}  // namespace

SoundSystem& SoundSystem::Process() {
    static SoundSystem system;
    return system;
}

SoundSystem& SoundSystem::Current() { return g_current ? *g_current : Process(); }

void SoundSystem::MakeCurrent(SoundSystem* system) { g_current = system; }

bool SoundSystem::Create(HWND window) {
    if (directSound_) return true;
    bufferFlags_ = DSBCAPS_STICKYFOCUS;
    Microsoft::WRL::ComPtr<IDirectSound8> directSound;
    if (FAILED(DirectSoundCreate8(nullptr, directSound.GetAddressOf(), nullptr))) return false;
    if (FAILED(directSound->SetCooperativeLevel(window, DSSCL_NORMAL))) return false;

    primary_.Reset();
    DSBUFFERDESC description{};
    // Zeroed because a primary buffer must be described with no size and no format.
    description.dwSize = kDescriptionSize;
    description.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME | bufferFlags_;
    Microsoft::WRL::ComPtr<IDirectSoundBuffer> primary;
    if (FAILED(directSound->CreateSoundBuffer(&description, primary.GetAddressOf(), nullptr))) return false;
    // Kept only once the whole set-up worked, so that a failed attempt can be repeated by the
    // next device restore instead of leaving a half-made system that reports itself as present.
    directSound_ = directSound;
    primary_ = primary;
    return SUCCEEDED(primary_->Play(0, 0, DSBPLAY_LOOPING));
}

bool SoundSystem::ApplyPrimaryVolume(uint32_t volume, bool muted) {
    return SetPrimaryVolume(PrimaryVolumeFor(volume, muted));
}

bool SoundSystem::SetPrimaryVolume(LONG hundredthsOfDecibel) {
    return primary_ && SUCCEEDED(primary_->SetVolume(hundredthsOfDecibel));
}

void SoundSystem::StopPrimary() {
    if (primary_) primary_->Stop();
}

void SoundSystem::PausePrimary() {
    DWORD status = 0;
    // A repeated pause leaves here with the flag still set, so one ResumePrimary undoes several
    // pauses.
    if (primaryPaused_ || !primary_ || FAILED(primary_->GetStatus(&status)) || !(status & DSBSTATUS_PLAYING)) return;
    primary_->Stop();
    primaryPaused_ = true;
}

void SoundSystem::ResumePrimary() {
    if (!primaryPaused_) return;
    primaryPaused_ = false;
    if (primary_) primary_->Play(0, 0, DSBPLAY_LOOPING);
}

bool CreateSoundSystem(HWND window) { return SoundSystem::Process().Create(window); }

LONG PrimaryVolumeFor(uint32_t volume, bool muted) {
    if (muted) return DSBVOLUME_MIN;
    // Limited while still unsigned: 4294967295 becomes 100, whereas cast first it would turn into
    // -1 and slip under the limit.
    const LONG clamped = static_cast<LONG>(std::min<uint32_t>(volume, 100));
    return clamped * 50 - 5000;
}
