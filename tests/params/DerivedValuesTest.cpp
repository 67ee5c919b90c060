/*
 * Checks the results that parameters derive from a stored number: scaled floats, alpha bytes, a
 * speed-driven clock, seconds, colours, directions, rectangle tests and font fields. The usual
 * path is to build a parameter from a raw value, read the derived result and compare it with a
 * literal from a table. Exact comparison is used where two routes must yield the same bits, a
 * tolerance where rounding differs. Several tests also bind a small local struct through
 * ControlBindings and count its calls, to see that a change reaches observers. The sector tests
 * reseed the global std::rand, so the order of draws in them matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "params/ControlBindings.h"
#include "params/FontMediaParam.h"
#include "params/MediaColor.h"
#include "params/MediaDirection.h"
#include "params/MediaQuad.h"
#include "params/MediaRectangle.h"
#include "params/MediaSector.h"
#include "params/ScaledParams.h"
#include "params/TimeUnits.h"

namespace {

constexpr float kTolerance = 1e-5f;

// One row of the table: expected is value × scale + offset, for instance 21 × −0.01 + 1 = 0.79.
struct FloatScaleCase {
    const char* what;
    unsigned int value;
    float scale, offset;
    float expected;
};

TEST(ScaledOutput, FloatOutputsTable) {
    const FloatScaleCase cases[] = {
        {"time 150 hundredths", 150, 0.01f, 0.0f, 1.5f},
        {"time 0", 0, 0.01f, 0.0f, 0.0f},
        {"scale 2 offset -100 at 0", 0, 2.0f, -100.0f, -100.0f},
        {"scale 2 offset -100 at 100", 100, 2.0f, -100.0f, 100.0f},
        {"all bits set is unsigned", 0xFFFFFFFFu, 1.0f, 0.0f, 4294967295.0f},
        {"pan speed 50 × 0.02", 50, 0.02f, 0.0f, 1.0f},
        {"distortion speed 50 × 0.001", 50, 0.001f, 0.0f, 0.05f},
        {"noise parameter 21 × -0.01 + 1", 21, -0.01f, 1.0f, 0.79f},
        {"lifetime 25 × 0.04", 25, 0.04f, 0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UINTSclaleTo<float> built(c.value, c.scale, c.offset);
        // The relative part is for large results: near 4294967295 neighbouring floats lie hundreds
        // apart, so kTolerance alone would demand the exact bits there, while the sum allows about
        // 4295.
        EXPECT_NEAR(built.Output(), c.expected, std::fabs(c.expected) * 1e-6f + kTolerance);

        // The same output whichever way the value arrives: set later, or constants set later.
        UINTSclaleTo<float> setLater;
        setLater.SetScale(c.scale, c.offset);
        setLater.Set(c.value);
        EXPECT_EQ(setLater.Output(), built.Output());
        // Here the value is in place first, so SetScale itself has to recompute. For 150 with
        // scale 0.01 the output moves from the unscaled 150 to 1.5.
        UINTSclaleTo<float> constantsLater(c.value);
        constantsLater.SetScale(c.scale, c.offset);
        EXPECT_EQ(constantsLater.Output(), built.Output());
    }
}

// The percent stays unsigned so that the largest 32-bit value can be a row too.
struct ByteScaleCase {
    unsigned int percent;
    unsigned char alpha;
};

TEST(ScaledOutput, TransparencyBytesTable) {
    // Transparency in percent → alpha: 255 − 2.55 × value, truncated, low byte.
    const ByteScaleCase cases[] = {
        {0, 255}, {1, 252}, {50, 127}, {99, 2}, {100, 0},
        {101, 254},        // −2.55 truncates to −2, whose low byte is 254
        {200, 2},          // −2.55 is stored as −2.5499999…: −254.9999… truncates to −254
        {0xFFFFFFFFu, 2},  // far below any integer type: still the low byte, no overflow
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        // 50 percent gives 255 − 127.5 = 127.5, cut to 127; 99 percent leaves 2.55, cut to 2.
        UINTSclaleTo<unsigned char> transparency(c.percent, kTransparencyScale, kTransparencyOffset);
        EXPECT_EQ(transparency.Output(), c.alpha);
    }
}

TEST(ScaledOutput, DefaultIsScaleOneOffsetZero) {
    UINTSclaleTo<float> plain;
    EXPECT_EQ(plain.Scale(), 1.0f);
    EXPECT_EQ(plain.Offset(), 0.0f);
    EXPECT_EQ(plain.Output(), 0.0f);
    UINTSclaleTo<unsigned char> byte;
    EXPECT_EQ(byte.Output(), 0);
    MediaFloat<unsigned int> mediaFloat(7);
    EXPECT_EQ(mediaFloat.Output(), 7.0f);
    // The stored number counts hundredths of a second, so 250 × 0.01 = 2.5.
    TimeParam time(250);
    EXPECT_FLOAT_EQ(time.Seconds(), 2.5f);
}

TEST(ScaledOutput, ControlHalfIsSecondAndRunsBeforeBoundControls) {
    // Reads the output back from inside the notification, so the recorded number tells whether the
    // output had already been recomputed at that moment.
    struct Watcher {
        const UINTSclaleTo<float>* param = nullptr;
        std::vector<float> seen;
        void Changed() { seen.push_back(param->Output()); }
    } watcher;
    UINTSclaleTo<float> speed(10, 0.5f);
    // Must be set before the first change arrives, because Changed dereferences it. Bind does not
    // call a method without an argument, so seen stays empty until Set.
    watcher.param = &speed;
    ControlBindings<Watcher> bindings(&watcher);
    bindings.Bind(speed, &Watcher::Changed);
    // The undo control, the parameter's own control half, and the one bound above.
    ASSERT_EQ(speed.Controls().size(), 3u);
    EXPECT_EQ(speed.Controls()[0], &speed.Undo());
    // The object is a parameter and a control at once. The cast picks the control half, whose
    // address need not equal that of the whole object.
    EXPECT_EQ(speed.Controls()[1], static_cast<MediaControl*>(&speed));
    speed.Set(20);
    // 20 × 0.5 = 10. Had the bound control run before the control half, it would have recorded the
    // old 10 × 0.5 = 5.
    EXPECT_EQ(watcher.seen, (std::vector<float>{10.0f}));
}

TEST(ScaledOutput, DirectStoreLeavesOutputUntilCopyBringsItUpToDate) {
    UINTSclaleTo<float> original(0, 2.0f, -100.0f);
    // A store through the plain parameter type, as a hand-written reader might do it.
    MediaParamTB<unsigned int>& plain = original;
    // The static type selects the base Store, which changes the value alone: the output stays at 0
    // × 2 − 100 = −100 although the value is now 100.
    plain.Store(100);
    EXPECT_EQ(original.Output(), -100.0f);

    // The copy computes its output from value and constants and does not take over the stale −100:
    // 100 × 2 − 100 = 100.
    UINTSclaleTo<float> copy(original);
    EXPECT_EQ(copy.Value(), 100u);
    EXPECT_EQ(copy.Scale(), 2.0f);
    EXPECT_EQ(copy.Offset(), -100.0f);
    EXPECT_EQ(copy.Output(), 100.0f);
    ASSERT_EQ(copy.Controls().size(), 2u);
    // The entry must be the copy's own control half. A pointer to the original's half would keep
    // the wrong object up to date and dangle once the original is gone.
    EXPECT_EQ(copy.Controls()[1], static_cast<MediaControl*>(&copy));

    // Its own Store keeps the output in step.
    original.Store(150);
    EXPECT_EQ(original.Output(), 200.0f);
}

TEST(ScaledOutput, AssignmentTakesConstantsAndValue) {
    // Both hold 30 and differ only in their constants, so a test on the value alone would miss
    // this change.
    UINTSclaleTo<float> source(30, 0.1f, 1.0f), target(30);
    int calls = 0;
    struct Counter {
        int* calls;
        void Changed() { ++*calls; }
    } counter{&calls};
    ControlBindings<Counter> bindings(&counter);
    bindings.Bind(target, &Counter::Changed);
    target = source;  // same value, new constants: output recomputed, observers told
    // 30 × 0.1 + 1 = 4, where the target gave 30 before.
    EXPECT_FLOAT_EQ(target.Output(), 4.0f);
    EXPECT_EQ(calls, 1);
    // Now neither value nor constants differ, so the assignment stays silent.
    target = source;
    EXPECT_EQ(calls, 1);
}

TEST(ScaledOutput, DestroyingLeavesNoDanglingControl) {
    // The control half leaves its own list before the parameter half detaches the rest.
    std::vector<int> received;
    struct Sink {
        std::vector<int>* out;
        void Take(unsigned int v) { out->push_back(static_cast<int>(v)); }
    } sink{&received};
    // Held by pointer so that the bindings can outlive the parameter and be destroyed at a chosen
    // moment.
    auto bindings = std::make_unique<ControlBindings<Sink>>(&sink);
    {
        UINTSclaleTo<float> scoped(5);
        bindings->Bind(scoped, &Sink::Take);
    }
    // The parameter is already gone. Its destructor has to have detached the bound control, or
    // this would reach into a dead object.
    bindings.reset();
    // The single 5 comes from Bind, which calls a method taking the value at once; destruction
    // adds no further call.
    EXPECT_EQ(received, (std::vector<int>{5}));
}

// t is the absolute time passed to Advance, the other two are what the clock reports afterwards.
// The rows run in sequence on one parameter, so reordering or removing one changes the figures of
// those after it.
struct ClockStep {
    float t;
    float step;
    float accumulated;
};

TEST(SpeedClock, AdvanceTable) {
    // Speed 50 × 0.02 = 1.0: the clock follows time, each frame clamped to 0.2 s.
    MediaSpeedParam speed(50, 0.02f);
    const ClockStep steps[] = {
        {0.1f, 0.1f, 0.1f},
        {0.25f, 0.15f, 0.25f},
        {1.25f, 0.2f, 0.45f},   // a one-second frame counts as 0.2
        {1.25f, 0.0f, 0.45f},   // no time passed
        {0.75f, -0.5f, -0.05f}, // time ran back (restarted timeline): so does the clock
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.t);
        // The step is the time since the previous call, with an upper limit only. From 0.25 to
        // 1.25 a full second passes but 0.2 is added, giving 0.45; going back to 0.75 takes off
        // the whole 0.5, giving −0.05.
        speed.Advance(s.t);
        EXPECT_NEAR(speed.Step(), s.step, kTolerance);
        EXPECT_NEAR(speed.Accumulated(), s.accumulated, kTolerance);
        // The last time is kept as passed in, not clamped, so time cut off by the limit is not
        // made up in a later frame: the second 1.25 yields a step of 0.
        EXPECT_EQ(speed.LastTime(), s.t);
    }
}

TEST(SpeedClock, SpeedScalesStepsCopyCarriesClockResetClears) {
    MediaSpeedParam half(50, 0.01f);  // 0.5
    half.Advance(0.1f);
    half.Advance(0.3f);
    // 0.1 × 0.5 + 0.2 × 0.5 = 0.15.
    EXPECT_NEAR(half.Accumulated(), 0.15f, kTolerance);

    MediaSpeedParam copy(half);
    EXPECT_EQ(copy.Accumulated(), half.Accumulated());
    EXPECT_EQ(copy.LastTime(), 0.3f);
    EXPECT_FLOAT_EQ(copy.Output(), 0.5f);

    // Starts with default constants, so an output of 0.5 shows that assignment brings over the
    // scale as well as the value and the clock.
    MediaSpeedParam assigned;
    assigned = half;
    EXPECT_EQ(assigned.Accumulated(), half.Accumulated());
    EXPECT_FLOAT_EQ(assigned.Output(), 0.5f);

    // The last time goes back to 0 as well, so the next Advance measures from 0 again.
    half.ResetClock();
    EXPECT_EQ(half.Accumulated(), 0.0f);
    EXPECT_EQ(half.Step(), 0.0f);
    EXPECT_EQ(half.LastTime(), 0.0f);

    MediaSpeedParam stopped;  // value 0: the clock stands still
    stopped.Advance(0.1f);
    EXPECT_EQ(stopped.Accumulated(), 0.0f);
}

struct TimeCase {
    uint32_t stored;
    float seconds;
};

TEST(TimeUnits, StoredToSecondsTable) {
    const TimeCase hundredths[] = {{0, 0.0f}, {1, 0.01f}, {50, 0.5f}, {150, 1.5f}, {6000, 60.0f}};
    for (const auto& c : hundredths) {
        SCOPED_TRACE(c.stored);
        EXPECT_NEAR(HundredthsToSeconds(c.stored), c.seconds, kTolerance);
        // Compared exactly: the free function and TimeParam must agree to the last bit, so a
        // change to the arithmetic of one has to be made in the other.
        EXPECT_EQ(HundredthsToSeconds(c.stored), TimeParam(c.stored).Seconds());
    }
    const TimeCase milliseconds[] = {{0, 0.0f}, {1, 0.001f}, {250, 0.25f}, {1500, 1.5f}, {60000, 60.0f}};
    for (const auto& c : milliseconds) {
        SCOPED_TRACE(c.stored);
        EXPECT_NEAR(MillisecondsToSeconds(c.stored), c.seconds, kTolerance);
    }
}

// One time in seconds with the number expected in each of the two stored units.
struct SecondsCase {
    float seconds;
    uint32_t hundredths;
    uint32_t milliseconds;
};

TEST(TimeUnits, SecondsToStoredTable) {
    const SecondsCase cases[] = {
        {0.0f, 0, 0},
        {0.29f, 29, 290},  // 0.29 × 100 is 28.999…: rounded, not truncated
        {1.5f, 150, 1500},
        {0.0004f, 0, 0},
        {-3.0f, 0, 0},
        {NAN, 0, 0},
        {1e12f, UINT32_MAX, UINT32_MAX},
        {INFINITY, UINT32_MAX, UINT32_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        // Negative input and NaN become 0 and anything too large stops at UINT32_MAX. The limits
        // have to be applied before the conversion, since casting a float outside the range of the
        // integer type is undefined in C++.
        EXPECT_EQ(SecondsToHundredths(c.seconds), c.hundredths);
        EXPECT_EQ(SecondsToMilliseconds(c.seconds), c.milliseconds);
    }
    // There and back must return the same number. 29 becomes 0.29, then 28.999…, and only rounding
    // restores it; at 99999 the float error is still far below half a hundredth.
    for (uint32_t h : {0u, 1u, 29u, 150u, 99999u}) EXPECT_EQ(SecondsToHundredths(HundredthsToSeconds(h)), h);
}

// The colorref holds red in its lowest byte and blue in its third; the expected value has alpha on
// top, followed by red, green and blue.
struct ColorCase {
    unsigned long colorref;
    uint8_t alpha;
    D3DCOLOR expected;
};

TEST(MediaColorTest, ColorRefToD3DTable) {
    const ColorCase cases[] = {
        {0x0000FF, 0x80, 0x80FF0000},     // pure red
        {0x00FF00, 0x00, 0x0000FF00},     // green stays
        {0xFF0000, 0xFF, 0xFF0000FF},     // pure blue
        {0x123456, 0x7F, 0x7F563412},     // red and blue swap places
        {0xAB010203, 0x10, 0x10030201},   // the stored top byte never leaks into alpha
        {0xFFFFFF, 0xFF, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colorref);
        MediaColor color(c.colorref);
        EXPECT_EQ(color.ToD3DColor(c.alpha), c.expected);
        // The static function has to give what the member gives for the same input.
        EXPECT_EQ(MediaColor::ColorRefToD3DColor(c.colorref, c.alpha), c.expected);
    }
}

TEST(MediaColorTest, ChannelsVectorDefaultAndTransparency) {
    // Read from the low byte up: red FF, green 00, blue 33.
    MediaColor color(0x3300FF);
    EXPECT_EQ(color.Red(), 0xFF);
    EXPECT_EQ(color.Green(), 0x00);
    EXPECT_EQ(color.Blue(), 0x33);
    const D3DXVECTOR3 v = color.ToVector();
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
    // Each channel is divided by 255, so 0x33, which is 51, becomes 0.2.
    EXPECT_FLOAT_EQ(v.z, 0x33 / 255.0f);

    MediaColor white;
    EXPECT_EQ(white.Value(), 0xFFFFFFul);
    UINTSclaleTo<unsigned char> transparency(50, kTransparencyScale, kTransparencyOffset);
    // 50 percent gives alpha 127, which is 0x7F in the top byte.
    EXPECT_EQ(ColorWithTransparency(white, transparency), 0x7FFFFFFFu);
    UINTSclaleTo<unsigned char> opaque(0, kTransparencyScale, kTransparencyOffset);
    EXPECT_EQ(ColorWithTransparency(color, opaque), 0xFFFF0033u);
}

// The direction is in degrees and may exceed a full turn: 450 gives the same vector as 90.
struct SectorCase {
    unsigned int direction;
    float x, y;
};

TEST(MediaSectorTest, ZeroSpreadDirectionsTable) {
    // Angles turn the other way round: direction 90 points to −y, up on a y-down picture.
    const SectorCase cases[] = {
        {0, 1.0f, 0.0f}, {90, 0.0f, -1.0f}, {180, -1.0f, 0.0f}, {270, 0.0f, 1.0f},
        {45, 0.70710677f, -0.70710677f}, {360, 1.0f, 0.0f}, {450, 0.0f, -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        // A spread of 0 removes the random part, leaving the cosine and sine of 360 − direction.
        // For 45 that is 315°, so x is 0.707 and y is −0.707.
        MediaSector sector(c.direction, 0);
        const D3DXVECTOR3 v = sector.RandomDirection();
        EXPECT_NEAR(v.x, c.x, 1e-5f);
        EXPECT_NEAR(v.y, c.y, 1e-5f);
        EXPECT_EQ(v.z, 0.0f);
    }
}

TEST(MediaSectorTest, EveryDrawTakesExactlyOneRandomNumber) {
    MediaSector sector(90, 0);
    // Notes the second number after seed 7. If one RandomDirection call after reseeding leaves
    // exactly that number next, it used one draw, even though a spread of 0 has no need of it.
    std::srand(7);
    std::rand();
    const int second = std::rand();
    std::srand(7);
    sector.RandomDirection();
    EXPECT_EQ(std::rand(), second);
}

TEST(MediaSectorTest, SpreadDrawsFollowTheRandomRange) {
    MediaSector sector(90, 30);
    std::srand(11);
    std::vector<int> draws;
    // The draws are recorded first and the seed is then repeated, so RandomDirection meets the
    // same sequence and each result can be recomputed from its draw.
    for (int i = 0; i < 200; ++i) draws.push_back(std::rand());
    std::srand(11);
    // Both must become true, or the spread would reach to one side of the centre only.
    bool left = false, right = false;
    for (int r : draws) {
        const D3DXVECTOR3 v = sector.RandomDirection();
        // Maps 0 to −30 and 32767 to +30. This relies on RAND_MAX being 32767, as in the Microsoft
        // C runtime; a larger draw would leave the range.
        const float u = -30.0f + r / 32767.0f * 60.0f;
        // With u = 0 this is 270°, the vector (0, −1).
        const float a = (360.0f - (90.0f + u)) * 3.1415927f / 180.0f;
        ASSERT_NEAR(v.x, std::cos(a), 1e-6f);
        ASSERT_NEAR(v.y, std::sin(a), 1e-6f);
        ASSERT_NEAR(std::hypot(v.x, v.y), 1.0f, 1e-6f);
        // Within 30° of straight up (−y).
        ASSERT_LE(v.y, -std::cos(30.0f * 3.1415927f / 180.0f) + 1e-6f);
        (v.x < 0 ? left : right) = true;
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
}

// The expected first axis is (ax, ay) and the second is (bx, by).
struct DirectionCase {
    unsigned int degrees;
    float ax, ay, bx, by;
};

TEST(MediaDirectionTest, AxesTable) {
    const DirectionCase cases[] = {
        {0, 1, 0, 0, 1}, {90, 0, 1, -1, 0}, {180, -1, 0, 0, -1}, {270, 0, -1, 1, 0}, {360, 1, 0, 0, 1},
        {45, 0.70710677f, 0.70710677f, -0.70710677f, 0.70710677f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        // Unlike the sector, the angle turns towards +y here: 90 gives the first axis (0, 1). The
        // second axis is the first turned by another 90°, which makes (−1, 0).
        MediaDirection direction(c.degrees);
        const D3DXVECTOR4 a = direction.FirstAxis(), b = direction.SecondAxis();
        EXPECT_NEAR(a.x, c.ax, 1e-5f);
        EXPECT_NEAR(a.y, c.ay, 1e-5f);
        EXPECT_EQ(a.z, 0.0f);
        EXPECT_EQ(a.w, 0.0f);
        EXPECT_NEAR(b.x, c.bx, 1e-5f);
        EXPECT_NEAR(b.y, c.by, 1e-5f);
        EXPECT_EQ(b.z, 0.0f);
        EXPECT_EQ(b.w, 0.0f);
    }
}

TEST(MediaDirectionTest, AxesFollowAStoredValueAndCopies) {
    MediaDirection direction(0);
    // Store does not notify, so the axes must not depend on a notification to follow the value.
    direction.Store(90);
    EXPECT_NEAR(direction.FirstAxis().y, 1.0f, 1e-6f);
    MediaDirection copy(direction);
    EXPECT_NEAR(copy.SecondAxis().x, -1.0f, 1e-6f);
}

struct ContainsCase {
    float x, y;
    bool inside;
};

TEST(MediaRectangleTest, ContainsTable) {
    // Both x bounds come first, then both y bounds; Contains ignores the last two values.
    MediaRectangle picture(0, 2000, 0, 1200, 5000, -5000);
    const ContainsCase cases[] = {
        {0, 0, true}, {2000, 1200, true}, {1000, 600, true}, {0, 1200, true}, {2000, 0, true},
        {-0.01f, 0, false}, {2000.01f, 5, false}, {5, -0.5f, false}, {1000, 1200.01f, false},
        {5000, -5000, false},  // the further values are not a point of the rectangle
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(picture.Contains(c.x, c.y), c.inside);
    }
    MediaRectangle inverted(100, 50, 0, 10);
    // The bounds are taken as given, not swapped: no x is at once at least 100 and at most 50, so
    // the rectangle is empty.
    EXPECT_FALSE(inverted.Contains(75, 5));
    MediaRectangle point(7, 7, 9, 9);
    // Edges count as inside, so a rectangle of no size still holds its one point.
    EXPECT_TRUE(point.Contains(7, 9));
}

TEST(MediaRectangleTest, EdgesAreParametersThatNotify) {
    MediaRectangle area;
    int changes = 0;
    struct Counter {
        int* changes;
        void Changed() { ++*changes; }
    } counter{&changes};
    ControlBindings<Counter> bindings(&counter);
    bindings.Bind(area.left, &Counter::Changed);
    bindings.Bind(area.bottom, &Counter::Changed);
    area.left.Set(10);
    // Not bound, so it adds nothing to the count. It is needed for the last check, where left and
    // right both being 10 leaves x = 10 as the only match.
    area.right.Set(10);
    area.bottom.Set(3);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(area.Contains(10, 0));
}

TEST(MediaQuadTest, CornersStartAtTheOrigin) {
    MediaQuad quad;
    for (const auto& corner : quad.corners) {
        EXPECT_EQ(corner.Value().x, 0.0f);
        EXPECT_EQ(corner.Value().y, 0.0f);
        EXPECT_EQ(corner.Value().z, 0.0f);
    }
    quad.corners[2].Set(D3DXVECTOR3(1, 2, 3));
    // The copy has to carry the corner's vector over and not start at the origin again.
    MediaQuad copy(quad);
    EXPECT_EQ(copy.corners[2].Value().z, 3.0f);
}

TEST(FontMediaParamTest, DefaultsAndNotification) {
    FontMediaParam font;
    EXPECT_EQ(font.Height(), 32);
    EXPECT_EQ(font.Weight(), 700);
    EXPECT_FALSE(font.Italic());
    EXPECT_EQ(font.Face(), L"Arial");

    int changes = 0;
    struct Counter {
        int* changes;
        void Changed() { ++*changes; }
    } counter{&changes};
    ControlBindings<Counter> bindings(&counter);
    bindings.Bind(font, &Counter::Changed);
    // Setting an equal description is silent, so the comparison goes by content.
    font.Set(font.Value());
    EXPECT_EQ(changes, 0);
    FontDescription bold = font.Value();
    bold.italic = 5;  // any non-zero value means italic
    font.Set(bold);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(font.Italic());
    FontMediaParam copy(font);
    EXPECT_EQ(copy.Value(), font.Value());
    // The copy takes the description but no observers. The empty list also shows that this
    // parameter has no undo control.
    EXPECT_TRUE(copy.Controls().empty());
}

}  // namespace
