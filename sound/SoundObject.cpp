/*
 * Connects a sound constructor to the scene: the buffer is prepared once at construction, and
 * frames reach it only while active.
 */
#include "sound/SoundObject.h"

#include "sound/SoundConstructors.h"

DS_Sound::DS_Sound(std::unique_ptr<DS_Sound_Ctrl> constructor)
    : DS_ABObj(std::move(constructor)), sound_(static_cast<DS_Sound_Ctrl*>(&Constructor())) {
    sound_->PrepareBuffer();
}

void DS_Sound::SetActive(bool active) {
    if (!active) sound_->StopSound();
    active_ = active;
}

void DS_Sound::AdvanceFrame(float localTime) {
    if (active_) sound_->UpdatePlayback(localTime);
}
