/*
 * Runs four phase objects as a ring whose order is the array order, so index 0 must stay the
 * invisible state Reset returns to.
 */
#include "scene/VisibilityCycle.h"

VisibilityCycle::VisibilityCycle()
    : states_{std::make_unique<AnimationState_Invisible>(), std::make_unique<AnimationState_FadeIn>(),
              std::make_unique<AnimationState>(), std::make_unique<AnimationState_FadeOut>()} {}

void VisibilityCycle::Reset() {
    lastTime = 0.0f;
    localTime = 0.0f;
    for (auto& state : states_) state->SetEndTime(0.0f);
    current_ = 0;
}

bool VisibilityCycle::Step(float t, const DS_TimeLineControl& timeline) {
    // Strict, so after Reset a step at t = 0 changes nothing.
    if (t > states_[current_]->EndTime()) {
        current_ = (current_ + 1) % states_.size();
        states_[current_]->Enter(t, timeline);
    }
    return true;
}
