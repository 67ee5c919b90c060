// What the effect base and the brushes compute and send: technique, "Scale", the pattern's
// repeats and coordinate transform, the background copy's offset, the speed clock, the frames
// of a multi-frame pattern, the distortion grid, and what a clone shares.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/BackgroundCopy.h"
#include "effects/BrushObj.h"
#include "effects/PatternBrush.h"
#include "platform/CurrentDevice.h"
#include "scene/LayerMetrics.h"
#include "tests/support/TestDevice.h"

namespace {

TEST(EffectValues, TheTechniqueSwitchChoosesMainOrMainFX) {
    const struct {
        int32_t value;
        const char* technique;
    } table[] = {{0, "Main"}, {1, "MainFX"}, {2, "MainFX"}, {-1, "MainFX"}};
    for (const auto& c : table) EXPECT_STREQ(DS_FX_Constructor::TechniqueName(c.value), c.technique) << c.value;
}

TEST(EffectValues, ScaleOfTheStandardPassAndTheCentralVariant) {
    const struct {
        unsigned stored;
        UINT width, height;
        float standard[2];
        float central[4];
    } table[] = {
        {50, 800, 600, {800.0f / 600, 1.0f}, {800.0f / 600, 1.0f, 600.0f / 800, 1.0f}},
        {100, 800, 600, {800.0f / 600 / 2, 0.5f}, {800.0f / 600 / 2, 0.5f, 2 * 600.0f / 800, 2.0f}},
        {25, 1024, 1024, {2.0f, 2.0f}, {2.0f, 2.0f, 0.5f, 0.5f}},
        // A picture without height counts as square.
        {50, 640, 0, {1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},
        // A scale of 0 is sent as the smallest scale, not as a division by zero.
        {0, 100, 100, {50.0f, 50.0f}, {50.0f, 50.0f, 0.02f, 0.02f}},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(testing::Message() << "scale " << c.stored << " on " << c.width << " x " << c.height);
        DS_BackgroundCopy copy;
        copy.ScaleParam().Set(c.stored);
        float standard[2], central[4];
        DS_FX_Constructor::StandardScale(c.width, c.height, copy.SamplingScale(), standard);
        DS_FX_Constructor::CentralScale(c.width, c.height, copy.SamplingScale(), central);
        for (int i = 0; i < 2; ++i) EXPECT_NEAR(standard[i], c.standard[i], 1e-4f) << i;
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(central[i], c.central[i], 1e-4f) << i;
    }
}

TEST(EffectValues, PatternRepeatsMirrorsAndRotation) {
    const struct {
        const char* what;
        UINT layerWidth, layerHeight, patternWidth, patternHeight;
        unsigned patternScale;
        int horizontalMirror, verticalMirror;
        unsigned rotation;
        float repeats[2];
        float transform[4];
        float scale0;
    } table[] = {
        {"1024 x 768 over 256 x 256", 1024, 768, 256, 256, 100, 0, 0, 0, {4, 3}, {4, 0, 0, 3}, 1},
        {"horizontal mirror", 1024, 768, 256, 256, 100, 1, 0, 0, {4, 3}, {-4, 0, 0, 3}, 1},
        {"both mirrors", 1024, 768, 256, 256, 100, 1, 1, 0, {4, 3}, {-4, 0, 0, -3}, 1},
        {"rotated by 90 degrees", 1024, 768, 256, 256, 100, 0, 0, 90, {4, 3}, {0, 4, -3, 0}, 1},
        {"rotated by 180 degrees", 1024, 768, 256, 256, 100, 0, 0, 180, {4, 3}, {-4, 0, 0, -3}, 1},
        {"tiles twice as large", 1024, 768, 256, 256, 200, 0, 0, 0, {2, 1.5f}, {2, 0, 0, 1.5f}, 1},
        {"a wide pattern", 800, 600, 200, 100, 100, 0, 0, 0, {4, 6}, {4, 0, 0, 6}, 2},
        // A pattern scale of 0 tiles at the smallest size instead of dividing by zero.
        {"pattern scale 0", 100, 100, 10, 10, 0, 0, 0, 0, {1000, 1000}, {1000, 0, 0, 1000}, 1},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.what);
        DS_PatternBrush brush;
        brush.SetPatternPicture({}, {}, c.patternWidth, c.patternHeight);
        brush.PatternScale().Set(c.patternScale);
        brush.HorizontalMirror().Set(c.horizontalMirror);
        brush.VerticalMirror().Set(c.verticalMirror);
        brush.Rotation().Set(c.rotation);
        brush.OffsetX().Set(30);
        brush.OffsetY().Set(40);
        const DS_PatternBrush::Values v = brush.ComputeValues(c.layerWidth, c.layerHeight, 1.0f);
        EXPECT_NEAR(v.horizontalRepeats, c.repeats[0], 1e-3f);
        EXPECT_NEAR(v.verticalRepeats, c.repeats[1], 1e-3f);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(v.coordTransform[i], c.transform[i], 1e-3f) << i;
        EXPECT_FLOAT_EQ(v.scale[0], c.scale0);
        EXPECT_FLOAT_EQ(v.scale[1], 1.0f);
        EXPECT_FLOAT_EQ(v.offset[0], -0.3f);
        EXPECT_FLOAT_EQ(v.offset[1], 0.4f);
    }
}

// The brush fades with its timeline only in the timeline's speed mode 1 (the brushes' default).
TEST(EffectValues, TheMixColourCarriesTheFadeInSpeedModeOne) {
    DS_PatternBrush brush;
    brush.SetPatternPicture({}, {}, 4, 4);
    const struct {
        int speedMode;
        float fade, alpha;
    } table[] = {{1, 0.25f, 0.25f}, {1, 1.0f, 1.0f}, {0, 0.25f, 1.0f}, {2, 0.0f, 1.0f}};
    for (const auto& c : table) {
        brush.Timeline().SpeedModeParam().Set(c.speedMode);
        const auto v = brush.ComputeValues(100, 100, c.fade);
        EXPECT_FLOAT_EQ(v.mixColor[0], 1.0f);
        EXPECT_FLOAT_EQ(v.mixColor[2], 1.0f);
        EXPECT_FLOAT_EQ(v.mixColor[3], c.alpha) << "speed mode " << c.speedMode << ", fade " << c.fade;
    }
}

TEST(EffectValues, BackgroundCopyOffsetWithAndWithoutWrap) {
    const struct {
        int shiftX, shiftY;
        int horizontalWrap, verticalWrap;
        UINT width, height;
        float offset[2];
    } table[] = {
        {100, 50, 0, 0, 800, 600, {0.125f, 50.0f / 600}},
        {100, 50, 1, 1, 800, 600, {1.125f, 1 + 50.0f / 600}},
        {100, 50, 1, 0, 800, 600, {1.125f, 50.0f / 600}},
        {100, 50, 0, 1, 800, 600, {0.125f, 1 + 50.0f / 600}},
        {-200, 0, 0, 0, 800, 600, {-0.25f, 0}},
        // A picture without size has nothing to shift across.
        {100, 50, 0, 0, 0, 0, {0, 0}},
    };
    for (const auto& c : table) {
        DS_BackgroundCopy copy;
        copy.Rectangle().extraX.Set(c.shiftX);
        copy.Rectangle().extraY.Set(c.shiftY);
        copy.HorizontalWrap().Set(c.horizontalWrap);
        copy.VerticalWrap().Set(c.verticalWrap);
        float offset[2];
        copy.ComputeOffset(c.width, c.height, offset);
        EXPECT_FLOAT_EQ(offset[0], c.offset[0]) << c.shiftX << " wrap " << c.horizontalWrap;
        EXPECT_FLOAT_EQ(offset[1], c.offset[1]) << c.shiftY << " wrap " << c.verticalWrap;
    }
}

// The pattern brush's clock runs at speed 50 × 0.02 = 1; frames switch once their display time
// has passed on it, and the last frame is followed by the first.
TEST(EffectValues, AMultiFramePatternShowsEachFrameForItsDisplayTime) {
    DS_PatternBrush brush;
    brush.SetPatternPicture({nullptr, nullptr, nullptr}, {0.5f, 1.0f, 0.5f}, 8, 8);
    const struct {
        float until;
        uint32_t frame;
    } timeline[] = {{0.45f, 0}, {1.45f, 1}, {2.0f, 2}, {2.4f, 0}};
    float t = 0.0f;
    uint32_t previous = 0;
    std::vector<uint32_t> shown;
    for (const auto& step : timeline) {
        while (t + 0.05f <= step.until + 1e-4f) {
            t += 0.05f;
            brush.FrameMove(t);
            if (brush.CurrentFrame() != previous) shown.push_back(brush.CurrentFrame());
            previous = brush.CurrentFrame();
        }
        EXPECT_EQ(brush.CurrentFrame(), step.frame) << "at " << t;
    }
    EXPECT_EQ(shown, (std::vector<uint32_t>{1, 2, 0}));
    // A clock that runs backwards (a restarted timeline) takes the last switch back with it.
    brush.FrameMove(0.0f);
    EXPECT_LE(brush.LastFrameSwitch(), brush.Clock());
}

TEST(EffectValues, TheSpeedClockAdvancesByTheScaledSpeed) {
    DS_BackgroundCopy copy;  // speed value 0 with factor 1: the clock stands
    copy.FrameMove(0.1f);
    EXPECT_FLOAT_EQ(copy.Clock(), 0.0f);
    copy.Speed().Set(3);
    copy.FrameMove(0.2f);
    EXPECT_NEAR(copy.Clock(), 0.3f, 1e-5f);
    DS_PatternBrush brush;  // 50 × 0.02: real time
    for (int i = 1; i <= 10; ++i) brush.FrameMove(0.1f * static_cast<float>(i));
    EXPECT_NEAR(brush.Clock(), 1.0f, 1e-4f);
}

// A clone shares effect and mask; its clock and values are its own from then on.
TEST(EffectValues, AnEffectCloneKeepsValuesKeyAndClock) {
    DS_PatternBrush brush;
    brush.Rotation().Set(33);
    brush.FrameMove(0.1f);
    auto clone = brush.Clone();
    auto* copy = dynamic_cast<DS_PatternBrush*>(clone.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Rotation().Value(), 33u);
    EXPECT_TRUE(copy->Key() == brush.Key());
    EXPECT_FLOAT_EQ(copy->Clock(), brush.Clock());
    EXPECT_EQ(copy->Timeline().SpeedMode(), 1);
    copy->FrameMove(0.2f);
    EXPECT_NE(copy->Clock(), brush.Clock());
}

// The grid over the region: (s + 1)(t + 1) vertices interpolating the corners, with texture
// coordinates in picture units, and 2st triangles indexed row by row.
TEST(EffectValues, TheDistortionGridCoversTheRegion) {
    gwtest::TestDevice device(64, 64);
    ASSERT_TRUE(device.ok());
    DistortionGrid grid;
    ASSERT_TRUE(SUCCEEDED(grid.Create(device.device(), 4, 2)));
    const DistortionGrid::Mesh* mesh = grid.Buffers();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->VertexCount(), 15u);
    EXPECT_EQ(mesh->IndexPrimitiveCount(), 16u);
    EXPECT_EQ(mesh->PrimitiveType(), D3DPT_TRIANGLELIST);

