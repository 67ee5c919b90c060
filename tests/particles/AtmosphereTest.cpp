// Fog, lightning, grass, sparkles and god rays: their stored forms (records laid out field by
// field, round trips) and their motion, timing and sizes with a fixed random sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "document/ClassHeader.h"
#include "document/ReaderRegistry.h"
#include "document/StreamWriter.h"
#include "particles/FogConstructor.h"
#include "particles/GodRayConstructor.h"
#include "particles/GrassConstructor.h"
#include "particles/LightingConstructor.h"
#include "particles/SparkleConstructor.h"
#include "scene/LayerMetrics.h"
#include "tests/support/RoundTrip.h"

namespace {

constexpr float kPi = 3.1415927f;

// Gives each test a picture of 1000 x 500 pixels and the same random sequence. The metrics are
// global and the expected positions below are worked out from them, so the previous values are
// saved first and put back afterwards for whatever test runs next.
class AtmosphereOnPicture : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = CurrentLayerMetrics();
        CurrentLayerMetrics().pictureWidth = 1000;
        CurrentLayerMetrics().pictureHeight = 500;
        // Seeded before each test, so the random draws in one test do not depend on which tests
        // ran earlier.
        std::srand(74);
    }
    void TearDown() override { CurrentLayerMetrics() = saved_; }
    LayerMetrics saved_;
};

using AtmosphereStorage = AtmosphereOnPicture;
using AtmosphereMotion = AtmosphereOnPicture;

// Goes through the general reader, which picks the class from the header in the bytes, so callers
// check the result with dynamic_cast. ASSERT macros cannot be used in a function that returns a
// value; if nothing was read, the null pointer makes the caller's own assertion fail.
std::unique_ptr<DS_ABObj_Constructor> ReadOne(const gwtest::Bytes& bytes) {
    std::unique_ptr<DS_ABObj_Constructor> read;
    EXPECT_TRUE(gwtest::ReadExactly(bytes, [](DS_IOF_Virtual& s) { return ReadConstructor(s); }, read));
    return read;
}

// The sprite part every record ends with: 11 sprites of 44 pixels.
void WriteSpritePart(DS_IOF_W& w) {
    // The sparkle object only carries the values. The cast to the base type below makes
    // WriteSection write the shared sprite section alone, without a class header or fields of a
    // derived class.
    DS_SparkleConstructor values;
    values.Count().Set(11);
    values.SpriteSize().Set(44);
    gw::WriteSection(static_cast<const DS_BaseSpriteProp&>(values), w);
}

// The records are put together by hand as header, own fields and sprite part, so the layout is
// checked independently of each class's own writer. A field that was missed or read at the wrong
// width would shift the sprite part, and the 11 and 44 would no longer come out.
TEST_F(AtmosphereStorage, RecordsLaidOutFieldByFieldReadIntoTheirValues) {
    {
        DS_IOF_W w;
        WriteClassHeader(w, L"DS_FogConstructor", 1);
        // The floats used in these records have exact binary forms, so they can be compared with
        // EXPECT_EQ.
        w.WriteFloat(3.5f);  // Vx
        w.WriteFloat(9.0f);  // Vy
        WriteSpritePart(w);
        auto read = ReadOne(w.TakeBytes());
        auto* fog = dynamic_cast<DS_FogConstructor*>(read.get());
        ASSERT_TRUE(fog);
        EXPECT_EQ(fog->MaxSpeedX(), 3.5f);
        EXPECT_EQ(fog->MaxSpeedY(), 9.0f);
        EXPECT_EQ(fog->Count().Value(), 11u);
        EXPECT_EQ(fog->SpriteSize().Value(), 44u);
    }
    {
        DS_IOF_W w;
        WriteClassHeader(w, L"DS_GrassConstructor", 1);
        w.WriteFloat(7.75f);  // sway amplitude
        WriteSpritePart(w);
        auto read = ReadOne(w.TakeBytes());
        auto* grass = dynamic_cast<DS_GrassConstructor*>(read.get());
        ASSERT_TRUE(grass);
        EXPECT_EQ(grass->SwayAmplitude(), 7.75f);
        EXPECT_EQ(grass->Count().Value(), 11u);
    }
    {
        DS_IOF_W w;
        WriteClassHeader(w, L"DS_GodRayConstructor", 1);
        w.WriteUInt(105u);  // ray angle
        WriteSpritePart(w);
        auto read = ReadOne(w.TakeBytes());
        auto* rays = dynamic_cast<DS_GodRayConstructor*>(read.get());
        ASSERT_TRUE(rays);
        EXPECT_EQ(rays->RayAngle().Value(), 105u);
        EXPECT_EQ(rays->SpriteSize().Value(), 44u);
    }
    // These two classes store nothing of their own between header and sprite part, so the same
    // body serves both and only the name in the header decides which object is built.
    for (const wchar_t* name : {L"DS_LightingConstructor", L"DS_SparkleConstructor"}) {
        DS_IOF_W w;
        WriteClassHeader(w, name, 1);
        WriteSpritePart(w);
        auto read = ReadOne(w.TakeBytes());
        auto* sprites = dynamic_cast<DS_ParticleSystemCtrl*>(read.get());
        ASSERT_TRUE(sprites);
        EXPECT_EQ(sprites->Count().Value(), 11u);
        EXPECT_EQ(sprites->SpriteSize().Value(), 44u);
        // Index 3 is the first letter after "DS_": L for lightning, S for sparkle.
        const bool rightClass = name[3] == L'L' ? dynamic_cast<DS_LightingConstructor*>(sprites) != nullptr
                                                : dynamic_cast<DS_SparkleConstructor*>(sprites) != nullptr;
        EXPECT_TRUE(rightClass);
    }
}

