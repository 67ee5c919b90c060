#include "particles/GrassConstructor.h"

#include <cmath>
#include <cstdlib>

#include "document/ReaderRegistry.h"
#include "params/RandomNoise.h"
#include "scene/LayerMetrics.h"

GW_REGISTER_CONSTRUCTOR(DS_GrassConstructor);

namespace {

constexpr float kPi = 3.1415927f;

}  // namespace

DS_GrassConstructor::DS_GrassConstructor() {
    Timeline().SetReserved(1, 6, 0);
    Timeline().SpeedModeParam().Set(DS_TimeLineControl::kSpeedFollowsVisibility);
    SetDefaultPicture(kPictureId);
}

DS_GrassConstructor::DS_GrassConstructor(const DS_GrassConstructor& other)
    : DS_ParticleSystemCtrl(other), sway_(other.sway_) {}

DS_GrassConstructor::~DS_GrassConstructor() = default;

void DS_GrassConstructor::InitParticle(DS_Particle& p) {
    const AreaSides area = Sides();
    p.centre.x = RandomRange(area.left, area.right);
    p.centre.y = area.bottom - p.halfHeight;  // standing on the bottom edge
    p.centre.z = 0.0f;
    FootX(p) = p.centre.x;
    Phase(p) = RandomRange(0.0f, kMaxPhase);
    BladeWidth(p) = -1.0f;  // the blade's wave constant is taken at its first update
    p.right = D3DXVECTOR3((std::rand() & 1) ? -1.0f : 1.0f, 0.0f, 0.0f);
}

void DS_GrassConstructor::UpdateParticle(DS_Particle& p) {
    // a = sin(time + phase + position), the position term running once round the circle
    // across the picture's width, measured at the blade's foot (which does not move, so the
    // blade's phase does not drift with its lean). Split as sin(time) cos(c) + cos(time) sin(c):
    // the time's sine is taken once a frame and the blade's constant c once per picture width.
    const float width = static_cast<float>(CurrentLayerMetrics().pictureWidth);
    if (BladeWidth(p) != width) {
        const float along = width > 0.0f ? FootX(p) / width * 2.0f * kPi : 0.0f;
        const float c = Phase(p) + along;
        BladeSine(p) = std::sin(c);
        BladeCosine(p) = std::cos(c);
        BladeWidth(p) = width;
    }
    const float now = FrameArea().simulationTime;
    if (now != waveTime_ || !waveValid_) {
        waveTime_ = now;
        waveSine_ = std::sin(now);
        waveCosine_ = std::cos(now);
        waveValid_ = true;
    }
    const float a = waveSine_ * BladeCosine(p) + waveCosine_ * BladeSine(p);
    // The tangent of the lean, a × amplitude degrees off the vertical. A blade lying flat
    // would be infinitely long: an amplitude beyond kMaxLean degrees leans that far only.
    float degrees = a * sway_;
    if (!(std::fabs(degrees) <= kMaxLean)) degrees = std::copysign(kMaxLean, degrees);
    const float lean = 1.0f / std::tan((180.0f - (degrees + 90.0f)) * 2.0f * kPi / 360.0f);
    p.up = D3DXVECTOR3(lean, 1.0f, 0.0f);
    // Sheared by `lean` along the blade's height, the centre moves so the foot stays put.
    p.centre.x = FootX(p) - lean * p.halfHeight;
}

D3DCOLOR DS_GrassConstructor::ModulateColour(D3DCOLOR c) const {
    if (Timeline().SpeedMode() == 1) return DS_ParticleSystemCtrl::ModulateColour(c);
    return c;
}
