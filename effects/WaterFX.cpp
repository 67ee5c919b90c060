/*
 * Feeds a water surface shader from three sources that are refreshed at different times. Prepare
 * picks the bump texture, FrameMove turns the bump transform with the clock, and a change of
 * direction recomputes the wave vector through a binding. ComputeValues joins these cached results
 * with the remaining settings, which it reads afresh, and Draw passes them on. A changed bump
 * strength therefore shows only after the next FrameMove, a changed refraction at the next Draw.
 */
#include "effects/WaterFX.h"

#include <cmath>

#include "document/DocResManager.h"
#include "document/ReaderRegistry.h"
#include "platform/Effect.h"
#include "platform/Math3D.h"

GW_REGISTER_CONSTRUCTOR(DS_WaterFX);

DS_WaterFX::DS_WaterFX() {
    EffectLink().Assign(LinkKey{L"common_res.dll", kEffectId});
    Speed() = MediaSpeedParam(50, 0.02f, 0.0f);
    ScaleParam().Set(30);
    bindings_.Bind(direction_, &DS_WaterFX::UpdateWaveVector);
    // Brings the wave vector into line with the starting direction of 40 degrees; until then it
    // points along x.
    UpdateWaveVector();
}

DS_WaterFX::DS_WaterFX(const DS_WaterFX& other)
    : DS_FX_Constructor(other),
      refraction_(other.refraction_),
      bumpStrength_(other.bumpStrength_),
      secondAmplitude_(other.secondAmplitude_),
      wavelength_(other.wavelength_),
      direction_(other.direction_.Value()),
      shadows_(other.shadows_),
      lightHeight_(other.lightHeight_),
      colour_(other.colour_.Value()),
      bump_(other.bump_),
      bumpTexture_(other.bumpTexture_) {
    // Copied so that the copy has a valid bump transform before its first FrameMove; an array
    // cannot be copied whole in the initializer list.
    for (int i = 0; i < 4; ++i) bumpTransform_[i] = other.bumpTransform_[i];
    // The binding list is not copied: the new object starts its own and ties it to its own
    // direction.
    bindings_.Bind(direction_, &DS_WaterFX::UpdateWaveVector);
    UpdateWaveVector();
}

// Unhooks the callback while the direction and the wave vector still exist.
DS_WaterFX::~DS_WaterFX() { bindings_.Clear(); }

void DS_WaterFX::UpdateWaveVector() {
    // Unlike the waves effect, the angle turns the same way as the rotation.
    D3DXMATRIX m;
    MatrixRotationZ(&m, static_cast<float>(direction_.Value()) * 3.1415927f / 180.0f);
    const D3DXVECTOR4 along(1, 0, 0, 0);
    Vec4Transform(&wave_, &along, &m);
}

void DS_WaterFX::Prepare(IDirect3DTexture9* mask) {
    // A link without a picture leaves "BumpMap" empty: the surface is then flat but still waves.
    const TextureSet* set = bump_.GetTextureSet();
    // The reference held here keeps the texture alive between calls. The frame is chosen only in
    // Prepare, so drawing does not step through an animated bump picture.
    bumpTexture_ = set ? set->CurrentFrame() : nullptr;
    DS_FX_Constructor::Prepare(mask);
}

void DS_WaterFX::FrameMove(float t) {
    DS_FX_Constructor::FrameMove(t);
    const float theta = Clock() * 0.5f * 9.0f;
    const float b = bumpStrength_.Output();
    // The four values form a rotation scaled by the bump strength, row by row; a strength of 0
    // makes them all zero.
    bumpTransform_[0] = b * std::cos(theta);
    bumpTransform_[1] = -b * std::sin(theta);
    bumpTransform_[2] = b * std::sin(theta);
    bumpTransform_[3] = b * std::cos(theta);
}

DS_WaterFX::Values DS_WaterFX::ComputeValues() const {
    Values v{};
    for (int i = 0; i < 4; ++i) v.bumpTransform[i] = bumpTransform_[i];
    const float r = refraction_.Output();
    // A refraction output of 0.4 gives k = 4 and then m = (2 + 4) / 3 = 2.
    const float k = 2.0f / r - 1.0f;
    float m = (std::sqrt(k) + k) / (k - 1.0f);
    // Refraction values 0 and 10000 give no finite value; shaders get 0 rather than a NaN that
    // would spread over every pixel it touches.
    if (!std::isfinite(m)) m = 0.0f;
    v.p1[0] = r - 1.0f;
    v.p1[1] = -1.0f;
    v.p1[2] = r - 1.0f;
    v.p2[0] = 1.0f;
    v.p2[1] = m;
    v.p2[2] = 1.0f;
    v.time = 2.0f * Clock();
    const float L = wavelength_.Output();
    const float a2 = secondAmplitude_.Output();
    // The first vector is divided by the wavelength, so short waves give a long vector: a wave
    // along x with a wavelength output of 0.01 gives (-50, 0). The second is multiplied by its
    // amplitude instead and vanishes when that is 0.
    v.direction1[0] = -wave_.x * 0.5f / L;
    v.direction1[1] = -wave_.y * 0.5f / L;
    v.direction2[0] = -wave_.x * 0.5f * a2;
    v.direction2[1] = -wave_.y * 0.5f * a2;
    v.shadows = shadows_.Output();
    // The fixed 1 and 2 keep the length above zero, so normalizing is defined even for a light
    // height of 0. A height of 2 gives length 3 and the vector (1/3, 2/3, 2/3).
    D3DXVECTOR3 half(1.0f, 2.0f, lightHeight_.Output()), normal;
    Vec3Normalize(&normal, &half);
    v.vhalf[0] = normal.x;
    v.vhalf[1] = normal.y;
    v.vhalf[2] = normal.z;
    const D3DXVECTOR3 colour = colour_.ToVector();
    v.color[0] = colour.x;
    v.color[1] = colour.y;
    v.color[2] = colour.z;
    return v;
}

void DS_WaterFX::Draw(DS_ABRender& layer) {
    Effect* effect = LoadedEffect();
    if (!effect) return;
    const Values v = ComputeValues();
    effect->SetTexture("BumpMap", bumpTexture_.Get());
    // The parameter names are plain strings to the compiler, so a respelled "BampTrans" would
    // still build.
    effect->SetFloatArray("BampTrans", v.bumpTransform, 4);
    effect->SetFloatArray("P1", v.p1, 3);
    effect->SetFloatArray("P2", v.p2, 3);
    effect->SetFloat("Time", v.time);
    effect->SetFloatArray("Direction1", v.direction1, 2);
    effect->SetFloatArray("Direction2", v.direction2, 2);
    effect->SetFloat("Shadows", v.shadows);
    effect->SetFloatArray("Vhalf", v.vhalf, 3);
    effect->SetFloatArray("Color", v.color, 3);
    DrawStandardPass(layer);
}