TEST_F(AtmosphereStorage, EveryClassRoundTripsAtNonDefaultValues) {
    // Reading by header instead of by a known type means the round trip also covers the class name
    // each object writes.
    auto read = [](DS_IOF_Virtual& s) { return ReadConstructor(s); };
    DS_FogConstructor fog;
    fog.SetMaxSpeed(1.0f, 2.0f);
    EXPECT_TRUE(gwtest::RoundTrips(fog, read));
    DS_LightingConstructor lighting;
    lighting.Count().Set(3);
    EXPECT_TRUE(gwtest::RoundTrips(lighting, read));
    DS_GrassConstructor grass;
    grass.SetSwayAmplitude(12.0f);
    EXPECT_TRUE(gwtest::RoundTrips(grass, read));
    DS_SparkleConstructor sparkle;
    sparkle.Count().Set(300);
    EXPECT_TRUE(gwtest::RoundTrips(sparkle, read));
    DS_GodRayConstructor rays;
    rays.RayAngle().Set(120);
    EXPECT_TRUE(gwtest::RoundTrips(rays, read));
}

TEST_F(AtmosphereStorage, FamilyDefaults) {
    DS_FogConstructor fog;
    EXPECT_EQ(fog.MaxSpeedX(), 40.0f);
    EXPECT_EQ(fog.MaxSpeedY(), 40.0f);
    EXPECT_EQ(fog.BlinkMinimum(), 0.2f);
    EXPECT_EQ(fog.BlinkMaximum(), 1.0f);
    EXPECT_EQ(fog.Transparency().Value(), 50);
    EXPECT_EQ(fog.Timeline().SpeedMode(), 1);
    EXPECT_EQ(fog.Timeline().Reserved(1), 2);
    EXPECT_EQ(fog.Picture().Key(), (LinkKey{L"common_res.dll", 211}));

    DS_LightingConstructor lighting;
    EXPECT_EQ(lighting.Blend().Value(), 1);
    // Random cycle is the mode with a dark wait between flashes. The limits below are in
    // hundredths of a second, so by default a flash waits between 1 and 5 seconds.
    EXPECT_EQ(lighting.Timeline().Mode(), DS_TimeLineControl::kRandomCycle);
    EXPECT_EQ(lighting.Timeline().SpeedMode(), 0);
    EXPECT_EQ(lighting.Timeline().InvisibleMinimum(), 100u);
    EXPECT_EQ(lighting.Timeline().InvisibleMaximum(), 500u);
    EXPECT_EQ(lighting.Timeline().Reserved(2), 1);
    EXPECT_EQ(lighting.Picture().Key(), (LinkKey{L"common_res.dll", 212}));

    DS_GrassConstructor grass;
    EXPECT_EQ(grass.SwayAmplitude(), 3.0f);
    EXPECT_EQ(grass.Timeline().SpeedMode(), 2);
    EXPECT_EQ(grass.Timeline().Reserved(1), 6);
    EXPECT_EQ(grass.Picture().Key(), (LinkKey{L"common_res.dll", 213}));

    DS_SparkleConstructor sparkle;
    EXPECT_EQ(sparkle.AreaFlag(), 1);
    EXPECT_EQ(sparkle.Timeline().Reserved(0), 1);
    EXPECT_EQ(sparkle.Timeline().Reserved(1), 1);
    EXPECT_EQ(sparkle.Picture().Key(), (LinkKey{L"common_res.dll", 214}));

    DS_GodRayConstructor rays;
    EXPECT_EQ(rays.RayAngle().Value(), 80u);
    EXPECT_EQ(rays.Picture().Key(), (LinkKey{L"common_res.dll", 215}));

    // Clones (the render objects') keep the class's own values.
    grass.SetSwayAmplitude(9.0f);
    // The amplitude was changed from its default of 3 first; a clone built afresh instead of
    // copied would show 3 here. The ray angle and the fog speed are changed for the same reason.
    auto grassClone = grass.CloneSystem();
    ASSERT_TRUE(dynamic_cast<DS_GrassConstructor*>(grassClone.get()));
    EXPECT_EQ(static_cast<DS_GrassConstructor&>(*grassClone).SwayAmplitude(), 9.0f);
    rays.RayAngle().Set(95);
    auto raysClone = rays.CloneSystem();
    ASSERT_TRUE(dynamic_cast<DS_GodRayConstructor*>(raysClone.get()));
    EXPECT_EQ(static_cast<DS_GodRayConstructor&>(*raysClone).RayAngle().Value(), 95u);
    fog.SetMaxSpeed(4.0f, 5.0f);
    auto fogClone = fog.CloneSystem();
    ASSERT_TRUE(dynamic_cast<DS_FogConstructor*>(fogClone.get()));
    EXPECT_EQ(static_cast<DS_FogConstructor&>(*fogClone).MaxSpeedY(), 5.0f);
}

