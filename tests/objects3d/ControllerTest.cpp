// The animation controllers' formulas: smoothed values, clock hands, the butterfly's flight and
// the falling objects' drift and tumble.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "objects3d/Array3DIn2D.h"
#include "objects3d/ButterflyAnimation.h"
#include "objects3d/ButterflyConstructor.h"
#include "objects3d/ClockAnimation.h"
#include "objects3d/ClockConstructor.h"
#include "objects3d/StreamAnimation.h"
#include "platform/Math3D.h"
#include "scene/LayerMetrics.h"

namespace {

class Controllers : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = CurrentLayerMetrics();
        CurrentLayerMetrics().pictureWidth = 1000;
        CurrentLayerMetrics().pictureHeight = 500;
    }
    void TearDown() override {
        CurrentLayerMetrics() = saved_;
        SetStreamTime(0.0f);
    }
    LayerMetrics saved_;
};

float Rand01(int r) { return static_cast<float>(r) / 32767.0f; }

D3DXVECTOR3 Transformed(const D3DXMATRIX& m, float x, float y, float z) {
    const D3DXVECTOR3 p(x, y, z);
    D3DXVECTOR3 out;
    Vec3TransformCoord(&out, &p, &m);
    return out;
}

}  // namespace

TEST(SmoothedValue, StepAndAimRules) {
    const struct {
        const char* name;
        SmoothedValue start;
        float dt;
        float current;
    } steps[] = {
        {"moves by dt × rate", {0, 10, 4}, 0.5f, 2},
        {"stops at the target", {9, 10, 4}, 0.5f, 10},
        {"falls toward a lower target", {10, 0, -4}, 1, 6},
        {"does not pass a lower target", {1, 0, -4}, 1, 0},
        {"at the target it stays", {5, 5, 4}, 1, 5},
        // A rate pointing away from the target leaves the value past the target on its side.
        {"a rate pointing away snaps to the target", {5, 10, -2}, 1, 10},
    };
    for (const auto& c : steps) {
        SmoothedValue v = c.start;
        v.step(c.dt);
        EXPECT_FLOAT_EQ(c.current, v.current) << c.name;
    }
    const struct {
        const char* name;
        SmoothedValue start;
        float target, r;
        float rate;
    } aims[] = {
        {"a higher target makes the rate positive", {0, 0, -3}, 5, 0, 3},
        {"a lower target makes it negative", {10, 10, 3}, 5, 0, -3},
        {"a new rate replaces the size", {0, 0, 3}, 5, -7, 7},
        {"an equal target counts as lower", {5, 0, 3}, 5, 0, -3},
    };
    for (const auto& c : aims) {
        SmoothedValue v = c.start;
        v.aim(c.target, c.r);
        EXPECT_FLOAT_EQ(c.target, v.target) << c.name;
        EXPECT_FLOAT_EQ(c.rate, v.rate) << c.name;
    }
}

TEST(ClockArrow, AnglesForTimesOfDay) {
    const struct {
        WORD hour, minute, second;
        float hourAngle, minuteAngle;
    } cases[] = {
        {12, 0, 0, 0, 0},      {0, 0, 0, 0, 0},         {3, 15, 0, 97.5f, 90},
        {3, 30, 0, 105, 180},  {23, 59, 59, 359.5f, 359.9f}, {15, 0, 30, 90, 3},
    };
    for (const auto& c : cases) {
        SYSTEMTIME time{};
        time.wHour = c.hour;
        time.wMinute = c.minute;
        time.wSecond = c.second;
        EXPECT_NEAR(c.hourAngle, AC_ClockArrow::AngleFor(true, time), 1e-4f) << c.hour << ":" << c.minute << ":" << c.second;
        EXPECT_NEAR(c.minuteAngle, AC_ClockArrow::AngleFor(false, time), 1e-4f) << c.hour << ":" << c.minute << ":" << c.second;
    }
}

namespace {
bool AtQuarterPastThree(SYSTEMTIME& time) {
    time = {};
    time.wHour = 15;
    time.wMinute = 15;
    return true;
}
bool NoTime(SYSTEMTIME&) { return false; }
}  // namespace

