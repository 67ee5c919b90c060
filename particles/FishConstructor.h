#pragma once
#include <cstdint>
#include <memory>

#include "particles/ParticleSystemCtrl.h"

// Sprites that swim freely inside the area: each drifts with its own velocity (at most Vx
// across and Vy up or down, pixels per simulation second), turns round once it has left the
// area at the left or right, bounces off the top and bottom, and now and then picks a new
// speed. A sprite moving left shows its picture mirrored (its half width is negative).
//
// Particle use: reserved floats (0, vx, vy); the last wander change is object time.
//
// Stream form, "DS_FishConstructor" version 1: Vx, Vy (floats), then the "DS_BaseSpriteProp"
// section.
class DS_FishConstructor : public DS_ParticleSystemCtrl {
public:
    static constexpr const wchar_t* kClassName = L"DS_FishConstructor";
    static constexpr int32_t kCurrentVersion = 1;
    // Common resource of the default picture.
    static constexpr int32_t kPictureId = 216;

    DS_FishConstructor();
    DS_FishConstructor(const DS_FishConstructor& other);
    ~DS_FishConstructor() override;

    template <class V>
    void Fields(V& v) {
        v(L"Vx", vx_);
        v(L"Vy", vy_);
        v.Section(static_cast<DS_BaseSpriteProp&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    void InitParticle(DS_Particle& particle) override;
    void UpdateParticle(DS_Particle& particle) override;

    float MaxSpeedX() const { return vx_; }
    float MaxSpeedY() const { return vy_; }
    void SetMaxSpeed(float vx, float vy) {
        vx_ = vx;
        vy_ = vy;
    }

    // Where a swimmer keeps its velocity.
    static float& VelocityX(DS_Particle& p) { return p.reserved[1]; }
    static float& VelocityY(DS_Particle& p) { return p.reserved[2]; }
    static float VelocityX(const DS_Particle& p) { return p.reserved[1]; }
    static float VelocityY(const DS_Particle& p) { return p.reserved[2]; }

private:
    float vx_ = 80.0f;
    float vy_ = 50.0f;
};
