// The glass ball layer: its stored form, the ball's values and motions, its generated textures,
// and the ball drawn on a real device.
#include <gtest/gtest.h>

#include <cwchar>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/ReaderRegistry.h"
#include "layers/GlassBallLight.h"
#include "tests/effects/HandBytes.h"
#include "tests/layers/LayerRecords.h"
#include "tests/layers/VariantOnDevice.h"
#include "tests/support/RoundTrip.h"

namespace {

using effecttest::HandBytes;
using layertest::Halved;
using layertest::kReadLayer;
using layertest::ReadLayerAs;
using layertest::Test_RectConstructor;
using layertest::VariantOnDevice;

TEST(GlassBallStream, RecordByHand) {
    HandBytes record;
    record.Header(L"DS_GlassBallLight", 1);
    record.Link(L"C:\\art\\shade1.png", 1).Link(L"C:\\art\\shade2.png", 2).Link(L"C:\\art\\shine.png", 3);
    record.Link(L"C:\\art\\room.jpg", 4);
    record.U32(50).I32(-30).I32(12).U32(80).U32(40);      // speed, offset, size, lens depth
    record.U32(0).U32(1).U32(1).U32(1).U32(2);            // shading 1, 2, highlight, outer mode, motion
    record.I32(0x00102030).I32(0x00A0B0C0);               // top, bottom
    record.Header(L"DS_2D_Light", 2).Link(L"C:\\art\\garden.jpg", 5);
    const auto ball = ReadLayerAs<DS_GlassBallLight>(record);
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->Shading1().Path(), L"C:\\art\\shade1.png");
    EXPECT_EQ(ball->Shading2().Stamp(), 2);
    EXPECT_EQ(ball->HighlightPicture().Path(), L"C:\\art\\shine.png");
    EXPECT_EQ(ball->OuterPicture().Stamp(), 4);
    EXPECT_FLOAT_EQ(ball->MotionSpeed().Output(), 2.0f);
    EXPECT_EQ(ball->BallOffset().Value().x, -30);
    EXPECT_EQ(ball->BallOffset().Value().y, 12);
    EXPECT_EQ(ball->BallSize().Value(), 80u);
    EXPECT_EQ(ball->LensDepth().Value(), 40u);
    EXPECT_EQ(ball->ShowShading1().Value(), 0);
    EXPECT_EQ(ball->ShowShading2().Value(), 1);
    EXPECT_EQ(ball->ShowHighlight().Value(), 1);
    EXPECT_EQ(ball->OuterMode().Value(), 1);
    EXPECT_EQ(ball->Motion().Value(), 2);
    EXPECT_EQ(ball->TopColour().Value(), 0x00102030u);
    EXPECT_EQ(ball->BottomColour().Value(), 0x00A0B0C0u);
    EXPECT_EQ(ball->PictureLink().Stamp(), 5);
    EXPECT_TRUE(ball->WantsScenePass());
    EXPECT_TRUE(gwtest::RoundTrips(*ball, kReadLayer));

    DS_GlassBallLight defaults;
    EXPECT_EQ(defaults.Shading1().Stamp(), 58);
    EXPECT_EQ(defaults.Shading2().Stamp(), 59);
    EXPECT_EQ(defaults.HighlightPicture().Stamp(), 60);
    EXPECT_EQ(defaults.OuterPicture().Stamp(), 5);
    EXPECT_EQ(defaults.Motion().Value(), 3);
    EXPECT_FLOAT_EQ(defaults.MotionSpeed().Output(), 1.0f);
    // Plain mode is not stored: it only switches the ball off.
    defaults.PlainMode().Set(1);
    EXPECT_FALSE(defaults.WantsScenePass());
}

TEST(GlassBallValues, BallParametersForSizesAndDepths) {
    struct Case {
        unsigned size, depth;
        float fy, cx;
        float eye, scale, lensOffset, swingScale;
    };
    const Case cases[] = {
        {100, 0, 1.0f, 1.0f, -600.0f, 1.5645f, 0.0f, 0.125f},
        {100, 100, 1.0f, 1.0f, -600.0f, 2.34675f, 0.09f, 0.1875f},
        {0, 0, 1.0f, 1.0f, -2400.0f, 0.40425f, 0.0f, 0.125f},
        {50, 0, 0.5f, 1.0f, -1920.0f, 0.694312f, 0.0f, 0.125f},
        {100, 0, 1.0f, 2.0f, -300.0f, 2.72475f, 0.0f, 0.125f},
        // No surface yet (fraction 0): the eye stays at a finite distance.
        {100, 0, 0.0f, 1.0f, -600.0f, 0.40425f, 0.0f, 0.125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " / " << c.depth << " / " << c.fy << " / " << c.cx);
        const auto p = DS_GlassBallLight::ComputeBallParameters(c.size, c.depth, 1.0f, c.fy, c.cx, 1.0f);
        EXPECT_NEAR(p.eyeDistance, c.eye, 1e-2f);
        EXPECT_NEAR(p.ballScale, c.scale, 1e-4f);
        EXPECT_NEAR(p.lensOffset, c.lensOffset, 1e-6f);
        EXPECT_NEAR(p.swingScale, c.swingScale, 1e-6f);
    }
}

