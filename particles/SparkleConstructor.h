#pragma once
#include <cstdint>
#include <memory>

#include "particles/ParticleSystemCtrl.h"

// Twinkling points that drift slowly and grow as they brighten: a sparkle at full brightness
// is twice as wide as a dark one. One whose blink falls below the minimum is born again
// elsewhere.
//
// Particle use: reserved floats (0, vx, vy).
//
// Stream form, "DS_SparkleConstructor" version 1: the "DS_BaseSpriteProp" section.
class DS_SparkleConstructor : public DS_ParticleSystemCtrl {
public:
    static constexpr const wchar_t* kClassName = L"DS_SparkleConstructor";
    static constexpr int32_t kCurrentVersion = 1;
    static constexpr int32_t kPictureId = 214;
    // Greatest drift on either axis, pixels per simulation second.
    static constexpr float kMaxDrift = 25.0f;

    DS_SparkleConstructor();
    DS_SparkleConstructor(const DS_SparkleConstructor& other);
    ~DS_SparkleConstructor() override;

    template <class V>
    void Fields(V& v) {
        v.Section(static_cast<DS_BaseSpriteProp&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    void InitParticle(DS_Particle& particle) override;
    void UpdateParticle(DS_Particle& particle) override;

    // Half sizes for the particle's brightness (its alpha multiplier).
    void SizeByBrightness(DS_Particle& p);
};
