/*
 * Gives each sparkle a random place, drift and brightness, then moves it, blinks it and derives
 * its colour and size on every update. The drift velocity stays in reserved[1] and reserved[2]
 * between InitParticle and UpdateParticle.
 */
#include "particles/SparkleConstructor.h"

#include "document/ReaderRegistry.h"
#include "params/RandomNoise.h"

GW_REGISTER_CONSTRUCTOR(DS_SparkleConstructor);

DS_SparkleConstructor::DS_SparkleConstructor() {
    SetAreaFlag(1);
    Timeline().SpeedModeParam().Set(0);
    Timeline().SetReserved(1, 1, 0);
    SetDefaultPicture(kPictureId);
}

DS_SparkleConstructor::DS_SparkleConstructor(const DS_SparkleConstructor& other) = default;

DS_SparkleConstructor::~DS_SparkleConstructor() = default;

void DS_SparkleConstructor::InitParticle(DS_Particle& p) {
    p.reserved[0] = 0.0f;
    p.reserved[1] = RandomRange(-kMaxDrift, kMaxDrift);
    p.reserved[2] = RandomRange(-kMaxDrift, kMaxDrift);
    p.centre = RandomPointInArea();
    p.alphaMultiplier = RandomRange(0.0f, 1.0f);
}

void DS_SparkleConstructor::SizeByBrightness(DS_Particle& p) {
    const float b = p.sizeFactor * static_cast<float>(SpriteSize().Value()) * 0.5f;
    // With sizeFactor 1 and sprite size 100, b is 50: both half sizes are 25 at brightness 0 and
    // 50 at 1, but 37.5 by about 34.4 at 0.5. The height uses the new half width, so the width
    // must be set first.
    p.halfWidth = b * 0.5f * (1.0f + p.alphaMultiplier);
    p.halfHeight = b * 0.5f + p.alphaMultiplier * p.halfWidth * 0.5f;
}

void DS_SparkleConstructor::UpdateParticle(DS_Particle& p) {
    const EdgeContext& area = FrameArea();
    p.centre.x += area.simulationStep * p.reserved[1];
    p.centre.y += area.simulationStep * p.reserved[2];
    // The size reads alphaMultiplier, so it is set after the blink to match this update's
    // brightness.
    p.Blink(*this, true);
    p.SetColour(*this);
    SizeByBrightness(p);
}
