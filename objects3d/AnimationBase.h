#pragma once
#include <windows.h>
#include <d3dx9math.h>

#include "particles/Frame.h"

// Root of the controllers that move the 3D objects' frames: each computes its frame's world
// matrix when the frame is updated. The float value is kept for documents' sake; no
// controller reads it.
class DS_AnimationBase : public FrameController {
public:
    ~DS_AnimationBase() override = default;

    virtual void Animate(DS_Frame& frame, D3DXMATRIX& world) = 0;
    void SetValue(float value) { value_ = value; }
    float Value() const { return value_; }

    void ComputeWorld(DS_Frame& frame, D3DXMATRIX& world) final { Animate(frame, world); }

private:
    float value_ = 0.0f;
};

// A value that follows its target at a rate (units per second): the butterfly's speeds,
// heading and bank.
struct SmoothedValue {
    float current = 0.0f;
    float target = 0.0f;
    float rate = 0.0f;

    // Moves toward the target by dt × rate without passing it.
    void step(float dt) {
        if (current != target) current += dt * rate;
        if ((rate > 0.0f && current > target) || (rate < 0.0f && current < target)) current = target;
    }
    // A new target; a non-zero r becomes the rate's size, and its sign points at the target.
    void aim(float newTarget, float r) {
        if (r != 0.0f) rate = r;
        target = newTarget;
        const float size = rate < 0.0f ? -rate : rate;
        rate = target > current ? size : -size;
    }
};

// Degrees to radians as the controllers convert them (angle × 2π ÷ 360, in float).
inline float Radians(float degrees) { return degrees * 6.2831855f / 360.0f; }
