/*
 * Computes a wobble for the whole picture from amplitude, wavelength and clock, and passes it to
 * the loaded effect. ComputeValues only reads state, and Draw skips the object when no effect is
 * loaded. The timeline's visibility plays no part in these values.
 */
#include "effects/UnderwaterFX.h"

#include "document/ReaderRegistry.h"
#include "platform/Effect.h"
#include "scene/ABRender.h"

GW_REGISTER_CONSTRUCTOR(DS_UnderwaterFX);

DS_UnderwaterFX::DS_UnderwaterFX() {
    EffectLink().Assign(LinkKey{L"common_res.dll", kEffectId});
    Speed() = MediaSpeedParam(25, 1.0f, 0.0f);
}

DS_UnderwaterFX::DS_UnderwaterFX(const DS_UnderwaterFX& other)
    : DS_FX_Constructor(other), amplitude_(other.amplitude_), wavelength_(other.wavelength_) {}

DS_UnderwaterFX::~DS_UnderwaterFX() = default;

DS_UnderwaterFX::Values DS_UnderwaterFX::ComputeValues(UINT layerWidth, UINT layerHeight) const {
    Values v{};
    const float d = 1.0f / wavelength_.Output();
    const float aspect = layerHeight ? static_cast<float>(layerWidth) / static_cast<float>(layerHeight) : 1.0f;
    // On an 800 by 400 picture with a wavelength output of 0.1 this gives 20 periods across and 10
    // down, each 40 pixels long.
    v.frequency[0] = d * aspect;
    v.frequency[1] = d;
    v.amplitude = amplitude_.Output();
    // The clock is slowed to 0.08, so a clock of 25 gives a time of 2.
    v.time = Clock() * 0.08f;
    return v;
}

void DS_UnderwaterFX::Draw(DS_ABRender& layer) {
    Effect* effect = LoadedEffect();
    if (!effect) return;
    const Values v = ComputeValues(layer.GetPictureWidth(), layer.GetPictureHeight());
    effect->SetFloatArray("frequency", v.frequency, 2);
    effect->SetFloat("amplitude", v.amplitude);
    effect->SetFloat("time", v.time);
    DrawStandardPass(layer);
}
