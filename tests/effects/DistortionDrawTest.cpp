// The directional and central distortions and the waterfall drawn by a layer on a real device.
// The layer picture encodes its own coordinates (red grows with x, green with y), so the colour
// of a pixel tells which point of the picture it shows: the displacement of that point between
// two clock values proves which way each effect moves the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/BendFX.h"
#include "effects/BrushObj.h"
#include "effects/ExpandFX.h"
#include "effects/MoveFX.h"
#include "effects/RadialWaveFX.h"
#include "effects/RotationFX.h"
#include "effects/WaterfallFX.h"
#include "platform/EffectRuntime.h"
#include "tests/effects/EffectDevice.h"

namespace {

using effecttest::EffectOnDevice;
using effecttest::RenderObjects;
using effecttest::SetRegion;

uint32_t Coordinates(UINT x, UINT y) {
    const UINT r = (x * 255 + 399) / 799, g = (y * 255 + 299) / 599;
    return 0xFF000000u | (r << 16) | (g << 8) | 128u;
}

struct Point {
    float x, y;
};

class DistortionOnDevice : public EffectOnDevice {
protected:
    void SetUp() override {
        EffectOnDevice::SetUp();
        layer_ = MakeLayer(Embed(L"C:\\pictures\\coordinates.png", kWidth, kHeight, Coordinates));
        plain_ = DrawFrame({}, L"");
    }

    // The picture point a pixel shows.
    Point Shown(const std::vector<uint32_t>& pixels, UINT x, UINT y) const {
        const uint32_t p = pixels[y * kWidth + x];
        return {static_cast<float>((p >> 16) & 0xFF) * 799.0f / 255.0f, static_cast<float>((p >> 8) & 0xFF) * 599.0f / 255.0f};
    }
    // How far the picture point shown at (x, y) has moved to get there.
    Point Moved(const std::vector<uint32_t>& pixels, UINT x, UINT y) const {
        const Point shown = Shown(pixels, x, y);
        return {static_cast<float>(x) - shown.x, static_cast<float>(y) - shown.y};
    }
    static void RunTo(const std::vector<SharedHandle<DS_ABObj>>& objects, float& now, float t) {
        for (now += 0.05f; now <= t + 1e-4f; now += 0.05f)
            for (const auto& object : objects) object->Advance(now);
        now -= 0.05f;
    }
    size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, UINT left, UINT top, UINT right,
                     UINT bottom, int levels = 1) const {
        size_t count = 0;
        for (UINT y = top; y < bottom; ++y)
            for (UINT x = left; x < right; ++x)
                count += gwtest::ColorNear(a[y * kWidth + x], b[y * kWidth + x], levels) ? 0 : 1;
        return count;
    }
    static DS_FX_Constructor& Drawn(const std::vector<SharedHandle<DS_ABObj>>& objects) {
        return static_cast<DS_BrushObj&>(*objects[0]).Brush();
    }

    std::vector<uint32_t> plain_;
};

constexpr float kTolerance = 5.0f;  // pixels: the colour code's steps and filtering

TEST_F(DistortionOnDevice, TheLayerPictureShowsItsOwnCoordinates) {
    for (const auto& [x, y] : {std::pair<UINT, UINT>{100, 100}, {400, 300}, {700, 500}}) {
        const Point moved = Moved(plain_, x, y);
        EXPECT_NEAR(moved.x, 0.0f, kTolerance);
        EXPECT_NEAR(moved.y, 0.0f, kTolerance);
    }
}

TEST_F(DistortionOnDevice, MoveShiftsThePictureAlongItsDirection) {
    const struct {
        unsigned direction;
        float vx, vy;  // screen direction, y down
    } table[] = {{0, 1, 0}, {90, 0, -1}, {180, -1, 0}, {270, 0, 1}};
    for (const auto& c : table) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction);
        DS_MoveFX move;
        move.Direction().Set(c.direction);
        move.Displacement().Set(500);  // 0.1 of the picture
        const auto objects = RenderObjects({&move});
        auto& drawn = static_cast<DS_MoveFX&>(Drawn(objects));
        ASSERT_NE(dynamic_cast<EffectRuntime*>(drawn.LoadedEffect()), nullptr);
        float now = 0.0f;
        RunTo(objects, now, 0.05f);
        const float first[2] = {drawn.Offset()[0], drawn.Offset()[1]};
        const Point before = Moved(DrawFrame(objects, L""), 400, 300);
        RunTo(objects, now, 1.55f);  // the clock near π/2: the swing's far end
        const Point after = Moved(DrawFrame(objects, c.direction == 90 ? L"distortion_move_up.png" : L""), 400, 300);
        // The picture moves by minus the offset it samples with.
        EXPECT_NEAR(before.x, -first[0] * kWidth, kTolerance);
        EXPECT_NEAR(before.y, -first[1] * kHeight, kTolerance);
        EXPECT_NEAR(after.x, -drawn.Offset()[0] * kWidth, kTolerance);
        EXPECT_NEAR(after.y, -drawn.Offset()[1] * kHeight, kTolerance);
        const float along = (after.x - before.x) * c.vx + (after.y - before.y) * c.vy;
        const float across = (after.x - before.x) * c.vy - (after.y - before.y) * c.vx;
        EXPECT_GT(along, 20.0f) << "the picture does not move along the direction";
        EXPECT_NEAR(across, 0.0f, kTolerance);
    }
}

