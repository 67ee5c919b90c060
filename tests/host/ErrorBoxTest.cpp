/*
 * Checks the geometry, movement and painting of a box that drifts across a screen area, against
 * numbers worked out by hand. The box is first placed, either centred with a speed taken from the
 * area's size or stretched over the area and standing still. Step then moves it by speed times
 * elapsed time, turns it at the edges and hands back the rectangle it had before. The tables
 * supply one row per situation, while the last test paints into an in-memory picture and reads
 * single pixels back.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <vector>

#include "host/ErrorBox.h"
#include "tests/host/GdiPicture.h"

namespace {

RECT Rect(LONG l, LONG t, LONG r, LONG b) { return RECT{l, t, r, b}; }

// Expected values follow from the area: the position is its corner plus half the space left over,
// the speeds are a tenth of its width and a twentieth of its height per second. For 1280 × 1024
// that gives x (1280 - 300) / 2 = 490, y (1024 - 150) / 2 = 437, and speeds 128 and 51.2.
struct PlacementCase {
    const char* name;
    RECT area;
    float x, y, speedX, speedY;
};

class ErrorBoxPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(ErrorBoxPlacement, CentresA300By150Box) {
    const PlacementCase& c = GetParam();
    ErrorBox box;
    EXPECT_FALSE(box.IsPlaced());
    box.CentreInArea(c.area);
    EXPECT_TRUE(box.IsPlaced());
    EXPECT_FLOAT_EQ(box.width, 300.0f);
    EXPECT_FLOAT_EQ(box.height, 150.0f);
    EXPECT_FLOAT_EQ(box.x, c.x);
    EXPECT_FLOAT_EQ(box.y, c.y);
    EXPECT_FLOAT_EQ(box.speedX, c.speedX);
    EXPECT_FLOAT_EQ(box.speedY, c.speedY);
}

// The row's name becomes part of the test's name, so it may hold only letters and digits and must
// differ from the other rows. In the row left of the window, x is -1920 + (1920 - 300) / 2 =
// -1110.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrorBoxPlacement,
    testing::Values(PlacementCase{"TestWindow", Rect(0, 0, 600, 400), 150, 125, 60, 20},
                    PlacementCase{"Monitor", Rect(0, 0, 1280, 1024), 490, 437, 128, 51.2f},
                    // A second monitor left of the window's own: client coordinates go negative.
                    PlacementCase{"MonitorLeftOfWindow", Rect(-1920, -100, 0, 980), -1110, 365, 192, 54},
                    // Smaller than the box: still centred, the box sticks out on both sides.
                    PlacementCase{"TinyArea", Rect(0, 0, 100, 50), -100, -50, 10, 2.5f}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

TEST(ErrorBoxPreview, CoversTheWholeAreaAndStands) {
    ErrorBox box;
    box.CoverArea(Rect(0, 0, 152, 112));
    EXPECT_FLOAT_EQ(box.x, 0);
    EXPECT_FLOAT_EQ(box.y, 0);
    EXPECT_FLOAT_EQ(box.width, 152);
    EXPECT_FLOAT_EQ(box.height, 112);
    EXPECT_FLOAT_EQ(box.speedX, 0);
    EXPECT_FLOAT_EQ(box.speedY, 0);
}

// The upper line is the state before the step, with dt in seconds, and the lower one the state
// expected after it.
struct StepCase {
    const char* name;
    float x, y, speedX, speedY, dt;
    float expectX, expectY, expectSpeedX, expectSpeedY;
};

class ErrorBoxStep : public testing::TestWithParam<StepCase> {};

// Area 600 × 400 at the origin, box 300 × 150.
TEST_P(ErrorBoxStep, TurnsBeforeCrossingAnEdge) {
    const StepCase& c = GetParam();
    ErrorBox box;
    box.width = 300;
    box.height = 150;
    box.x = c.x;
    box.y = c.y;
    box.speedX = c.speedX;
    box.speedY = c.speedY;
    RECT previous;
    box.Step(Rect(0, 0, 600, 400), c.dt, previous);
    EXPECT_FLOAT_EQ(box.speedX, c.expectSpeedX);
    EXPECT_FLOAT_EQ(box.speedY, c.expectSpeedY);
    EXPECT_FLOAT_EQ(box.x, c.expectX);
    EXPECT_FLOAT_EQ(box.y, c.expectY);
}

// The box's corner may range over 0 to 300 across and 0 to 250 down. RightEdgeAhead would reach
// 290 + 12 = 302, so the speed flips first and the box goes to 290 - 12 = 278 in the same step.
// Reaching exactly 300 is no crossing. The two axes turn independently, as the rows with a single
// flipped sign show.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrorBoxStep,
    testing::Values(
        StepCase{"FreeFlight", 150, 125, 60, 20, 0.5f, 180, 135, 60, 20},
        StepCase{"RightEdgeAhead", 290, 125, 60, 20, 0.2f, 278, 129, -60, 20},
        StepCase{"TouchingRightIsAllowed", 288, 125, 60, 20, 0.2f, 300, 129, 60, 20},
        StepCase{"LeftEdgeAhead", 5, 125, -60, 20, 0.1f, 11, 127, 60, 20},
        StepCase{"BottomEdgeAhead", 150, 245, 60, 20, 0.5f, 180, 235, 60, -20},
        StepCase{"TopEdgeAhead", 150, 2, 60, -20, 0.2f, 162, 6, 60, 20},
        StepCase{"CornerTurnsBoth", 299, 249, 60, 20, 0.1f, 293, 247, -60, -20},
        StepCase{"NoTimeNoMove", 150, 125, 60, 20, 0.0f, 150, 125, 60, 20}),
    [](const testing::TestParamInfo<StepCase>& info) { return info.param.name; });

TEST(ErrorBoxStep, ReportsOnlyWholePixelMoves) {
    ErrorBox box;
    box.CentreInArea(Rect(0, 0, 600, 400));  // x 150, y 125, speeds 60 and 20
    RECT previous;
    // Fractions are dropped when the box is turned into pixels, so 150.6 is still column 150 and
    // the step reports no change. The fraction stays in the position, though, and the second step
    // gets to column 151.
    EXPECT_FALSE(box.Step(Rect(0, 0, 600, 400), 0.01f, previous));  // 150.6, 125.2
    EXPECT_TRUE(box.Step(Rect(0, 0, 600, 400), 0.01f, previous));   // 151.2, 125.4
    EXPECT_EQ(previous.left, 150);
    EXPECT_EQ(previous.top, 125);
    EXPECT_EQ(previous.right, 450);
    EXPECT_EQ(previous.bottom, 275);
    const RECT now = box.Rect();
    EXPECT_EQ(now.left, 151);
    EXPECT_EQ(now.top, 125);
}

// Painting into a bitmap: the box in the window colour with a black frame and the text inside,
// everything else on the screen black.
TEST(ErrorBoxPaint, BoxFrameTextAndBlackSurroundings) {
    gwtest::GdiPicture picture(600, 400);
    ASSERT_TRUE(picture.ok());
    picture.Fill(RGB(200, 30, 30));  // anything left red was not painted

    ErrorBox box;
    box.CentreInArea(Rect(0, 0, 600, 400));
    box.Paint(picture.dc(), Rect(0, 0, 600, 400), L"Could not find any compatible Direct3D devices.");
    // Saved ahead of the checks, because the fatal ASSERT_NE at the end would leave the test
    // before a later call.
    picture.Save(gwtest::GdiPicture::ArtefactPath(L"error_box_paint.png"));

    const COLORREF window = GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(picture.Pixel(5, 5), RGB(0, 0, 0));
    EXPECT_EQ(picture.Pixel(595, 395), RGB(0, 0, 0));
    EXPECT_EQ(picture.Pixel(149, 200), RGB(0, 0, 0));
    EXPECT_EQ(picture.Pixel(150, 125), RGB(0, 0, 0));  // frame
    // The right and bottom edges are exclusive: the box spans 150 to 450 and 125 to 275, so its
    // last pixel is 449, 274.
    EXPECT_EQ(picture.Pixel(449, 274), RGB(0, 0, 0));  // frame
    EXPECT_EQ(picture.Pixel(155, 130), window);
    EXPECT_EQ(picture.Pixel(445, 270), window);

    // The text: some pixels of the box's middle band differ from the window colour, and none of
    // the rows near the box's top or bottom do (the text is centred vertically).
    int textPixels = 0;
    // The box's middle row is 200, so these 30 rows lie evenly around it. Columns 152 to 447 keep
    // clear of the frame, whose black would otherwise count as text.
    for (int y = 185; y < 215; ++y)
        for (int x = 152; x < 448; ++x) textPixels += picture.Pixel(x, y) != window;
    EXPECT_GT(textPixels, 50);
    int strayPixels = 0;
    for (int y = 127; y < 160; ++y)
        for (int x = 152; x < 448; ++x) strayPixels += picture.Pixel(x, y) != window;
    EXPECT_EQ(strayPixels, 0);
    // A 7-pixel grid is enough to find an unpainted region, and the fatal check stops at the first
    // red pixel instead of reporting thousands.
    for (int y = 0; y < 400; y += 7)
        for (int x = 0; x < 600; x += 7) ASSERT_NE(picture.Pixel(x, y), RGB(200, 30, 30)) << x << "," << y;
}

}  // namespace
