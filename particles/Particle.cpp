/*
 * Sets up and maintains the state that different kinds of particle share: size, colour, blinking
 * and edge handling. Construct fills a cleared record, and Reset returns the changing part to its
 * start values before the system's InitParticle runs. SetSize and SetColour turn stored factors
 * into pixels and a packed colour, so they must run again after a factor changes. ToEdge and
 * FromEdge carry a subset of the fields out and back.
 */
#include "particles/Particle.h"

#include <cstdlib>
#include <cstring>

#include "params/RandomNoise.h"
#include "particles/ParticleSystemCtrl.h"

void DS_Particle::Construct(DS_ParticleSystemCtrl& system) {
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    aspect = system.ParticleAspect();
    right = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    up = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    vTop = 0.0f;
    vBottom = 1.0f;
    uLeft = 0.0f;
    uRight = 1.0f;
    alphaMultiplier = 1.0f;
    centre = D3DXVECTOR3(100.0f, 100.0f, 0.0f);
    sizeFactor = RandomRange(system.SizeMinimum(), system.SizeMaximum());
    // Needs aspect and sizeFactor, so it comes after both; with aspect still 0 from the memset the
    // sprite would have no height.
    SetSize(system.SpriteSize().Value());
    Reset(system);
    system.InitParticle(*this);
}

void DS_Particle::Reset(DS_ParticleSystemCtrl& system) {
    pauseTimer = 0.0f;
    waitUntil = 0.0f;
    spare = 0.0f;
    wrapped = 0;
    lastWanderChange = 0.0f;
    frozen = 0;
    edgeSide = -1;
    alphaMultiplier = 1.0f;
    blinkRate = (std::rand() & 1) ? -system.BlinkRate() : system.BlinkRate();
    SetColour(system);
}

void DS_Particle::SetSize(unsigned int spriteSize) {
    const float c = sizeFactor * static_cast<float>(spriteSize) * 0.5f;
    // c is half the longer side: c = 32 gives half sizes 32 × 16 at aspect 0.5 and 16 × 32 at
    // aspect 2.
    if (aspect < 1.0f) {
        halfWidth = c;
        halfHeight = aspect * c;
    } else {
        halfHeight = c;
        halfWidth = c / aspect;
    }
}

void DS_Particle::SetColour(DS_ParticleSystemCtrl& system) {
    float scaled = static_cast<float>(system.Transparency().Output()) * alphaMultiplier;
    // A multiplier outside [0, 1] (a blink maximum above 1) must not wrap the alpha byte.
    if (!(scaled > 0.0f)) scaled = 0.0f;
    if (scaled > 255.0f) scaled = 255.0f;
    const auto alpha = static_cast<uint32_t>(scaled);
    const MediaColor& tint = system.Colour();
    colour = (alpha << 24) | (static_cast<uint32_t>(tint.Red()) << 16) | (static_cast<uint32_t>(tint.Green()) << 8) |
             static_cast<uint32_t>(tint.Blue());
}

void DS_Particle::Blink(DS_ParticleSystemCtrl& system, bool respawn) {
    alphaMultiplier += system.SimulationStepSize() * blinkRate;
    if (alphaMultiplier < system.BlinkMinimum()) {
        // InitParticle runs first, so the minimum set next replaces any multiplier it wrote, and
        // the sign flip acts on the rate it leaves.
        if (respawn) system.InitParticle(*this);
        alphaMultiplier = system.BlinkMinimum();
        blinkRate = -blinkRate;
    } else if (alphaMultiplier > system.BlinkMaximum()) {
        alphaMultiplier = system.BlinkMaximum();
        blinkRate = -blinkRate;
    }
}

EdgeParticle DS_Particle::ToEdge() const {
    EdgeParticle e;
    e.x = centre.x;
    e.y = centre.y;
    e.hw = halfWidth;
    e.hh = halfHeight;
    e.kx = kx;
    e.ky = ky;
    e.alpha = alphaMultiplier;
    e.edgeSide = edgeSide;
    e.wrapped = wrapped != 0;
    e.frozen = frozen != 0;
    e.waitUntil = waitUntil;
    e.pauseTimer = pauseTimer;
    return e;
}

// The half sizes are not taken back, so a change to hw or hh in the edge record is dropped.
void DS_Particle::FromEdge(const EdgeParticle& e) {
    centre.x = e.x;
    centre.y = e.y;
    kx = e.kx;
    ky = e.ky;
    alphaMultiplier = e.alpha;
    edgeSide = e.edgeSide;
    wrapped = e.wrapped ? 1 : 0;
    frozen = e.frozen ? 1 : 0;
    waitUntil = e.waitUntil;
    pauseTimer = e.pauseTimer;
}
