#pragma once
#include <cstdint>

class DS_TimeLineControl;

// Visibility states reported to the object families.
enum class VisibilityKind : int32_t { Visible = 0, Invisible = 1, FadingIn = 2, FadingOut = 3 };

// One state of a timeline's random cycle. The base class is the visible state: it lasts a
// random visible duration and its factor is 1.
class AnimationState {
public:
    virtual ~AnimationState() = default;

    // Visibility factor at time t, in [0, 1].
    virtual float Factor(float t) const;
    // The state begins at time t: it fixes when it ends from the timeline's settings.
    virtual void Enter(float t, const DS_TimeLineControl& timeline);
    virtual VisibilityKind Kind() const { return VisibilityKind::Visible; }

    float EndTime() const { return end_; }
    void SetEndTime(float end) { end_ = end; }

protected:
    float end_ = 0.0f;
};

class AnimationState_Invisible : public AnimationState {
public:
    float Factor(float t) const override;
    void Enter(float t, const DS_TimeLineControl& timeline) override;
    VisibilityKind Kind() const override { return VisibilityKind::Invisible; }
};

// Factor rises linearly from 0 at the start to 1 at the end. A fade of length 0 is complete at
// once (factor 1).
class AnimationState_FadeIn : public AnimationState {
public:
    float Factor(float t) const override;
    void Enter(float t, const DS_TimeLineControl& timeline) override;
    VisibilityKind Kind() const override { return VisibilityKind::FadingIn; }
    float StartTime() const { return start_; }

private:
    float start_ = 0.0f;
};

// Factor falls linearly from 1 at the start to 0 at the end. A fade of length 0 is complete at
// once (factor 0).
class AnimationState_FadeOut : public AnimationState {
public:
    float Factor(float t) const override;
    void Enter(float t, const DS_TimeLineControl& timeline) override;
    VisibilityKind Kind() const override { return VisibilityKind::FadingOut; }
    float StartTime() const { return start_; }

private:
    float start_ = 0.0f;
};

// A random duration in seconds: (rand() mod (max − min + 1) + min) hundredths, the remainder
// taken in signed 32-bit arithmetic. A range whose divisor is 0 (maximum one below the
// minimum, or the whole unsigned range) gives the minimum.
float RandomDuration(uint32_t minimumHundredths, uint32_t maximumHundredths);
