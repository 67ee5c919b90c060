/*
 * Swings a signed zoom amount on the speed clock and passes it to the effect. FrameMove advances
 * the clock and stores the amount with the fade already in it. Draw splits it into two amplitudes,
 * sets them with the centre, and lets the standard pass draw.
 */
#include "effects/ExpandFX.h"

#include <cmath>

#include "document/ReaderRegistry.h"
#include "platform/Effect.h"
#include "scene/ABRender.h"

GW_REGISTER_CONSTRUCTOR(DS_ExpandFX);

DS_ExpandFX::DS_ExpandFX() {
    EffectLink().Assign(LinkKey{L"common_res.dll", kEffectId});
    Speed() = MediaSpeedParam(50, 0.02f, 0.0f);
    Timeline().SetReserved(1, 1, 0);
}

DS_ExpandFX::DS_ExpandFX(const DS_ExpandFX& other)
    : DS_CentralBased(other),
      expansion_(other.expansion_),
      contraction_(other.contraction_),
      mode_(other.mode_.Value()),
      amount_(other.amount_) {}

DS_ExpandFX::~DS_ExpandFX() = default;

float DS_ExpandFX::Wave(float clock, int mode) {
    // The sine starts at 0 for clock 0 while the triangle starts at −1, so changing the mode also
    // shifts the phase.
    if (mode != 0) return std::sin(clock);
    const float g = clock / 6.2831855f;
    // The fraction of the current period, in [0, 1) for negative clocks too. Folding its second
    // half back gives p = 0, 0.25, 0.5, 0.25 at clocks 0, π/2, π, 3π/2, hence −1, 0, 1, 0.
    float p = g - std::floor(g);
    if (p > 0.5f) p = 1.0f - p;
    return (p - 0.25f) * 4.0f;
}

float DS_ExpandFX::ComputeAmount(float clock, float fade) const {
    const float a = expansion_.Output(), b = contraction_.Output();
    // With fade 1, expansion 0.3 and contraction 0.1, a wave of 1 gives 0.3 and a wave of −1 gives
    // −0.1.
    return fade * (Wave(clock, mode_.Value()) * (a + b) * 0.5f + (a - b) * 0.5f);
}

void DS_ExpandFX::Amplitude(float amount, float out[2]) {
    // At least one of the two is 0: −0.1 becomes (0, 0.1), and 0 becomes (0, 0).
    out[0] = amount > 0.0f ? amount : 0.0f;
    out[1] = amount > 0.0f ? 0.0f : std::fabs(amount);
}

void DS_ExpandFX::FrameMove(float t) {
    DS_FX_Constructor::FrameMove(t);
    amount_ = ComputeAmount(Clock(), Timeline().Visibility());
}

void DS_ExpandFX::Draw(DS_ABRender& layer) {
    Effect* effect = LoadedEffect();
    if (!effect) return;
    float amplitude[2], centre[2];
    Amplitude(amount_, amplitude);
    CentreOnPicture(layer.GetPictureWidth(), layer.GetPictureHeight(), centre);
    effect->SetFloatArray("amplitude", amplitude, 2);
    effect->SetFloatArray("center", centre, 2);
    DrawStandardPass(layer);
}
