// Rules every particle system shares: the simulation clock, sizes, colours, blinking, the
// edge tests, and the sprite array that follows the count and writes the quads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "particles/FlowConstructor.h"
#include "particles/Particle.h"
#include "particles/ParticleSpriteArray.h"
#include "platform/CurrentDevice.h"
#include "scene/LayerMetrics.h"
#include "tests/support/TestDevice.h"

namespace {

// A picture of 1000 × 500 pixels for area computations.
class PictureMetrics : public ::testing::Test {
protected:
    // The metrics are one shared object, so the whole of it is copied before two fields change,
    // and TearDown puts it back for the tests that follow.
    void SetUp() override {
        saved_ = CurrentLayerMetrics();
        CurrentLayerMetrics().pictureWidth = 1000;
        CurrentLayerMetrics().pictureHeight = 500;
    }
    void TearDown() override { CurrentLayerMetrics() = saved_; }
    LayerMetrics saved_;
};

// Counts its init calls; moves nothing.
class CountingSystem : public DS_FlowConstructor {
public:
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }
    // The counter is raised before it is used, so the record initialised first gets x = 1 and list
    // index k holds k + 1. That lets a test read the order of initialisation back from the
    // records.
    void InitParticle(DS_Particle& p) override {
        ++inits;
        p.centre = D3DXVECTOR3(static_cast<float>(inits), 0.0f, 0.0f);
    }
    // Each update adds exactly 1 to y, which makes y a count of the updates a record has had since
    // it was initialised.
    void UpdateParticle(DS_Particle& p) override { p.centre.y += 1.0f; }
    int inits = 0;
};

using ParticleClock = PictureMetrics;
using ParticleRules = PictureMetrics;
using ParticleArray = PictureMetrics;

TEST_F(ParticleClock, StepIsClampedAndScaledBySpeed) {
    struct Case {
        unsigned int speed;
        std::vector<float> times;
        float step, simulationTime, rawStep;
    };
    // Speed 50 is the neutral setting: 0.05 s of frame time gives a step of 0.05 there and 0.1 at
    // speed 100. Speed 0 stops the simulation, while the raw step still shows the 0.1 s that
    // passed. In the backwards case, 0.1 and then 0.05 give steps of 0.1 and 0.05, which add up to
    // 0.15.
    const Case cases[] = {
        {50, {0.05f}, 0.05f, 0.05f, 0.05f},
        {100, {0.05f}, 0.1f, 0.1f, 0.05f},
        {50, {1.0f}, 0.2f, 0.2f, 0.1f},          // a long frame moves the simulation 0.2 s only
        {50, {0.15f}, 0.15f, 0.15f, 0.1f},       // raw step clamps at 0.1, the step at 0.2
        {50, {0.1f, 0.05f}, 0.05f, 0.15f, 0.05f},  // a time running backwards counts its size
        {0, {0.1f}, 0.0f, 0.0f, 0.1f},
    };
    for (const Case& c : cases) {
        DS_FlowConstructor flow;
        flow.Speed().Set(c.speed);
        // TimeStep takes the time of the frame, not the time since the last one. The step comes
        // from the difference between calls, with the first measured from 0.
        for (float t : c.times) flow.TimeStep(t);
        EXPECT_NEAR(flow.SimulationStepSize(), c.step, 1e-6f) << c.speed;
        EXPECT_NEAR(flow.SimulationTime(), c.simulationTime, 1e-6f) << c.speed;
        EXPECT_NEAR(flow.RawStep(), c.rawStep, 1e-6f) << c.speed;
        EXPECT_EQ(flow.FrameArea().simulationStep, flow.SimulationStepSize());
        EXPECT_EQ(flow.FrameArea().simulationTime, flow.SimulationTime());
    }
}

