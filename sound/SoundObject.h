#pragma once
#include <memory>

#include "scene/ABObj.h"

class DS_Sound_Ctrl;

// Render object of a sound: it draws nothing. While active (its slide is current) every frame
// lets its constructor start or stop the buffer by the timeline; deactivating stops the sound,
// and a later activation plays it from the start again.
class DS_Sound : public DS_ABObj {
public:
    // Builds the constructor's buffer.
    explicit DS_Sound(std::unique_ptr<DS_Sound_Ctrl> constructor);

    void Draw(DS_ABRender&) override {}
    // Only the active flag changes: the visible flag belongs to drawn objects.
    void SetActive(bool active) override;
    bool UsesSceneTexture() const override { return false; }
    int32_t Kind() const override { return kKindSound; }
    void AdvanceFrame(float localTime) override;

    bool Active() const { return active_; }
    DS_Sound_Ctrl& Sound() const { return *sound_; }

private:
    DS_Sound_Ctrl* sound_;  // the constructor copy the base owns
    bool active_ = true;
};