TEST_F(DistortionOnDevice, ExpandMovesPointsAwayFromTheCentreAndContractionTowardsIt) {
    const struct {
        const char* what;
        unsigned expansion, contraction;
        float clock;
        float outward;  // pixels a point 200 to the right of the centre moves outward
    } table[] = {{"expanded", 50, 0, 3.1f, 200.0f * (1.0f - 1.0f / 1.25f)},
                 {"at rest", 50, 0, 0.05f, 0.0f},
                 {"contracted", 0, 50, 0.05f, 200.0f * (1.0f - 1.25f)}};
    for (const auto& c : table) {
        SCOPED_TRACE(c.what);
        DS_ExpandFX expand;
        expand.Expansion().Set(c.expansion);
        expand.Contraction().Set(c.contraction);
        expand.Centre().Set(D3DXVECTOR3(300, 350, 0));  // off the middle
        const auto objects = RenderObjects({&expand});
        auto& drawn = static_cast<DS_ExpandFX&>(Drawn(objects));
        float now = 0.0f;
        RunTo(objects, now, c.clock);
        const auto pixels = DrawFrame(objects, c.expansion && c.clock > 1 ? L"distortion_expand.png" : L"");
        // Expected from the amount the clone computed.
        const float a = drawn.Amount() > 0 ? drawn.Amount() : 0.0f, b = drawn.Amount() > 0 ? 0.0f : -drawn.Amount();
        const float k = (1.0f + b) / (1.0f + a);
        const Point right = Moved(pixels, 500, 350), up = Moved(pixels, 300, 200);
        EXPECT_NEAR(right.x, 200.0f * (1.0f - k), kTolerance);
        EXPECT_NEAR(right.x, c.outward, 2 * kTolerance);
        EXPECT_NEAR(right.y, 0.0f, kTolerance);
        EXPECT_NEAR(up.y, -150.0f * (1.0f - k), kTolerance);
        EXPECT_NEAR(up.x, 0.0f, kTolerance);
    }
}

// The rings' displacement along a line to the right of the centre, and how far the whole
// pattern has travelled outward between two frames (best match of the two profiles).
TEST_F(DistortionOnDevice, RadialRipplesTravelOutwardOrInwardByTheFlag) {
    for (int outward : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "outward flag " << outward);
        DS_RadialWaveFX wave;
        wave.Centre().Set(D3DXVECTOR3(400, 300, 0));
        wave.Amplitude().Set(100);   // 0.025: 20 pixels
        wave.Wavelength().Set(200);  // 0.021 of a width per radian: rings 105 pixels apart
        wave.Outward().Set(outward);
        const auto objects = RenderObjects({&wave});
        float now = 0.0f;
        RunTo(objects, now, 0.5f);
        const auto first = DrawFrame(objects, outward ? L"distortion_ripples.png" : L"");
        RunTo(objects, now, 0.55f);
        const auto second = DrawFrame(objects, L"");
        std::vector<float> a, b;
        for (UINT x = 440; x < 780; ++x) {
            a.push_back(Moved(first, x, 300).x);
            b.push_back(Moved(second, x, 300).x);
        }
        float spread = 0.0f;
        for (float value : a) spread = std::max(spread, std::fabs(value));
        EXPECT_GT(spread, 10.0f) << "no ripples";
        int best = 0;
        double bestError = 1e30;
        for (int s = -45; s <= 45; ++s) {
            double error = 0.0;
            int n = 0;
            for (int i = 50; i + 50 < static_cast<int>(a.size()); ++i) {
                const double d = b[i] - a[i - s];
                error += d * d;
                ++n;
            }
            error /= n;
            if (error < bestError) {
                bestError = error;
                best = s;
            }
        }
        // time changes by 0.08 × 50 × 0.05 = 0.2 per frame: the rings move a fifth of their
        // spacing, 21 pixels.
        if (outward) {
            EXPECT_NEAR(best, 21, 6);
        } else {
            EXPECT_NEAR(best, -21, 6);
        }
    }
}

