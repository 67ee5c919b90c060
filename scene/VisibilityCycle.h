#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "scene/AnimationState.h"

class DS_TimeLineControl;

// The random cycle of a timeline (invisible → fading in → visible → fading out → invisible …)
// and the object's local clock.
class VisibilityCycle {
public:
    VisibilityCycle();

    // Back to the start: clocks 0, every state's end 0, current = the invisible state.
    void Reset();

    // Leaves the current state when t is past its end and enters the next one at t (at most
    // one change per call). Reports whether the local clock runs (always).
    bool Step(float t, const DS_TimeLineControl& timeline);

    const AnimationState& Current() const { return *states_[current_]; }
    size_t CurrentIndex() const { return current_; }
    const AnimationState& State(size_t index) const { return *states_[index]; }

    float lastTime = 0.0f;
    float localTime = 0.0f;
    bool active = true;

private:
    std::array<std::unique_ptr<AnimationState>, 4> states_;
    size_t current_ = 0;
};