TEST_F(AtmosphereMotion, StillFogKeepsTurningAndBreathing) {
    DS_FogConstructor fog;
    // With no speed the centre must not move at all, which leaves the turn and the brightness as
    // the only things that change.
    fog.SetMaxSpeed(0.0f, 0.0f);
    fog.SpriteSize().Set(100);
    fog.SetBlink(0.5f, 0.2f, 1.0f);
    DS_Particle p{};
    p.Construct(fog);
    const D3DXVECTOR3 place = p.centre;
    // The patch keeps its turn per frame as a rotation matrix with the cosine in _11 and the sine
    // in _12, so atan2 gives back the angle with its sign.
    const float turn = std::atan2(DS_FogConstructor::Turn(p)._12, DS_FogConstructor::Turn(p)._11);
    EXPECT_LE(std::fabs(turn), DS_FogConstructor::kMaxTurn + 1e-7f);
    // Set after Construct, which fills in its own values, so that the start and the step are
    // known: 0.5 a second over 0.1 s is 0.05 a frame.
    p.alphaMultiplier = 0.5f;
    p.blinkRate = 0.5f;
    std::vector<float> alphas;
    for (int frame = 1; frame <= 40; ++frame) {
        // TimeStep takes the time reached, not the length of the frame; the frame length follows
        // from the difference to the previous call.
        fog.TimeStep(0.1f * static_cast<float>(frame));
        fog.UpdateParticle(p);
        alphas.push_back(p.alphaMultiplier);
    }
    EXPECT_EQ(p.centre, place);
    // Forty frames turned the patch forty times (the turn does not follow the frame time).
    EXPECT_NEAR(std::atan2(p.right.y, p.right.x), 40.0f * turn, 1e-5f);
    // Turned by an angle a, the upward axis (0, 1) becomes (-sin a, cos a), hence the swapped
    // arguments. Both checks work only while forty turns stay within half a circle, because atan2
    // wraps beyond that.
    EXPECT_NEAR(std::atan2(-p.up.x, p.up.y), 40.0f * turn, 1e-5f);
    // From 0.5 by 0.05 a frame up to the maximum 1.0, down to the minimum 0.2 and up again.
    float previous = 0.5f;
    bool reachedTop = false, reachedBottom = false;
    for (float alpha : alphas) {
        EXPECT_GE(alpha, 0.2f);
        EXPECT_LE(alpha, 1.0f);
        EXPECT_LE(std::fabs(alpha - previous), 0.05f + 1e-5f);
        // Exact comparison is intended: the brightness has to stop on its limits, not step past
        // them. Going up takes about 10 frames and coming down about 16, so some 14 of the 40
        // remain for the second rise.
        reachedTop |= alpha == 1.0f;
        reachedBottom |= alpha == 0.2f;
        previous = alpha;
    }
    EXPECT_TRUE(reachedTop);
    EXPECT_TRUE(reachedBottom);
    EXPECT_GT(alphas.back(), 0.2f);  // rising again
    // The top byte is the opacity. The default transparency of 50 leaves 127 of 255, which is
    // multiplied by the brightness and cut to a whole number; a brightness of 0.9 gives 114.
    EXPECT_EQ(p.colour >> 24, static_cast<uint32_t>(127.0f * alphas.back()));
}

