/*
 * Feeds SceneClock a series of application times and checks the scene time returned for each. One
 * clock serves a whole case, since each result depends on the readings before it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/SceneClock.h"

namespace {

// Both lists need the same length: scene[i] is the answer to application[i].
struct ClockCase {
    const char* name;
    std::vector<float> application;
    std::vector<float> scene;
};

class SceneClockSteps : public testing::TestWithParam<ClockCase> {};

TEST_P(SceneClockSteps, FollowTheApplicationTimeAcrossJumps) {
    const ClockCase& c = GetParam();
    SceneClock clock;
    for (size_t i = 0; i < c.application.size(); ++i)
        EXPECT_FLOAT_EQ(clock.SceneTime(c.application[i]), c.scene[i]) << "frame " << i;
}

// A step back adds nothing and a step forward adds at most 60 seconds: 0, 1000, 500, 501 gives 0,
// 60, 60, 61.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneClockSteps,
    testing::Values(
        ClockCase{"Ordinary", {0.0f, 0.03f, 0.06f, 59.0f, 100.0f}, {0.0f, 0.03f, 0.06f, 59.0f, 100.0f}},
        ClockCase{"StartsWhereverTheClockIs", {5000.0f, 5000.5f}, {5000.0f, 5000.5f}},
        ClockCase{"BackwardsHoldsThenFollows", {10.0f, 11.0f, 2.0f, 3.0f, 3.5f}, {10.0f, 11.0f, 11.0f, 12.0f, 12.5f}},
        ClockCase{"BackToZero", {3600.0f, 0.0f, 0.25f}, {3600.0f, 3600.0f, 3600.25f}},
        ClockCase{"HoursAheadMoveAMinute", {10.0f, 7210.0f, 7211.0f}, {10.0f, 70.0f, 71.0f}},
        ClockCase{"JumpsAddUp", {0.0f, 1000.0f, 500.0f, 501.0f}, {0.0f, 60.0f, 60.0f, 61.0f}}),
    [](const testing::TestParamInfo<ClockCase>& info) { return info.param.name; });

}  // namespace
