#include "particles/FishConstructor.h"

#include <cmath>
#include <cstdlib>

#include "document/ReaderRegistry.h"
#include "params/RandomNoise.h"

GW_REGISTER_CONSTRUCTOR(DS_FishConstructor);

DS_FishConstructor::DS_FishConstructor() { SetDefaultPicture(kPictureId); }

DS_FishConstructor::DS_FishConstructor(const DS_FishConstructor& other)
    : DS_ParticleSystemCtrl(other), vx_(other.vx_), vy_(other.vy_) {}

DS_FishConstructor::~DS_FishConstructor() = default;

void DS_FishConstructor::InitParticle(DS_Particle& p) {
    const float vx = RandomRange(-vx_, vx_);
    const float vy = RandomRange(-vy_, vy_);
    p.kx = 0.0f;
    p.ky = 0.0f;
    p.reserved[0] = 0.0f;
    VelocityX(p) = vx;
    VelocityY(p) = vy;
    p.wander = 0.0f;
    p.centre = RandomPointInArea();
    p.SetSize(SpriteSize().Value());
    p.SetColour(*this);
    if (vx < 0.0f) p.halfWidth = -p.halfWidth;
}

void DS_FishConstructor::UpdateParticle(DS_Particle& p) {
    const EdgeContext& area = FrameArea();
    float& vx = VelocityX(p);
    float& vy = VelocityY(p);
    p.centre.x += area.simulationStep * vx;
    p.centre.y += area.simulationStep * vy;

    // Only a sprite that has left the area wholly turns, so it never turns in view.
    if (p.OutsideLeft(area)) {
        vx = std::fabs(vx);
        p.halfWidth = std::fabs(p.halfWidth);
    } else if (p.OutsideRight(area)) {
        vx = -std::fabs(vx);
        p.halfWidth = -std::fabs(p.halfWidth);
    }
    if (p.TouchingTop(area)) {
        vy = std::fabs(vy);
    } else if (p.TouchingBottom(area)) {
        vy = -std::fabs(vy);
    }

    // At most one decision a second of object time, so the speed changes do not follow the
    // speed value; half of them keep the old speed.
    const float now = LastFrameTime();
    if (now - p.lastWanderChange > 1.0f) {
        p.lastWanderChange = now;
        if (std::rand() & 1) {
            vx = std::copysign(RandomRange(-vx_, vx_), vx);  // the facing stays
            vy = RandomRange(-vy_, vy_);
        }
    }
}
