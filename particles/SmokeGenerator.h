#pragma once
#include <cstdint>
#include <memory>

#include "particles/OriginGenerator.h"

// Smoke: puffs rise from the emitter, grow to three times their first size over their life,
// turn slowly, fade in quickly and out slowly, and drift sideways (pixels per second²). The
// plume is already full when first shown: the build runs five seconds of it.
//
// Stream form, "DS_Smoke" version 1: drift (unsigned value), the emitter's own fields (as in
// its section, without its header), then the "DS_TexParticleGenerator" section.
class DS_Smoke : public DS_ParticleOriginGenerator {
public:
    static constexpr const wchar_t* kClassName = L"DS_Smoke";
    static constexpr int32_t kCurrentVersion = 1;
    static constexpr int32_t kPictureId = 231;
    // Pre-simulation at build: this many steps of this many seconds.
    static constexpr int kWarmUpSteps = 100;
    static constexpr float kWarmUpStep = 0.05f;

    DS_Smoke();
    DS_Smoke(const DS_Smoke& other);
    ~DS_Smoke() override;

    template <class V>
    void Fields(V& v) {
        v(L"Drift", drift_);
        OriginFields(v);
        v.Section(static_cast<DS_TexParticleGenerator&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    // The emitter's build, then the warm-up.
    void Build(DS_ParticlesObj& object) override;
    EmitterParticle NewParticle() const override;

    UINTSclaleTo<float>& Drift() { return drift_; }

private:
    UINTSclaleTo<float> drift_{0, 2.0f, -100.0f};
};
