#include "particles/RainConstructor.h"

#include "document/ReaderRegistry.h"
#include "params/RandomNoise.h"
#include "platform/Math3D.h"

GW_REGISTER_CONSTRUCTOR(DS_RainConstructor);

DS_RainConstructor::DS_RainConstructor() {
    SetFlowSpeed(2000.0f);
    Direction().Set(270);  // after the speed: the direction change computes the velocity
    WaveAmplitude().Set(0);
    SetSizeRange(0.5f, 1.0f);
    OrientationMode().Set(kAlongDirection);
    MatrixRotationZ(&dropTurn_, kDropTurn);
}

DS_RainConstructor::DS_RainConstructor(const DS_RainConstructor& other)
    : DS_FlowConstructor(other), dropTurn_(other.dropTurn_) {}

DS_RainConstructor::~DS_RainConstructor() = default;

void DS_RainConstructor::InitParticle(DS_Particle& p) {
    DS_FlowConstructor::InitParticle(p);
    p.alphaMultiplier = RandomRange(0.0f, 1.0f);
    p.SetSize(SpriteSize().Value());
    p.SetColour(*this);
    SetBirthAxes(p);
    if (OrientationMode().Value() == kAlongDirection) {
        const D3DXVECTOR3 right = p.right;
        const D3DXVECTOR3 up = p.up;
        Vec3TransformNormal(&p.right, &right, &dropTurn_);
        Vec3TransformNormal(&p.up, &up, &dropTurn_);
    }
    // The edge fade runs on its own value (see UpdateParticle); a newborn drop is not fading.
    if (p.edgeSide == -1) p.spare = 1.0f;
}

void DS_RainConstructor::UpdateParticle(DS_Particle& p) {
    // A drop's alpha is its blink; the edge controls' fade must not show. They still need
    // their own fade value to run through their cycle (fade out, move to the opposite side,
    // fade in), or a drop that left the area would never be brought back: it is kept in the
    // particle's spare float between frames.
    const float blinkAlpha = p.alphaMultiplier;
    p.alphaMultiplier = p.spare;
    DS_FlowConstructor::UpdateParticle(p);
    p.spare = p.alphaMultiplier;
    p.alphaMultiplier = blinkAlpha;
    p.Blink(*this, true);
    p.SetColour(*this);
}