TEST(ClockArrow, HandTurnsClockwiseOnTheDialAndStaysWhenTheTimeIsUnknown) {
    DS_Frame hand;
    MatrixTranslation(&hand.Local(), 0, 0, 10);  // a point on the 12 o'clock axis (+z)
    AC_ClockArrow minute(false, AtQuarterPastThree);
    D3DXMATRIX world;
    minute.Animate(hand, world);
    // 90 degrees about y takes +z to +x: a quarter turn clockwise seen from +y.
    const D3DXVECTOR3 tip = Transformed(world, 0, 0, 0);
    EXPECT_NEAR(10.0f, tip.x, 1e-4f);
    EXPECT_NEAR(0.0f, tip.z, 1e-4f);

    AC_ClockArrow unknown(true, NoTime);
    D3DXMATRIX kept;
    unknown.Animate(hand, kept);
    EXPECT_EQ(0, std::memcmp(&kept, &hand.Local(), sizeof kept)) << "no time: the local placement";
}

TEST_F(Controllers, ButterflyStartsAtARandomPointAndFollowsItsSpeeds) {
    DS_ButterflyConstructor constructor;
    constructor.SetFractions({0.2f, 0.6f, 0.1f, 0.9f});
    std::srand(11);
    const int r1 = std::rand(), r2 = std::rand(), r3 = std::rand();
    std::srand(11);
    AC_Butterfly flight(constructor);
    const float x0 = 200 + Rand01(r1) * 400, y0 = 50 + Rand01(r2) * 400, heading = Rand01(r3) * 360;
    EXPECT_NEAR(x0, flight.x, 1e-3f);
    EXPECT_NEAR(y0, flight.y, 1e-3f);
    EXPECT_NEAR(heading, flight.heading.current, 1e-3f);
    EXPECT_EQ(flight.heading.current, flight.heading.target);

    // One step of 0.1 s at speed 50 (simulation step 0.1): wing angle 0 + 0.1 × 7 × 100; the
    // position moves by the forward speed along the heading and the vertical speed down.
    constructor.SimulationStep(0.0f);
    constructor.SimulationStep(0.1f);
    ASSERT_FLOAT_EQ(0.1f, constructor.SimulationStepSize());
    DS_Frame frame;
    D3DXMATRIX world;
    flight.Animate(frame, world);
    EXPECT_NEAR(70.0f, flight.wingAngle, 1e-3f);
    // Past 55 the down stroke began; flapping then draws the speed from (-160, 50 / 3 - 50).
    EXPECT_GE(flight.wingSpeed, -160.0f);
    EXPECT_LE(flight.wingSpeed, 50.0f / 3.0f - 50.0f);
    const float h = heading * 6.2831855f / 360.0f;
    EXPECT_NEAR(x0 + 0.1f * 50 * std::cos(h), flight.x, 1e-2f);
    EXPECT_NEAR(y0 + 0.1f * 50, flight.y, 1e-3f);
    EXPECT_EQ(0.0f, flight.z);
    // The world's translation row is the position plus the body's bob (wing angle × 3 ÷ 45,
    // turned with the body); the size scale 1 leaves it alone.
    const float bob = std::hypot(world._41 - flight.x, world._42 - flight.y);
    EXPECT_NEAR(70.0f * 3 / 45, std::hypot(bob, world._43), 1e-3f);
    EXPECT_EQ(1, flight.Wing1().winding) << "wing angle above 0";
    EXPECT_EQ(0, flight.Wing2().winding);
}

