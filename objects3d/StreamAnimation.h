#pragma once
#include <windows.h>
#include <d3dx9math.h>

#include <array>

#include "objects3d/AnimationBase.h"

class FlowParameters;

// The time every stream animation reads: set by the 3D-in-2D array before it updates its
// frames.
float StreamTime();
void SetStreamTime(float t);

// Drifts a position over the whole picture with the flow (direction, speed, sideways sway that
// changes at the turn rate), wrapping at the picture's edges. Random draws at construction:
// x0, y0, wander factor, speed factor.
class DS_SreamAnim : public DS_AnimationBase {
public:
    explicit DS_SreamAnim(const FlowParameters& flow);

    // The position's placement; its translation row is the position (x, y).
    D3DXMATRIX placement;
    float wanderFactor = 0.0f;
    float lastTurnTime = 0.0f;
    float speedFactor = 0.0f;
    float lastTime = 0.0f;
    float timeStep = 0.0f;

    void Animate(DS_Frame& frame, D3DXMATRIX& world) override;

protected:
    // One move of the position with the stream time.
    void StreamStep();
    const FlowParameters& Flow() const { return *flow_; }

private:
    const FlowParameters* flow_;
};

// A falling leaf: the stream's drift, scaled to the flow's size from the mesh's bounding
// radius (the frame's sphere), tumbling about three axes at the spin and swinging about two
// at the sway.
class DS_LeafFallAnim : public DS_SreamAnim {
public:
    explicit DS_LeafFallAnim(const FlowParameters& flow);

    struct Turn {
        float rate = 0.0f;
        float angle = 0.0f;  // degrees
    };
    std::array<Turn, 5> turns;

    void Animate(DS_Frame& frame, D3DXMATRIX& world) override;
};