TEST_F(AtmosphereMotion, FogCentresBounceInsideTheArea) {
    // The centre is tested, not the patch's extent (sprite 100 pixels).
    struct Case {
        float x, y, vx, vy;
        float expectedVx, expectedVy;
    };
    // At 40 pixels a second a frame of 0.1 s moves 4 pixels, so 498 becomes 502 and passes the
    // bottom at 500. In the last case the centre goes from 40 to 37 and stays inside, although
    // half the patch is 50 pixels and already hangs over the edge.
    const Case cases[] = {
        {500, 498, 0, 40, 0, -40},    // crosses the bottom
        {500, 2, 0, -40, 0, 40},      // crosses the top
        {2, 250, -40, 0, 40, 0},      // crosses the left side
        {998, 250, 40, 0, -40, 0},    // crosses the right side
        {40, 40, -30, -30, -30, -30},  // hangs over the corner but its centre is inside
    };
    for (const Case& c : cases) {
        DS_FogConstructor fog;
        fog.SpriteSize().Set(100);
        DS_Particle p{};
        p.Construct(fog);
        // Place and speed are overwritten after Construct has drawn random ones; reserved[1] and
        // reserved[2] hold the horizontal and vertical speed in pixels a second.
        p.centre = D3DXVECTOR3(c.x, c.y, 0.0f);
        p.reserved[1] = c.vx;
        p.reserved[2] = c.vy;
        fog.TimeStep(0.1f);
        fog.UpdateParticle(p);
        // A bounce only flips the sign, so the speeds compare exactly.
        EXPECT_EQ(p.reserved[1], c.expectedVx) << c.x << "," << c.y;
        EXPECT_EQ(p.reserved[2], c.expectedVy) << c.x << "," << c.y;
    }
}