TEST_F(Controllers, WingBeatReversesFasterDownThanUp) {
    DS_ButterflyConstructor constructor;
    AC_Butterfly flight(constructor);
    DS_Frame frame;
    D3DXMATRIX world;
    flight.mode = flight.previousMode = 1;  // gliding keeps the wing speed unless it sinks
    flight.lastDecisionTime = 1e9f;          // no decisions
    flight.upperWingLimit = 55;
    constructor.SimulationStep(0.0f);
    constructor.SimulationStep(0.01f);  // dt 0.01: 7 degrees per step at speed 100
    flight.wingAngle = 50;
    flight.wingSpeed = 100;
    flight.x = 500;
    flight.y = 250;
    flight.Animate(frame, world);
    EXPECT_NEAR(57.0f, flight.wingAngle, 1e-3f);
    EXPECT_FLOAT_EQ(-160.0f, flight.wingSpeed) << "past 55 the down stroke starts";

    flight.mode = flight.previousMode = 0;
    flight.wingAngle = -50;
    flight.wingSpeed = -160;
    flight.forward.current = flight.forward.target = 10;  // slow: the flap speed becomes 160
    flight.Animate(frame, world);
    EXPECT_NEAR(-61.2f, flight.wingAngle, 1e-3f);
    EXPECT_FLOAT_EQ(160.0f, flight.wingSpeed);
}

TEST_F(Controllers, ButterflyBanksIntoTurnsAndLevelsOut) {
    DS_ButterflyConstructor constructor;
    AC_Butterfly flight(constructor);
    flight.x = 500;
    flight.y = 250;
    flight.lastDecisionTime = 1e9f;
    flight.mode = flight.previousMode = 1;
    DS_Frame frame;
    D3DXMATRIX world;
    flight.heading = {100, 120, 350};  // 20 degrees short of the target
    constructor.SimulationStep(0.0f);
    constructor.SimulationStep(0.01f);
    flight.Animate(frame, world);
    EXPECT_EQ(25.0f, flight.bank.target);
    EXPECT_GT(flight.bank.rate, 0.0f);

    flight.heading = {140, 120, -350};  // 20 degrees past it
    flight.bank = {0, 0, 50};
    flight.Animate(frame, world);
    EXPECT_EQ(-25.0f, flight.bank.target);

    // Once level with the target bank, the bank aims back at 0.
    flight.heading = {120, 120, 350};
    flight.bank = {-25, -25, -50};
    flight.Animate(frame, world);
    EXPECT_EQ(0.0f, flight.bank.target);
    EXPECT_GT(flight.bank.rate, 0.0f);
}

