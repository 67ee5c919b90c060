/*
 * Shifts the whole picture by an offset that swings along the direction vector. FrameMove computes
 * the offset and Draw only sends the stored one before the standard pass, so a changed parameter
 * shows after the next FrameMove.
 */
#include "effects/MoveFX.h"

#include <cmath>

#include "document/ReaderRegistry.h"
#include "params/RandomNoise.h"
#include "platform/Effect.h"

GW_REGISTER_CONSTRUCTOR(DS_MoveFX);

DS_MoveFX::DS_MoveFX() {
    EffectLink().Assign(LinkKey{L"common_res.dll", kEffectId});
    Speed() = MediaSpeedParam(50, 0.02f, 0.0f);
    Displacement().SetScale(0.0002f);
    Displacement().Set(50);
    Timeline().SetReserved(1, 1, 0);
}

DS_MoveFX::DS_MoveFX(const DS_MoveFX& other)
    : DS_DirectionBased(other), mode_(other.mode_.Value()), second_(other.second_) {
    offset_[0] = other.offset_[0];
    offset_[1] = other.offset_[1];
}

DS_MoveFX::~DS_MoveFX() = default;

void DS_MoveFX::ReadBody(DS_IOF_Virtual& stream, int32_t version) {
    gw::FieldReader fields(stream, version);
    // Must come first: the base section at the end of Fields fills Displacement(), which older
    // records copy below.
    Fields(fields);
    // The first version knew one displacement for both ends of the swing.
    if (version < 2) second_ = Displacement();
}

// Unequal ends shift the centre too: a = 3, b = 1 gives -3, -1 and 1 for w = 1, 0 and -1.
float DS_MoveFX::Swing(float w, float a, float b) { return -(w * (a + b) * 0.5f + (a - b) * 0.5f); }

void DS_MoveFX::ComputeOffset(float clock, float fade, float out[2]) const {
    const float w = mode_.Value() == 1 ? FractalNoise(50.0f * clock, 75.0f, 0.5f, 1) : std::sin(clock);
    const float e = Swing(w, Displacement().Output(), second_.Output());
    out[0] = fade * DirectionVector().x * e;
    out[1] = fade * DirectionVector().y * e;
}

void DS_MoveFX::FrameMove(float t) {
    // The base advances the clock that the next line reads.
    DS_FX_Constructor::FrameMove(t);
    ComputeOffset(Clock(), Timeline().Visibility(), offset_);
}

void DS_MoveFX::Draw(DS_ABRender& layer) {
    Effect* effect = LoadedEffect();
    if (!effect) return;
    effect->SetFloatArray("Direction", offset_, 2);
    DrawStandardPass(layer);
}