TEST_F(DistortionOnDevice, RotationTurnsThePictureAboutTheCentre) {
    for (int reverse : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "reverse " << reverse);
        DS_RotationFX rotation;
        rotation.EffectLink().Assign(LinkKey{L"common_res.dll", 104});
        rotation.EllipseRatio().Set(1000);
        rotation.Speed().Set(100);  // half a radian per second
        rotation.Reverse().Set(reverse);
        rotation.Centre().Set(D3DXVECTOR3(400, 300, 0));
        const auto objects = RenderObjects({&rotation});
        auto& drawn = static_cast<DS_RotationFX&>(Drawn(objects));
        float now = 0.0f;
        std::vector<float> turned;
        for (float t : {0.2f, 1.0f}) {
            RunTo(objects, now, t);
            const auto pixels = DrawFrame(objects, reverse == 0 && t > 0.5f ? L"distortion_rotation.png" : L"");
            const float phi = drawn.Angle();
            // The point 200 pixels right of the centre shows the picture point turned by φ
            // (y down): the picture turns the other way, anticlockwise for φ > 0.
            const Point shown = Shown(pixels, 600, 300);
            EXPECT_NEAR(shown.x, 400.0f + 200.0f * std::cos(phi), kTolerance);
            EXPECT_NEAR(shown.y, 300.0f + 200.0f * std::sin(phi), kTolerance);
            turned.push_back(shown.y - 300.0f);
        }
        // Between the two clocks the point shown there comes from farther round.
        if (reverse == 0) {
            EXPECT_GT(turned[1], turned[0] + 40.0f);
        } else {
            EXPECT_LT(turned[1], turned[0] - 40.0f);
        }
    }
}

TEST_F(DistortionOnDevice, BendDrawsOnlyItsRegionWithTheFirstTechniqueAndEverythingWithTheOther) {
    for (int technique : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "technique switch " << technique);
        DS_BendFX bend;
        bend.EffectLink().Assign(LinkKey{L"common_res.dll", 105});
        bend.TechniqueSwitch().Set(technique);
        bend.FirstSwing().Set(200);  // swings between 0 and 0.4
        bend.Speed().Set(50);        // one per second
        bend.Centre().Set(D3DXVECTOR3(400, 300, 0));
        SetRegion(bend, 200, 150, 600, 450);
        const auto objects = RenderObjects({&bend});
        auto& drawn = static_cast<DS_BendFX&>(Drawn(objects));
        ASSERT_NE(drawn.Grid().Buffers(), nullptr);
        EXPECT_EQ(drawn.Grid().Columns(), 2u);
        float now = 0.0f;
        RunTo(objects, now, 1.5f);
        const auto pixels = DrawFrame(objects, technique ? L"distortion_bend_all.png" : L"distortion_bend_region.png");
        const float theta = drawn.Angle();
        ASSERT_GT(theta, 0.2f);
        const Point shown = Shown(pixels, 550, 300);
        EXPECT_NEAR(shown.x, 400.0f + 150.0f * std::cos(theta), kTolerance);
        EXPECT_NEAR(shown.y, 300.0f + 150.0f * std::sin(theta), kTolerance);
        const size_t outside = Differing(pixels, plain_, 0, 0, kWidth, 148) + Differing(pixels, plain_, 0, 452, kWidth, kHeight) +
                               Differing(pixels, plain_, 0, 152, 198, 448) + Differing(pixels, plain_, 602, 152, kWidth, 448);
        if (technique == 0) {
            EXPECT_EQ(outside, 0u) << "the grid leaves its region";
        } else {
            EXPECT_GT(outside, static_cast<size_t>(kWidth) * kHeight / 4);
        }
    }
}

// A bright line across a black picture: each colour band shows a copy of it, shifted along the
// waterfall's direction by how far the band has slid.
uint32_t Line(UINT, UINT y) { return y >= 198 && y < 202 ? 0xFFFFFFFFu : 0xFF000000u; }

