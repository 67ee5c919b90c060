/*
 * Drifts and slowly rotates soft patches whose centres stay around the area. Birth draws a
 * velocity, a starting alpha and a small rotation for each patch; the rotation is stored as a
 * matrix in the particle's class data, and each update applies it once more to the particle's
 * axes.
 */
#include "particles/FogConstructor.h"

#include <cmath>
#include <cstring>

#include "document/ReaderRegistry.h"
#include "params/RandomNoise.h"
#include "platform/Math3D.h"

GW_REGISTER_CONSTRUCTOR(DS_FogConstructor);

// Turn and SetTurn copy a whole matrix out of and into the class data, so both must have the same
// size.
static_assert(sizeof(D3DXMATRIX) == sizeof(DS_Particle::classData));

DS_FogConstructor::DS_FogConstructor() {
    SetBlink(BlinkRate(), 0.2f, 1.0f);
    Transparency().Set(50);
    Timeline().SetReserved(1, 2, 0);
    Timeline().SpeedModeParam().Set(1);
    SetDefaultPicture(kPictureId);
}

DS_FogConstructor::DS_FogConstructor(const DS_FogConstructor& other)
    : DS_ParticleSystemCtrl(other), vx_(other.vx_), vy_(other.vy_) {}

DS_FogConstructor::~DS_FogConstructor() = default;

D3DXMATRIX DS_FogConstructor::Turn(const DS_Particle& p) {
    D3DXMATRIX turn;
    std::memcpy(static_cast<void*>(&turn), p.classData.data(), sizeof(turn));
    return turn;
}

void DS_FogConstructor::SetTurn(DS_Particle& p, const D3DXMATRIX& turn) {
    std::memcpy(p.classData.data(), static_cast<const void*>(&turn), sizeof(turn));
}

void DS_FogConstructor::InitParticle(DS_Particle& p) {
    p.centre = RandomPointInArea();
    p.reserved[0] = 0.0f;
    p.reserved[1] = RandomRange(-vx_, vx_);
    p.reserved[2] = RandomRange(-vy_, vy_);
    // Different starting alphas keep the patches from breathing in step.
    p.alphaMultiplier = RandomRange(0.0f, 1.0f);
    D3DXMATRIX turn;
    MatrixRotationZ(&turn, RandomRange(-kMaxTurn, kMaxTurn));
    SetTurn(p, turn);
}

void DS_FogConstructor::UpdateParticle(DS_Particle& p) {
    const EdgeContext& area = FrameArea();
    float& vx = p.reserved[1];
    float& vy = p.reserved[2];
    p.centre.x += area.simulationStep * vx;
    p.centre.y += area.simulationStep * vy;
    p.Blink(*this, false);
    // The centre bounces, not the patch's extent: a patch may hang over the area's sides.
    if (p.centre.y > area.bottom) {
        // The sign is forced, not flipped, so a centre still outside on the next frame keeps
        // heading back instead of reversing again.
        vy = -std::fabs(vy);
    } else if (p.centre.y < area.top) {
        vy = std::fabs(vy);
    }
    if (p.centre.x < area.left) {
        vx = std::fabs(vx);
    } else if (p.centre.x > area.right) {
        vx = -std::fabs(vx);
    }
    const D3DXMATRIX turn = Turn(p);
    const D3DXVECTOR3 right = p.right;
    const D3DXVECTOR3 up = p.up;
    // The axes accumulate the turn: at 0.004 radians a frame, 60 frames add 0.24 radians. The step
    // is per frame and does not depend on the simulation step.
    Vec3TransformNormal(&p.right, &right, &turn);
    Vec3TransformNormal(&p.up, &up, &turn);
    p.SetColour(*this);
}
