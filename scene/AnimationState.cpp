/*
 * Works out when each state of the visibility cycle ends and how visible the object is meanwhile.
 * Enter has to run before Factor is asked, because the fades measure progress between the start
 * and end times it stores. The visible and invisible states draw a random length instead and keep
 * a constant factor.
 */
#include "scene/AnimationState.h"

#include <algorithm>
#include <cstdlib>

#include "scene/TimeLineControl.h"

namespace {

// (t − start) ÷ (end − start) clamped to [0, 1]; `empty` for a span of length 0.
float Progress(float t, float start, float end, float empty) {
    const float length = end - start;
    // The negated test also catches a NaN length, so the division below has a positive divisor.
    if (!(length > 0.0f)) return empty;
    const float f = (t - start) / length;
    if (!(f > 0.0f)) return 0.0f;
    return std::min(f, 1.0f);
}

}  // namespace

float RandomDuration(uint32_t minimum, uint32_t maximum) {
    const auto divisor = static_cast<int32_t>(maximum - minimum + 1u);
    uint32_t hundredths = minimum;
    // A minimum of 100 and a maximum of 300 give a divisor of 201, so the result lies between 1.00
    // and 3.00 seconds.
    if (divisor != 0) hundredths = static_cast<uint32_t>(std::rand() % divisor) + minimum;
    return static_cast<float>(hundredths) * 0.01f;
}

float AnimationState::Factor(float) const { return 1.0f; }

void AnimationState::Enter(float t, const DS_TimeLineControl& timeline) {
    end_ = t + RandomDuration(timeline.VisibleMinimum(), timeline.VisibleMaximum());
}

float AnimationState_Invisible::Factor(float) const { return 0.0f; }

void AnimationState_Invisible::Enter(float t, const DS_TimeLineControl& timeline) {
    end_ = t + RandomDuration(timeline.InvisibleMinimum(), timeline.InvisibleMaximum());
}

float AnimationState_FadeIn::Factor(float t) const { return Progress(t, start_, end_, 1.0f); }

void AnimationState_FadeIn::Enter(float t, const DS_TimeLineControl& timeline) {
    start_ = t;
    end_ = t + timeline.FadeInSeconds();
}

float AnimationState_FadeOut::Factor(float t) const { return 1.0f - Progress(t, start_, end_, 1.0f); }

void AnimationState_FadeOut::Enter(float t, const DS_TimeLineControl& timeline) {
    start_ = t;
    end_ = t + timeline.FadeOutSeconds();
}
