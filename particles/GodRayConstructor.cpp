/*
 * Places tall sheared sprites at random x positions, then lets them drift sideways and pulse.
 * InitParticle fixes a ray's size, shear and first drift speed; UpdateParticle moves it, redraws
 * the speed now and then, and sets the colour once the blink has run. The shear is taken from the
 * angle at initialisation only, so a new angle leaves rays already in flight as they were.
 */
#include "particles/GodRayConstructor.h"

#include <cmath>
#include <cstdlib>

#include "document/ReaderRegistry.h"
#include "params/RandomNoise.h"
#include "scene/LayerMetrics.h"

GW_REGISTER_CONSTRUCTOR(DS_GodRayConstructor);

namespace {

constexpr float kPi = 3.1415927f;

}  // namespace

DS_GodRayConstructor::DS_GodRayConstructor() { SetDefaultPicture(kPictureId); }

DS_GodRayConstructor::DS_GodRayConstructor(const DS_GodRayConstructor& other)
    : DS_ParticleSystemCtrl(other), angle_(other.angle_) {}

DS_GodRayConstructor::~DS_GodRayConstructor() = default;

float DS_GodRayConstructor::Slant() const {
    const unsigned int angle = angle_.Value();
    // Opposite angles give the same slope: 80 and 260 both yield 100 degrees, a slant of about
    // -0.18.
    const float theta = static_cast<float>(angle > 179 ? 360.0 - angle : 180.0 - angle) * kPi / 180.0f;
    const float slant = 1.0f / std::tan(theta);
    const float limit = 1.0f / std::tan(kFlattest * kPi / 180.0f);
    // The negated test also catches NaN; 360 degrees gives tan(0) and an infinite slant, cut here
    // to about 57.3.
    if (!(std::fabs(slant) <= limit)) return std::copysign(limit, slant);
    return slant;
}

void DS_GodRayConstructor::InitParticle(DS_Particle& p) {
    const AreaSides area = Sides();
    p.centre.x = RandomRange(area.left, area.right);
    // Half the area's height from the picture's top: with the whole picture as the area the
    // ray runs from the top edge to the bottom one.
    p.centre.y = (area.bottom - area.top) * 0.5f;
    p.centre.z = 0.0f;
    p.reserved[0] = 0.0f;
    p.reserved[1] = RandomRange(-kMaxDrift, kMaxDrift);
    p.reserved[2] = 0.0f;
    p.halfWidth = static_cast<float>(SpriteSize().Value()) * 0.5f;
    p.halfHeight = static_cast<float>(CurrentLayerMetrics().pictureHeight) * 0.5f;
    p.up = D3DXVECTOR3(Slant(), 1.0f, 0.0f);
    p.alphaMultiplier = RandomRange(0.0f, 1.0f);
}

void DS_GodRayConstructor::UpdateParticle(DS_Particle& p) {
    const EdgeContext& area = FrameArea();
    if (area.simulationTime - p.lastWanderChange > kDriftInterval) {
        p.lastWanderChange = area.simulationTime;
        // Half the decisions keep the old speed, so a drift lasts a varying number of intervals.
        if (std::rand() & 1) p.reserved[1] = RandomRange(-kMaxDrift, kMaxDrift);
    }
    p.centre.x += area.simulationStep * p.reserved[1];
    p.Blink(*this, true);
    p.SetColour(*this);
}