TEST(GlassBallValues, SwingAndScrollFollowThePhase) {
    // The swing is a triangle wave of period 4 in phase units (32 s at speed factor 1).
    const struct {
        float phase, swing;
    } swings[] = {{0.0f, 1.0f}, {0.5f, 0.0f}, {1.0f, -1.0f}, {1.5f, 0.0f}, {2.0f, 1.0f}, {4.5f, 0.0f}};
    for (const auto& s : swings) EXPECT_NEAR(DS_GlassBallLight::SwingValue(s.phase), s.swing, 1e-5f) << s.phase;
    const struct {
        float phase;
        int32_t mode;
        float first, second;
    } scrolls[] = {{0.0f, 1, 0.0f, -1.0f}, {0.5f, 1, 0.75f, -0.25f}, {0.5f, 2, 0.25f, -0.75f}, {3.0f, 2, 0.5f, -0.5f}};
    for (const auto& s : scrolls) {
        const auto shifts = DS_GlassBallLight::ScrollShifts(s.phase, s.mode);
        EXPECT_NEAR(shifts[0], s.first, 1e-5f) << s.phase << " / " << s.mode;
        EXPECT_NEAR(shifts[1], s.second, 1e-5f) << s.phase << " / " << s.mode;
        // Together the two copies always cover one screen width without a gap.
        EXPECT_NEAR(shifts[0] - shifts[1], 1.0f, 1e-5f);
    }
}

TEST(GlassBallValues, MaskAndHemisphere) {
    const struct {
        UINT x, y;
        bool masked;
    } texels[] = {{512, 512, false}, {0, 0, true}, {1020, 512, false}, {1021, 512, true}, {512, 4, false}, {512, 3, true}};
    for (const auto& t : texels) EXPECT_EQ(DS_GlassBallLight::MaskedAt(t.x, t.y), t.masked) << t.x << ", " << t.y;
    // The hemisphere is flat at its top and bends most at its rim; outside it nothing moves.
    const auto du = [](UINT x, UINT y) { return static_cast<int16_t>(DS_GlassBallLight::BumpTexel(x, y) & 0xFFFF); };
    const auto dv = [](UINT x, UINT y) { return static_cast<int16_t>(DS_GlassBallLight::BumpTexel(x, y) >> 16); };
    EXPECT_NEAR(du(128, 128), 0, 200);
    EXPECT_NEAR(dv(128, 128), 0, 200);
    EXPECT_GT(du(200, 128), 5000);   // right of the top the surface falls to the right
    EXPECT_LT(du(56, 128), -5000);   // and rises to the left
    EXPECT_GT(dv(128, 200), 5000);
    EXPECT_EQ(DS_GlassBallLight::BumpTexel(2, 2), 0u);
    EXPECT_EQ(DS_GlassBallLight::BumpTexel(255, 255), 0u);
}

class GlassBallOnDevice : public VariantOnDevice {
protected:
    // A ball over a one-colour picture, a gradient of one other colour around it, no shading.
    std::unique_ptr<DS_GlassBallLight> MakeBall(const LinkKey& picture, unsigned size, uint32_t outerRef) {
        auto ball = std::make_unique<DS_GlassBallLight>();
        ball->ShowShading1().Set(0);
        ball->ShowShading2().Set(0);
        ball->Motion().Set(DS_GlassBallLight::kStill);
        ball->BallSize().Set(size);
        ball->TopColour().Set(outerRef);
        ball->BottomColour().Set(outerRef);
        ball->OuterPicture().Assign(picture);
        Activate(*ball, picture);
        return ball;
    }
    // The extent of the non-outer colour along a row or a column through (x, y).
    struct Extent {
        int first = -1, last = -1;
    };
    Extent Along(const std::vector<uint32_t>& pixels, UINT x, UINT y, bool horizontal, uint32_t outer) {
        Extent e;
        const UINT n = horizontal ? kWidth : kHeight;
        for (UINT i = 0; i < n; ++i) {
            const uint32_t p = horizontal ? Pixel(pixels, i, y) : Pixel(pixels, x, i);
            if (gwtest::ColorNear(p, outer, 24)) continue;
            if (e.first < 0) e.first = static_cast<int>(i);
            e.last = static_cast<int>(i);
        }
        return e;
    }
};