    MediaQuad region;  // corners in the program's order: lower-left, upper-left, lower-right, upper-right
    region.corners[0].Set(D3DXVECTOR3(100, 300, 0));
    region.corners[1].Set(D3DXVECTOR3(100, 100, 0));
    region.corners[2].Set(D3DXVECTOR3(500, 300, 1));
    region.corners[3].Set(D3DXVECTOR3(500, 100, 1));
    ASSERT_TRUE(grid.Rebuild(region, 1000, 500));
    auto& writable = const_cast<DistortionGrid::Mesh&>(*mesh);
    const DX_V::PT* v = writable.LockVertices();
    ASSERT_TRUE(v);
    // Vertex 0 is the first corner, the last vertex the fourth.
    EXPECT_FLOAT_EQ(v[0].x, 100);
    EXPECT_FLOAT_EQ(v[0].y, 300);
    EXPECT_FLOAT_EQ(v[0].u, 0.1f);
    EXPECT_FLOAT_EQ(v[0].v, 0.6f);
    EXPECT_FLOAT_EQ(v[14].x, 500);
    EXPECT_FLOAT_EQ(v[14].y, 100);
    EXPECT_FLOAT_EQ(v[14].u, 0.5f);
    EXPECT_FLOAT_EQ(v[14].v, 0.2f);
    EXPECT_FLOAT_EQ(v[14].z, 1.0f);
    writable.UnlockVertices();
    uint16_t* indices = writable.LockIndices();
    ASSERT_TRUE(indices);
    // Row 1, column 2: a = 5 · 1 + 2 = 7, b = 12.
    const size_t cell = (1 * 4 + 2) * 6;
    const uint16_t expected[6] = {7, 8, 12, 12, 8, 13};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(indices[cell + i], expected[i]) << i;
    writable.UnlockIndices();

    // Grids without cells, or beyond 16-bit indices, are refused and leave no buffers.
    for (auto [s, t] : {std::pair<UINT, UINT>{0, 3}, {3, 0}, {300, 300}}) {
        DistortionGrid refused;
        EXPECT_TRUE(FAILED(refused.Create(device.device(), s, t))) << s << " x " << t;
        EXPECT_EQ(refused.Buffers(), nullptr);
        EXPECT_FALSE(refused.Rebuild(region, 1000, 500));
    }
}

}  // namespace