TEST_F(AtmosphereMotion, LightningWaitsItsDarkTimeThenFlashesAndDiesAway) {
    struct Case {
        unsigned int invisibleMin, invisibleMax;
        float shortest, longest;
    };
    // Limits are stored in hundredths of a second and the waits come out in seconds: 250 to 260
    // means 2.5 to 2.6.
    const Case cases[] = {
        {100, 100, 1.0f, 1.0f},  // exactly one second between flashes
        {100, 500, 1.0f, 5.0f},
        {250, 260, 2.5f, 2.6f},
        {500, 100, 5.0f, 5.0f},  // a range stored upside down waits its minimum
    };
    for (const Case& c : cases) {
        DS_LightingConstructor lighting;
        lighting.Timeline().InvisibleMinParam().Set(c.invisibleMin);
        lighting.Timeline().InvisibleMaxParam().Set(c.invisibleMax);
        for (int i = 0; i < 50; ++i) {
            const float wait = lighting.DarkWait();
            EXPECT_GE(wait, c.shortest - 1e-6f) << c.invisibleMin;
            EXPECT_LE(wait, c.longest + 1e-6f) << c.invisibleMax;
            // Waits are drawn as whole hundredths, so a hundred times the wait has to lie next to
            // an integer.
            const float hundredths = wait * 100.0f;
            EXPECT_NEAR(hundredths, std::round(hundredths), 1e-3f);
        }
    }

    // One flash with a one-second wait, frames of 0.05 s: it lights up on the first frame, dies
    // away at 6 per simulation second (flickering back to full at most every 0.15 s), and once
    // dark waits a second of object time before it flashes again.
    DS_LightingConstructor lighting;
    lighting.SpriteSize().Set(50);
    lighting.Timeline().InvisibleMinParam().Set(100);
    lighting.Timeline().InvisibleMaxParam().Set(100);
    DS_Particle p{};
    p.Construct(lighting);
    EXPECT_EQ(p.alphaMultiplier, 0.0f);
    std::vector<float> alphas;
    std::vector<float> litAt;
    // Negative until a flash has died. The first lighting up has no dark time before it and is
    // left out of the wait check.
    float darkAt = -1.0f;
    float t = 0.0f;
    for (int frame = 1; frame <= 200; ++frame) {
        t = 0.05f * static_cast<float>(frame);
        lighting.TimeStep(t);
        const float before = p.alphaMultiplier;
        lighting.UpdateParticle(p);
        if (before == 0.0f && p.alphaMultiplier == 1.0f) {
            if (darkAt >= 0.0f) {
                // The flash returns on the first frame after the wait has passed, not on the frame
                // that reaches it. With frames of 0.05 s the gap is therefore above 1.0 and at
                // most 1.05, plus a little for rounding.
                EXPECT_GT(t - darkAt, 1.0f);
                EXPECT_LE(t - darkAt, 1.0f + 0.05f + 1e-4f);
            }
            litAt.push_back(t);
        } else if (before > 0.0f) {
            // Either dying away by 0.3 a frame, flickering back to full, or just gone dark.
            const bool dying = std::fabs(p.alphaMultiplier - (before - 0.3f)) < 1e-5f;
            EXPECT_TRUE(dying || p.alphaMultiplier == 1.0f || p.alphaMultiplier == 0.0f) << p.alphaMultiplier;
            if (p.alphaMultiplier == 0.0f) {
                darkAt = t;
                // By the time the flash is dark its next wait is already stored in the particle;
                // equal limits of 100 make it exactly one second.
                EXPECT_EQ(DS_LightingConstructor::WaitTime(p), 1.0f);
            }
        }
        alphas.push_back(p.alphaMultiplier);
    }
    // No wait comes before the very first flash, even though both limits are one second.
    EXPECT_EQ(litAt.front(), 0.05f);
    EXPECT_GE(litAt.size(), 3u);
}

TEST_F(AtmosphereMotion, FlashesAreBornWhollyInsideTheirArea) {
    struct Case {
        float left, right, top, bottom;  // area fractions
        unsigned int size;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, 1.0f, 300},
        {0.2f, 0.6f, 0.1f, 0.5f, 120},
        {0.0f, 1.0f, 0.0f, 1.0f, 20},
    };
    for (const Case& c : cases) {
        DS_LightingConstructor lighting;
        lighting.SetFractions({c.left, c.right, c.top, c.bottom});
        lighting.SpriteSize().Set(c.size);
        // Called once fractions and size are set and before any particle is born, since the births
        // below are checked against that area.
        lighting.RefreshFrameArea();
        // Fractions of the 1000 x 500 picture: the second case spans 200 to 600 across and 50 to
        // 250 down.
        const float left = c.left * 1000.0f, right = c.right * 1000.0f, top = c.top * 500.0f, bottom = c.bottom * 500.0f;
        int mirrored = 0;
        for (int i = 0; i < 100; ++i) {
            DS_Particle p{};
            p.Construct(lighting);
            // Absolute values keep the edge checks valid whichever sign the half sizes have.
            const float hw = std::fabs(p.halfWidth), hh = std::fabs(p.halfHeight);
            EXPECT_GE(p.centre.x - hw, left - 1e-3f) << c.size;
            EXPECT_LE(p.centre.x + hw, right + 1e-3f) << c.size;
            EXPECT_GE(p.centre.y - hh, top - 1e-3f) << c.size;
            EXPECT_LE(p.centre.y + hh, bottom + 1e-3f) << c.size;
            // Tilted by at most π/8, upright or mirrored.
            const float tilt = std::atan2(p.up.x, p.up.y);
            EXPECT_LE(std::fabs(tilt), DS_LightingConstructor::kMaxTilt + 1e-5f);
            // The horizontal part of the right axis is the cosine of the tilt for an upright flash
            // and its negative for a mirrored one, so its sign is what the count below relies on.
            EXPECT_NEAR(std::fabs(p.right.x), std::cos(tilt), 1e-5f);
            mirrored += p.right.x < 0.0f ? 1 : 0;
        }
        // About half of the hundred flashes should be mirrored. The wide bounds reject a choice
        // that is fixed or heavily one-sided without depending on an exact count.
        EXPECT_GT(mirrored, 20);
        EXPECT_LT(mirrored, 80);
    }
}

