#pragma once
#include <cstdint>
#include <memory>

#include "particles/ParticleSystemCtrl.h"

// Lightning flashes: each particle is one flash that lights up at a random place inside the
// area, flickers a few times while it dies away, and waits in the dark for a random time drawn
// from the timeline's invisible range before it flashes again elsewhere. Drawn additively and
// at full strength whatever the fade.
//
// Particle use: alpha 0 means dark; the last wander change is the simulation time of the last
// flicker decision, the spare float the dark wait (seconds) and the first class value the
// object time at which the flash went dark.
//
// Stream form, "DS_LightingConstructor" version 1: the "DS_BaseSpriteProp" section.
class DS_LightingConstructor : public DS_ParticleSystemCtrl {
public:
    static constexpr const wchar_t* kClassName = L"DS_LightingConstructor";
    static constexpr int32_t kCurrentVersion = 1;
    static constexpr int32_t kPictureId = 212;
    // Greatest tilt of a flash, radians (π/8 either way).
    static constexpr float kMaxTilt = 0.3926991f;
    // How fast a flash dies away (alpha per simulation second), and how often it may flicker.
    static constexpr float kFadeRate = 6.0f;
    static constexpr float kFlickerInterval = 0.15f;

    DS_LightingConstructor();
    DS_LightingConstructor(const DS_LightingConstructor& other);
    ~DS_LightingConstructor() override;

    template <class V>
    void Fields(V& v) {
        v.Section(static_cast<DS_BaseSpriteProp&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    void InitParticle(DS_Particle& particle) override;
    void UpdateParticle(DS_Particle& particle) override;
    // A flash is as bright as it is, whatever the timeline's fade.
    D3DCOLOR ModulateColour(D3DCOLOR c) const override { return c; }

    // The dark wait after a flash, seconds: a whole number of hundredths in the timeline's
    // invisible range.
    float DarkWait() const;

    static float& WaitTime(DS_Particle& p) { return p.spare; }
    static float& DarkSince(DS_Particle& p) { return p.classData[0]; }

private:
    // A new place and tilt, dark.
    void PlaceFlash(DS_Particle& p);
};