TEST_F(ParticleRules, SizeKeepsTheLargerSideAtSpriteSizeTimesFactor) {
    struct Case {
        float aspect, factor;
        unsigned int spriteSize;
        float halfWidth, halfHeight;
    };
    // The aspect is height divided by width. In the last case the larger side is 64 * 0.5 = 32, so
    // the half height is 16 and the half width is 16 / 4 = 4.
    const Case cases[] = {
        {0.5f, 1.0f, 40, 20.0f, 10.0f},  // wide picture
        {2.0f, 1.0f, 40, 10.0f, 20.0f},  // tall picture
        {1.0f, 2.0f, 40, 40.0f, 40.0f},
        {4.0f, 0.5f, 64, 4.0f, 16.0f},
    };
    for (const Case& c : cases) {
        DS_Particle p{};
        p.aspect = c.aspect;
        p.sizeFactor = c.factor;
        p.SetSize(c.spriteSize);
        EXPECT_FLOAT_EQ(p.halfWidth, c.halfWidth) << c.aspect;
        EXPECT_FLOAT_EQ(p.halfHeight, c.halfHeight) << c.aspect;
    }
}

TEST_F(ParticleRules, ColourTakesOpacityTimesAlphaAndSwapsRedAndBlue) {
    struct Case {
        unsigned long colorref;
        unsigned int transparency;
        float alphaMultiplier;
        D3DCOLOR expected;
    };
    // The input has red in its lowest byte and D3DCOLOR has blue there, so 0x00332211 becomes
    // 0x112233 under the alpha. Alpha is cut, not rounded: 0.5 * 255 = 127.5 gives 0x7F. A
    // negative multiplier ends at 0.
    const Case cases[] = {
        {0x00332211, 0, 1.0f, 0xFF112233},
        {0x00FFFFFF, 100, 1.0f, 0x00FFFFFF},  // fully transparent
        {0x000000FF, 0, 0.5f, 0x7FFF0000},
        {0x0000FF00, 0, 0.0f, 0x0000FF00},
        {0x0000FF00, 0, 2.0f, 0xFF00FF00},   // a multiplier above 1 saturates, never wraps
        {0x0000FF00, 0, -1.0f, 0x0000FF00},
    };
    for (const Case& c : cases) {
        DS_FlowConstructor flow;
        flow.Colour().Set(c.colorref);
        flow.Transparency().Set(c.transparency);
        DS_Particle p{};
        p.alphaMultiplier = c.alphaMultiplier;
        p.SetColour(flow);
        EXPECT_EQ(p.colour, c.expected) << std::hex << c.colorref << " " << c.alphaMultiplier;
    }
}