TEST_F(DistortionOnDevice, WaterfallBandsSlideAlongTheDirectionInsideTheRegion) {
    layer_ = MakeLayer(Embed(L"C:\\pictures\\line.png", kWidth, kHeight, Line));
    const auto black = DrawFrame({}, L"");
    DS_WaterfallFX waterfall;
    waterfall.EffectLink().Assign(LinkKey{L"common_res.dll", 106});
    waterfall.WaveCount().Set(1);
    waterfall.Displacement().Set(50);  // 0.2 of the picture: 120 pixels at the end of a cycle
    waterfall.Direction().Set(270);    // down
    waterfall.Speed().Set(50);         // one cycle per second
    SetRegion(waterfall, 200, 100, 600, 500);
    const auto objects = RenderObjects({&waterfall});
    auto& drawn = static_cast<DS_WaterfallFX&>(Drawn(objects));
    float now = 0.0f;
    std::vector<int> copies;
    for (float t : {0.3f, 0.6f}) {
        RunTo(objects, now, t);
        const auto pixels = DrawFrame(objects, t > 0.5f ? L"distortion_waterfall_band.png" : L"");
        EXPECT_EQ(Differing(pixels, black, 0, 0, 198, kHeight) + Differing(pixels, black, 602, 0, kWidth, kHeight), 0u);
        // The brightest row below the line, in the region's middle column.
        int brightest = -1;
        uint32_t level = 0;
        for (UINT y = 210; y < 500; ++y) {
            const uint32_t red = (pixels[y * kWidth + 400] >> 16) & 0xFF;
            if (red > level) {
                level = red;
                brightest = static_cast<int>(y);
            }
        }
        EXPECT_GT(level, 40u) << "no band";
        const float g = now - std::trunc(now);
        EXPECT_NEAR(brightest, 200.0f + 120.0f * g, 6.0f);
        copies.push_back(brightest);
        EXPECT_EQ(drawn.Bands().size(), 1u);
    }
    EXPECT_GT(copies[1], copies[0] + 20) << "the band does not slide down";
}

// Diagonal stripes: detail everywhere, so that the shimmer shows.
uint32_t Stripes(UINT x, UINT y) { return ((x + y) / 24) % 2 ? 0xFFE0C080u : 0xFF204060u; }

TEST_F(DistortionOnDevice, WaterfallNoiseShimmersAndTheHideFlagDrawsNothing) {
    layer_ = MakeLayer(Embed(L"C:\\pictures\\stripes.png", kWidth, kHeight, Stripes));
    plain_ = DrawFrame({}, L"");
    DS_WaterfallFX waterfall;
    waterfall.EffectLink().Assign(LinkKey{L"common_res.dll", 106});
    waterfall.NoiseAmplitude().Set(200);  // 0.02
    waterfall.NoisePicture().Assign(LinkKey{L"common_res.dll", 8});
    waterfall.Displacement().Set(50);
    waterfall.Direction().Set(270);
    waterfall.Speed().Set(50);
    SetRegion(waterfall, 200, 100, 600, 500);
    const auto objects = RenderObjects({&waterfall});
    auto& drawn = static_cast<DS_WaterfallFX&>(Drawn(objects));
    EXPECT_NE(drawn.NoiseTexture(), nullptr);
    float now = 0.0f;
    RunTo(objects, now, 0.3f);
    const auto first = DrawFrame(objects, L"distortion_waterfall_noise.png");
    RunTo(objects, now, 0.8f);
    const auto second = DrawFrame(objects, L"");
    EXPECT_GT(Differing(first, plain_, 200, 100, 600, 500, 6), 400u * 400u / 4) << "no shimmer";
    EXPECT_GT(Differing(first, second, 200, 100, 600, 500, 6), 400u * 400u / 10) << "the shimmer stands still";
    EXPECT_EQ(Differing(first, plain_, 0, 0, kWidth, 98) + Differing(first, plain_, 0, 502, kWidth, kHeight), 0u);
    drawn.Hide().Set(1);
    EXPECT_EQ(Differing(DrawFrame(objects, L""), plain_, 0, 0, kWidth, kHeight), 0u);
}

// Rotation, bend and waterfall have no effect of their own: without one in the record they
// draw nothing, as does any effect whose link yields none.
TEST_F(DistortionOnDevice, WithoutAnEffectNothingIsDrawn) {
    DS_RotationFX rotation;
    rotation.EllipseRatio().Set(1000);
    rotation.Speed().Set(100);
    DS_BendFX bend;
    bend.FirstSwing().Set(200);
    bend.Speed().Set(50);
    SetRegion(bend, 200, 150, 600, 450);
    DS_WaterfallFX waterfall;
    waterfall.WaveCount().Set(3);
    waterfall.NoiseAmplitude().Set(100);
    SetRegion(waterfall, 200, 150, 600, 450);
    DS_MoveFX move;
    move.EffectLink().Assign(LinkKey{L"common_res.dll", 9999});
    DS_ExpandFX expand;
    expand.EffectLink().Assign(LinkKey{L"C:\\nowhere\\expand.fx", 1});
    const auto objects = RenderObjects({&rotation, &bend, &waterfall, &move, &expand});
    for (const auto& object : objects) EXPECT_EQ(static_cast<DS_BrushObj&>(*object).Brush().LoadedEffect(), nullptr);
    float now = 0.0f;
    RunTo(objects, now, 1.0f);
    EXPECT_EQ(Differing(DrawFrame(objects, L""), plain_, 0, 0, kWidth, kHeight), 0u);
}

}  // namespace
