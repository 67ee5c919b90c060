/*
 * Answers two questions for an object: how visible it is and what its own clock reads. Advance is
 * called with the show time and moves the random cycle and the local clock; Visibility and
 * VisibilityState then only read state. In random mode they read the cycle as of the last Advance,
 * while in interval mode they depend on the cursor time, which Advance leaves alone and
 * SetCursorTime sets.
 */
#include "scene/TimeLineControl.h"

#include <algorithm>

DS_TimeLineControl::DS_TimeLineControl() : cycle_(std::make_unique<VisibilityCycle>()) {}

DS_TimeLineControl::DS_TimeLineControl(const DS_TimeLineControl& other)
    : DS_IOF_Item(other),
      mode_(other.mode_),
      speedMode_(other.speedMode_),
      invisibleMin_(other.invisibleMin_),
      invisibleMax_(other.invisibleMax_),
      visibleMin_(other.visibleMin_),
      visibleMax_(other.visibleMax_),
      fadeIn_(other.fadeIn_),
      fadeOut_(other.fadeOut_),
      intervals_(other.intervals_),
      cursorTime_(0.0f),
      cycle_(std::make_unique<VisibilityCycle>()),
      reserved_{other.reserved_[0], other.reserved_[1], other.reserved_[2]} {}

DS_TimeLineControl& DS_TimeLineControl::operator=(const DS_TimeLineControl& other) {
    // Without this, assigning an object to itself would throw away its running cycle and cursor
    // time.
    if (this == &other) return *this;
    mode_ = other.mode_;
    speedMode_ = other.speedMode_;
    invisibleMin_ = other.invisibleMin_;
    invisibleMax_ = other.invisibleMax_;
    visibleMin_ = other.visibleMin_;
    visibleMax_ = other.visibleMax_;
    fadeIn_ = other.fadeIn_;
    fadeOut_ = other.fadeOut_;
    intervals_ = other.intervals_;
    cursorTime_ = 0.0f;
    cycle_ = std::make_unique<VisibilityCycle>();
    std::copy(std::begin(other.reserved_), std::end(other.reserved_), std::begin(reserved_));
    return *this;
}

DS_TimeLineControl::~DS_TimeLineControl() = default;

void DS_TimeLineControl::Reset() { cycle_->Reset(); }

float DS_TimeLineControl::Advance(float t) {
    VisibilityCycle& cycle = *cycle_;
    const float previous = cycle.lastTime;
    // Stored even while the cycle is inactive, so that time spent inactive is not added in one
    // jump later. VisibilityForSpeed reads it too, so it must be set first.
    cycle.lastTime = t;
    if (Mode() == kRandomCycle) cycle.active = cycle.Step(t, *this);
    if (cycle.active) {
        float dt = t - previous;
        // A step of 0.1 s at visibility 0.5 moves the local clock by 0.05 s.
        if (SpeedMode() == kSpeedFollowsVisibility) dt *= VisibilityForSpeed();
        cycle.localTime += dt;
    }
    return cycle.localTime;
}

// The cycle's state, in interval mode too: there the cycle never leaves its invisible state, so
// a clock that runs with visibility stands still, as stored scenes were made to play.
float DS_TimeLineControl::VisibilityForSpeed() const {
    if (Mode() == kAlwaysVisible) return 1.0f;
    return cycle_->Current().Factor(cycle_->lastTime);
}

float DS_TimeLineControl::Visibility() const {
    switch (Mode()) {
    case kAlwaysVisible: return 1.0f;
    case kIntervals: {
        const float c = cursorTime_;
        const auto found = intervals_.Around(c);
        // Around also returns an interval that starts up to 3 s ahead: at c = 8 it may give one
        // starting at 10, which is not visible yet.
        if (!found || c < found->start || c > found->end) return 0.0f;
        float f;
        if (c < found->fadeInEnd) {
            // Here start <= c < fadeInEnd, so the divisor is above zero. For start 2 and fadeInEnd
            // 4, c = 3 gives 0.5.
            f = (c - found->start) / (found->fadeInEnd - found->start);
        } else if (c < found->fadeOutStart) {
            f = 1.0f;
        } else {
            const float length = found->end - found->fadeOutStart;
            // An interval without a fade-out has length 0 and stays fully visible up to and
            // including its end.
            f = length > 0.0f ? 1.0f - (c - found->fadeOutStart) / length : 1.0f;
        }
        return std::clamp(f, 0.0f, 1.0f);
    }
    default: return std::clamp(cycle_->Current().Factor(cycle_->lastTime), 0.0f, 1.0f);
    }
}

VisibilityKind DS_TimeLineControl::VisibilityState() const {
    switch (Mode()) {
    case kAlwaysVisible: return VisibilityKind::Visible;
    case kIntervals: {
        const float c = cursorTime_;
        const auto found = intervals_.Around(c);
        if (!found || c < found->start || c > found->end) return VisibilityKind::Invisible;
        if (c < found->fadeInEnd) return VisibilityKind::FadingIn;
        // The bounds match those in Visibility; at exactly fadeOutStart the state is already
        // FadingOut.
        if (c < found->fadeOutStart) return VisibilityKind::Visible;
        return VisibilityKind::FadingOut;
    }
    default: return cycle_->Current().Kind();
    }
}
