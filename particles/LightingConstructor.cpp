/*
 * Runs each particle through a lit and a dark phase, told apart by alpha alone. UpdateParticle
 * fades a lit flash and may relight it; when alpha drops below zero it stores the time and a wait
 * from DarkWait, and once that has passed PlaceFlash moves the flash and it lights again. Fade and
 * flicker run on simulation time but the dark wait on LastFrameTime, so values of the two clocks
 * must not be mixed.
 */
#include "particles/LightingConstructor.h"

#include <cmath>
#include <cstdlib>

#include "document/ReaderRegistry.h"
#include "params/RandomNoise.h"
#include "platform/Math3D.h"

GW_REGISTER_CONSTRUCTOR(DS_LightingConstructor);

DS_LightingConstructor::DS_LightingConstructor() {
    Blend().Set(1);
    DS_TimeLineControl& timeline = Timeline();
    timeline.ModeParam().Set(DS_TimeLineControl::kRandomCycle);
    timeline.SpeedModeParam().Set(0);
    timeline.SetReserved(0, 0, 1);
    timeline.InvisibleMinParam().Set(100);
    timeline.InvisibleMaxParam().Set(500);
    SetDefaultPicture(kPictureId);
}

DS_LightingConstructor::DS_LightingConstructor(const DS_LightingConstructor& other) = default;

DS_LightingConstructor::~DS_LightingConstructor() = default;

void DS_LightingConstructor::InitParticle(DS_Particle& p) { PlaceFlash(p); }

void DS_LightingConstructor::PlaceFlash(DS_Particle& p) {
    // Has to come before the placement, whose margins are read from the half sizes.
    p.SetSize(SpriteSize().Value());
    // The whole flash lies inside the area at birth (as long as it is smaller than the area).
    const AreaSides area = Sides();
    const float hw = std::fabs(p.halfWidth);
    const float hh = std::fabs(p.halfHeight);
    p.centre.x = RandomRange(area.left + hw, area.right - hw);
    p.centre.y = RandomRange(area.top + hh, area.bottom - hh);
    p.centre.z = 0.0f;
    D3DXMATRIX tilt;
    MatrixRotationZ(&tilt, RandomRange(-kMaxTilt, kMaxTilt));
    const D3DXVECTOR3 right((std::rand() & 1) ? -1.0f : 1.0f, 0.0f, 0.0f);  // mirrored or not
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    // One matrix turns both axes, so the flash rotates without being sheared.
    Vec3TransformNormal(&p.right, &right, &tilt);
    Vec3TransformNormal(&p.up, &up, &tilt);
    p.alphaMultiplier = 0.0f;
}

float DS_LightingConstructor::DarkWait() const {
    const int64_t minimum = Timeline().InvisibleMinimum();
    const int64_t maximum = Timeline().InvisibleMaximum();
    // A range stored upside down would divide by zero or below: the minimum is taken.
    const int64_t span = maximum - minimum + 1;
    // With the constructor's 100 and 500 the span is 401, giving 100 to 500 and so 1 to 5 seconds.
    const int64_t hundredths = span > 0 ? std::rand() % span + minimum : minimum;
    return static_cast<float>(hundredths) * 0.01f;
}

void DS_LightingConstructor::UpdateParticle(DS_Particle& p) {
    const EdgeContext& area = FrameArea();
    if (p.alphaMultiplier != 0.0f) {
        p.alphaMultiplier -= area.simulationStep * kFadeRate;
        if (area.simulationTime - p.lastWanderChange > kFlickerInterval) {
            p.lastWanderChange = area.simulationTime;
            // A full flash is down to about 0.1 after 0.15 s and would be dark at about 0.17 s, so
            // a relight comes near its end.
            if (std::rand() & 1) p.alphaMultiplier = 1.0f;
        }
    } else if (LastFrameTime() - DarkSince(p) > WaitTime(p)) {
        PlaceFlash(p);
        p.alphaMultiplier = 1.0f;
        p.lastWanderChange = area.simulationTime;
    }
    // Tested after the flicker, so a relight in the same frame wins over going dark.
    if (p.alphaMultiplier < 0.0f) {
        p.alphaMultiplier = 0.0f;
        DarkSince(p) = LastFrameTime();
        WaitTime(p) = DarkWait();
    }
    p.SetColour(*this);
}
