#pragma once
#include <cstdint>
#include <memory>

#include "particles/ParticleSystemCtrl.h"

// Blades of grass standing on the bottom edge of the area and swaying: each blade is sheared
// sideways by up to the sway amplitude (degrees) while its foot stays put, in a wave that
// travels across the picture (one period across its width) so that neighbours sway nearly in
// step.
//
// Particle use: the wander factor holds the blade's foot x, the third reserved float its phase;
// the class data keeps the sine and cosine of the blade's constant wave term and the picture
// width they were taken for.
//
// Stream form, "DS_GrassConstructor" version 1: sway amplitude (float), then the
// "DS_BaseSpriteProp" section.
class DS_GrassConstructor : public DS_ParticleSystemCtrl {
public:
    static constexpr const wchar_t* kClassName = L"DS_GrassConstructor";
    static constexpr int32_t kCurrentVersion = 1;
    static constexpr int32_t kPictureId = 213;
    static constexpr float kMaxPhase = 1.5707964f;
    // Greatest lean of a blade, degrees off the vertical.
    static constexpr float kMaxLean = 85.0f;

    DS_GrassConstructor();
    DS_GrassConstructor(const DS_GrassConstructor& other);
    ~DS_GrassConstructor() override;

    template <class V>
    void Fields(V& v) {
        v(L"SwayAmplitude", sway_);
        v.Section(static_cast<DS_BaseSpriteProp&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    void InitParticle(DS_Particle& particle) override;
    void UpdateParticle(DS_Particle& particle) override;
    // Grass fades with its object only when the timeline's speed mode is 1; otherwise the
    // timeline only slows its sway.
    D3DCOLOR ModulateColour(D3DCOLOR c) const override;

    float SwayAmplitude() const { return sway_; }
    void SetSwayAmplitude(float degrees) { sway_ = degrees; }

    static float& FootX(DS_Particle& p) { return p.wander; }
    static float& Phase(DS_Particle& p) { return p.reserved[2]; }

private:
    static float& BladeSine(DS_Particle& p) { return p.classData[0]; }
    static float& BladeCosine(DS_Particle& p) { return p.classData[1]; }
    static float& BladeWidth(DS_Particle& p) { return p.classData[2]; }

    float sway_ = 3.0f;
    // The time's sine and cosine for this frame's simulation time (the clone's simulation).
    float waveTime_ = 0.0f;
    float waveSine_ = 0.0f;
    float waveCosine_ = 1.0f;
    bool waveValid_ = false;
};
