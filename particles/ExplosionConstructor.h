#pragma once
#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <array>
#include <cstdint>
#include <memory>

#include "params/MediaColor.h"
#include "params/MediaDirection.h"
#include "params/MediaParamT.h"
#include "params/ScaledParams.h"
#include "particles/FXParticleSystemCtrl.h"

// One fireball at the position: a single sprite drawn through an effect that colours a
// drifting noise picture through a gradient picture. It grows from a quarter of its size while
// fading in; its noise moves on to a new offset every simulation second. Without the variation
// flag the offsets come from the stored seed, so every run and every restart repeats them.
//
// Effect contract: technique "Main"; textures "GradientTex" (the picture) and "NoiseTex" (the
// overlay picture); "color1", "color2" float3; "noise_shift" float4; "noise_params" float3;
// "time", "phase_3rd" float2; "phase_1st" float.
//
// Stream form, "DS_ExplosionConstructor" version 2: the three noise-parameter values, the drift
// direction, the drift speed value, the seed, the variation flag (unsigned each), the second
// colour (signed), then the "DS_StatBaseFXCtrl" section.
class DS_ExplosionConstructor : public DS_StatBaseFXCtrl {
public:
    static constexpr const wchar_t* kClassName = L"DS_ExplosionConstructor";
    static constexpr int32_t kCurrentVersion = 2;
    static constexpr int32_t kEffectId = 241;
    static constexpr int32_t kGradientPictureId = 242;
    static constexpr int32_t kNoisePictureId = 243;

    DS_ExplosionConstructor();
    DS_ExplosionConstructor(const DS_ExplosionConstructor& other);
    ~DS_ExplosionConstructor() override;

    template <class V>
    void Fields(V& v) {
        v(L"NoiseContrast", noiseA_);
        v(L"NoiseDetail", noiseB_);
        v(L"NoiseThreshold", noiseC_);
        v(L"DriftDirection", driftDirection_);
        v(L"DriftSpeed", driftSpeed_);
        v(L"Seed", seed_);
        v(L"Variation", variation_);
        v(L"SecondColour", secondColour_);
        v.Section(static_cast<DS_StatBaseFXCtrl&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    // The effect and position, the gradient and noise pictures, the first noise offsets.
    void PrepareEffect() override;
    // The timeline starts over, and so do the offsets.
    void ResetTimeline() override;
    void UpdateParticle(DS_Particle& particle) override;
    // The effect's parameters for this frame.
    void PerFrame(DS_ABRender* layer) override;

    // The next offsets: from rand() with the variation flag, else from the seed's sequence
    // after as many values as steps taken.
    void NoiseOffsetStep();
    void ResetOffsets();

    // What PerFrame sends, for the current state.
    struct EffectValues {
        std::array<float, 3> colour1, colour2, noiseParams;
        std::array<float, 4> noiseShift;
        std::array<float, 2> time, phase3rd;
        float phase1st;
    };
    EffectValues CurrentValues();

    UINTSclaleTo<float>& NoiseA() { return noiseA_; }
    UINTSclaleTo<float>& NoiseB() { return noiseB_; }
    UINTSclaleTo<float>& NoiseC() { return noiseC_; }
    MediaDirection& DriftDirection() { return driftDirection_; }
    MediaSpeedParam& DriftSpeed() { return driftSpeed_; }
    MediaParamT<unsigned int>& Seed() { return seed_; }
    MediaParamT<int>& Variation() { return variation_; }
    MediaColor& SecondColour() { return secondColour_; }
    const std::array<float, 2>& CurrentOffset() const { return current_; }
    const std::array<float, 2>& NextOffset() const { return next_; }
    uint32_t StepsTaken() const { return steps_; }
    IDirect3DTexture9* GradientTexture() const { return gradient_.Get(); }
    IDirect3DTexture9* NoiseTexture() const { return noise_.Get(); }

private:
    UINTSclaleTo<float> noiseA_{21, -0.01f, 1.0f};
    UINTSclaleTo<float> noiseB_{15, 0.01f, 0.0f};
    UINTSclaleTo<float> noiseC_{42, 0.01f, 0.0f};
    MediaDirection driftDirection_{0};
    MediaSpeedParam driftSpeed_{50, 0.005f, 0.0f};
    MediaParamT<unsigned int> seed_{0};
    MediaParamT<int> variation_{0};
    MediaColor secondColour_{0x1040C0};
    Microsoft::WRL::ComPtr<IDirect3DTexture9> gradient_;
    Microsoft::WRL::ComPtr<IDirect3DTexture9> noise_;
    std::array<float, 2> current_{0.0f, 0.0f};
    std::array<float, 2> next_{0.0f, 0.0f};
    int32_t lastSecond_ = 0;
    uint32_t steps_ = 0;
};
