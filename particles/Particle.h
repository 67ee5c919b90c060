#pragma once
#include <windows.h>
#include <d3d9types.h>
#include <d3dx9math.h>

#include <array>
#include <cstdint>
#include <type_traits>

#include "scene/BoundControl.h"

class DS_ParticleSystemCtrl;

// One particle: plain data kept by value in its sprite array and moved by its constructor.
// The fields every particle class shares come first; `classData` and the reserved floats are
// free for the classes that need more (swimmers keep velocities there, fog a turning matrix).
struct DS_Particle {
    float kx, ky;                  // direction signs of a flow (negated by bouncing)
    float reserved[3];             // other particle classes' velocities
    float wander;                  // in [-1, 1]; bends a flow particle's path
    D3DXVECTOR3 centre;            // picture pixels
    float sizeFactor;              // random in the constructor's size range
    std::array<float, 16> classData;
    float vTop, vBottom, uLeft, uRight;  // texture rectangle
    float halfWidth, halfHeight;         // pixels; a negative half width mirrors the sprite
    float aspect;                        // picture (or strip frame) height ÷ width
    D3DXVECTOR3 right, up;               // sprite axes; up points down the screen
    float alphaMultiplier;
    float lastWanderChange;  // simulation time of the last wander decision
    float spare;             // free for a particle class (rain keeps its edge fade here)
    int32_t edgeSide;        // -1 free, else the side (top, bottom, left, right) handling it
    int32_t wrapped;
    float waitUntil;
    float pauseTimer;
    uint8_t frozen;
    D3DCOLOR colour;  // before the fade factor
    float blinkRate;

    // Cleared record with aspect, axes, size, texture rectangle and alpha set for `system`,
    // then reset and handed to the system's InitParticle.
    void Construct(DS_ParticleSystemCtrl& system);
    // Edge state cleared, alpha 1, blink rate ± the system's, colour.
    void Reset(DS_ParticleSystemCtrl& system);
    // Half sizes from the size factor: the picture's larger side becomes
    // spriteSize × sizeFactor pixels long.
    void SetSize(unsigned int spriteSize);
    // Opacity × alpha multiplier with the system's tint, as 0xAARRGGBB.
    void SetColour(DS_ParticleSystemCtrl& system);
    // Alpha oscillation between the system's blink bounds; with `respawn` a particle falling
    // below the minimum is born again through the system's InitParticle.
    void Blink(DS_ParticleSystemCtrl& system, bool respawn);

    // Wholly beyond a side of the area (the sprite's extent counts, not its centre).
    bool OutsideTop(const EdgeContext& a) const { return a.top > centre.y + AbsHalfHeight(); }
    bool OutsideBottom(const EdgeContext& a) const { return a.bottom < centre.y - AbsHalfHeight(); }
    bool OutsideLeft(const EdgeContext& a) const { return a.left > centre.x + AbsHalfWidth(); }
    bool OutsideRight(const EdgeContext& a) const { return a.right < centre.x - AbsHalfWidth(); }
    // Reaching past a side.
    bool TouchingTop(const EdgeContext& a) const { return a.top > centre.y - halfHeight; }
    bool TouchingBottom(const EdgeContext& a) const { return a.bottom < centre.y + halfHeight; }
    bool TouchingLeft(const EdgeContext& a) const { return a.left > centre.x - halfWidth; }
    bool TouchingRight(const EdgeContext& a) const { return a.right < centre.x + halfWidth; }

    // The fields the edge controls work on, and back.
    EdgeParticle ToEdge() const;
    void FromEdge(const EdgeParticle& e);

private:
    float AbsHalfWidth() const { return halfWidth < 0.0f ? -halfWidth : halfWidth; }
    float AbsHalfHeight() const { return halfHeight < 0.0f ? -halfHeight : halfHeight; }
};

static_assert(std::is_trivially_copyable_v<DS_Particle>);
