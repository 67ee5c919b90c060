/*
 * Scales the layer picture's brightness by a factor that varies with the speed clock. Draw
 * computes one multiplier from fade, intensity and Brightness, then leaves the drawing to the
 * standard pass.
 */
#include "effects/LightFX.h"

#include <cmath>

#include "document/ReaderRegistry.h"
#include "params/RandomNoise.h"
#include "platform/Effect.h"

GW_REGISTER_CONSTRUCTOR(DS_LightFX);

DS_LightFX::DS_LightFX() {
    EffectLink().Assign(LinkKey{L"common_res.dll", kEffectId});
    Speed() = MediaSpeedParam(40, 1.0f, 0.0f);
    Timeline().SetReserved(1, 1, 0);
}

DS_LightFX::DS_LightFX(const DS_LightFX& other)
    : DS_FX_Constructor(other), intensity_(other.intensity_), mode_(other.mode_.Value()) {}

DS_LightFX::~DS_LightFX() = default;

float DS_LightFX::Brightness(float clock, int mode) {
    if (mode >= 2) {
        // Two octaves of value noise with period 75 and persistence 0.5: the same flicker in
        // every run.
        return (FractalNoise(10.0f * clock, 75.0f, 0.5f, 2) + 1.0f) * 0.5f;
    }
    // The sine is mapped to 0..1, one cycle taking about 31.4 clock units. Mode 1 cuts it at one
    // half, so it starts dark: at clock 0 the value is exactly 0.5.
    const float a = (std::sin(0.2f * clock) + 1.0f) * 0.5f;
    if (mode == 1) return a > 0.5f ? 1.0f : 0.0f;
    return a;
}

float DS_LightFX::Multiplier(float fade) const {
    return fade * intensity_.Output() * Brightness(Clock(), mode_.Value());
}

void DS_LightFX::Draw(DS_ABRender& layer) {
    Effect* effect = LoadedEffect();
    if (!effect) return;
    // Set before the standard pass, which draws at once.
    effect->SetFloat("multiplier", Multiplier(Timeline().Visibility()));
    DrawStandardPass(layer);
}
