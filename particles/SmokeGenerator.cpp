/*
 * Describes smoke puffs for the emitter it derives from: the default settings, the starting state
 * and behaviours of a new puff, and a build that simulates ahead. NewParticle only fills in the
 * description; the behaviours it lists change the puff later.
 */
#include "particles/SmokeGenerator.h"

#include "document/ReaderRegistry.h"
#include "params/RandomNoise.h"
#include "particles/ParticlesObj.h"
#include "platform/Math3D.h"

GW_REGISTER_CONSTRUCTOR(DS_Smoke);

DS_Smoke::DS_Smoke() {
    SetDefaultPictures({kPictureId});
    Colour().Set(0xD8D0C8);
    Lifetime().Set(100);
    EmissionRate().Set(6);
    ParticleSize().Set(96);
    Sector().Set(90);
    Sector().spread.Set(12);
}

DS_Smoke::DS_Smoke(const DS_Smoke& other) = default;
DS_Smoke::~DS_Smoke() = default;

EmitterParticle DS_Smoke::NewParticle() const {
    EmitterParticle p = BaseParticle();
    const float life = Lifetime().Output();
    const float fade = Timeline().Visibility();
    p.acceleration = D3DXVECTOR3(drift_.Output(), 0.0f, 0.0f);
    p.size = 0.5f;
    p.alpha = 0.0f;
    using Kind = EmitterBehaviour::Kind;
    p.behaviours.push_back({Kind::Motion});
    // A lifetime of 0 gives no growth instead of an infinite rate.
    p.behaviours.push_back({Kind::Growth, life > 0.0f ? 1.0f / life : 0.0f});
    // The last values of both fades are derived from the lifetime, 0.8 of it here and all of it
    // below, so a longer life stretches them together.
    p.behaviours.push_back({Kind::FadeIn, 5.0f * fade, 0.8f * life});
    p.behaviours.push_back({Kind::FadeOut, 1.0f, life});
    p.behaviours.push_back({Kind::Spin, RandomRange(-50.0f, 50.0f)});
    D3DXMATRIX turn;
    // A random angle in degrees becomes radians, 90 giving about 1.571. Both axes go through the
    // same matrix, which turns the puff without skewing it.
    MatrixRotationZ(&turn, RandomRange(0.0f, 360.0f) * kNoisePi / 180.0f);
    const D3DXVECTOR3 right(1.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    Vec3TransformNormal(&p.right, &right, &turn);
    Vec3TransformNormal(&p.up, &up, &turn);
    return p;
}

void DS_Smoke::Build(DS_ParticlesObj& object) {
    DS_ParticleOriginGenerator::Build(object);
    // The steps need the state set up by the base build. The quads are written once after the last
    // step, since the states in between are not shown.
    for (int i = 0; i < kWarmUpSteps; ++i) Step(kWarmUpStep);
    WriteQuads(object);
}
