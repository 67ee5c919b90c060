// The fire effect's stored forms (every version, spelled out by hand) and the values it sends.
#include <gtest/gtest.h>

#include <memory>

#include "document/LinkKey.h"
#include "effects/FireFX.h"
#include "scene/SceneView.h"
#include "tests/effects/EffectRecords.h"

namespace {

using effecttest::EffectBaseRecord;
using effecttest::HandBytes;
using effecttest::kReadConstructor;
using effecttest::ReadAs;

// Checks one coordinate on each of three corners, each on a different axis (y of corner 0, x of
// corner 2, z of corner 3), so swapped axes or a shifted run of floats in the stored region shows
// up. Both hand-written layouts that carry a region, versions 2 and 3, must yield these same
// numbers.
void ExpectRegion(const DS_FireFX& fire) {
    // Region() is called through a non-const reference here; the cast only serves reading, and
    // nothing is written through it.
    const MediaQuad& region = const_cast<DS_FireFX&>(fire).Region();
    EXPECT_FLOAT_EQ(region.corners[0].Value().y, 400.0f);
    EXPECT_FLOAT_EQ(region.corners[2].Value().x, 300.0f);
    EXPECT_FLOAT_EQ(region.corners[3].Value().z, 3.0f);
}

// In version 3 the fire's own fields come first: two colours, the unused number, the pattern and
// noise links, then density, brightness and tiling. The base record follows and supplies
// everything from the speed down, the region included.
TEST(FireStorage, CurrentRecordByHand) {
    HandBytes record;
    record.Header(L"DS_FireFX", 3).U32(0x00204060).U32(0x00102030).U32(7);
    // The two links differ in path and number, so reading them in the wrong order would fail the
    // key checks below.
    record.Link(L"C:\\flames.png", 11).Link(L"common_res.dll", 18).U32(150).U32(40).U32(50);
    record.Append(EffectBaseRecord(3, L"fire"));
    auto fire = ReadAs<DS_FireFX>(record);
    ASSERT_TRUE(fire);
    EXPECT_EQ(fire->FirstColour().Value(), 0x00204060u);
    EXPECT_EQ(fire->SecondColour().Value(), 0x00102030u);
    EXPECT_EQ(fire->Unused().Value(), 7);
    EXPECT_EQ(fire->Pattern().Key(), (LinkKey{L"C:\\flames.png", 11}));
    EXPECT_EQ(fire->Noise().Key(), (LinkKey{L"common_res.dll", 18}));
    // Stored integers are scaled on output: density 150 gives 150 / 100 − 1 = 0.5, brightness 40
    // gives 40 × 0.02 = 0.8, and tiling 50 gives 50 / 100 = 0.5.
    EXPECT_FLOAT_EQ(fire->Density().Output(), 0.5f);
    EXPECT_FLOAT_EQ(fire->Brightness().Output(), 0.8f);
    EXPECT_FLOAT_EQ(fire->Tiling().Output(), 0.5f);
    // 12 is the base record's value, not the fire's default of 50, so this proves that the base
    // was read at the right position.
    EXPECT_EQ(fire->Speed().Value(), 12u);
    EXPECT_EQ(fire->TechniqueSwitch().Value(), 1);
    EXPECT_EQ(fire->MaskName(), L"n");
    EXPECT_EQ(fire->MaskFlag(), 0);
    EXPECT_EQ(fire->EffectLink().Key(), (LinkKey{L"x.dll", 5}));
    EXPECT_FLOAT_EQ(fire->ScaleParam().Output(), 0.8f);
    EXPECT_EQ(fire->ReservedParam().Value(), 9);
    EXPECT_EQ(fire->Name(), L"fire");
    ExpectRegion(*fire);
    EXPECT_TRUE(gwtest::RoundTrips(*fire, kReadConstructor));
}

// Version 2 stored the region and the base's reserved value with the fire's own fields; the
// base record of that time had neither.
TEST(FireStorage, VersionTwoRecordByHandCarriesTheRegion) {
    HandBytes record;
    record.Header(L"DS_FireFX", 2);
    effecttest::AppendRegion(record);
    record.U32(0x000000FF).U32(0x0000FF00).U32(3);
    // The 21 between the noise link and the density is the reserved value. Left out or read
    // elsewhere, it would shift density, brightness and tiling by one field.
    record.Link(L"common_res.dll", 7).Link(L"common_res.dll", 8).U32(21).U32(100).U32(80).U32(200);
    record.Append(EffectBaseRecord(2));
    auto fire = ReadAs<DS_FireFX>(record);
    ASSERT_TRUE(fire);
    ExpectRegion(*fire);
    EXPECT_EQ(fire->FirstColour().Value(), 0x000000FFu);
    EXPECT_EQ(fire->SecondColour().Value(), 0x0000FF00u);
    EXPECT_EQ(fire->Unused().Value(), 3);
    EXPECT_EQ(fire->Pattern().Key(), (LinkKey{L"common_res.dll", 7}));
    EXPECT_EQ(fire->ReservedParam().Value(), 21);
    EXPECT_NEAR(fire->Density().Output(), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(fire->Brightness().Output(), 1.6f);
    EXPECT_FLOAT_EQ(fire->Tiling().Output(), 2.0f);
    EXPECT_FLOAT_EQ(fire->ScaleParam().Output(), 0.8f);
    EXPECT_EQ(fire->Speed().Value(), 12u);
    // Written back as the current version, it reads the same again.
    EXPECT_TRUE(gwtest::RoundTrips(*fire, kReadConstructor));
}

// Version 1 held only the base record: the fire keeps its own defaults.
TEST(FireStorage, VersionOneRecordByHandHoldsOnlyTheBase) {
    HandBytes record;
    record.Header(L"DS_FireFX", 1).Append(EffectBaseRecord(1));
    auto fire = ReadAs<DS_FireFX>(record);
    ASSERT_TRUE(fire);
    // The speed must come from the record while colour, pattern and brightness stay as the
    // constructor set them: reading an old version must neither reset nor skip the wrong part.
    EXPECT_EQ(fire->Speed().Value(), 12u);
    EXPECT_EQ(fire->FirstColour().Value(), 0x00FFFFu);
    EXPECT_EQ(fire->Pattern().Key(), (LinkKey{L"common_res.dll", 93}));
    EXPECT_FLOAT_EQ(fire->Brightness().Output(), 0.3f);
    EXPECT_TRUE(gwtest::RoundTrips(*fire, kReadConstructor));
}

TEST(FireStorage, DefaultsAndARoundTripAtOtherValues) {
    DS_FireFX fire;
    EXPECT_EQ(fire.EffectLink().Key(), (LinkKey{L"common_res.dll", 92}));
    EXPECT_EQ(fire.Pattern().Key(), (LinkKey{L"common_res.dll", 93}));
    EXPECT_EQ(fire.Noise().Key(), (LinkKey{L"common_res.dll", 8}));
    EXPECT_EQ(fire.FirstColour().Value(), 0x00FFFFu);
    EXPECT_EQ(fire.SecondColour().Value(), 0x0000FFu);
    EXPECT_NEAR(fire.Density().Output(), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(fire.Brightness().Output(), 0.3f);
    EXPECT_FLOAT_EQ(fire.Tiling().Output(), 1.0f);
    // A stored speed of 50 times 0.02 gives one clock unit per second.
    EXPECT_FLOAT_EQ(fire.Speed().Output(), 1.0f);
    // Each value set from here on differs from its default, so the round trip covers more than a
    // freshly constructed fire.
    fire.FirstColour().Set(0x00336699);
    fire.Density().Set(140);
    fire.Tiling().Set(25);
    fire.Noise().Assign(LinkKey{L"C:\\n.png", 4});
    fire.Region().corners[1].Set(D3DXVECTOR3(5, 6, 7));
    EXPECT_TRUE(gwtest::RoundTrips(fire, kReadConstructor));
}

TEST(FireValues, ColoursBrightnessAndDensityFollowTheFade) {
    DS_FireFX fire;
    struct Case {
        float fade;
        float brightness, density;
    };
    // Brightness falls with the square of the fade: 0.3 × 0.5 × 0.5 = 0.075. Density, 0 by
    // default, drops by 1 − fade, reaching −1 when fully faded.
    const Case table[] = {{1.0f, 0.3f, 0.0f}, {0.5f, 0.075f, -0.5f}, {0.0f, 0.0f, -1.0f}};
    for (const Case& c : table) {
        SCOPED_TRACE(c.fade);
        const auto v = fire.ComputeValues(c.fade, kFit, 1.25f, 1.5f);
        EXPECT_FLOAT_EQ(v.brightness, c.brightness);
        EXPECT_FLOAT_EQ(v.density, c.density);
        // Red (the second colour) where the flames are thin, yellow (the first) where dense.
        EXPECT_FLOAT_EQ(v.colorK1[0], 1.0f);
        // Colours hold red in the low byte. The second, 0x0000FF, gives K1 = (1, 0, 0); the first,
        // 0x00FFFF, minus the second gives K2 = (0, 1, 0).
        EXPECT_FLOAT_EQ(v.colorK1[1], 0.0f);
        EXPECT_FLOAT_EQ(v.colorK1[2], 0.0f);
        EXPECT_FLOAT_EQ(v.colorK2[0], 0.0f);
        EXPECT_FLOAT_EQ(v.colorK2[1], 1.0f);
        EXPECT_FLOAT_EQ(v.colorK2[2], 0.0f);
        // With kFit the last two arguments of ComputeValues pass through unchanged as the
        // background scale.
        EXPECT_FLOAT_EQ(v.bgScaleFactor[0], 1.25f);
        EXPECT_FLOAT_EQ(v.bgScaleFactor[1], 1.5f);
    }
    // Colours other than the defaults: K2 is the difference, channel by channel (red low).
    fire.FirstColour().Set(0x00000080);
    fire.SecondColour().Set(0x00FF0000);
    const auto v = fire.ComputeValues(1.0f, kOffscreen, 1.25f, 1.5f);
    EXPECT_NEAR(v.colorK1[2], 1.0f, 1e-6f);
    EXPECT_NEAR(v.colorK2[0], 128.0f / 255.0f, 1e-6f);
    // The first colour has no blue and the second has full blue, so the difference is 0 − 1 = −1;
    // K2 must stay signed and not be clamped to zero.
    EXPECT_NEAR(v.colorK2[2], -1.0f, 1e-6f);
    // Off-screen, the picture fills the target.
    EXPECT_FLOAT_EQ(v.bgScaleFactor[0], 1.0f);
    EXPECT_FLOAT_EQ(v.bgScaleFactor[1], 1.0f);
}

TEST(FireValues, NoiseSpeedsRunWithTheClock) {
    DS_FireFX fire;
    // Forty steps of 0.05 reach two seconds; the small tolerance in the condition keeps
    // accumulated rounding from dropping the last step.
    for (float now = 0.05f; now <= 2.0f + 1e-4f; now += 0.05f) fire.FrameMove(now);
    const float c = fire.Clock();
    EXPECT_NEAR(c, 2.0f, 1e-3f);  // speed 50 × 0.02: one per second
    const auto v = fire.ComputeValues(1.0f, kFit, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(v.c11[0], 0.0f);
    // The expected values use the clock as read, not a literal 2, so its rounding error cancels
    // out. At c = 2 the three offsets are about 2.6, 4.2 and 4.6.
    EXPECT_FLOAT_EQ(v.c11[1], 1.3f * c);
    EXPECT_FLOAT_EQ(v.c12[1], 2.1f * c);
    EXPECT_FLOAT_EQ(v.c13[1], 2.3f * c);
}

// The horizontal repeat is the reciprocal of the tiling output: 50 gives 1 / 0.5 = 2 and 400 gives
// 1 / 4 = 0.25. The vertical range stays 0 to 1 whatever the tiling.
TEST(FireValues, GridCornersRepeatThePatternByTheTiling) {
    struct Case {
        unsigned tiling;
        float uMax;
    };
    // Tiling 0 would divide by zero: the smallest tiling is one hundredth.
    const Case table[] = {{100, 1.0f}, {50, 2.0f}, {400, 0.25f}, {0, 100.0f}};
    for (const Case& c : table) {
        SCOPED_TRACE(c.tiling);
        DS_FireFX fire;
        fire.Tiling().Set(c.tiling);
        fire.Region().corners[0].Set(D3DXVECTOR3(10, 400, 0));
        fire.Region().corners[3].Set(D3DXVECTOR3(300, 100, 0));
        const ScreenQuad q = fire.GridCorners();
        // Corners run lower-left, upper-left, lower-right, upper-right, so u changes between the
        // first and second pair, while v alternates and is 0 at the lower edge.
        const float u[4] = {0, 0, c.uMax, c.uMax}, v[4] = {0, 1, 0, 1};
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(q.corners[k].u, u[k]);
            EXPECT_FLOAT_EQ(q.corners[k].v, v[k]);
        }
        // Positions come straight from the region's corners, in the same order; tiling affects
        // only the texture coordinates.
        EXPECT_FLOAT_EQ(q.corners[0].x, 10.0f);
        EXPECT_FLOAT_EQ(q.corners[0].y, 400.0f);
        EXPECT_FLOAT_EQ(q.corners[3].y, 100.0f);
    }
}

}  // namespace
