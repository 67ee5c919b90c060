#include "particles/OriginGenerator.h"

#include <algorithm>
#include <cmath>

#include "document/ReaderRegistry.h"
#include "params/RandomNoise.h"
#include "particles/ParticlesObj.h"
#include "platform/Math3D.h"

GW_REGISTER_CONSTRUCTOR(DS_ParticleOriginGenerator);

void EmitterBehaviour::Apply(EmitterParticle& p, float d) const {
    switch (kind) {
    case Kind::Motion:
        p.position += d * p.velocity + (d * d * 0.5f) * p.acceleration;
        p.velocity += d * p.acceleration;
        break;
    case Kind::Growth: p.size += rate * d; break;
    case Kind::FadeIn:
        if (p.life > threshold) p.alpha += rate * d;
        break;
    case Kind::FadeOut:
        if (p.life < threshold) p.alpha -= rate * d;
        break;
    case Kind::Spin: {
        D3DXMATRIX turn;
        MatrixRotationZ(&turn, d * kNoisePi * rate / 180.0f);
        Vec3TransformNormal(&p.right, &p.right, &turn);
        Vec3TransformNormal(&p.up, &p.up, &turn);
        break;
    }
    }
}

void EmitterParticle::Step(float d) {
    life -= d;
    for (const EmitterBehaviour& behaviour : behaviours) behaviour.Apply(*this, d);
}

DS_ParticleOriginGenerator::DS_ParticleOriginGenerator() { SetDefaultPictures({kPictureId}); }

DS_ParticleOriginGenerator::DS_ParticleOriginGenerator(const DS_ParticleOriginGenerator& other)
    : DS_StaticGenerator(other),
      lifetime_(other.lifetime_),
      rate_(other.rate_),
      particleSize_(other.particleSize_),
      sector_(other.sector_.Direction(), other.sector_.Spread()),
      speed_(other.speed_),
      particles_(other.particles_),
      accumulator_(other.accumulator_) {}

DS_ParticleOriginGenerator::~DS_ParticleOriginGenerator() = default;

EmitterParticle DS_ParticleOriginGenerator::BaseParticle() const {
    EmitterParticle p;
    p.life = lifetime_.Output();
    p.position = Position().Value();
    p.velocity = sector_.RandomDirection() * kLaunchSpeed;
    p.size = 100.0f;
    p.alpha = 1.0f;
    return p;
}

EmitterParticle DS_ParticleOriginGenerator::NewParticle() const {
    // A size factor of 100 would draw every particle a hundred times the particle size: the
    // emitter's own particles are drawn at the particle size, move and fade out over their life.
    EmitterParticle p = BaseParticle();
    p.size = 1.0f;
    const float life = lifetime_.Output();
    p.behaviours.push_back({EmitterBehaviour::Kind::Motion});
    if (life > 0.0f) p.behaviours.push_back({EmitterBehaviour::Kind::FadeOut, 1.0f / life, life});
    return p;
}

void DS_ParticleOriginGenerator::Step(float d) {
    for (EmitterParticle& p : particles_) p.Step(d);
    std::erase_if(particles_, [](const EmitterParticle& p) { return p.life < 0.0f; });
    const float interval = 1.0f / (Timeline().Visibility() * static_cast<float>(rate_.Value()));
    // While nothing is emitted (faded out, or no rate) nothing is owed either: the time would
    // otherwise come out as one burst when the object fades in again.
    if (!std::isfinite(interval) || !(interval > 0.0f)) {
        accumulator_ = 0.0f;
        return;
    }
    accumulator_ += d;
    while (interval < accumulator_) {
        // A full emitter owes nothing more; this also ends the loop where the interval is too
        // small to change the accumulator.
        if (particles_.size() >= kMaxParticles) {
            accumulator_ = 0.0f;
            break;
        }
        accumulator_ -= interval;
        particles_.push_back(NewParticle());
    }
}

size_t DS_ParticleOriginGenerator::PeakParticles() const {
    // A particle lives its lifetime and at most one more step; one is made every 1 ÷ rate.
    const double life = lifetime_.Output() + MediaSpeedParam::kMaxFrameTime * speed_.Output();
    const double peak = static_cast<double>(rate_.Value()) * life + 2.0;
    if (!(peak > 0.0)) return 0;
    return peak < static_cast<double>(kMaxParticles) ? static_cast<size_t>(peak) : kMaxParticles;
}

void DS_ParticleOriginGenerator::Build(DS_ParticlesObj& object) {
    DS_StaticGenerator::Build(object);
    // The room for the most particles the emitter will hold, made now rather than while frames
    // are played.
    particles_.reserve(PeakParticles());
    object.EnsureBlock(0, 1);
    object.EnsureBlock(0, 0);
}

void DS_ParticleOriginGenerator::ParticleQuad(const EmitterParticle& p, DX_V::PCT (&corners)[4]) const {
    const float half = p.size * static_cast<float>(particleSize_.Value()) * 0.5f;
    const D3DXVECTOR3 w = p.right * half;
    const D3DXVECTOR3 h = p.up * half;
    const D3DXVECTOR3 at[4] = {p.position - w + h, p.position - w - h, p.position + w + h, p.position + w - h};
    float u[4], v[4];
    CornerTexCoords(u, v);
    const D3DCOLOR colour = GeneratorColour(Colour(), p.alpha * Transparency().Output());
    for (size_t i = 0; i < 4; ++i) corners[i] = DX_V::PCT{at[i].x, at[i].y, at[i].z, colour, u[i], v[i]};
}

void DS_ParticleOriginGenerator::WriteQuads(DS_ParticlesObj& object) const {
    const auto count = static_cast<uint32_t>(particles_.size());
    if (!object.EnsureBlock(0, count) || count == 0) return;
    DX_V::PCT* vertices = object.LockBlock(0);
    if (!vertices) {
        object.EnsureBlock(0, 0);  // nothing written: draw nothing rather than stale quads
        return;
    }
    DX_V::PCT corners[4];
    for (uint32_t k = 0; k < count; ++k) {
        ParticleQuad(particles_[k], corners);
        DS_ParticlesObj::CopyQuad(vertices, k, corners);
    }
    object.UnlockBlock(0);
}

void DS_ParticleOriginGenerator::Update(float t, DS_ParticlesObj& object) {
    speed_.Advance(t);
    Step(speed_.Step());
    WriteQuads(object);
}

void DS_ParticleOriginGenerator::Render(DS_ABRender& layer, DS_ParticlesObj& object) {
    DrawBlock(layer, object, 0, PictureFrame(0), GeneratorEffect());
}