TEST_F(GlassBallOnDevice, TheBallIsRoundAndCentred) {
    const LinkKey picture = Embed(L"C:\\pictures\\red.png", 400, 300, [](UINT, UINT) { return 0xFFD02020u; });
    constexpr uint32_t kBlueRef = 0xC04000;  // 0x00BBGGRR: blue
    constexpr uint32_t kOuter = 0xFF0040C0u;
    struct Case {
        unsigned size;
        float minRadius, maxRadius;
    };
    // At size 100 the ball is a little taller than the screen: its top and bottom are cut off.
    const Case cases[] = {{100, 280.0f, 320.0f}, {70, 220.0f, 280.0f}, {50, 150.0f, 230.0f}};
    float previousRadius = 1e9f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        auto ball = MakeBall(picture, c.size, kBlueRef);
        ASSERT_NE(ball->BumpMap(), nullptr);
        ASSERT_NE(ball->Mask(), nullptr);
        const auto pixels = DrawFrame(*ball, {}, L"glassball_size" + std::to_wstring(c.size) + L".png");
        EXPECT_TRUE(gwtest::ColorNear(Pixel(pixels, 5, 5), kOuter, 24));
        EXPECT_TRUE(gwtest::ColorNear(Pixel(pixels, 795, 595), kOuter, 24));
        EXPECT_GT(gwtest::Red(Pixel(pixels, 400, 300)), 150);
        const Extent across = Along(pixels, 400, 300, true, kOuter);
        const Extent down = Along(pixels, 400, 300, false, kOuter);
        ASSERT_GE(across.first, 0);
        ASSERT_GE(down.first, 0);
        const float centreX = 0.5f * (across.first + across.last);
        const float centreY = 0.5f * (down.first + down.last);
        const float radiusX = 0.5f * (across.last - across.first);
        const float radiusY = 0.5f * (down.last - down.first);
        EXPECT_NEAR(centreX, 400.0f, 4.0f);
        EXPECT_NEAR(centreY, 300.0f, 4.0f);
        if (radiusX < 295.0f) {
            EXPECT_NEAR(radiusX, radiusY, 4.0f) << "an ellipse, not a ball";
        } else {
            EXPECT_EQ(down.first, 0);
            EXPECT_EQ(down.last, static_cast<int>(kHeight) - 1);
        }
        EXPECT_GE(radiusX, c.minRadius);
        EXPECT_LE(radiusX, c.maxRadius);
        // Round along the diagonal too: the point at 45 degrees just inside the radius is in,
        // just outside is out.
        const float r = std::min(radiusX, radiusY);
        const auto at = [&](float f) {
            return Pixel(pixels, static_cast<UINT>(400.0f + f * r * 0.70710678f), static_cast<UINT>(300.0f - f * r * 0.70710678f));
        };
        EXPECT_FALSE(gwtest::ColorNear(at(0.95f), kOuter, 24));
        if (r * 1.05f < 300.0f) {
            EXPECT_TRUE(gwtest::ColorNear(at(1.05f), kOuter, 24));
        }
        EXPECT_LT(radiusX, previousRadius);
        previousRadius = radiusX;
    }
}

TEST_F(GlassBallOnDevice, TheLensBendsTheSlideObjectsIncluded) {
    // Vertical stripes 10 picture pixels wide (20 on the screen without the ball), a white
    // square object in the middle of the picture.
    const LinkKey picture = Embed(L"C:\\pictures\\stripes.png", 400, 300,
                                  [](UINT x, UINT) { return (x / 10) % 2 ? 0xFFF0D020u : 0xFF2020A0u; });
    auto ball = MakeBall(picture, 100, 0x000000);
    const auto objects = Objects({new Test_RectConstructor(0xFFFFFFFF, 190, 140, 210, 160)});
    const auto pixels = DrawFrame(*ball, objects, L"glassball_lens.png");
    // The square reached the ball: the objects are drawn into the slide the lens shows.
    int whiteRun = 0;
    for (UINT x = 300; x < 500; ++x) whiteRun += gwtest::ColorNear(Pixel(pixels, x, 300), 0xFFFFFFFFu, 30);
    EXPECT_GT(whiteRun, 30);
    EXPECT_LT(whiteRun, 120);
    // Along the row below the square, stripes are wide in the middle of the ball and squeezed
    // towards its rim, as through a lens; without it they would all be 20 pixels wide.
    std::vector<int> edges;
    for (UINT x = 120; x < 680; ++x) {
        const bool yellow = gwtest::Red(Pixel(pixels, x, 340)) > 150;
        const bool before = gwtest::Red(Pixel(pixels, x - 1, 340)) > 150;
        if (yellow != before) edges.push_back(static_cast<int>(x));
    }
    ASSERT_GT(edges.size(), 8u);
    const int middle = static_cast<int>(edges.size() / 2);
    const int centreWidth = edges[middle] - edges[middle - 1];
    const int rimWidth = edges[1] - edges[0];
    EXPECT_GT(centreWidth, rimWidth + 4) << "centre " << centreWidth << ", rim " << rimWidth;
}

