// Flows: stored versions, motion, recycling at the area's sides, bouncing, orientation and
// wander.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "document/ClassHeader.h"
#include "document/ReaderRegistry.h"
#include "document/StreamWriter.h"
#include "particles/FlowConstructor.h"
#include "particles/RainConstructor.h"
#include "scene/LayerMetrics.h"
#include "tests/support/RoundTrip.h"

namespace {

// Gives each test a picture of 1000 x 500 through the shared CurrentLayerMetrics, which the flow
// code reads for the sides particles leave by and come back at. Coordinates in the motion tests,
// such as 1009 or 509, are worked out from this size, so changing it means changing them too.
class FlowOnPicture : public ::testing::Test {
protected:
    void SetUp() override {
        // The metrics outlive a test, so the whole struct is copied here before two of its fields
        // are overwritten, and TearDown puts it back. Without that, later tests in the same
        // process would run with this picture size.
        saved_ = CurrentLayerMetrics();
        CurrentLayerMetrics().pictureWidth = 1000;
        CurrentLayerMetrics().pictureHeight = 500;
    }
    void TearDown() override { CurrentLayerMetrics() = saved_; }

    // A clone (as the render object gets it) of a flow with the given direction and speed.
    static std::unique_ptr<DS_FlowConstructor> Flow(unsigned int direction, float speed, unsigned int spriteSize = 20) {
        // The speed goes in before the direction, and the copy returned at the end is what the
        // motion tests run on. Edges, wander and orientation keep their defaults, so a test that
        // needs others sets them on the result, before it calls Born.
        DS_FlowConstructor flow;
        flow.SetFlowSpeed(speed);
        flow.Direction().Set(direction);
        flow.SpriteSize().Set(spriteSize);
        return std::make_unique<DS_FlowConstructor>(flow);
    }
    static DS_Particle Born(DS_FlowConstructor& flow, float x, float y) {
        // Construct fills in the particle from the flow's present settings, so these must be
        // complete by now. The centre is overwritten afterwards, which makes the start exact
        // whatever position Construct gave it.
        DS_Particle p{};
        p.Construct(flow);
        p.centre = D3DXVECTOR3(x, y, 0.0f);
        return p;
    }
    LayerMetrics saved_;
};

using FlowStorage = FlowOnPicture;
using FlowMotion = FlowOnPicture;

// A flow record as an older (or the current) program wrote it.
gwtest::Bytes FlowRecord(int32_t version, uint32_t direction, uint32_t orientation, int edgeMode) {
    // Written field by field rather than through the flow's own Write, so old layouts can still be
    // produced. The order is the format: header, direction, amplitude, frequency, speed, then
    // orientation from version 2, four edge records from version 4, and the base sprite section
    // last. Arguments that a version has no field for are ignored.
    DS_IOF_W w;
    WriteClassHeader(w, L"DS_FlowConstructor", version);
    w.WriteUInt(direction);
    w.WriteUInt(2);  // wave amplitude
    w.WriteUInt(4);  // wander frequency
    w.WriteFloat(94.33981f);
    if (version >= 2) w.WriteUInt(orientation);
    if (version >= 4) {
        for (int side = 0; side < 4; ++side) {
            DS_BoundControl edge;
            // The edge records carry no side name, only their position: the fourth one is read
            // back as kRight. Only that side gets the mode, so a reader that mixed up the sides
            // would be noticed.
            edge.EdgeModeParam().Set(side == 3 ? edgeMode : 0);
            edge.FadeOutParam().Set(250);
            edge.Write(w);
        }
    }
    DS_FlowConstructor base;
    base.Count().Set(17);
    base.SpriteSize().Set(32);
    gw::WriteSection(static_cast<const DS_BaseSpriteProp&>(base), w);
    return w.TakeBytes();
}

std::unique_ptr<DS_FlowConstructor> ReadFlow(const gwtest::Bytes& bytes) {
    std::unique_ptr<DS_ABObj_Constructor> read;
    EXPECT_TRUE(gwtest::ReadExactly(bytes, [](DS_IOF_Virtual& s) { return ReadConstructor(s); }, read));
    // Ownership moves only once the cast has succeeded. On a failed cast, read still owns the
    // object and frees it, and the caller gets null.
    auto* flow = dynamic_cast<DS_FlowConstructor*>(read.get());
    if (!flow) return nullptr;
    read.release();
    return std::unique_ptr<DS_FlowConstructor>(flow);
}

TEST_F(FlowStorage, EveryVersionReadsIntoWhatTheCurrentOneWouldHold) {
    struct Case {
        int32_t version;
        uint32_t storedOrientation;
        int orientation;
        int rightEdgeMode;  // as read
    };
    // Each record is asked for right edge mode 1, but only version 4 stores it, so the earlier
    // ones expect 0. The stored orientation 7 reads as 1 in version 2, where it is a flag, while
    // version 3 stores the mode itself and 3 stays 3.
    const Case cases[] = {
        {1, 0, 0, 0},  // no orientation, no edge controls: defaults stay
        {2, 7, 1, 0},  // a non-zero flag means "turned to the direction"
        {2, 0, 0, 0},
        {3, 3, 3, 0},
        {4, 2, 2, 1},
    };
    for (const Case& c : cases) {
        auto flow = ReadFlow(FlowRecord(c.version, 45, c.storedOrientation, 1));
        ASSERT_TRUE(flow) << c.version;
        EXPECT_EQ(flow->Direction().Value(), 45u) << c.version;
        EXPECT_FLOAT_EQ(flow->WaveAmplitude().Output(), 6.0f) << c.version;
        EXPECT_FLOAT_EQ(flow->WanderFrequency().Output(), 1.0f) << c.version;
        EXPECT_EQ(flow->FlowSpeed(), 94.33981f) << c.version;
        EXPECT_EQ(flow->OrientationMode().Value(), c.orientation) << c.version;
        EXPECT_EQ(flow->Edge(DS_BoundControl::kRight).EdgeModeParam().Value(), c.rightEdgeMode) << c.version;
        EXPECT_EQ(flow->Count().Value(), 17u) << c.version;
        EXPECT_EQ(flow->SpriteSize().Value(), 32u) << c.version;
        // The reader stores the direction before the speed without recomputing anything; the
        // clone a render object works on turns the stored speed to the stored direction.
        std::unique_ptr<DS_ParticleSystemCtrl> moving = flow->CloneSystem();
        ASSERT_TRUE(moving) << c.version;
        // At 45 degrees each component is 94.33981 x 0.7071, about 66.708. Y grows down the
        // screen, so moving up makes it negative.
        const auto& turned = static_cast<const DS_FlowConstructor&>(*moving);
        EXPECT_NEAR(turned.Velocity().x, 66.7084f, 1e-3f) << c.version;
        EXPECT_NEAR(turned.Velocity().y, -66.7084f, 1e-3f) << c.version;  // 45 degrees: up the screen

        // Written again it is the current record a new program would write for these values.
        DS_FlowConstructor fresh;
        fresh.Direction().Set(45);
        fresh.WaveAmplitude().Set(2);
        fresh.WanderFrequency().Set(4);
        fresh.SetFlowSpeed(94.33981f);
        fresh.OrientationMode().Set(c.orientation);
        fresh.Edge(DS_BoundControl::kRight).EdgeModeParam().Set(c.rightEdgeMode);
        // Records before version 4 hold no fade-out time, so there the expected flow must keep its
        // default; setting 250 for them would make the byte comparison fail.
        if (c.version >= 4) {
            for (auto side : {DS_BoundControl::kTop, DS_BoundControl::kBottom, DS_BoundControl::kLeft, DS_BoundControl::kRight}) {
                fresh.Edge(side).FadeOutParam().Set(250);
            }
        }
        fresh.Count().Set(17);
        fresh.SpriteSize().Set(32);
        EXPECT_EQ(gwtest::WriteBytes(*flow), gwtest::WriteBytes(fresh)) << c.version;
        // The comparison above uses the same writer on both sides and would miss a change of
        // layout. This one checks the bytes against the record built by hand, possible only for
        // the version that is written today.
        if (c.version == 4) {
            EXPECT_EQ(gwtest::WriteBytes(*flow), FlowRecord(4, 45, c.orientation, c.rightEdgeMode));
        }
    }
}

// The flow gets values of its own for direction, speed, orientation and one edge, while the rain
// is left at its defaults.
TEST_F(FlowStorage, FlowAndRainRoundTrip) {
    DS_FlowConstructor flow;
    flow.Direction().Set(200);
    flow.SetFlowSpeed(12.5f);
    flow.OrientationMode().Set(3);
    flow.Edge(DS_BoundControl::kLeft).EdgeModeParam().Set(2);
    EXPECT_TRUE(gwtest::RoundTrips(flow, [](DS_IOF_Virtual& s) { return ReadConstructor(s); }));

    DS_RainConstructor rain;
    EXPECT_TRUE(gwtest::RoundTrips(rain, [](DS_IOF_Virtual& s) { return ReadConstructor(s); }));
}

TEST_F(FlowStorage, RainReadsItsInnerFlowNotItsDefaults) {
    DS_IOF_W w;
    WriteClassHeader(w, L"DS_RainConstructor", 1);
    // After its header, a rain record holds what a flow writes. The values 300, 55 and 0 all
    // differ from the rain defaults of 270, 2000 and 1 checked below, so a default left in place
    // would show.
    DS_FlowConstructor inner;
    inner.Direction().Set(300);
    inner.SetFlowSpeed(55.0f);
    inner.OrientationMode().Set(0);
    inner.Write(w);
    std::unique_ptr<DS_ABObj_Constructor> read;
    ASSERT_TRUE(gwtest::ReadExactly(w.TakeBytes(), [](DS_IOF_Virtual& s) { return ReadConstructor(s); }, read));
    auto* rain = dynamic_cast<DS_RainConstructor*>(read.get());
    ASSERT_TRUE(rain);
    EXPECT_EQ(rain->Direction().Value(), 300u);
    EXPECT_EQ(rain->FlowSpeed(), 55.0f);
    EXPECT_EQ(rain->OrientationMode().Value(), 0);
    std::unique_ptr<DS_ParticleSystemCtrl> falling = rain->CloneSystem();
    // Confirms that the clone is still a rain and not a plain flow, which the static_cast below
    // relies on. The expected velocity is 55 x cos 300 = 27.5 across and 55 x 0.866 = 47.63 down.
    ASSERT_TRUE(dynamic_cast<DS_RainConstructor*>(falling.get()));
    const auto& turned = static_cast<const DS_RainConstructor&>(*falling);
    EXPECT_NEAR(turned.Velocity().x, 27.5f, 1e-3f);  // 300 degrees: down and to the right
    EXPECT_NEAR(turned.Velocity().y, 47.6314f, 1e-3f);

    // Needs no clone: a newly made rain already has a velocity that matches its direction and
    // speed.
    DS_RainConstructor defaults;
    EXPECT_EQ(defaults.Direction().Value(), 270u);
    EXPECT_EQ(defaults.FlowSpeed(), 2000.0f);
    EXPECT_EQ(defaults.OrientationMode().Value(), 1);
    EXPECT_EQ(defaults.SizeMinimum(), 0.5f);
    EXPECT_EQ(defaults.SizeMaximum(), 1.0f);
    // Falling down the screen.
    EXPECT_NEAR(defaults.Velocity().x, 0.0f, 0.01f);
    EXPECT_NEAR(defaults.Velocity().y, 2000.0f, 0.01f);
}

TEST_F(FlowMotion, ParticlesMoveAlongTheDirectionInProportionToSizeAndSpeed) {
    struct Case {
        unsigned int direction;
        float speed;
        unsigned int speedValue;
        float sizeFactor;
        float frameTime;
        float dx, dy;
    };
    // The expected shift is speed x (speed value / 50) x size factor x frame time, with the frame
    // time capped at 0.2 s. In the last row 100 x 1 x 1 x 0.2 gives 20 rather than 100.
    const Case cases[] = {
        {0, 94.34f, 50, 1.0f, 0.1f, 9.434f, 0.0f},
        {90, 100.0f, 50, 1.0f, 0.1f, 0.0f, -10.0f},
        {180, 100.0f, 50, 1.0f, 0.1f, -10.0f, 0.0f},
        {270, 100.0f, 50, 1.0f, 0.1f, 0.0f, 10.0f},
        {45, 100.0f, 50, 1.0f, 0.1f, 7.0711f, -7.0711f},
        {0, 100.0f, 50, 2.0f, 0.1f, 20.0f, 0.0f},   // twice the size, twice the speed
        {0, 100.0f, 100, 1.0f, 0.1f, 20.0f, 0.0f},  // speed value 100 runs twice as fast
        {0, 100.0f, 50, 1.0f, 1.0f, 20.0f, 0.0f},   // a 1 s frame moves 0.2 s only
    };
    for (const Case& c : cases) {
        auto flow = Flow(c.direction, c.speed, 0);
        flow->Speed().Set(c.speedValue);
        DS_Particle p = Born(*flow, 500.0f, 250.0f);
        // Set after Construct, so the row's factor replaces the one the particle was born with.
        p.sizeFactor = c.sizeFactor;
        flow->TimeStep(c.frameTime);
        flow->UpdateParticle(p);
        EXPECT_NEAR(p.centre.x - 500.0f, c.dx, 1e-3f) << c.direction << " " << c.sizeFactor;
        EXPECT_NEAR(p.centre.y - 250.0f, c.dy, 1e-3f) << c.direction << " " << c.sizeFactor;
    }
}

TEST_F(FlowMotion, ParticlesLeavingASideComeBackAtTheOppositeOne) {
    // Sprite 20 × 20 (half 10), 100 pixels per second, frames of 0.1 s: 10 pixels a frame.
    struct Case {
        unsigned int direction;
        float x, y;           // start, just inside the side it is leaving
        bool horizontal;      // which coordinate the wrap sets
        float reappearAt;     // one pixel of the sprite inside the opposite side
    };
    // With a half size of 10, a centre at 1009 puts the sprite's left edge at 999, still one pixel
    // inside. The next 10 pixels take it to 1019, wholly outside. Coming back at -9 puts its right
    // edge at 1, again one pixel inside.
    const Case cases[] = {
        {0, 1009.0f, 250.0f, true, -9.0f},
        {180, -9.0f, 250.0f, true, 1009.0f},
        {90, 500.0f, -9.0f, false, 509.0f},
        {270, 500.0f, 509.0f, false, -9.0f},
    };
    for (const Case& c : cases) {
        auto flow = Flow(c.direction, 100.0f);
        DS_Particle p = Born(*flow, c.x, c.y);
        ASSERT_FLOAT_EQ(p.halfWidth, 10.0f);
        float t = 0.0f;
        auto frame = [&] {
            // TimeStep takes the running time, not the length of the frame, so t has to keep
            // growing; the flow works out the step from the previous call.
            t += 0.1f;
            flow->TimeStep(t);
            flow->UpdateParticle(p);
        };
        // Each stage of the wrap takes a frame of its own, so the order and number of these calls
        // matter. An edgeSide of -1 means that no side is being handled.
        frame();  // wholly outside: marked, still visible
        EXPECT_NE(p.edgeSide, -1) << c.direction;
        EXPECT_EQ(p.alphaMultiplier, 1.0f) << c.direction;
        frame();  // faded out at once (no fade time)
        EXPECT_EQ(p.alphaMultiplier, 0.0f) << c.direction;
        frame();  // hidden and paused
        EXPECT_EQ(p.frozen, 1) << c.direction;
        frame();  // moved to the opposite side
        EXPECT_EQ(p.wrapped, 1) << c.direction;
        EXPECT_FLOAT_EQ(c.horizontal ? p.centre.x : p.centre.y, c.reappearAt) << c.direction;
        // The other coordinate is only held to the picture's range, 500 high for the left and
        // right sides and 1000 wide for top and bottom, so the test does not depend on where along
        // the side the particle returns.
        const float across = c.horizontal ? p.centre.y : p.centre.x;
        EXPECT_GE(across, 0.0f);
        EXPECT_LE(across, c.horizontal ? 500.0f : 1000.0f);
        frame();  // free again and visible
        EXPECT_EQ(p.edgeSide, -1) << c.direction;
        EXPECT_EQ(p.frozen, 0) << c.direction;
        EXPECT_EQ(p.alphaMultiplier, 1.0f) << c.direction;
    }
}

TEST_F(FlowMotion, BouncingReversesOnlyTheVelocityAcrossTheSideAndMirrorsTheSprite) {
    auto flow = Flow(180, 100.0f);
    flow->Edge(DS_BoundControl::kLeft).EdgeModeParam().Set(DS_BoundControl::kBounceInside);
    flow->OrientationMode().Set(DS_FlowConstructor::kMirrorHorizontal);
    DS_Particle p = Born(*flow, 15.0f, 250.0f);
    flow->TimeStep(0.1f);
    flow->UpdateParticle(p);  // moves left to x = 5: touches the left side
    // The factor kx is already reversed here, yet the sprite is still mirrored: its facing shows
    // the way it moved in this frame and turns with the next update. ky stays 1 because the left
    // side only affects horizontal motion.
    EXPECT_EQ(p.kx, -1.0f);
    EXPECT_EQ(p.ky, 1.0f);
    EXPECT_EQ(p.right.x, -1.0f);  // moving left: mirrored
    const float before = p.centre.x;
    flow->TimeStep(0.2f);
    flow->UpdateParticle(p);
    EXPECT_GT(p.centre.x, before);
    EXPECT_EQ(p.right.x, 1.0f);  // moving right again
}

TEST_F(FlowMotion, WanderChangesOnlyWithAFrequency) {
    for (unsigned int frequency : {0u, 8u}) {  // 0 and 2 decisions per second
        auto flow = Flow(0, 10.0f);
        flow->WanderFrequency().Set(frequency);
        std::vector<DS_Particle> particles;
        for (int i = 0; i < 40; ++i) particles.push_back(Born(*flow, 500.0f, 250.0f));
        std::vector<float> before;
        for (const auto& p : particles) before.push_back(p.wander);
        // Thirty steps of 0.1 s make 3 s, so a frequency of 8, at 2 decisions per second, gives
        // each particle about six chances to change.
        for (int f = 1; f <= 30; ++f) {
            flow->TimeStep(0.1f * static_cast<float>(f));
            for (auto& p : particles) flow->UpdateParticle(p);
        }
        int changed = 0;
        // Compares only the first and last values, and exactly: with frequency 0 not even a tiny
        // drift is allowed.
        for (size_t i = 0; i < particles.size(); ++i) changed += particles[i].wander != before[i] ? 1 : 0;
        if (frequency == 0) {
            EXPECT_EQ(changed, 0);
        } else {
            // Just over half of the 40 particles is enough, so the test does not require every one
            // of them to end on a different value.
            EXPECT_GT(changed, 20);
        }
    }
}

TEST_F(FlowMotion, TurnedParticlesFollowTheDirection) {
    auto flow = Flow(270, 100.0f);
    flow->OrientationMode().Set(DS_FlowConstructor::kAlongDirection);
    // No update follows, so the orientation has to be right from Construct on. At 270 degrees the
    // sprite's right axis points down the screen, which is positive y.
    DS_Particle p = Born(*flow, 500.0f, 250.0f);
    EXPECT_NEAR(p.right.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.right.y, 1.0f, 1e-6f);
    EXPECT_NEAR(p.up.x, -1.0f, 1e-6f);
}

}  // namespace
