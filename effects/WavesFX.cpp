/*
 * Moves a straight wave across the picture, shifting it either sideways to the wave or along it.
 * The two vectors for this depend only on the direction and the longitudinal flag, so they are
 * cached and recomputed through bindings when either changes. ComputeValues combines them with the
 * clock, the wavelength and an amplitude scaled by the fade, and Draw sends the result to the
 * effect.
 */
#include "effects/WavesFX.h"

#include "document/ReaderRegistry.h"
#include "platform/Effect.h"
#include "platform/Math3D.h"

GW_REGISTER_CONSTRUCTOR(DS_WavesFX);

DS_WavesFX::DS_WavesFX() {
    EffectLink().Assign(LinkKey{L"common_res.dll", kEffectId});
    Speed() = MediaSpeedParam(25, 1.0f, 0.0f);
    Timeline().SetReserved(1, 1, 0);
    BindVectors();
}

DS_WavesFX::DS_WavesFX(const DS_WavesFX& other)
    : DS_FX_Constructor(other),
      amplitude_(other.amplitude_),
      wavelength_(other.wavelength_),
      direction_(other.direction_.Value()),
      longitudinal_(other.longitudinal_.Value()) {
    // The vectors are not copied but worked out again from the copied direction and flag, and the
    // callbacks are tied to this object's own parameters.
    BindVectors();
}

DS_WavesFX::~DS_WavesFX() {
    // Nothing may call back into a half-destroyed effect.
    bindings_.Clear();
}

void DS_WavesFX::BindVectors() {
    bindings_.Bind(direction_, &DS_WavesFX::UpdateVectors);
    bindings_.Bind(longitudinal_, &DS_WavesFX::UpdateVectors);
    // Fills both vectors at once, so they are valid before any parameter changes.
    UpdateVectors();
}

void DS_WavesFX::UpdateVectors() {
    // The direction is measured the other way round than the rotation turns.
    D3DXMATRIX m;
    // The conversion to float comes before the subtraction, so a direction above 360 gives a
    // negative angle, 400 becoming -40, and not a wrapped unsigned number.
    MatrixRotationZ(&m, (360.0f - static_cast<float>(direction_.Value())) * 3.1415927f / 180.0f);
    const D3DXVECTOR4 along(1, 0, 0, 0), across(0, 1, 0, 0), back(-1, 0, 0, 0);
    Vec4Transform(&wave_, &along, &m);
    // Both vectors go through the same rotation, so they stay perpendicular for a transverse wave
    // and exactly opposite for a longitudinal one.
    Vec4Transform(&displacement_, longitudinal_.Value() != 0 ? &back : &across, &m);
}

DS_WavesFX::Values DS_WavesFX::ComputeValues(float fade) const {
    Values v{};
    // The wave vector is negated but the displacement is not; with the longitudinal flag set, both
    // pairs therefore come out equal.
    v.direction[0] = -wave_.x;
    v.direction[1] = -wave_.y;
    v.directionN[0] = displacement_.x;
    v.directionN[1] = displacement_.y;
    v.frequency = 1.0f / wavelength_.Output();
    // The fade scales only the height of the wave, so it flattens out without changing its length
    // or pace.
    v.amplitude = amplitude_.Output() * fade;
    v.time = Clock() * 0.08f;
    return v;
}

void DS_WavesFX::Draw(DS_ABRender& layer) {
    Effect* effect = LoadedEffect();
    if (!effect) return;
    const Values v = ComputeValues(Timeline().Visibility());
    effect->SetFloatArray("direction", v.direction, 2);
    effect->SetFloatArray("direction_n", v.directionN, 2);
    effect->SetFloat("frequency", v.frequency);
    effect->SetFloat("amplitude", v.amplitude);
    effect->SetFloat("time", v.time);
    DrawStandardPass(layer);
}
