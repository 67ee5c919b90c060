/*
 * Drives DS_TimeLineControl through made-up frame times and checks the visibility, the state and
 * the local clock that come out. Timelines in cycle mode move through their states by calls to
 * Advance with rising times after a Reset, while interval mode takes its visibility from the
 * cursor time. The speed mode decides separately how far each step moves the local clock. Further
 * tests cover the random durations, the ordered interval set, and the stored form in which the
 * settings are written, read back and copied.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "document/StreamWriter.h"
#include "scene/AnimationState.h"
#include "scene/TimeLineControl.h"
#include "tests/support/RoundTrip.h"

namespace {

constexpr int kVisible = static_cast<int>(VisibilityKind::Visible);
constexpr int kInvisible = static_cast<int>(VisibilityKind::Invisible);
constexpr int kFadingIn = static_cast<int>(VisibilityKind::FadingIn);
constexpr int kFadingOut = static_cast<int>(VisibilityKind::FadingOut);

// One step of a scripted run: t goes into Advance, and the other three members are what the
// timeline must report right after that call.
struct Frame {
    float t;
    int kind;
    float visibility;
    float localTime;
};

// Resets once and then plays the frames in order on the same timeline, so each expected row
// depends on all rows before it; inserting or moving a row changes when later states start. The
// trace adds the frame time to a failure message, since the expectations share the same source
// lines for every row.
void RunFrames(DS_TimeLineControl& timeline, const std::vector<Frame>& frames) {
    timeline.Reset();
    for (const Frame& f : frames) {
        SCOPED_TRACE(testing::Message() << "t = " << f.t);
        const float local = timeline.Advance(f.t);
        EXPECT_EQ(static_cast<int>(timeline.VisibilityState()), f.kind);
        EXPECT_NEAR(timeline.Visibility(), f.visibility, 1e-4f);
        EXPECT_NEAR(local, f.localTime, 1e-4f);
    }
}

TEST(TimeLine, AlwaysVisibleFollowsTheClockFromTheFirstAdvance) {
    DS_TimeLineControl timeline;
    RunFrames(timeline, {{2.0f, kVisible, 1, 2.0f}, {2.5f, kVisible, 1, 2.5f}, {40.0f, kVisible, 1, 40.0f}});
    // RunFrames resets the clock, so this run counts from 0 again and not from 40. Visibility is 1
    // throughout, so a clock scaled by it gives the same times as the slide-show clock.
    timeline.SpeedModeParam().Set(DS_TimeLineControl::kSpeedFollowsVisibility);
    RunFrames(timeline, {{3.0f, kVisible, 1, 3.0f}, {3.5f, kVisible, 1, 3.5f}});
}

// Defaults: fades of 0.5 s, visible and invisible for exactly 1 s. Each state is left on the
// first frame past its end and the next one starts at that frame's time.
TEST(TimeLine, RandomCycleWithTheDefaultsStepsThroughTheFourStates) {
    DS_TimeLineControl timeline;
    timeline.ModeParam().Set(DS_TimeLineControl::kRandomCycle);
    RunFrames(timeline, {
                            {1.0f, kFadingIn, 0.0f, 1.0f},    // the invisible state ended at 0
                            {1.25f, kFadingIn, 0.5f, 1.25f},
                            {1.5f, kFadingIn, 1.0f, 1.5f},    // not yet past the end
                            {1.6f, kVisible, 1.0f, 1.6f},     // visible until 2.6
                            {2.6f, kVisible, 1.0f, 2.6f},
                            {2.7f, kFadingOut, 1.0f, 2.7f},   // fading out until 3.2
                            {2.95f, kFadingOut, 0.5f, 2.95f},
                            {3.3f, kInvisible, 0.0f, 3.3f},   // invisible until 4.3
                            {4.2f, kInvisible, 0.0f, 4.2f},
                            {4.4f, kFadingIn, 0.0f, 4.4f},
                            {4.65f, kFadingIn, 0.5f, 4.65f},
                        });
}

TEST(TimeLine, SpeedModeTwoRunsTheClockInProportionToVisibility) {
    DS_TimeLineControl timeline;
    timeline.ModeParam().Set(DS_TimeLineControl::kRandomCycle);
    timeline.SpeedModeParam().Set(DS_TimeLineControl::kSpeedFollowsVisibility);
    // Each step adds the elapsed time multiplied by the visibility reached at the end of that
    // step. From 1.0 to 1.25 that is 0.25 * 0.5 = 0.125, from 1.25 to 1.5 it is 0.25 * 1 more,
    // giving 0.375, and from 3.6 to 3.85 it is again 0.125, taking 2.475 to 2.6.
    RunFrames(timeline, {
                            {1.0f, kFadingIn, 0.0f, 0.0f},      // the whole first step at factor 0
                            {1.25f, kFadingIn, 0.5f, 0.125f},   // half rate halfway through the fade
                            {1.5f, kFadingIn, 1.0f, 0.375f},
                            {2.5f, kVisible, 1.0f, 1.375f},     // visible until 3.5
                            {2.7f, kVisible, 1.0f, 1.575f},
                            {3.6f, kFadingOut, 1.0f, 2.475f},   // fading out until 4.1
                            {3.85f, kFadingOut, 0.5f, 2.6f},
                            {4.2f, kInvisible, 0.0f, 2.6f},     // stands still while invisible
                            {4.9f, kInvisible, 0.0f, 2.6f},
                        });
}

TEST(TimeLine, ResetStartsTheCycleAndClockAgain) {
    DS_TimeLineControl timeline;
    timeline.ModeParam().Set(DS_TimeLineControl::kRandomCycle);
    timeline.Reset();
    timeline.Advance(1.0f);
    // The fade-in entered at 1.0 ends at 1.5, so this frame is past it and leaves the cycle in the
    // visible state, away from where Reset must put it.
    timeline.Advance(1.6f);
    ASSERT_EQ(timeline.VisibilityState(), VisibilityKind::Visible);
    timeline.Reset();
    EXPECT_EQ(timeline.LocalTime(), 0.0f);
    EXPECT_EQ(timeline.VisibilityState(), VisibilityKind::Invisible);
    // With every end time back at 0, the next Advance at a positive time leaves the invisible
    // state at once, which the fade-in expected at 7.0 relies on.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(timeline.Cycle().State(i).EndTime(), 0.0f);
    EXPECT_FLOAT_EQ(timeline.Advance(7.0f), 7.0f);
    EXPECT_EQ(timeline.VisibilityState(), VisibilityKind::FadingIn);
}

TEST(TimeLine, VisiblePhasesLastWholeHundredthsWithinTheRange) {
    // A fixed seed makes draws from std::rand repeat from run to run with the same C library.
    std::srand(7);
    DS_TimeLineControl timeline;
    timeline.ModeParam().Set(DS_TimeLineControl::kRandomCycle);
    timeline.VisibleMinParam().Set(100);
    timeline.VisibleMaxParam().Set(300);
    timeline.Reset();
    std::set<int> seen;
    VisibilityKind previous = VisibilityKind::Invisible;
    // Covers just under 200 s. A cycle takes at most 3 s visible, 1 s invisible and two fades of
    // 0.5 s, plus a little lateness per state, so well over thirty visible phases are sampled.
    for (int frame = 1; frame < 4000; ++frame) {
        const float t = frame * 0.05f;
        timeline.Advance(t);
        // Only the frame that enters the state will do: the phase starts at that frame's time, so
        // end minus t is its whole duration. On later frames the difference would be just what
        // remains.
        if (timeline.VisibilityState() == VisibilityKind::Visible && previous != VisibilityKind::Visible) {
            const float duration = timeline.Cycle().Current().EndTime() - t;
            const int hundredths = static_cast<int>(std::lround(duration * 100.0f));
            // The tolerance is in hundredths of a second and absorbs the rounding of subtracting
            // two floats that may be near 200.
            EXPECT_NEAR(duration * 100.0f, hundredths, 0.05f);
            EXPECT_GE(hundredths, 100);
            EXPECT_LE(hundredths, 300);
            seen.insert(hundredths);
        }
        previous = timeline.VisibilityState();
    }
    EXPECT_GT(seen.size(), 5u) << "each visible phase draws its own duration";
}

TEST(TimeLine, RandomDurationRanges) {
    // Bounds are in hundredths of a second and both inclusive, so the divisor is maximum - minimum
    // + 1. Equal bounds give a divisor of 1 and leave a single possible result, such as 10875 for
    // 108.75 s.
    const struct {
        uint32_t minimum, maximum;
        float seconds;
    } fixed[] = {
        {100, 100, 1.0f}, {0, 0, 0.0f}, {10875, 10875, 108.75f},
        {100, 99, 1.0f},           // the divisor would be 0: the minimum
        {0, 0xFFFFFFFFu, 0.0f},    // the whole unsigned range wraps to a divisor of 0 too
    };
    for (const auto& c : fixed) {
        EXPECT_FLOAT_EQ(RandomDuration(c.minimum, c.maximum), c.seconds) << c.minimum << " " << c.maximum;
    }
    for (int i = 0; i < 200; ++i) {
        const float d = RandomDuration(0, 500);
        EXPECT_GE(d, 0.0f);
        EXPECT_LE(d, 5.0f);
    }
}

TEST(TimeLine, FadesOfZeroLengthAreCompleteAtOnce) {
    DS_TimeLineControl timeline;
    timeline.ModeParam().Set(DS_TimeLineControl::kRandomCycle);
    timeline.FadeInParam().Set(0);
    timeline.FadeOutParam().Set(0);
    // A zero-length fade still occupies a frame as a state of its own, but already shows its final
    // visibility there: 1 on entering the fade-in, 0 on entering the fade-out. The visible state
    // begun at 1.1 ends at 2.1, so 2.2 is past it.
    RunFrames(timeline, {{1.0f, kFadingIn, 1.0f, 1.0f},
                         {1.1f, kVisible, 1.0f, 1.1f},
                         {2.2f, kFadingOut, 0.0f, 2.2f},
                         {2.3f, kInvisible, 0.0f, 2.3f}});
}

TEST(TimeLine, IntervalsAtTheCursor) {
    // Interval values are listed as start, end, fade-in end, fade-out start. In {-1, 10, -0.5, 8}
    // the fade-out runs from 8 to 10, so a cursor at 9 gives (10 - 9) / 2 = 0.5.
    const struct {
        const char* name;
        std::vector<Interval> intervals;
        float cursor;
        float visibility;
        int kind;
    } cases[] = {
        {"fade-in starting at the cursor", {{0, 10, 2, 8}}, 0.0f, 0.0f, kFadingIn},
        {"fully shown", {{-1, 10, -0.5f, 8}}, 0.0f, 1.0f, kVisible},
        {"halfway through the fade-in", {{0, 10, 2, 8}}, 1.0f, 0.5f, kFadingIn},
        {"halfway through the fade-out", {{-1, 10, -0.5f, 8}}, 9.0f, 0.5f, kFadingOut},
        {"before a near interval", {{1, 10, 2, 8}}, 0.0f, 0.0f, kInvisible},
        {"a far interval is not looked at", {{5, 10, 6, 8}}, 0.0f, 0.0f, kInvisible},
        {"after the only interval", {{-10, -5, -8, -6}}, 0.0f, 0.0f, kInvisible},
        {"no intervals", {}, 0.0f, 0.0f, kInvisible},
        {"the second of two", {{-10, -5, -8, -6}, {-1, 4, 0, 3}}, 0.0f, 1.0f, kVisible},
        {"fade-out of zero length", {{-1, 0, -0.5f, 0}}, 0.0f, 1.0f, kFadingOut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DS_TimeLineControl timeline;
        timeline.ModeParam().Set(DS_TimeLineControl::kIntervals);
        for (const Interval& i : c.intervals) EXPECT_TRUE(timeline.IntervalsParam().Insert(i));
        // Setting the cursor is enough to update visibility and state in this mode; no Advance is
        // needed.
        timeline.SetCursorTime(c.cursor);
        EXPECT_NEAR(timeline.Visibility(), c.visibility, 1e-5f);
        EXPECT_EQ(static_cast<int>(timeline.VisibilityState()), c.kind);
    }
}

TEST(TimeLine, IntervalClockStandsStillInSpeedModeTwo) {
    // The intervals show the object, but the cycle that the clock follows stays invisible.
    DS_TimeLineControl timeline;
    timeline.ModeParam().Set(DS_TimeLineControl::kIntervals);
    timeline.SpeedModeParam().Set(DS_TimeLineControl::kSpeedFollowsVisibility);
    ASSERT_TRUE(timeline.IntervalsParam().Insert({-1, 10, -0.5f, 8}));
    timeline.Reset();
    EXPECT_FLOAT_EQ(timeline.Visibility(), 1.0f);
    EXPECT_FLOAT_EQ(timeline.Advance(2.0f), 0.0f);
    EXPECT_FLOAT_EQ(timeline.Advance(3.0f), 0.0f);
    // A clock scaled by the interval's visibility of 0.5 would gain half a second on the next
    // step.
    timeline.SetCursorTime(9.0f);  // halfway through the fade-out
    EXPECT_FLOAT_EQ(timeline.Advance(4.0f), 0.0f);
    // With the clock following the slide show the same timeline runs.
    timeline.SpeedModeParam().Set(0);
    // Only the second since the previous Advance at 4.0 is added: time that passed while the clock
    // stood still is not made up later.
    EXPECT_FLOAT_EQ(timeline.Advance(5.0f), 1.0f);
}

TEST(TimeLine, IntervalSetKeepsOrderAndRefusesOverlaps) {
    IntervalSet set;
    // Touching counts as overlapping: {20, 25} is refused because {10, 20} ends at 20, while {21,
    // 29} fits between its neighbours. {4, 11} runs into intervals on both sides.
    const struct {
        Interval interval;
        bool added;
    } inserts[] = {
        {{10, 20, 12, 18}, true}, {{0, 5, 1, 4}, true},   {{30, 40, 31, 39}, true},
        {{4, 11, 5, 10}, false},  {{20, 25, 21, 24}, false}, {{21, 29, 22, 28}, true},
    };
    for (const auto& i : inserts) EXPECT_EQ(set.Insert(i.interval), i.added) << i.interval.start;
    std::vector<float> starts;
    for (const Interval& i : set.Items()) starts.push_back(i.start);
    // The order is by start time, whatever the order of insertion, and refused intervals leave no
    // trace.
    EXPECT_EQ(starts, (std::vector<float>{0, 10, 21, 30}));
}

// A stored timeline written field by field, every field with a value of its own, so that two
// fields read in each other's place show.
gwtest::Bytes TimelineBytes(std::vector<Interval> intervals) {
    DS_IOF_W w;
    // The class name and version come first, then the fields; the order and width of the writes
    // below are the layout under test.
    w.WriteString(L"DS_TimeLineControl");
    w.WriteInt(1);
    const unsigned long mode = 1, speed = 2;
    w.WriteULong(mode);
    w.WriteULong(speed);
    // invisible minimum, maximum, visible minimum, maximum, fade-in, fade-out
    for (uint32_t v : {3u, 500u, 10875u, 10900u, 30u, 70u}) w.WriteUInt(v);
    // The count precedes the intervals, and each is stored with its end second, ahead of the two
    // fade bounds.
    w.WriteInt(static_cast<int32_t>(intervals.size()));
    for (const Interval& i : intervals) {
        w.WriteFloat(i.start);
        w.WriteFloat(i.end);
        w.WriteFloat(i.fadeInEnd);
        w.WriteFloat(i.fadeOutStart);
    }
    return w.TakeBytes();
}

TEST(TimeLine, ReadsTheStoredLayout) {
    // Two overlapping intervals (the second is dropped) and one before them (it goes first).
    const auto bytes = TimelineBytes({{0, 10, 1, 9}, {5, 15, 6, 14}, {-20, -15, -19, -16}});
    const auto timeline = gwtest::ReadFromBytes<DS_TimeLineControl>(bytes);
    EXPECT_EQ(timeline.Mode(), 1);
    EXPECT_EQ(timeline.SpeedMode(), 2);
    EXPECT_EQ(timeline.InvisibleMinimum(), 3u);
    EXPECT_EQ(timeline.InvisibleMaximum(), 500u);
    EXPECT_EQ(timeline.VisibleMinimum(), 10875u);
    EXPECT_EQ(timeline.VisibleMaximum(), 10900u);
    // Fades are stored in hundredths, so 30 reads back as 0.3 s.
    EXPECT_FLOAT_EQ(timeline.FadeInSeconds(), 0.3f);
    EXPECT_FLOAT_EQ(timeline.FadeOutSeconds(), 0.7f);
    // An overlapping interval in stored data does not make the read fail; the other two survive,
    // sorted by start.
    ASSERT_EQ(timeline.Intervals().Items().size(), 2u);
    EXPECT_EQ(timeline.Intervals().Items()[0].start, -20.0f);
    EXPECT_EQ(timeline.Intervals().Items()[0].fadeInEnd, -19.0f);
    EXPECT_EQ(timeline.Intervals().Items()[0].fadeOutStart, -16.0f);
    EXPECT_EQ(timeline.Intervals().Items()[0].end, -15.0f);
    EXPECT_EQ(timeline.Intervals().Items()[1].start, 0.0f);
}

TEST(TimeLine, RoundTripAndCopy) {
    DS_TimeLineControl timeline;
    timeline.ModeParam().Set(2);
    timeline.SpeedModeParam().Set(2);
    timeline.InvisibleMinParam().Set(11);
    timeline.InvisibleMaxParam().Set(22);
    timeline.VisibleMinParam().Set(33);
    timeline.VisibleMaxParam().Set(44);
    timeline.FadeInParam().Set(150);
    timeline.FadeOutParam().Set(250);
    timeline.IntervalsParam().Insert({1, 2, 1.5f, 1.75f});
    timeline.IntervalsParam().Insert({3, 4, 3.5f, 3.75f});
    EXPECT_TRUE(gwtest::RoundTrips(timeline));
    const auto read = gwtest::ReadBack(timeline);
    EXPECT_FLOAT_EQ(read.FadeInSeconds(), 1.5f);
    EXPECT_FLOAT_EQ(read.FadeOutSeconds(), 2.5f);
    EXPECT_EQ(read.Intervals(), timeline.Intervals());

    // Moves the cursor off 0, so that the copy's cursor of 0 shows that this running value is not
    // carried over.
    timeline.SetCursorTime(3.6f);
    timeline.Advance(5.0f);
    const DS_TimeLineControl copy(timeline);
    // Equal bytes mean that the copy holds the same stored settings, intervals included, although
    // its running state starts afresh.
    EXPECT_EQ(gwtest::WriteBytes(copy), gwtest::WriteBytes(timeline));
    EXPECT_EQ(copy.CursorTime(), 0.0f);
    EXPECT_EQ(copy.LocalTime(), 0.0f);
    EXPECT_NE(&copy.Cycle(), &timeline.Cycle());
}

}  // namespace
