#pragma once
#include <cstdint>
#include <memory>

#include "params/MediaParamT.h"
#include "particles/ParticleSystemCtrl.h"

// Shafts of light across the picture's whole height, slanted by the ray angle (degrees; 90 is
// vertical), drifting sideways and breathing between the blink bounds; a ray whose blink falls
// below the minimum is born again elsewhere.
//
// Particle use: reserved floats (0, vx, vy); the last wander change is the simulation time of
// the last drift decision.
//
// Stream form, "DS_GodRayConstructor" version 1: ray angle (unsigned), then the
// "DS_BaseSpriteProp" section.
class DS_GodRayConstructor : public DS_ParticleSystemCtrl {
public:
    static constexpr const wchar_t* kClassName = L"DS_GodRayConstructor";
    static constexpr int32_t kCurrentVersion = 1;
    static constexpr int32_t kPictureId = 215;
    static constexpr float kMaxDrift = 10.0f;
    static constexpr float kDriftInterval = 0.25f;
    // Flattest slant of a ray, degrees from the horizontal: a flatter one would be endlessly
    // wide.
    static constexpr float kFlattest = 1.0f;

    DS_GodRayConstructor();
    DS_GodRayConstructor(const DS_GodRayConstructor& other);
    ~DS_GodRayConstructor() override;

    template <class V>
    void Fields(V& v) {
        v(L"RayAngle", angle_);
        v.Section(static_cast<DS_BaseSpriteProp&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    void InitParticle(DS_Particle& particle) override;
    void UpdateParticle(DS_Particle& particle) override;

    MediaParamT<unsigned int>& RayAngle() { return angle_; }
    // The sideways shear of a ray per pixel of height for the current angle.
    float Slant() const;

private:
    MediaParamT<unsigned int> angle_{80};
};
