#include "particles/BirdConstructor.h"

#include <cmath>

#include "document/ReaderRegistry.h"
#include "params/RandomNoise.h"

GW_REGISTER_CONSTRUCTOR(DS_BirdConstructor);

DS_BirdConstructor::DS_BirdConstructor() { SetDefaultPicture(kPictureId); }

DS_BirdConstructor::DS_BirdConstructor(const DS_BirdConstructor& other) = default;

DS_BirdConstructor::~DS_BirdConstructor() = default;

void DS_BirdConstructor::UpdateParticle(DS_Particle& p) {
    DS_FishConstructor::UpdateParticle(p);
    float& vx = VelocityX(p);
    float& vy = VelocityY(p);
    const float briskY = kBriskShare * MaxSpeedY();
    if (std::fabs(vy) < briskY) {
        // The speed-up keeps the direction: a bird just turned away from the bottom edge must
        // not be sent back down (it would sink through the edge frame after frame).
        vy = std::copysign(briskY + std::fabs(vy) * kSlowShare / kBriskShare, vy);
    }
    if (std::fabs(vx) < kBriskShare * MaxSpeedX()) {
        vx = std::copysign(RandomRange(kBriskShare * MaxSpeedX(), MaxSpeedX()), vx);
    }
}