TEST_F(AtmosphereMotion, FlashesShowAtFullStrengthWhateverTheFadeAndGrassOnlyInSpeedModeOne) {
    DS_LightingConstructor lighting;
    lighting.Timeline().Advance(0.1f);  // fading in from 0: the fade factor is 0
    // Asserted first, because the next check proves something only if the fade factor really is 0:
    // multiplying by it would turn 0xFF123456 into 0x00123456.
    ASSERT_EQ(lighting.Timeline().Visibility(), 0.0f);
    EXPECT_EQ(lighting.ModulateColour(0xFF123456u), 0xFF123456u);

    for (int speedMode : {0, 1, 2}) {
        DS_GrassConstructor grass;
        // Grass is put into the same cycling mode so that its fade factor is 0 as well. Speed mode
        // 1 then clears the alpha byte and keeps the colour; modes 0 and 2 leave the whole value
        // alone.
        grass.Timeline().ModeParam().Set(DS_TimeLineControl::kRandomCycle);
        grass.Timeline().SpeedModeParam().Set(speedMode);
        grass.Timeline().Advance(0.1f);
        EXPECT_EQ(grass.ModulateColour(0xFF123456u), speedMode == 1 ? 0x00123456u : 0xFF123456u) << speedMode;
    }
}

TEST_F(AtmosphereMotion, GrassStandsOnTheBottomEdgeAndSwaysInATravellingWave) {
    // Picture 1000 pixels wide, amplitude 30 degrees, blades 40 high (half 20).
    struct Case {
        float foot;
        float phase;
        float simulationTime;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f}, {1000.0f, 0.0f, 0.0f},      // one full period apart: in step
        {0.0f, 0.7f, 1.3f}, {1000.0f, 0.7f, 1.3f},
        {250.0f, 0.0f, 0.0f},                            // a quarter across: a quarter period on
        {500.0f, 1.5707964f, 2.0f},
    };
    DS_GrassConstructor grass;
    grass.SetSwayAmplitude(30.0f);
    grass.SpriteSize().Set(40);
    std::vector<float> leans;
    for (const Case& c : cases) {
        // A fresh copy per case, so that each one starts with its clock at zero and does not carry
        // on from the case before.
        DS_GrassConstructor blades(grass);
        DS_Particle p{};
        p.Construct(blades);
        // Vertical positions grow downwards, so adding the half height gives the lower edge, here
        // the picture's bottom at 500.
        EXPECT_FLOAT_EQ(p.centre.y + p.halfHeight, 500.0f) << "standing on the bottom edge";
        EXPECT_GE(DS_GrassConstructor::Phase(p), 0.0f);
        EXPECT_LE(DS_GrassConstructor::Phase(p), DS_GrassConstructor::kMaxPhase);
        EXPECT_EQ(DS_GrassConstructor::FootX(p), p.centre.x);
        // FootX and Phase give access to slots inside the particle. Writing to them after
        // Construct replaces the random foot and phase with those of the case.
        DS_GrassConstructor::FootX(p) = c.foot;
        DS_GrassConstructor::Phase(p) = c.phase;
        // Real time (speed value 50): the simulation clock follows the object time in steps of
        // at most 0.2 s.
        for (float t = 0.2f; t < c.simulationTime; t += 0.2f) blades.TimeStep(t);
        blades.TimeStep(c.simulationTime);
        blades.UpdateParticle(p);
        // Uses the clock the blades report, so the check does not assume that it equals the object
        // time. A foot at 250 with no phase at time 0 gives sin(π/2) = 1, the full 30 degrees, and
        // an expected lean of tan 30° = 0.577.
        const float a = std::sin(blades.SimulationTime() + c.phase + c.foot / 1000.0f * 2.0f * kPi);
        const float expected = std::tan(a * 30.0f * kPi / 180.0f);
        EXPECT_NEAR(p.up.x, expected, 1e-4f) << c.foot << " " << c.phase;
        // The vertical part stays at 1, so a blade is slanted sideways and keeps its height
        // instead of rotating and sinking.
        EXPECT_EQ(p.up.y, 1.0f);
        // The foot stays where it is: the quad's lower edge is centred on it.
        EXPECT_NEAR(p.centre.x + p.up.x * p.halfHeight, c.foot, 1e-3f);
        leans.push_back(p.up.x);
    }
    // One wave is as long as the picture is wide, so feet at 0 and 1000 are a full turn apart and
    // must lean alike at the same time and phase.
    EXPECT_NEAR(leans[0], leans[1], 1e-4f);
    EXPECT_NEAR(leans[2], leans[3], 1e-4f);
    EXPECT_NEAR(leans[4], std::tan(30.0f * kPi / 180.0f), 1e-4f);  // sin(π/2): full lean
}

