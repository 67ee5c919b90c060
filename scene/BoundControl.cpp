/*
 * Runs a small state machine for a moving particle at one side of its area. While edgeSide is -1,
 * Apply looks for contact and claims the particle by storing its own side there; later calls for
 * that side go to Continue until it sets edgeSide back to -1. Alpha, pause times and flags live in
 * the particle, so one control can serve many particles.
 */
#include "scene/BoundControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "params/RandomNoise.h"

DS_BoundControl::DS_BoundControl(const DS_BoundControl& other)
    : DS_IOF_Item(other),
      side_(other.side_),
      edgeMode_(other.edgeMode_),
      fadeOutMs_(other.fadeOutMs_),
      fadeInMs_(other.fadeInMs_),
      minPauseMs_(other.minPauseMs_),
      maxPauseMs_(other.maxPauseMs_) {}

DS_BoundControl& DS_BoundControl::operator=(const DS_BoundControl& other) {
    side_ = other.side_;
    edgeMode_ = other.edgeMode_;
    fadeOutMs_ = other.fadeOutMs_;
    fadeInMs_ = other.fadeInMs_;
    minPauseMs_ = other.minPauseMs_;
    maxPauseMs_ = other.maxPauseMs_;
    return *this;
}

bool DS_BoundControl::Crossing(const EdgeParticle& p, const EdgeContext& a) const {
    // Signs are dropped so that a negative half size cannot make the test succeed while the
    // particle is still inside.
    const float hw = std::fabs(p.hw), hh = std::fabs(p.hh);
    switch (side_) {
    case kTop: return p.y + hh < a.top;
    case kBottom: return p.y - hh > a.bottom;
    case kLeft: return p.x + hw < a.left;
    case kRight: return p.x - hw > a.right;
    default: return false;
    }
}

bool DS_BoundControl::Touching(const EdgeParticle& p, const EdgeContext& a) const {
    switch (side_) {
    case kTop: return p.y - p.hh < a.top;
    case kBottom: return p.y + p.hh > a.bottom;
    case kLeft: return p.x - p.hw < a.left;
    case kRight: return p.x + p.hw > a.right;
    default: return false;
    }
}

void DS_BoundControl::StartPause(EdgeParticle& p, const EdgeContext& a) const {
    // The wait is an absolute simulation time in seconds, drawn from the millisecond settings.
    // Continue advances pauseTimer from now until it passes this time.
    p.waitUntil = a.simulationTime + RandomRange(static_cast<float>(minPauseMs_.Value()) * 0.001f,
                                                 static_cast<float>(maxPauseMs_.Value()) * 0.001f);
    p.frozen = true;
    p.pauseTimer = a.simulationTime;
}

bool DS_BoundControl::Apply(EdgeParticle& p, const EdgeContext& a) const {
    if (side_ == kUnbound) return false;
    if (p.edgeSide != -1) {
        // Another side is already handling the particle; acting here too would mix two behaviours
        // in a corner.
        if (p.edgeSide != side_) return false;
        Continue(p, a);
        return true;
    }
    switch (edgeMode_.Value()) {
    case kWrap:
        if (!Crossing(p, a)) return false;
        // Wrapping crosses twice. The first time alpha is above 0 and the particle is only
        // claimed, so that Continue can fade it out; once faded and released, it crosses again
        // with alpha 0 and is moved.
        if (p.alpha <= 0.0f) {
            // Reappear just outside the opposite side, at a random place along it.
            switch (side_) {
            // With bottom at 600 and a half height of 10 the centre lands at 609. The upper edge
            // is then at 599, one pixel inside, so the bottom side does not see a crossing at
            // once.
            case kTop: p.y = a.bottom + p.hh - 1.0f; p.x = RandomRange(a.left, a.right); break;
            case kBottom: p.y = a.top - p.hh + 1.0f; p.x = RandomRange(a.left, a.right); break;
            case kLeft: p.x = a.right + p.hw - 1.0f; p.y = RandomRange(a.top, a.bottom); break;
            case kRight: p.x = a.left - p.hw + 1.0f; p.y = RandomRange(a.top, a.bottom); break;
            default: break;
            }
            p.wrapped = true;
        }
        p.edgeSide = side_;
        return true;
    case kBounceInside:
        if (!Touching(p, a)) return false;
        (Vertical() ? p.ky : p.kx) = -(Vertical() ? p.ky : p.kx);
        // The claim keeps the direction from being flipped again on the next frame while the
        // particle still reaches over the edge.
        p.edgeSide = side_;
        return true;
    case kBounceOutside:
        if (!Crossing(p, a)) return false;
        (Vertical() ? p.ky : p.kx) = -(Vertical() ? p.ky : p.kx);
        StartPause(p, a);
        p.edgeSide = side_;
        return true;
    default:
        return false;
    }
}

void DS_BoundControl::Continue(EdgeParticle& p, const EdgeContext& a) const {
    float& position = Vertical() ? p.y : p.x;
    const float half = Vertical() ? p.hh : p.hw;
    const float low = Vertical() ? a.top : a.left;
    const float high = Vertical() ? a.bottom : a.right;
    switch (edgeMode_.Value()) {
    case kBounceInside:
        // With high at 800 and half at 10, a position of 795 becomes 789. The edge is then at 799,
        // Touching fails and the claim ends in this same call.
        if (position > high - half) position = high - half - 1.0f;
        if (position < low + half) position = low + half + 1.0f;
        if (!Touching(p, a)) p.edgeSide = -1;
        break;
    case kBounceOutside:
        // Holds the particle one pixel short of a full crossing, so that it can be released when
        // the pause ends.
        if (position > high + half) position = high + half - 1.0f;
        if (position < low - half) position = low - half + 1.0f;
        p.pauseTimer += a.simulationStep;
        if (p.waitUntil >= p.pauseTimer) break;
        p.frozen = false;
        if (!Crossing(p, a)) p.edgeSide = -1;
        break;
    case kWrap:
        if (p.wrapped) {
            p.pauseTimer += a.simulationStep;
            if (p.waitUntil >= p.pauseTimer) break;
            p.frozen = false;
            if (p.alpha < 1.0f) {
                const unsigned int fadeIn = fadeInMs_.Value();
                // A fade-in of 500 ms and a step of 0.05 s add 0.1 per call; a duration of 0 jumps
                // to full alpha instead of dividing by zero.
                p.alpha = fadeIn == 0 ? 1.0f : std::min(1.0f, p.alpha + a.simulationStep * 1000.0f / fadeIn);
            }
            if (p.alpha >= 1.0f) {
                p.edgeSide = -1;
                p.wrapped = false;
            }
        } else if (p.alpha > 0.0f) {
            const unsigned int fadeOut = fadeOutMs_.Value();
            p.alpha = fadeOut == 0 ? 0.0f : std::max(0.0f, p.alpha - a.simulationStep * 1000.0f / fadeOut);
        } else {
            // Releasing the side with alpha at 0 lets the next Apply reach the repositioning
            // branch. The pause started here keeps running after that move and delays the fade-in.
            p.edgeSide = -1;
            StartPause(p, a);
        }
        break;
    default:
        break;
    }
}