TEST_F(ParticleRules, BlinkTurnsAtItsBoundsAndRespawnsBelowTheMinimum) {
    struct Case {
        float alpha, rate, minimum, maximum;
        bool respawn;
        float alphaAfter, rateAfter;
        int inits;
    };
    // Step 0.1 s of simulation each case (speed 50, frame time 0.1).
    const Case cases[] = {
        {0.5f, 1.0f, 0.0f, 1.0f, false, 0.6f, 1.0f, 0},
        {0.95f, 1.0f, 0.0f, 1.0f, false, 1.0f, -1.0f, 0},
        {0.05f, -1.0f, 0.0f, 1.0f, false, 0.0f, 1.0f, 0},
        {0.05f, -1.0f, 0.0f, 1.0f, true, 0.0f, 1.0f, 1},
        {0.5f, -2.0f, 0.4f, 0.8f, true, 0.4f, 2.0f, 1},
        {0.5f, 0.0f, 0.0f, 1.0f, true, 0.5f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        CountingSystem system;
        system.SetBlink(0.0f, c.minimum, c.maximum);
        // Blink moves alpha by the system's current simulation step, so the clock has to be
        // advanced before the particle blinks.
        system.TimeStep(0.1f);
        DS_Particle p{};
        p.alphaMultiplier = c.alpha;
        // The rate is set on the particle directly; the system's own rate of 0 in SetBlink plays
        // no part in this table.
        p.blinkRate = c.rate;
        p.Blink(system, c.respawn);
        EXPECT_NEAR(p.alphaMultiplier, c.alphaAfter, 1e-6f) << c.alpha << " " << c.rate;
        EXPECT_EQ(p.blinkRate, c.rateAfter) << c.alpha << " " << c.rate;
        EXPECT_EQ(system.inits, c.inits) << c.alpha << " " << c.rate;
    }
}

TEST_F(ParticleRules, ResetGivesEachParticleTheBlinkRateWithARandomSign) {
    DS_FlowConstructor flow;
    flow.SetBlink(0.75f, 0.0f, 1.0f);
    int positive = 0, negative = 0;
    // With both signs equally likely, 200 draws give about 100 of each with a standard deviation
    // near 7. The bound of 50 is thus some seven deviations away, and a chance failure is
    // negligible.
    for (int i = 0; i < 200; ++i) {
        DS_Particle p{};
        // These fields start with values that Reset must replace, so a field it left alone would
        // show up in the checks below.
        p.edgeSide = 2;
        p.frozen = 1;
        p.alphaMultiplier = 0.2f;
        p.Reset(flow);
        EXPECT_EQ(p.edgeSide, -1);
        EXPECT_EQ(p.frozen, 0);
        EXPECT_EQ(p.alphaMultiplier, 1.0f);
        ASSERT_EQ(std::fabs(p.blinkRate), 0.75f);
        (p.blinkRate > 0 ? positive : negative)++;
    }
    EXPECT_GT(positive, 50);
    EXPECT_GT(negative, 50);
}

TEST_F(ParticleRules, EdgeTestsUseTheSpritesExtent) {
    EdgeContext area;
    area.left = 100;
    area.right = 200;
    area.top = 50;
    area.bottom = 150;
    struct Case {
        float x, y, hw, hh;
        bool outsideTop, outsideBottom, outsideLeft, outsideRight;
        bool touchTop, touchBottom, touchLeft, touchRight;
    };
    // Outside means that the whole sprite has passed the edge; touching means that part of it
    // reaches over. With the top at 50 and a half height of 10, y = 45 spans 35 to 55 and just
    // touches, while y = 39 spans 29 to 49 and is outside as well. The last sprite spans 70 to 230
    // by 20 to 180, so it crosses all four edges and is outside none.
    const Case cases[] = {
        {150, 100, 10, 10, false, false, false, false, false, false, false, false},
        {150, 45, 10, 10, false, false, false, false, true, false, false, false},
        {150, 39, 10, 10, true, false, false, false, true, false, false, false},
        {150, 161, 10, 10, false, true, false, false, false, true, false, false},
        {89, 100, 10, 10, false, false, true, false, false, false, true, false},
        {211, 100, -10, 10, false, false, false, true, false, false, false, true},  // mirrored sprite: touching uses the signed half width
        {150, 100, 80, 80, false, false, false, false, true, true, true, true},     // larger than the area
    };
    for (const Case& c : cases) {
        DS_Particle p{};
        p.centre = D3DXVECTOR3(c.x, c.y, 0.0f);
        p.halfWidth = c.hw;
        p.halfHeight = c.hh;
        EXPECT_EQ(p.OutsideTop(area), c.outsideTop) << c.x << "," << c.y;
        EXPECT_EQ(p.OutsideBottom(area), c.outsideBottom) << c.x << "," << c.y;
        EXPECT_EQ(p.OutsideLeft(area), c.outsideLeft) << c.x << "," << c.y;
        EXPECT_EQ(p.OutsideRight(area), c.outsideRight) << c.x << "," << c.y;
        EXPECT_EQ(p.TouchingTop(area), c.touchTop) << c.x << "," << c.y;
        EXPECT_EQ(p.TouchingBottom(area), c.touchBottom) << c.x << "," << c.y;
        EXPECT_EQ(p.TouchingLeft(area), c.touchLeft) << c.x << "," << c.y;
        EXPECT_EQ(p.TouchingRight(area), c.touchRight) << c.x << "," << c.y;
    }
}

TEST_F(ParticleArray, CountGrowsTheListAndNeverShrinksIt) {
    CountingSystem system;
    system.Count().Set(5);
    ParticleGeomArray array(system);
    ASSERT_EQ(array.Particles().size(), 5u);
    EXPECT_EQ(system.inits, 5);
    // One update before the count grows gives the first five records y = 1, which tells them apart
    // from the three added later with y = 0.
    array.UpdateParticles(0.05f);
    system.Count().Set(8);
    ASSERT_EQ(array.Particles().size(), 8u);
    EXPECT_EQ(system.inits, 8);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(array.Particles()[k].centre.y, 1.0f) << k;  // kept in place
    for (int k = 5; k < 8; ++k) EXPECT_EQ(array.Particles()[k].centre.y, 0.0f) << k;
    // Lowering the count, even to 0, leaves all eight records in the list, and the update below
    // still moves every one of them.
    system.Count().Set(3);
    system.Count().Set(0);
    ASSERT_EQ(array.Particles().size(), 8u);
    array.UpdateParticles(0.1f);
    for (int k = 0; k < 8; ++k) EXPECT_GT(array.Particles()[k].centre.y, 0.0f) << "all records keep moving";
}

// A count above the ceiling (just above it, one whose third byte was damaged, 0x00000001 ->
// 0x00240001, the absurd counts of a damaged document, the largest) draws as many as the array
// keeps: the list grows to the ceiling, buffers for that many sprites are made on the device and
// written, and what the list had stays. A sane count afterwards is a count as usual.
TEST_F(ParticleArray, CountsAboveTheCeilingDrawAsManyAsTheArrayKeeps) {
    gwtest::TestDevice test(64, 64);
    ASSERT_TRUE(test.ok());
    SetCurrentDevice(test.device());
    CountingSystem system;
    system.Count().Set(5);
    {
        ParticleGeomArray array(system);
        ASSERT_EQ(array.SpriteCount(), 5u);
        ASSERT_TRUE(array.WriteVertices());
        const float firstX = array.Particles()[0].centre.x;
        for (unsigned int count : {ParticleGeomArray::kMaxParticles + 1, 0x00240001u, 4000000000u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(count);
            system.Count().Set(count);
            EXPECT_EQ(array.Particles().size(), ParticleGeomArray::kMaxParticles);
            EXPECT_EQ(system.inits, static_cast<int>(ParticleGeomArray::kMaxParticles));
            EXPECT_EQ(array.Particles()[0].centre.x, firstX) << "the records it had stay";
            EXPECT_EQ(array.SpriteCount(), ParticleGeomArray::kMaxParticles);
            EXPECT_EQ(array.IndexPrimitiveCount(), 2 * ParticleGeomArray::kMaxParticles);
            EXPECT_TRUE(array.WriteVertices());
        }
        system.Count().Set(7);  // a sane count afterwards: its own buffers, the list kept
        EXPECT_EQ(array.SpriteCount(), 7u);
        EXPECT_EQ(array.Particles().size(), ParticleGeomArray::kMaxParticles);
        EXPECT_TRUE(array.WriteVertices());
    }
    SetCurrentDevice(nullptr);
}

// The ceiling itself is a count like any other: the whole list, every record initialised, in
// the order made.
TEST_F(ParticleArray, TheCeilingCountIsKept) {
    CountingSystem system;
    // Starting from three records makes the jump to the ceiling a growth of an existing list. The
    // init total then equals the ceiling only if those three are not initialised again.
    system.Count().Set(3);
    ParticleGeomArray array(system);
    system.Count().Set(ParticleGeomArray::kMaxParticles);
    EXPECT_EQ(array.Particles().size(), ParticleGeomArray::kMaxParticles);
    EXPECT_EQ(system.inits, static_cast<int>(ParticleGeomArray::kMaxParticles));
    // The indices are the first record, both sides of the first block boundary and the last
    // record, where an error in block addressing would show. The ceiling lies below 2^24, so every
    // k + 1 is exact as a float.
    for (size_t k : {size_t{0}, ParticleList::kBlockSize - 1, ParticleList::kBlockSize, size_t{ParticleGeomArray::kMaxParticles - 1}})
        EXPECT_EQ(array.Particles()[k].centre.x, static_cast<float>(k + 1)) << k;
    // Taken block by block: no more room than one block beyond the records.
    EXPECT_LT(array.Particles().capacity() - array.Particles().size(), ParticleList::kBlockSize);
}

TEST_F(ParticleArray, QuadsFollowAxesFlipsAndStripFrames) {
    CountingSystem system;
    system.Count().Set(1);
    ParticleGeomArray array(system);
    // The reference is used through the whole test, which relies on the count staying at 1 so that
    // the list does not grow.
    DS_Particle& p = array.Particles()[0];
    p.centre = D3DXVECTOR3(100, 50, 0);
    p.halfWidth = 10;
    p.halfHeight = 5;
    p.right = D3DXVECTOR3(1, 0, 0);
    p.up = D3DXVECTOR3(0, 1, 0);
    p.colour = 0xFF102030;
    DX_V::PCT quad[4];
    array.FillVertices(quad, 1);
    // Each corner is the centre plus or minus right * 10 and up * 5, in the order -right +up,
    // -right -up, +right +up, +right -up. Since y runs down the screen, the corners on the +up
    // side are the lower ones and take v = 1.
    const float expected[4][4] = {{90, 55, 0, 1}, {90, 45, 0, 0}, {110, 55, 1, 1}, {110, 45, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quad[i].x, expected[i][0]) << i;
        EXPECT_EQ(quad[i].y, expected[i][1]) << i;
        EXPECT_EQ(quad[i].u, expected[i][2]) << i;
        EXPECT_EQ(quad[i].v, expected[i][3]) << i;
        EXPECT_EQ(quad[i].color, 0xFF102030u) << i;
    }
    // Turned a quarter: the right axis points down the screen.
    p.right = D3DXVECTOR3(0, 1, 0);
    // Corner 1 is centre - 10 * right - 5 * up, here (100 + 5, 50 - 10) = (105, 40).
    p.up = D3DXVECTOR3(-1, 0, 0);
    array.FillVertices(quad, 1);
    EXPECT_FLOAT_EQ(quad[1].x, 105.0f);
    EXPECT_FLOAT_EQ(quad[1].y, 40.0f);
    // Both flips: corner 1 gets (u-right, v-bottom).
    system.FlipVertical().Set(1);
    system.FlipHorizontal().Set(1);
    array.FillVertices(quad, 1);
    EXPECT_EQ(quad[1].u, 1.0f);
    EXPECT_EQ(quad[1].v, 1.0f);
    // The flips must be off again, because the strip checks expect corner 0 at the left edge of
    // the frame and corner 2 at the right.
    system.FlipVertical().Set(0);
    system.FlipHorizontal().Set(0);

    // A strip of 4 frames at 2 per second: one step per write once more than 0.5 s
    // have passed (steps of 0.125 s: frames change at 0.625, 1.25, 1.875 and wrap at 2.5).
    system.SetStrip(4, 2.0f, true);
    std::vector<uint32_t> frames;
    for (int i = 1; i <= 20; ++i) {
        // The update passes on the time and FillVertices then moves the strip, so the frame is
        // read after both and matches the quad just written. Steps of 0.125 are exact in binary:
        // at 0.5 the wait is exactly 0.5, which is not yet more than 0.5, so the change comes at
        // 0.625.
        array.UpdateParticles(0.125f * static_cast<float>(i));
        array.FillVertices(quad, 1);
        frames.push_back(array.StripFrame());
        // Each frame takes a quarter of the texture width: frame 3 runs from u = 0.75 to 1.
        EXPECT_FLOAT_EQ(quad[0].u, static_cast<float>(array.StripFrame()) / 4.0f);
        EXPECT_FLOAT_EQ(quad[2].u, static_cast<float>(array.StripFrame() + 1) / 4.0f);
    }
    // Frame 0 shows for four writes at first because the clock starts at 0 and the first write is
    // already at 0.125. Later frames last five writes each, and the twentieth wraps to 0.
    const std::vector<uint32_t> expectedFrames = {0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 0};
    EXPECT_EQ(frames, expectedFrames);
}

}  // namespace