TEST_F(AtmosphereMotion, GrassLeansNoFurtherThanItsLimitWhateverTheAmplitude) {
    DS_GrassConstructor grass;
    // Unlimited, a swing of 400 degrees would pass through 90, where the tangent has no finite
    // value. The lean is held to kMaxLean; the factor 1.001 only allows for rounding.
    grass.SetSwayAmplitude(400.0f);
    grass.SpriteSize().Set(40);
    DS_Particle p{};
    p.Construct(grass);
    for (int frame = 1; frame <= 50; ++frame) {
        grass.TimeStep(0.1f * static_cast<float>(frame));
        grass.UpdateParticle(p);
        ASSERT_TRUE(std::isfinite(p.up.x));
        EXPECT_LE(std::fabs(p.up.x), std::tan(DS_GrassConstructor::kMaxLean * kPi / 180.0f) * 1.001f);
    }
}

TEST_F(AtmosphereMotion, SparklesGrowAsTheyBrighten) {
    // Sprite 40, size factor 1: b = 20.
    struct Case {
        float alpha;
        float halfWidth, halfHeight;
    };
    // The half width is 10 * (1 + alpha), going from 10 to 20. The height starts and ends at the
    // same sizes but lags in between, 13.75 against 15 at half brightness, so a sparkle is wider
    // than tall while it changes.
    const Case cases[] = {
        {0.0f, 10.0f, 10.0f},
        {0.5f, 15.0f, 13.75f},
        {1.0f, 20.0f, 20.0f},
    };
    DS_SparkleConstructor sparkle;
    sparkle.SpriteSize().Set(40);
    for (const Case& c : cases) {
        DS_Particle p{};
        p.Construct(sparkle);
        p.alphaMultiplier = c.alpha;
        sparkle.SizeByBrightness(p);
        EXPECT_FLOAT_EQ(p.halfWidth, c.halfWidth) << c.alpha;
        EXPECT_FLOAT_EQ(p.halfHeight, c.halfHeight) << c.alpha;
    }

    // Drifting at up to 25 pixels a second, twinkling, and sized by brightness every frame.
    sparkle.SetBlink(0.8f, 0.0f, 1.0f);
    DS_Particle p{};
    p.Construct(sparkle);
    EXPECT_LE(std::fabs(p.reserved[1]), 25.0f);
    EXPECT_LE(std::fabs(p.reserved[2]), 25.0f);
    // Known values in place of the random ones: 0.5 plus 0.8 a second over 0.1 s is 0.58, and the
    // half width then follows as 10 * 1.58 = 15.8. The size must therefore be taken from the
    // brightness after its update, not before.
    p.alphaMultiplier = 0.5f;
    p.blinkRate = 0.8f;
    const D3DXVECTOR3 start = p.centre;
    sparkle.TimeStep(0.1f);
    sparkle.UpdateParticle(p);
    EXPECT_NEAR(p.centre.x - start.x, 0.1f * p.reserved[1], 1e-4f);
    EXPECT_NEAR(p.centre.y - start.y, 0.1f * p.reserved[2], 1e-4f);
    EXPECT_NEAR(p.alphaMultiplier, 0.58f, 1e-5f);
    EXPECT_NEAR(p.halfWidth, 10.0f * 1.58f, 1e-4f);
}