TEST_F(Controllers, ButterflyLeavingTheAreaTurnsBack) {
    DS_ButterflyConstructor constructor;
    constructor.SetFractions({0.2f, 0.8f, 0.2f, 0.8f});
    const struct {
        const char* name;
        float x, y;
        float headingTarget, forwardTarget, verticalTarget;
        int mode;
    } cases[] = {
        {"left", 100, 250, 0, 300, 50, 0},
        {"right", 900, 250, -180, 300, 50, 0},
        {"above", 500, 50, 77, 50, 100, 1},
        {"below", 500, 450, 77, 50, -190, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AC_Butterfly flight(constructor);
        flight.heading = {77, 77, 350};
        flight.x = c.x;
        flight.y = c.y;
        flight.lastDecisionTime = 1e9f;
        flight.previousMode = 7;  // no decision and no wing mode
        flight.mode = 7;
        constructor.SimulationStep(0.0f);
        constructor.SimulationStep(0.0f);  // dt 0: nothing moves
        DS_Frame frame;
        D3DXMATRIX world;
        flight.Animate(frame, world);
        EXPECT_EQ(c.headingTarget, flight.heading.target);
        EXPECT_EQ(c.forwardTarget, flight.forward.target);
        EXPECT_EQ(c.verticalTarget, flight.vertical.target);
        if (c.headingTarget != 77) {
            EXPECT_EQ(350.0f, std::fabs(flight.heading.rate));
        }
        if (c.verticalTarget != 50) {
            EXPECT_EQ(c.mode, flight.mode);
        }
    }
}

// Many seconds of flight with a fixed random sequence: the butterflies turn back whenever they
// leave the area, so they never stray far from it.
TEST_F(Controllers, ButterfliesStayNearTheirArea) {
    DS_ButterflyConstructor constructor;
    constructor.SetFractions({0.25f, 0.75f, 0.25f, 0.75f});  // 250..750 × 125..375
    std::srand(2026);
    std::vector<std::unique_ptr<AC_Butterfly>> flights;
    for (int i = 0; i < 8; ++i) flights.push_back(std::make_unique<AC_Butterfly>(constructor));
    DS_Frame frame;
    D3DXMATRIX world;
    float worst = 0.0f, insideShare = 0.0f;
    int samples = 0;
    for (int step = 1; step <= 3000; ++step) {
        constructor.SimulationStep(step / 30.0f);
        for (auto& flight : flights) {
            flight->Animate(frame, world);
            const float dx = std::max({250.0f - flight->x, flight->x - 750.0f, 0.0f});
            const float dy = std::max({125.0f - flight->y, flight->y - 375.0f, 0.0f});
            worst = std::max({worst, dx, dy});
            insideShare += (dx == 0 && dy == 0) ? 1.0f : 0.0f;
            ++samples;
        }
    }
    EXPECT_LT(worst, 150.0f) << "farthest from the area in pixels";
    // They turn only once outside, so they spend some time beyond the edges.
    EXPECT_GT(insideShare / samples, 0.5f) << "share of the time inside the area";
}

TEST_F(Controllers, StreamDriftsAlongItsDirectionAndWraps) {
    FlowParameters flow;
    flow.size.Set(40);
    flow.speed.Set(50);
    const struct {
        unsigned direction;
        float sx, sy;  // sign of the motion
    } cases[] = {{0, 1, 0}, {90, 0, -1}, {180, -1, 0}, {270, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        flow.direction.Set(c.direction);
        SetStreamTime(0.0f);
        DS_SreamAnim stream(flow);
        stream.placement._41 = 500;
        stream.placement._42 = 250;
        SetStreamTime(0.1f);
        DS_Frame frame;
        D3DXMATRIX world;
        stream.Animate(frame, world);
        // b = 0.1 × speed factor × 50 × 50; no sway: straight along the direction.
        const float b = 0.1f * stream.speedFactor * 50 * 50;
        EXPECT_NEAR(500 + c.sx * b, stream.placement._41, 1e-3f);
        EXPECT_NEAR(250 + c.sy * b, stream.placement._42, 1e-3f);
        EXPECT_FLOAT_EQ(0.1f, stream.timeStep);
    }

    // Leaving through the bottom edge: back at the top (y = -h) at a random x.
    flow.direction.Set(270);
    SetStreamTime(0.0f);
    DS_SreamAnim falling(flow);
    falling.placement._42 = 500 + 21;
    SetStreamTime(0.05f);
    DS_Frame frame;
    D3DXMATRIX world;
    falling.Animate(frame, world);
    EXPECT_EQ(-20.0f, falling.placement._42);
    EXPECT_GE(falling.placement._41, 0.0f);
    EXPECT_LE(falling.placement._41, 1000.0f);
    // Long pauses count as 0.2 s at most.
    SetStreamTime(5.0f);
    falling.Animate(frame, world);
    EXPECT_FLOAT_EQ(0.2f, falling.timeStep);
}

TEST_F(Controllers, LeafDrawsItsTurnsInOrderAndTumbles) {
    FlowParameters flow;
    flow.size.Set(60);
    flow.spin.Set(100);
    flow.sway.Set(50);
    std::srand(5);
    int r[13];
    for (int& v : r) v = std::rand();
    std::srand(5);
    SetStreamTime(0.0f);
    DS_LeafFallAnim leaf(flow);
    // x0, y0, wander, speed factor, then sign and value for three turns, then p, sign and
    // value for two swings.
    EXPECT_NEAR(Rand01(r[0]) * 1000, leaf.placement._41, 1e-3f);
    EXPECT_NEAR(Rand01(r[1]) * 500, leaf.placement._42, 1e-3f);
    EXPECT_NEAR(-1 + Rand01(r[2]) * 2, leaf.wanderFactor, 1e-5f);
    EXPECT_NEAR(0.07f + Rand01(r[3]) * 0.06f, leaf.speedFactor, 1e-6f);
    for (int i = 0; i < 3; ++i) {
        const float sign = (r[4 + 2 * i] & 1) ? -1.0f : 1.0f;
        EXPECT_NEAR((7 + Rand01(r[5 + 2 * i]) * 3) * sign, leaf.turns[i].rate, 1e-4f) << i;
        EXPECT_EQ(leaf.turns[i].rate, leaf.turns[i].angle);
    }
    const float p4 = (r[10] & 1) ? 1.0f : 0.0f, s4 = (r[11] & 1) ? -1.0f : 1.0f;
    EXPECT_NEAR((3 + Rand01(r[12]) * 4) * p4 * s4, leaf.turns[3].rate, 1e-4f);

    // A frame whose mesh has radius 20: the leaf's diameter becomes the size (60 pixels).
    DS_Frame frame;
    frame.SetBoundingSphere({20, 0, 0, 0});
    const std::array<DS_LeafFallAnim::Turn, 5> before = leaf.turns;
    SetStreamTime(0.1f);
    D3DXMATRIX world;
    leaf.Animate(frame, world);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(before[i].angle + 100 * before[i].rate * 0.1f * 0.4f, leaf.turns[i].angle, 1e-3f) << i;
    for (int i = 3; i < 5; ++i)
        EXPECT_NEAR(before[i].angle + 50 * before[i].rate * 0.1f * 0.4f, leaf.turns[i].angle, 1e-3f) << i;
    // Any point of the mesh's sphere stays within 1.5 × 30 + 50 (the swing) of the position.
    for (const auto& p : {D3DXVECTOR3(20, 0, 0), D3DXVECTOR3(0, 20, 0), D3DXVECTOR3(0, 0, -20)}) {
        const D3DXVECTOR3 q = Transformed(world, p.x, p.y, p.z);
        const float d = std::hypot(q.x - leaf.placement._41, q.y - leaf.placement._42);
        EXPECT_LE(d, 30.0f + 50.0f + 1e-3f);
    }
    const D3DXVECTOR3 a = Transformed(world, 20, 0, 0), b = Transformed(world, -20, 0, 0);
    EXPECT_NEAR(60.0f, std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)), 1e-2f)
        << "the mesh's diameter scaled to the size";

    // The whole product, built here factor by factor for a frame whose local matrix moves it:
    // local × Scaling × RotationX (1) × RotationZ (3) × RotationY (2) × (Translation (0, 0, 50)
    // × RotationY (4)) × RotationX (5) × placement. Every angle differs from the others, so
    // any two factors in each other's place give another matrix.
    DS_Frame moved;
    moved.SetBoundingSphere({20, 0, 0, 0});
    MatrixTranslation(&moved.Local(), 3.0f, -2.0f, 1.0f);
    // Half of the objects do not swing: this one swings about both axes.
    leaf.turns[3] = {3.0f, 25.0f};  // rate, angle
    leaf.turns[4] = {-4.0f, -35.0f};
    SetStreamTime(0.2f);
    D3DXMATRIX tumbled;
    leaf.Animate(moved, tumbled);
    auto radians = [&](int i) { return leaf.turns[i].angle * 3.1415927f / 180.0f; };
    const float k = 60 * 0.5f / 20;
    D3DXMATRIX expected, factor, swing, swingTurn;
    expected = moved.Local();
    const auto times = [&](const D3DXMATRIX& f) { MatrixMultiply(&expected, &expected, &f); };
    times(*MatrixScaling(&factor, k, k, k));
    times(*MatrixRotationX(&factor, radians(0)));
    times(*MatrixRotationZ(&factor, radians(2)));
    times(*MatrixRotationY(&factor, radians(1)));
    MatrixTranslation(&swing, 0.0f, 0.0f, 50.0f);
    MatrixMultiply(&swing, &swing, MatrixRotationY(&swingTurn, radians(3)));
    times(swing);
    times(*MatrixRotationX(&factor, radians(4)));
    times(leaf.placement);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(tumbled.m[row][column], expected.m[row][column], 1e-3f) << row << ", " << column;
}