// An outer picture placed by the picture position, including pictures whose proportions differ
// from the screen's: the scene view places it, its zoom stretching the fitted quad (Stretch),
// growing it evenly until it covers the screen (Fill) or leaving it with bars (Fit); the ball's
// fitted fractions come from the fitted quad scaled by that zoom, so they do not change with the
// position. Expected values worked out by hand on the 800 x 600 screen.
TEST_F(GlassBallOnDevice, TheOuterPictureFollowsThePicturePosition) {
    // Quarters of the outer picture: top left red, top right green, bottom left blue, bottom
    // right yellow.
    const auto quarters = [](UINT width, UINT height) {
        return [width, height](UINT x, UINT y) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            return bottom ? (right ? 0xFFE0E020u : 0xFF2020E0u) : (right ? 0xFF20E020u : 0xFFE02020u);
        };
    };
    const LinkKey slide = Embed(L"C:\\pictures\\slide.png", 400, 300, [](UINT, UINT) { return 0xFF808080u; });
    const LinkKey tall = Embed(L"C:\\pictures\\tall.png", 300, 600, quarters(300, 600));
    const LinkKey wide = Embed(L"C:\\pictures\\wide.png", 800, 300, quarters(800, 300));
    struct Case {
        const wchar_t* name;
        LinkKey outer;
        int32_t position;
        float left, top, right, bottom;  // the outer quad
        float fittedX, fittedY;
        uint32_t topLeft, bottomRight;  // the screen's corner pixels
        int ballWidth;                  // of the slide along the middle row
    };
    constexpr uint32_t kBar = 0xFF000000u, kSlide = 0xFF808080u, kRed = 0xFFE02020u, kYellow = 0xFFE0E020u;
    const Case cases[] = {
        // 300 x 600 fits as 250..550 across; Fill zooms by 800 / 300 about the centre, Stretch
        // across only, and the ball (as tall as the fitted picture) grows with that zoom.
        {L"tall_fit", tall, kFit, 250, 0, 550, 600, 300.0f / 802.0f, 600.0f / 602.0f, kBar, kBar, 300},
        {L"tall_fill", tall, kFill, 0, -500, 800, 1100, 800.0f / 2134.0f, 1600.0f / 1602.0f, kSlide, kSlide, 800},
        {L"tall_stretch", tall, kStretch, 0, 0, 800, 600, 800.0f / 2134.0f, 600.0f / 602.0f, kSlide, kSlide, 800},
        // 800 x 300 fits as 150..450 down with a ball 300 across; Fill zooms both by 2.
        {L"wide_fit", wide, kFit, 0, 150, 800, 450, 800.0f / 802.0f, 300.0f / 602.0f, kBar, kBar, 306},
        {L"wide_fill", wide, kFill, -400, 0, 1200, 600, 1600.0f / 1602.0f, 600.0f / 1202.0f, kRed, kYellow, 612},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        auto ball = std::make_unique<DS_GlassBallLight>();
        ball->ShowShading1().Set(0);
        ball->ShowShading2().Set(0);
        ball->Motion().Set(DS_GlassBallLight::kStill);
        ball->OuterMode().Set(1);
        ball->OuterPicture().Assign(c.outer);
        Activate(*ball, slide, c.position);
        const ScreenQuad& q = ball->OuterQuad();
        EXPECT_NEAR(q.Left(), c.left, 0.5f);
        EXPECT_NEAR(q.Top(), c.top, 0.5f);
        EXPECT_NEAR(q.Right(), c.right, 0.5f);
        EXPECT_NEAR(q.Bottom(), c.bottom, 0.5f);
        EXPECT_NEAR(ball->FittedX(), c.fittedX, 1e-3f);
        EXPECT_NEAR(ball->FittedY(), c.fittedY, 1e-3f);
        const auto pixels = DrawFrame(*ball, {}, std::wstring(L"glassball_outer_") + c.name + L".png");
        // The ball sits in the fitted outer picture and zooms with it: the slide's grey run
        // along the middle row is the ball's width (in Fit cut by the bars), the screen's corners
        // show the bars, the outer picture's corners or, where the zoomed ball covers the whole
        // screen, the slide.
        EXPECT_TRUE(gwtest::ColorNear(Pixel(pixels, 3, 3), c.topLeft, 24));
        EXPECT_TRUE(gwtest::ColorNear(Pixel(pixels, 796, 596), c.bottomRight, 24));
        int grey = 0;
        for (UINT x = 0; x < kWidth; ++x) grey += gwtest::ColorNear(Pixel(pixels, x, 300), 0xFF808080u, 30);
        EXPECT_NEAR(grey, c.ballWidth, 12);
        if (c.position == kFit) {
            // Inside the fitted picture, off the ball: its own corner colour.
            const UINT x = c.left > 0.0f ? 256 : 6, y = c.top > 0.0f ? 156 : 6;
            EXPECT_TRUE(gwtest::ColorNear(Pixel(pixels, x, y), 0xFFE02020u, 24));
        }
    }
}

