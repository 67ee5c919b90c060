// Particle generators' formulas with a fixed random sequence: emission and lifetimes, smoke
// growth and fading, bolt points, branches and brightness, strips, the plant's clock and
// colour, and the single quad's corners.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "params/RandomNoise.h"
#include "particles/LightningGenerator.h"
#include "particles/OriginGenerator.h"
#include "particles/ParticlesObj.h"
#include "particles/PlantGenerator.h"
#include "particles/SingleRectGenerator.h"
#include "particles/SmokeGenerator.h"
#include "particles/StringGenerator.h"
#include "scene/LayerMetrics.h"

namespace {

// Advances the timeline in hundredths of a second until `reached` holds (at most 60 s).
bool DriveTimeline(DS_TimeLineControl& timeline, const std::function<bool()>& reached) {
    // The condition is tested after each step, so the caller gets the first hundredth at which it
    // holds. That keeps a one second fade caught at 0.5 below 0.52. Time starts again from zero on
    // each call, and false means the condition never came up.
    for (int i = 0; i < 6000; ++i) {
        timeline.Advance(static_cast<float>(i) * 0.01f);
        if (reached()) return true;
    }
    return false;
}

// Mode 1 without invisible time: fading in for one second, then visible for ten.
void FadeInOverOneSecond(DS_TimeLineControl& timeline) {
    // Times are in hundredths of a second. Giving the minimum and maximum the same value takes the
    // chance out of the random mode, so the tests know how long each state lasts.
    timeline.ModeParam().Set(DS_TimeLineControl::kRandomCycle);
    timeline.InvisibleMinParam().Set(0);
    timeline.InvisibleMaxParam().Set(0);
    timeline.FadeInParam().Set(100);
    timeline.VisibleMinParam().Set(1000);
    timeline.VisibleMaxParam().Set(1000);
}

TEST(GeneratorColours, ChannelsRoundAndClamp) {
    // Fractions are scaled by 255 and rounded: 0.5 gives 127.5 and so 128, and 0.999 gives 254.7
    // and so 255. Values outside 0 to 1 are clamped, and NaN becomes 0.
    struct Case {
        float fraction;
        int expected;
    } cases[] = {{-0.5f, 0}, {0.0f, 0}, {0.5f, 128}, {0.2f, 51}, {0.999f, 255}, {1.0f, 255}, {3.0f, 255},
                 {std::nanf(""), 0}};
    for (const Case& c : cases) EXPECT_EQ(GeneratorChannel(c.fraction), c.expected) << c.fraction;
    MediaColor colour(0x00302010);  // red 0x10, green 0x20, blue 0x30
    // The alpha argument is on the 0 to 255 scale, not a fraction. The result has red above blue,
    // the reverse of the colour setting, so 0x302010 comes out as 0x102030. Clamping the alpha to
    // 0 leaves the colour channels intact.
    EXPECT_EQ(GeneratorColour(colour, 255.0f), 0xFF102030u);
    EXPECT_EQ(GeneratorColour(colour, 1000.0f), 0xFF102030u);
    EXPECT_EQ(GeneratorColour(colour, -3.0f), 0x00102030u);
    EXPECT_EQ(GeneratorColour(colour, 127.5f) >> 24, 128u);
}

TEST(EmitterMotion, NewParticlesLeaveAlongTheSector) {
    // Directions are in degrees, counter-clockwise as seen on screen. Since y grows downwards, 90
    // means up and gives a negative vy. The speed is 100 pixels a second, so 45 degrees splits
    // into 70.71 on each axis.
    struct Case {
        unsigned direction;
        float vx, vy;
    } cases[] = {{0, 100, 0}, {90, 0, -100}, {180, -100, 0}, {270, 0, 100}, {45, 70.71068f, -70.71068f}};
    for (const Case& c : cases) {
        DS_ParticleOriginGenerator origin;
        origin.Sector().Set(c.direction);
        origin.Sector().spread.Set(0);
        // Lifetimes count 25 to the second, so 75 is 3 s.
        origin.Lifetime().Set(75);
        origin.Position().Set(D3DXVECTOR3(10, 20, 0));
        const EmitterParticle p = origin.BaseParticle();
        EXPECT_NEAR(p.velocity.x, c.vx, 1e-3f) << c.direction;
        EXPECT_NEAR(p.velocity.y, c.vy, 1e-3f) << c.direction;
        EXPECT_FLOAT_EQ(p.life, 3.0f);
        EXPECT_EQ(p.position.x, 10.0f);
        EXPECT_EQ(p.size, 100.0f);
        EXPECT_EQ(p.alpha, 1.0f);
        EXPECT_TRUE(p.behaviours.empty());
    }
    // With a spread the direction is drawn from one rand() value.
    DS_ParticleOriginGenerator origin;
    origin.Sector().Set(90);
    origin.Sector().spread.Set(30);
    std::srand(5);
    // Repeats the generator's own draw: the first rand() value, divided by 32767, is spread over
    // −30 to +30 degrees. Seeding again with 5 hands BaseParticle the same value, so it must not
    // call rand() for anything else before the direction.
    const float offset = -30.0f + static_cast<float>(std::rand()) / 32767.0f * 60.0f;
    std::srand(5);
    const EmitterParticle p = origin.BaseParticle();
    // Subtracting from 360 mirrors the angle, because a positive sine points down the screen.
    const float angle = (360.0f - (90.0f + offset)) * 3.1415927f / 180.0f;
    EXPECT_NEAR(p.velocity.x, 100.0f * std::cos(angle), 1e-3f);
    EXPECT_NEAR(p.velocity.y, 100.0f * std::sin(angle), 1e-3f);
}

// Emission follows the fade: the interval between particles is 1 ÷ (fade × rate).
TEST(EmitterMotion, EmissionCountsFollowRateAndFade) {
    // At rate 4 the interval is 0.25 s. The first step of 0.5 emits one particle and stops with
    // 0.25 left, since the accumulator must exceed the interval. Each later step starts from 0.75
    // and emits two, giving 1 + 2 + 2 + 2 = 7. At rate 2 the first step emits nothing and the next
    // two emit one each.
    struct Case {
        unsigned rate;
        bool fadedOut;
        float step;
        int steps;
        size_t expected;
    } cases[] = {
        {4, false, 0.5f, 4, 7},    // interval 0.25: one owed quarter carries over each step
        {2, false, 0.5f, 3, 2},    // interval 0.5: emitted only once the accumulator is beyond it
        {0, false, 0.5f, 10, 0},   // no rate, no particles
        {10, true, 0.5f, 10, 0},   // faded out: nothing
    };
    for (const Case& c : cases) {
        DS_ParticleOriginGenerator origin;
        origin.EmissionRate().Set(c.rate);
        // 5000 ÷ 25 = 200 s, so no particle dies during the test and the size of the list is the
        // number emitted.
        origin.Lifetime().Set(5000);
        if (c.fadedOut) {
            // In this mode the timeline begins invisible, so one advance to time 0 is enough to
            // bring the visibility to 0.
            origin.Timeline().ModeParam().Set(DS_TimeLineControl::kRandomCycle);
            origin.Timeline().Advance(0.0f);
            ASSERT_EQ(origin.Timeline().Visibility(), 0.0f);
        }
        for (int i = 0; i < c.steps; ++i) origin.Step(c.step);
        EXPECT_EQ(origin.Particles().size(), c.expected) << c.rate << " per second, " << c.steps << " steps";
    }
    DS_ParticleOriginGenerator ten;
    ten.EmissionRate().Set(10);
    ten.Lifetime().Set(5000);
    for (int i = 0; i < 20; ++i) ten.Step(0.05f);
    // The interval is 0.1 s and the steps 0.05 s, so rounding decides whether the accumulator is
    // just beyond the interval. One particle either way is therefore accepted.
    EXPECT_NEAR(static_cast<double>(ten.Particles().size()), 10.0, 1.0);
}

TEST(EmitterMotion, FadingBackInDoesNotReleaseABurst) {
    DS_ParticleOriginGenerator origin;
    origin.EmissionRate().Set(10);
    origin.Lifetime().Set(5000);
    DS_TimeLineControl& timeline = origin.Timeline();
    timeline.ModeParam().Set(DS_TimeLineControl::kRandomCycle);
    timeline.InvisibleMinParam().Set(300);
    timeline.InvisibleMaxParam().Set(300);
    // Without a fade the timeline goes straight from invisible to fully visible, so the first
    // visible step already emits at the full rate.
    timeline.FadeInParam().Set(0);
    timeline.Advance(0.0f);
    // If emission time were saved up while invisible, these two seconds would owe 20 particles at
    // rate 10.
    for (int i = 0; i < 20; ++i) origin.Step(0.1f);  // two seconds invisible
    EXPECT_TRUE(origin.Particles().empty());
    // Moves only the timeline. The emitter is not stepped until it is visible again, so the step
    // below is the first that may emit.
    ASSERT_TRUE(DriveTimeline(timeline, [&] { return timeline.Visibility() >= 1.0f; }));
    origin.Step(0.1f);
    // One interval of 0.1 s has passed, and whether it counts as exceeded depends on rounding, so
    // none or one is correct.
    EXPECT_LE(origin.Particles().size(), 1u);
}

TEST(EmitterMotion, ParticlesDieWhenTheirLifeIsBelowZero) {
    DS_ParticleOriginGenerator origin;
    origin.Lifetime().Set(25);  // one second
    // Keeps the emitter from adding particles, so the count follows the one pushed by hand.
    origin.EmissionRate().Set(0);
    origin.Particles().push_back(origin.NewParticle());
    // Steps of 0.5 are exact in binary, so the life really reaches 0 and the strict comparison
    // with zero is tested.
    const size_t alive[] = {1, 1, 0};  // life 0.5, 0 (still alive), −0.5
    for (size_t expected : alive) {
        origin.Step(0.5f);
        EXPECT_EQ(origin.Particles().size(), expected);
    }
}

TEST(EmitterMotion, BehavioursTable) {
    using Kind = EmitterBehaviour::Kind;
    // A behaviour holds its kind, a rate per second and, for the fades, a life threshold. The
    // particle's life falls before the behaviours run, so from 1.0 they see 0.5. Fade-in adds
    // while life is above its threshold: 1 + 2 × 0.5 = 2. Fade-out subtracts while life is below
    // its own: 1 − 1 × 0.5 = 0.5. Alpha is not clamped here. Without Motion the position and
    // velocity stay as they were.
    struct Case {
        EmitterBehaviour behaviour;
        float life;
        float size, alpha, x, vx;
    } cases[] = {
        // motion: x = 0 + 0.5 × 10 + 0.125 × 4 = 5.5, vx = 10 + 0.5 × 4 = 12
        {{Kind::Motion}, 1.0f, 1.0f, 1.0f, 5.5f, 12.0f},
        {{Kind::Growth, 3.0f}, 1.0f, 2.5f, 1.0f, 0.0f, 10.0f},
        {{Kind::FadeIn, 2.0f, 0.5f}, 1.0f, 1.0f, 1.0f, 0.0f, 10.0f},   // life 0.5 after the step: > 0.5 fails
        {{Kind::FadeIn, 2.0f, 0.2f}, 1.0f, 1.0f, 2.0f, 0.0f, 10.0f},
        {{Kind::FadeIn, 2.0f, 0.6f}, 1.0f, 1.0f, 1.0f, 0.0f, 10.0f},
        {{Kind::FadeOut, 1.0f, 0.6f}, 1.0f, 1.0f, 0.5f, 0.0f, 10.0f},
        {{Kind::FadeOut, 1.0f, 0.4f}, 1.0f, 1.0f, 1.0f, 0.0f, 10.0f},
    };
    for (const Case& c : cases) {
        EmitterParticle p;
        p.life = c.life;
        p.size = 1.0f;
        p.velocity = D3DXVECTOR3(10, 0, 0);
        p.acceleration = D3DXVECTOR3(4, 0, 0);
        p.behaviours = {c.behaviour};
        p.Step(0.5f);
        SCOPED_TRACE(static_cast<int>(c.behaviour.kind));
        EXPECT_FLOAT_EQ(p.size, c.size);
        EXPECT_FLOAT_EQ(p.alpha, c.alpha);
        EXPECT_FLOAT_EQ(p.position.x, c.x);
        EXPECT_FLOAT_EQ(p.velocity.x, c.vx);
    }
    // Spin: 90 degrees per second for one second turns right into down (y grows downwards).
    EmitterParticle p;
    // Both axes turn together: right goes from (1, 0) to (0, 1), and up must end at (−1, 0) to
    // stay at a right angle to it.
    p.behaviours = {{Kind::Spin, 90.0f}};
    p.Step(1.0f);
    EXPECT_NEAR(p.right.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.right.y, 1.0f, 1e-5f);
    EXPECT_NEAR(p.up.x, -1.0f, 1e-5f);
}

TEST(SmokeMotion, APuffGrowsRisesDriftsAndFades) {
    DS_Smoke smoke;
    smoke.Lifetime().Set(100);  // 4 s
    smoke.Drift().Set(60);      // 20 pixels per second²
    smoke.Sector().Set(90);
    smoke.Sector().spread.Set(0);
    smoke.Position().Set(D3DXVECTOR3(100, 300, 0));
    // The initial turn and the last behaviour's rate are random, so the test checks only the range
    // and the right angle for them.
    std::srand(3);
    EmitterParticle p = smoke.NewParticle();
    // A puff starts at half its size and fully transparent, so it does not pop into view at the
    // emitter.
    EXPECT_EQ(p.size, 0.5f);
    EXPECT_EQ(p.alpha, 0.0f);
    EXPECT_EQ(p.acceleration.x, 20.0f);
    ASSERT_EQ(p.behaviours.size(), 5u);
    EXPECT_GE(p.behaviours[4].rate, -50.0f);
    EXPECT_LE(p.behaviours[4].rate, 50.0f);
    // Right and up stay at right angles, whatever the random turn.
    EXPECT_NEAR(p.right.x * p.up.x + p.right.y * p.up.y, 0.0f, 1e-5f);
    // Times, in steps of 0.1 s: size 0.5 + t ÷ 4; alpha rises at 5 − 1 per second during the
    // first 0.8 s (fade-in while life > 3.2 s, fade-out from the start), then falls at 1.
    struct Row {
        // After 0.5 s alpha is 4 × 0.5 = 2, after 0.8 s it is 3.2, and after 2 s it is 3.2 − 1.2 =
        // 2. It may pass 1 inside the particle. The drift adds ½ × 20 × t² sideways, which is 2.5,
        // 6.4 and 40 pixels, while the puff rises 100 pixels a second.
        int steps;
        float size, alpha, x, y;
    } rows[] = {
        {5, 0.625f, 2.0f, 100.0f + 0.5f * 20.0f * 0.25f, 300.0f - 50.0f},
        {8, 0.7f, 3.2f, 100.0f + 0.5f * 20.0f * 0.64f, 300.0f - 80.0f},
        {20, 1.0f, 2.0f, 100.0f + 0.5f * 20.0f * 4.0f, 300.0f - 200.0f},
    };
    // Carried from row to row: the rows are moments in the life of one particle, so they must be
    // listed in rising order of steps.
    int done = 0;
    for (const Row& row : rows) {
        for (; done < row.steps; ++done) p.Step(0.1f);
        SCOPED_TRACE(row.steps);
        EXPECT_NEAR(p.size, row.size, 1e-4f);
        EXPECT_NEAR(p.alpha, row.alpha, 1e-3f);
        EXPECT_NEAR(p.position.x, row.x, 1e-2f);
        EXPECT_NEAR(p.position.y, row.y, 1e-2f);
    }
}

TEST(SmokeMotion, QuadsAreOrientedAroundTheParticle) {
    DS_Smoke smoke;
    smoke.ParticleSize().Set(40);
    smoke.Transparency().Set(50);
    smoke.Colour().Set(0x00C08040);
    EmitterParticle p;
    p.position = D3DXVECTOR3(100, 50, 0);
    p.size = 1.5f;  // half extent 1.5 × 40 ÷ 2 = 30
    p.alpha = 0.5f;
    // Axes turned by a quarter make the orientation visible. A quad that ignored them would place
    // its first corner at (70, 80) instead of (70, 20).
    p.right = D3DXVECTOR3(0, 1, 0);
    p.up = D3DXVECTOR3(-1, 0, 0);
    DX_V::PCT q[4];
    smoke.ParticleQuad(p, q);
    const float expected[4][2] = {{70, 20}, {130, 20}, {70, 80}, {130, 80}};  // O ∓ wR ± hU
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(q[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(q[i].y, expected[i][1]) << i;
    }
    // 0.5 × 127 = 63.5, rounded to 64. The setting 0xC08040 is blue 0xC0, green 0x80, red 0x40,
    // hence the reversed order here.
    EXPECT_EQ(q[0].color, D3DCOLOR_ARGB(64, 0x40, 0x80, 0xC0));  // alpha 0.5 × 127 (50 %)
    EXPECT_EQ(q[1].u, 0.0f);
    EXPECT_EQ(q[1].v, 0.0f);
    EXPECT_EQ(q[2].u, 1.0f);
}

TEST(SingleRect, CornersColourAndFlips) {
    // Corner 1 is the upper left and corner 2 the lower right. They are opposite, so between them
    // they show both texture coordinates: a vertical flip exchanges only v, a horizontal one only
    // u.
    struct Case {
        int flipV, flipH;
        float u1, v1, u2, v2;  // corner 1 and corner 2
    } cases[] = {{0, 0, 0, 0, 1, 1}, {1, 0, 0, 1, 1, 0}, {0, 1, 1, 0, 0, 1}, {1, 1, 1, 1, 0, 0}};
    for (const Case& c : cases) {
        DS_SingleRectGN rect;
        // Each corner gets its own position, so a mixed-up order would show; corner 3 must come
        // out at (30, 60).
        for (size_t i = 0; i < 4; ++i) rect.Quad().corners[i].Store(D3DXVECTOR3(10.0f * i, 20.0f * i, 0));
        rect.FlipVertical().Set(c.flipV);
        rect.FlipHorizontal().Set(c.flipH);
        rect.Colour().Set(0x00FF8000);
        rect.Transparency().Set(0);
        DX_V::PCT q[4];
        rect.QuadVertices(q);
        SCOPED_TRACE(c.flipV * 2 + c.flipH);
        EXPECT_EQ(q[1].u, c.u1);
        EXPECT_EQ(q[1].v, c.v1);
        EXPECT_EQ(q[2].u, c.u2);
        EXPECT_EQ(q[2].v, c.v2);
        EXPECT_EQ(q[3].x, 30.0f);
        EXPECT_EQ(q[3].y, 60.0f);
        EXPECT_EQ(q[0].color, 0xFF0080FFu);
    }
}

// The generator a render object works on (made without a device: its blocks stay empty).
template <class T>
T& GeneratorOf(std::unique_ptr<DS_ABObj>& object) {
    // Neither cast is checked at run time, so T must be the class of the generator the object was
    // created from.
    return static_cast<T&>(static_cast<DS_ParticlesObj&>(*object).Generator());
}

TEST(Plant, ClockAndColourAlpha) {
    DS_Plant original;
    original.Speed().Set(200);  // twice real time
    std::unique_ptr<DS_ABObj> object = original.CreateRenderObject();
    DS_Plant& plant = GeneratorOf<DS_Plant>(object);
    // At double speed the first frame adds 0.1 × 2 and the second 0.2 × 2, together 0.6. The jump
    // of 1.7 s that follows counts as 0.2 s and adds 0.4, giving 1.0.
    object->AdvanceFrame(0.1f);
    object->AdvanceFrame(0.3f);
    EXPECT_FLOAT_EQ(plant.Speed().Accumulated(), 0.6f);
    object->AdvanceFrame(2.0f);  // long frames count 0.2 s at most
    EXPECT_FLOAT_EQ(plant.Speed().Accumulated(), 1.0f);
    // The object runs on its own copy, so the original's clock has not moved.
    EXPECT_EQ(original.Speed().Accumulated(), 0.0f);
    // The alpha follows the fade only in speed mode 1.
    DS_TimeLineControl& timeline = plant.Timeline();
    FadeInOverOneSecond(timeline);
    ASSERT_TRUE(DriveTimeline(timeline, [&] { return timeline.Visibility() >= 0.5f; }));
    // The timeline is halfway through its fade here, yet the alpha stays at 1 until the speed mode
    // is switched.
    EXPECT_EQ(plant.ColourAlpha(), 1.0f);
    timeline.SpeedModeParam().Set(1);
    EXPECT_FLOAT_EQ(plant.ColourAlpha(), timeline.Visibility());
    EXPECT_LT(plant.ColourAlpha(), 0.6f);
}

TEST(Generators, BlendModesThatNeedTheLayerPicture) {
    // Indexed by blend mode: only modes 1 and 2 need what lies beneath the generator.
    const bool needs[] = {false, true, true, false, false};
    for (int mode = 0; mode < 5; ++mode) {
        DS_StringGenerator string;
        string.BlendMode().Set(mode);
        EXPECT_EQ(string.NeedsLayerPicture(), needs[mode]) << mode;
    }
}

TEST(Strips, SegmentsJoinWithoutGaps) {
    const std::vector<StripPoint> points = {{D3DXVECTOR3(0, 0, 0), 2.0f, 1u, 0.0f},
                                            {D3DXVECTOR3(10, 0, 0), 2.0f, 2u, 0.5f},
                                            {D3DXVECTOR3(10, 10, 0), 4.0f, 3u, 1.0f}};
    // Three points make two segments of four vertices each.
    DX_V::PCT q[8];
    ASSERT_EQ(WriteStrip(points, q), 2u);
    // First quad: lower side at y = +1, upper at y = −1.
    EXPECT_EQ(q[0].x, 0.0f);
    EXPECT_EQ(q[0].y, 1.0f);
    EXPECT_EQ(q[1].y, -1.0f);
    EXPECT_EQ(q[0].v, 1.0f);
    EXPECT_EQ(q[1].v, 0.0f);
    // The joint at (10, 0): (10, 1) and (9, 0) averaged, (10, −1) and (11, 0) averaged.
    EXPECT_FLOAT_EQ(q[2].x, 9.5f);
    EXPECT_FLOAT_EQ(q[2].y, 0.5f);
    EXPECT_FLOAT_EQ(q[3].x, 10.5f);
    EXPECT_FLOAT_EQ(q[3].y, -0.5f);
    // The end of the first quad and the start of the second must be exactly equal, not merely
    // close, or a crack could show between them.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(q[2 + i].x, q[4 + i].x);
        EXPECT_EQ(q[2 + i].y, q[4 + i].y);
    }
    // The last corners: width 4 around (10, 10).
    EXPECT_FLOAT_EQ(q[6].x, 8.0f);
    EXPECT_FLOAT_EQ(q[7].x, 12.0f);
    EXPECT_EQ(q[6].color, 3u);
    EXPECT_EQ(q[4].u, 0.5f);
    // A lone point has no segment, so nothing is written.
    EXPECT_EQ(WriteStrip({points[0]}, q), 0u);
}

// A horizontal bolt makes results easy to read: distance along it is x, and any sideways
// displacement is y. Nothing is computed until Strike is called.
DS_LightningGN MakeBolt(unsigned passes, unsigned jagged = 50) {
    DS_LightningGN bolt;
    bolt.Start().Set(D3DXVECTOR3(0, 0, 0));
    bolt.End().Set(D3DXVECTOR3(300, 0, 0));
    bolt.Passes().Set(passes);
    bolt.Jaggedness().Set(jagged);
    bolt.Seed().Set(42);
    return bolt;
}

TEST(LightningBolts, PassesGiveTwoToTheGPlusOnePoints) {
    for (unsigned g = 0; g <= 5; ++g) {
        DS_LightningGN bolt = MakeBolt(g);
        bolt.Strike();
        // Each pass doubles the segments, so g passes give 2^g of them. Smoothing then puts two
        // points on each, with the bolt's start replacing the first, which makes 2^(g + 1): 2 for
        // no pass, 64 for five.
        EXPECT_EQ(bolt.Tree().size(), size_t{2} << g) << g;
        EXPECT_EQ(bolt.Tree().front().position.x, 0.0f);
    }
    // Without passes: the start and the point two thirds of the way.
    DS_LightningGN straight = MakeBolt(0);
    straight.Strike();
    ASSERT_EQ(straight.Tree().size(), 2u);
    // 0.67 × 300 = 201. The smoothed bolt stops short of its end setting, but the parameter still
    // runs to 1 at its last point.
    EXPECT_FLOAT_EQ(straight.Tree()[1].position.x, 201.0f);
    EXPECT_EQ(straight.Tree()[1].parameter, 1.0f);
}

TEST(LightningBolts, OnePassWithoutJaggednessCutsTheCorners) {
    DS_LightningGN bolt = MakeBolt(1, 0);
    bolt.Strike();
    // (0, 150, 300) → 0, 0.67 × 150, 150 + 0.33 × 150, 150 + 0.67 × 150.
    const float expected[] = {0.0f, 100.5f, 199.5f, 250.5f};
    ASSERT_EQ(bolt.Tree().size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(bolt.Tree()[k].position.x, expected[k], 1e-3f) << k;
        EXPECT_EQ(bolt.Tree()[k].position.y, 0.0f);
        // The parameter goes by index, not by distance: four points give 0, 1/3, 2/3 and 1
        // although their spacing is uneven.
        EXPECT_FLOAT_EQ(bolt.Tree()[k].parameter, k / 3.0f);
    }
}

TEST(LightningBolts, AMidpointMovesSidewaysByARandomShareOfJTimesTheSegment) {
    // One pass over (0, 0)-(300, 0): the midpoint moves by s × 300 across, s the first random
    // value in [0, J] after seeding, and the smoothing leaves it two thirds of that at most.
    for (unsigned jagged : {0u, 25u, 100u}) {
        DS_LightningGN bolt = MakeBolt(1, jagged);
        // A setting of 100 gives J = 0.4, so the midpoint of the 300 pixel bolt moves at most 120
        // pixels before smoothing.
        const float J = jagged * 0.004f;
        // Must match the seed in MakeBolt. Strike seeds the sequence again, so drawing the value
        // here first does not disturb the bolt.
        std::srand(42);
        const float s = RandomRange(0.0f, J);
        bolt.Strike();
        float largest = 0.0f;
        for (const BoltPoint& p : bolt.Tree()) largest = std::max(largest, std::fabs(p.position.y));
        // The smoothed points on either side of the midpoint lie at 0.67 of the first half and
        // 0.33 of the second, so both keep 0.67 of its displacement.
        EXPECT_NEAR(largest, 0.67f * 300.0f * s, 1e-3f) << jagged;
    }
}

TEST(LightningBolts, TaperWidensFromTheStart) {
    DS_LightningGN bolt = MakeBolt(2);
    bolt.Taper().Set(50);  // K = 0.5
    bolt.Strike();
    const Bolt& tree = bolt.Tree();
    const size_t n = tree.size();
    // Two passes give n = 8. The width starts at 0.5 and ends at 0.5 + 0.5 × 7 ÷ 8 = 0.9375;
    // dividing by n rather than n − 1 keeps the last point just below full width.
    for (size_t k = 0; k < n; ++k) EXPECT_FLOAT_EQ(tree[k].width, std::min(0.5f + 0.5f * k / n, 1.0f)) << k;
}

TEST(LightningBolts, SameSeedSameBoltsUnlessVaried) {
    DS_LightningGN bolt = MakeBolt(4);
    bolt.Branches().Set(3);
    bolt.SecondBranches().Set(2);
    bolt.ThirdBranches().Set(2);
    bolt.BranchLength().Set(60);
    bolt.BranchAngle().Set(30);
    bolt.Strike();
    // Copied, because the next Strike builds the tree anew.
    const Bolt first = bolt.Tree();
    // Moves the shared random sequence on, so equal bolts prove that Strike seeds it itself.
    std::rand();
    bolt.Strike();
    auto same = [](const Bolt& a, const Bolt& b) {
        // Branches are bolts with branches of their own, so the comparison has to call itself,
        // which it does through the named std::function.
        std::function<bool(const Bolt&, const Bolt&)> equal = [&](const Bolt& x, const Bolt& y) {
            if (x.size() != y.size()) return false;
            for (size_t k = 0; k < x.size(); ++k) {
                if (x[k].position.x != y[k].position.x || x[k].position.y != y[k].position.y) return false;
                if (!equal(x[k].branch, y[k].branch)) return false;
            }
            return true;
        };
        return equal(a, b);
    };
    EXPECT_TRUE(same(first, bolt.Tree()));
    EXPECT_GE(DS_LightningGN::BoltCount(first), 2u);
    EXPECT_LE(DS_LightningGN::BoltCount(first), 1u + 3u + 2u + 2u);
    bolt.Variation().Set(1);
    bolt.Strike();
    EXPECT_FALSE(same(first, bolt.Tree()));
}

TEST(LightningBolts, ABranchRunsTowardsTheEndWithoutAngle) {
    // Without jaggedness the main bolt lies exactly on y = 0, so any sideways movement would have
    // to come from the branch.
    DS_LightningGN bolt = MakeBolt(3, 0);
    bolt.Branches().Set(1);
    bolt.BranchLength().Set(100);
    bolt.Strike();
    ASSERT_EQ(DS_LightningGN::BoltCount(bolt.Tree()), 2u);
    for (const BoltPoint& p : bolt.Tree()) {
        if (p.branch.empty()) continue;
        EXPECT_EQ(p.branch.size(), 8u);  // one pass less: 2^3 points
        EXPECT_EQ(p.branch.front().position.x, p.position.x);
        EXPECT_FLOAT_EQ(p.branch.front().width, p.width);
        for (const BoltPoint& q : p.branch) {
            EXPECT_NEAR(q.position.y, 0.0f, 1e-3f);
            EXPECT_GE(q.position.x, p.position.x - 1e-3f);
            EXPECT_LE(q.position.x, 300.0f + 1e-3f);
            // Parameters on a branch run from 0 at its root up to the value of the point it
            // leaves, rather than up to 1.
            EXPECT_LE(q.parameter, p.parameter + 1e-6f);  // a branch's own run up to its point's
        }
        EXPECT_EQ(p.branch.front().parameter, 0.0f);
        EXPECT_FLOAT_EQ(p.branch.back().parameter, p.parameter);
    }
    // Segments and points of the tree: 16 points on the main bolt, 8 on the branch.
    EXPECT_EQ(DS_LightningGN::SegmentCount(bolt.Tree()), 15u + 7u);
    EXPECT_EQ(DS_LightningGN::PointCount(bolt.Tree()), 24u);
    // A right angle sends the branch off sideways.
    DS_LightningGN side = MakeBolt(3, 0);
    side.Branches().Set(1);
    side.BranchLength().Set(100);
    side.BranchAngle().Set(100);
    side.Strike();
    bool branched = false;
    for (const BoltPoint& p : side.Tree()) {
        if (p.branch.empty()) continue;
        branched = true;
        const float reach = std::fabs(p.branch.back().position.y);
        // A branch leaving at x = 100 has 200 pixels ahead of it and must reach at least 0.3 × 0.5
        // × 200 = 30 pixels sideways.
        EXPECT_GT(reach, 0.3f * 0.5f * (300.0f - p.position.x));  // two thirds of ≥ half of |v|
        for (const BoltPoint& q : p.branch) EXPECT_NEAR(q.position.x, p.position.x, 1e-2f);
    }
    // Without this, a tree that grew no branch would pass the loop with nothing checked.
    EXPECT_TRUE(branched);
}

TEST(LightningBolts, BrightnessWhileFadingInLightsTheFarEndFirst) {
    DS_LightningGN bolt = MakeBolt(2);
    DS_TimeLineControl& timeline = bolt.Timeline();
    FadeInOverOneSecond(timeline);
    ASSERT_TRUE(DriveTimeline(timeline, [&] {
        return timeline.VisibilityState() == VisibilityKind::FadingIn && timeline.Visibility() >= 0.5f;
    }));
    const float f = timeline.Visibility();
    // Confirms that the fade was caught close to the middle, which the table below depends on.
    ASSERT_LT(f, 0.52f);
    // Brightness is 3 × (f + x − 0.666), limited to 1 from above only. With f = 0.5, x = 0.6 gives
    // 1.3 and so 1, x = 0.4 gives about 0.7, and x = 0 about −0.5.
    struct Case {
        float x, expected;
    } cases[] = {{0.9f, 1.0f}, {0.6f, 1.0f}, {0.4f, 3.0f * (f + 0.4f - 0.666f)}, {0.0f, 3.0f * (f - 0.666f)}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(bolt.Brightness(c.x), c.expected) << c.x;
    EXPECT_LT(bolt.Brightness(0.0f), 0.0f);  // dark (the colour conversion clamps it)
}

TEST(LightningBolts, FlickerWhileVisible) {
    DS_LightningGN original = MakeBolt(2);
    EXPECT_EQ(original.Brightness(0.3f), 1.0f);  // no flicker
    original.Flicker().Set(100);
    std::unique_ptr<DS_ABObj> object = original.CreateRenderObject();
    DS_LightningGN& bolt = GeneratorOf<DS_LightningGN>(object);
    float lowest = 2.0f, highest = -2.0f;
    for (int i = 0; i < 200; ++i) {
        object->AdvanceFrame(i * 0.013f);
        const float b = bolt.Brightness(0.3f);
        // The noise runs on the frame's time in milliseconds. Adding 1 and halving turns a value
        // between −1 and 1 into one between 0 and 1, which full flicker takes off the brightness.
        const float expected = 1.0f - (FractalNoise(1000.0f * i * 0.013f, 75.0f, 0.5f, 4) + 1.0f) * 0.5f;
        EXPECT_NEAR(b, expected, 1e-5f);
        lowest = std::min(lowest, b);
        highest = std::max(highest, b);
    }
    // A constant brightness would give 0 here, so this shows that the bolt really flickers.
    EXPECT_GT(highest - lowest, 0.3f);
}

}  // namespace

namespace {

// A damaged document's rate cannot make an emitter loop for ever or grow without bound.
TEST(EmitterMotion, AHugeRateFillsTheEmitterAndStops) {
    DS_ParticleOriginGenerator origin;
    // The interval would be 2.5e-10 s. In single precision, values near 0.2 lie about 1.5e-8
    // apart, so subtracting it would leave an accumulator of 0.2 unchanged and a loop waiting for
    // it to fall would not end. The particle limit has to stop it.
    origin.EmissionRate().Set(4000000000u);
    origin.Lifetime().Set(5000);
    origin.Step(0.2f);
    EXPECT_EQ(origin.Particles().size(), DS_ParticleOriginGenerator::kMaxParticles);
    // The particles live 200 s, so the emitter is still full and this step must neither add to it
    // nor hang.
    origin.Step(0.2f);
    EXPECT_EQ(origin.Particles().size(), DS_ParticleOriginGenerator::kMaxParticles);
}

}  // namespace
