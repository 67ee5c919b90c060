#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "document/FieldList.h"
#include "params/MediaParamT.h"
#include "params/ScaledParams.h"
#include "document/Item.h"
#include "scene/TimeInterval.h"
#include "scene/VisibilityCycle.h"

// When an object is visible (a factor in [0, 1] that scales its alpha or effect strength) and
// the object's own clock. Mode 0 shows it always, mode 1 cycles through random invisible,
// fade-in, visible and fade-out phases, mode 2 follows authored intervals at the cursor time.
class DS_TimeLineControl : public DS_IOF_Item {
public:
    static constexpr const wchar_t* kClassName = L"DS_TimeLineControl";
    static constexpr int32_t kCurrentVersion = 1;

    enum Mode : int { kAlwaysVisible = 0, kRandomCycle = 1, kIntervals = 2 };
    // Speed mode in which the local clock runs in proportion to visibility.
    static constexpr int kSpeedFollowsVisibility = 2;

    DS_TimeLineControl();
    // Settings and intervals are copied; the copy starts a fresh cycle at cursor time 0.
    DS_TimeLineControl(const DS_TimeLineControl& other);
    // Takes the other's settings and intervals (observers hear of changed values) and starts a
    // fresh cycle at cursor time 0.
    DS_TimeLineControl& operator=(const DS_TimeLineControl& other);
    ~DS_TimeLineControl() override;

    template <class V>
    void Fields(V& v) {
        v(L"Mode", mode_);
        v(L"SpeedMode", speedMode_);
        v(L"InvisibleMin", invisibleMin_);
        v(L"InvisibleMax", invisibleMax_);
        v(L"VisibleMin", visibleMin_);
        v(L"VisibleMax", visibleMax_);
        v(L"FadeIn", fadeIn_);
        v(L"FadeOut", fadeOut_);
        v(L"Intervals", intervals_);
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }

    // The per-frame clock step with the slide-show time t; returns the local time.
    float Advance(float t);
    float Visibility() const;
    VisibilityKind VisibilityState() const;
    void Reset();

    int Mode() const { return mode_.Value(); }
    int SpeedMode() const { return speedMode_.Value(); }
    uint32_t InvisibleMinimum() const { return invisibleMin_.Value(); }
    uint32_t InvisibleMaximum() const { return invisibleMax_.Value(); }
    uint32_t VisibleMinimum() const { return visibleMin_.Value(); }
    uint32_t VisibleMaximum() const { return visibleMax_.Value(); }
    float FadeInSeconds() const { return fadeIn_.Seconds(); }
    float FadeOutSeconds() const { return fadeOut_.Seconds(); }
    const IntervalSet& Intervals() const { return intervals_; }
    float CursorTime() const { return cursorTime_; }
    void SetCursorTime(float c) { cursorTime_ = c; }
    const VisibilityCycle& Cycle() const { return *cycle_; }
    float LocalTime() const { return cycle_->localTime; }

    MediaParamT<int>& ModeParam() { return mode_; }
    MediaParamT<int>& SpeedModeParam() { return speedMode_; }
    MediaParamT<unsigned int>& InvisibleMinParam() { return invisibleMin_; }
    MediaParamT<unsigned int>& InvisibleMaxParam() { return invisibleMax_; }
    MediaParamT<unsigned int>& VisibleMinParam() { return visibleMin_; }
    MediaParamT<unsigned int>& VisibleMaxParam() { return visibleMax_; }
    TimeParam& FadeInParam() { return fadeIn_; }
    TimeParam& FadeOutParam() { return fadeOut_; }
    IntervalSet& IntervalsParam() { return intervals_; }
    // Three values each object family sets for its timeline; not stored, copied with it.
    void SetReserved(int32_t a, int32_t b, int32_t c) {
        reserved_[0] = a;
        reserved_[1] = b;
        reserved_[2] = c;
    }
    int32_t Reserved(size_t i) const { return i < 3 ? reserved_[i] : 0; }

private:
    float VisibilityForSpeed() const;

    MediaParamT<int> mode_{0};
    MediaParamT<int> speedMode_{0};
    TimeParam invisibleMin_{100};
    TimeParam invisibleMax_{100};
    TimeParam visibleMin_{100};
    TimeParam visibleMax_{100};
    TimeParam fadeIn_{50};
    TimeParam fadeOut_{50};
    IntervalSet intervals_;
    float cursorTime_ = 0.0f;
    std::unique_ptr<VisibilityCycle> cycle_;
    int32_t reserved_[3] = {0, 0, 0};
};
