/*
 * Turns the object's settings and clock into the numbers for a ring-shaped ripple. Draw does
 * nothing without a loaded effect; otherwise it takes the numbers from ComputeValues, hands them
 * over by name and runs the standard pass. ComputeValues changes no state, so it can be called for
 * a size and fade without drawing.
 */
#include "effects/RadialWaveFX.h"

#include "document/ReaderRegistry.h"
#include "platform/Effect.h"
#include "scene/ABRender.h"

GW_REGISTER_CONSTRUCTOR(DS_RadialWaveFX);

DS_RadialWaveFX::DS_RadialWaveFX() {
    EffectLink().Assign(LinkKey{L"common_res.dll", kEffectId});
    Speed() = MediaSpeedParam(50, 1.0f, 0.0f);
    Timeline().SetReserved(1, 1, 0);
}

DS_RadialWaveFX::DS_RadialWaveFX(const DS_RadialWaveFX& other)
    : DS_CentralBased(other),
      amplitude_(other.amplitude_),
      wavelength_(other.wavelength_),
      zoom_(other.zoom_),
      outward_(other.outward_.Value()),
      unused_(other.unused_) {}

DS_RadialWaveFX::~DS_RadialWaveFX() = default;

DS_RadialWaveFX::Values DS_RadialWaveFX::ComputeValues(UINT pictureWidth, UINT pictureHeight, float fade) const {
    Values v{};
    const auto w = static_cast<float>(pictureWidth), h = static_cast<float>(pictureHeight);
    // Only the vertical factor is corrected: a zoom output of 75 on an 800 by 600 picture gives
    // 600 / 800 = 0.75.
    v.bgScaleFactor[0] = 1.0f;
    // A picture without width keeps the rings round rather than dividing by zero.
    v.bgScaleFactor[1] = w > 0.0f ? 75.0f * h / (zoom_.Output() * w) : 1.0f;
    CentreOnPicture(pictureWidth, pictureHeight, v.center);
    v.frequency = 1.0f / wavelength_.Output();
    // A fade of 0 flattens the rings while their clock runs on.
    v.amplitude = fade * amplitude_.Output();
    // The flag changes only the sign: a clock of 25 gives 2 outward and -2 inward.
    v.time = Clock() * (outward_.Value() != 0 ? 0.08f : -0.08f);
    return v;
}

void DS_RadialWaveFX::Draw(DS_ABRender& layer) {
    Effect* effect = LoadedEffect();
    if (!effect) return;
    const Values v = ComputeValues(layer.GetPictureWidth(), layer.GetPictureHeight(), Timeline().Visibility());
    effect->SetFloatArray("bg_scale_factor", v.bgScaleFactor, 2);
    effect->SetFloatArray("center", v.center, 2);
    effect->SetFloat("frequency", v.frequency);
    effect->SetFloat("amplitude", v.amplitude);
    effect->SetFloat("time", v.time);
    DrawStandardPass(layer);
}