TEST_F(AtmosphereMotion, GodRaysSlantByTheirAngleSpanThePictureAndDrift) {
    struct Case {
        unsigned int angle;
        float slant;  // 1 ÷ tan θ
    };
    // θ is 180° minus the stored angle, folded into the half circle: 80 gives 100°, while 200
    // gives -20° and so 160°. Angles that are 180 apart describe the same ray, as 90 and 270 show.
    const Case cases[] = {
        {90, 0.0f},
        {80, -0.17632698f},   // θ = 100°
        {100, 0.17632698f},   // θ = 80°
        {270, 0.0f},          // θ = 90°
        {200, -2.7474774f},   // θ = 160°
        {300, 0.57735027f},   // θ = 60°
    };
    for (const Case& c : cases) {
        DS_GodRayConstructor rays;
        rays.RayAngle().Set(c.angle);
        EXPECT_NEAR(rays.Slant(), c.slant, 1e-4f) << c.angle;
    }
    // Flat rays would be endlessly wide: the slant stays finite.
    for (unsigned int angle : {0u, 180u, 360u, 179u, 181u}) {
        DS_GodRayConstructor rays;
        rays.RayAngle().Set(angle);
        // kFlattest is an angle in degrees, and the cotangent of it is the largest slant allowed.
        // The angles 179 and 181 approach the horizontal from both sides, so the limit has to hold
        // for either sign.
        const float limit = 1.0f / std::tan(DS_GodRayConstructor::kFlattest * kPi / 180.0f);
        EXPECT_TRUE(std::isfinite(rays.Slant())) << angle;
        EXPECT_LE(std::fabs(rays.Slant()), limit * 1.001f) << angle;
    }

    DS_GodRayConstructor rays;
    rays.SpriteSize().Set(60);
    rays.SetBlink(0.0f, 0.0f, 1.0f);
    std::vector<DS_Particle> shafts(40);
    for (DS_Particle& p : shafts) {
        p.Construct(rays);
        // A centre at 250 with a half height of 250 covers the picture from 0 to 500.
        EXPECT_FLOAT_EQ(p.centre.y, 250.0f);
        EXPECT_FLOAT_EQ(p.halfHeight, 250.0f);  // the picture's whole height
        EXPECT_FLOAT_EQ(p.halfWidth, 30.0f);
        // The upward axis leans by the slant of the default angle of 80, the same number as in the
        // table above.
        EXPECT_NEAR(p.up.x, -0.17632698f, 1e-5f);
        EXPECT_LE(std::fabs(p.reserved[1]), 10.0f);
        // Without vertical speed the rays drift sideways only, which is why the centre height can
        // be compared exactly on every frame below.
        EXPECT_EQ(p.reserved[2], 0.0f);
    }
    // Frames of 0.1 s: every ray drifts by its own speed; new speeds come only at decisions,
    // more than 0.25 s of simulation apart, for about half of the rays.
    int changes = 0;
    for (int frame = 1; frame <= 20; ++frame) {
        rays.TimeStep(0.1f * static_cast<float>(frame));
        for (DS_Particle& p : shafts) {
            const float x = p.centre.x, vx = p.reserved[1], last = p.lastWanderChange;
            rays.UpdateParticle(p);
            // The move is compared with the speed held after the update, so a newly chosen speed
            // has to take effect in the frame that chose it.
            EXPECT_NEAR(p.centre.x - x, 0.1f * p.reserved[1], 1e-3f);
            EXPECT_EQ(p.centre.y, 250.0f);
            if (p.reserved[1] != vx) {
                ++changes;
                EXPECT_NE(p.lastWanderChange, last) << "a new speed only at a decision";
                // With frames of 0.1 s two are not enough to pass 0.25 and the third is, so
                // decisions come about 0.3 s apart.
                EXPECT_GT(p.lastWanderChange - last, 0.25f);
            }
        }
    }
    // Six decisions per ray in two seconds (at 0.3, 0.6, ... s), half of them with a new speed.
    EXPECT_GT(changes, 6 * 40 / 4);
    EXPECT_LT(changes, 6 * 40 * 3 / 4);
}

}  // namespace