TEST_F(GlassBallOnDevice, PlainModeDrawsLikeAPlainLayer) {
    const LinkKey picture = Embed(L"C:\\pictures\\quarters.png", 400, 300, [](UINT x, UINT y) {
        return x < 200 ? (y < 150 ? 0xFFD02020u : 0xFF20D020u) : (y < 150 ? 0xFFD0D020u : 0xFF2020D0u);
    });
    auto ball = std::make_unique<DS_GlassBallLight>();
    ball->PlainMode().Set(1);
    Activate(*ball, picture);
    DS_2D_Light plain;
    Activate(plain, picture);
    const auto objects = Objects({new Test_RectConstructor(0xFFFFFFFF, 190, 140, 210, 160)});
    const auto a = DrawFrame(*ball, objects, L"glassball_plain.png");
    const auto b = DrawFrame(plain, objects);
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i) differing += !gwtest::ColorNear(a[i], b[i], 2);
    EXPECT_EQ(differing, 0u);
}

TEST_F(GlassBallOnDevice, AResetKeepsItDrawingAndTheMotionsMoveIt) {
    const LinkKey picture = Embed(L"C:\\pictures\\stripes.png", 400, 300,
                                  [](UINT x, UINT) { return (x / 25) % 2 ? 0xFFF0F0F0u : 0xFF303090u; });
    auto ball = MakeBall(picture, 100, 0x000000);
    const auto before = DrawFrame(*ball);
    ResetDevice(*ball);
    const auto after = DrawFrame(*ball, {}, L"glassball_after_reset.png");
    size_t differing = 0;
    for (size_t i = 0; i < before.size(); ++i) differing += !gwtest::ColorNear(before[i], after[i], 4);
    EXPECT_LT(differing, before.size() / 1000);

    for (int32_t mode : {DS_GlassBallLight::kScrollLeft, DS_GlassBallLight::kSwing}) {
        SCOPED_TRACE(mode);
        ball->Motion().Set(mode);
        ball->AdvanceFrame(1.0f);
        const auto first = DrawFrame(*ball);
        ball->AdvanceFrame(3.0f);
        const auto second = DrawFrame(*ball, {}, L"glassball_motion" + std::to_wstring(mode) + L".png");
        size_t moved = 0;
        for (size_t i = 0; i < first.size(); ++i) moved += !gwtest::ColorNear(first[i], second[i], 20);
        EXPECT_GT(moved, 5000u);
    }
}

TEST_F(GlassBallOnDevice, CrossFadeToAPlainSlide) {
    const LinkKey picture = Embed(L"C:\\pictures\\warm.png", 400, 300, [](UINT, UINT) { return 0xFFC08040u; });
    auto ball = std::make_shared<DS_GlassBallLight>();
    ball->ShowShading1().Set(0);
    ball->ShowShading2().Set(0);
    ball->Motion().Set(DS_GlassBallLight::kStill);
    const auto m = CrossFade(ball, picture, 0x00FF00, L"glassball");
    EXPECT_TRUE(gwtest::ColorNear(m.displayCentre, 0xFFC08040u, 10));
    EXPECT_TRUE(gwtest::ColorNear(m.halfCentre, Halved(m.displayCentre), 8));
    EXPECT_TRUE(gwtest::ColorNear(m.boundaryCentre, 0xFF000000u, 6));
    EXPECT_TRUE(gwtest::ColorNear(m.plainCentre, 0xFF00FF00u, 6));
}

}  // namespace
