// The water ring layer: its stored form, the values derived from its parameters, the surface's
// grid, strip order, ring propagation and drop clock, and the water drawn on a real device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/ReaderRegistry.h"
#include "layers/WaterRingLight.h"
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

// The bytes are laid down field by field instead of by the layer's own writer, so a change in the
// stored order shows up here even if writing and reading change together.
TEST(WaterRingStream, RecordsOfBothVersionsByHand) {
    HandBytes base;
    // The base class has a record of its own, with its own header and version. It is appended
    // after the ring's fields, and its link stamp 8 is read back below to show that the reader
    // reached the end in step.
    base.Header(L"DS_2D_Light", 2).Link(L"C:\\pictures\\pond.jpg", 8);
    HandBytes current;
    current.Header(L"DS_WaterRingLight", 2);
    // Most fields get values different from one another, so two fields read in swapped order fail
    // the checks below.
    current.U32(10).U32(20).U32(30).U32(40).U32(60).U32(70);  // speed, aspect, density, strength, damping, depth
    current.U32(120).U32(45).U32(100);                         // drop rate, specular level, power
    current.I32(1).Append(base);
    auto ring = ReadLayerAs<DS_WaterRingLight>(current);
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->WaveSpeed().Value(), 10u);
    EXPECT_EQ(ring->GridAspect().Value(), 20u);
    EXPECT_EQ(ring->GridDensity().Value(), 30u);
    EXPECT_EQ(ring->DropStrength().Value(), 40u);
    EXPECT_EQ(ring->Damping().Value(), 60u);
    EXPECT_EQ(ring->RefractionDepth().Value(), 70u);
    // The stored numbers are percent-like settings and Output() is the scaled value: rate 120
    // becomes 2.0 drops a second, level 45 becomes 0.45 and power 100 becomes 80.
    EXPECT_FLOAT_EQ(ring->DropRate().Output(), 2.0f);
    EXPECT_FLOAT_EQ(ring->SpecularLevel().Output(), 0.45f);
    EXPECT_NEAR(ring->SpecularPower().Output(), 80.0f, 1e-4f);
    EXPECT_EQ(ring->SceneMode().Value(), 1);
    EXPECT_TRUE(ring->WantsScenePass());
    EXPECT_EQ(ring->PictureLink().Stamp(), 8);
    EXPECT_TRUE(gwtest::RoundTrips(*ring, kReadLayer));

    // Version 1 kept only the mode.
    HandBytes old;
    // In this version the mode follows the header at once and the base record comes right after
    // it. The other parameters are absent from the bytes and must come out at their defaults, such
    // as drop strength 50 and a drop rate output of about 0.5.
    old.Header(L"DS_WaterRingLight", 1).I32(0).Append(base);
    auto first = ReadLayerAs<DS_WaterRingLight>(old);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->DropStrength().Value(), 50u);
    EXPECT_FLOAT_EQ(first->DropRate().Output(), 0.50000006f);
    EXPECT_EQ(first->SceneMode().Value(), 0);
    EXPECT_FALSE(first->WantsScenePass());
    EXPECT_TRUE(gwtest::RoundTrips(*first, kReadLayer));
}

// One value is fed to all six parameters and the derived factors are compared. The table follows
// step = 1 + v / 50, aspect = 1 + v / 100, strength = 0.1 + 0.007 v and depth = v / 100. For v =
// 20 that gives 1.4, 1.2, 0.24 and 0.2.
TEST(WaterRingValues, DerivedFromTheParameters) {
    struct Case {
        unsigned value;
        float step, aspect, strength, damping, depth;
    };
    // Damping is not one straight line: from 0 to 50 it climbs by 0.09, but from 50 to 100 only by
    // 0.009, so it stays below 1.
    const Case cases[] = {
        {0, 1.0f, 1.0f, 0.1f, 0.9f, 0.0f},
        {20, 1.4f, 1.2f, 0.24f, 0.936f, 0.2f},
        {50, 2.0f, 1.5f, 0.45f, 0.99f, 0.5f},
        {100, 3.0f, 2.0f, 0.8f, 0.999f, 1.0f},
        // Damping beyond 100 would make the surface gain energy: it stays at its largest.
        {400, 9.0f, 5.0f, 2.9f, 0.999f, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        DS_WaterRingLight ring;
        ring.WaveSpeed().Set(c.value);
        ring.GridAspect().Set(c.value);
        ring.GridDensity().Set(c.value);
        ring.DropStrength().Set(c.value);
        ring.Damping().Set(c.value);
        ring.RefractionDepth().Set(c.value);
        EXPECT_NEAR(ring.StepFactor(), c.step, 1e-5f);
        EXPECT_NEAR(ring.AspectFactor(), c.aspect, 1e-5f);
        // Density is scaled by the same rule as aspect, so it is checked against the same column
        // of the table.
        EXPECT_NEAR(ring.DensityFactor(), c.aspect, 1e-5f);
        EXPECT_NEAR(ring.SurfaceDropStrength(), c.strength, 1e-5f);
        EXPECT_NEAR(ring.SurfaceDamping(), c.damping, 1e-5f);
        EXPECT_NEAR(ring.SurfaceRefractionDepth(), c.depth, 1e-5f);
    }
}

TEST(WaterSurfaceGrid, SizesForPicturesAndParameters) {
    struct Case {
        const char* what;
        float width, depth, aspect, density;
        uint32_t columns, rows;
    };
    // With both factors at 1 the rows follow the picture's shape: 128 × 30 / 40 = 96. For 300 × 30
    // the result 12.8 becomes 12, and for 30000 × 30 the result 0.128 is raised to 4.
    const Case cases[] = {
        {"4:3 picture, defaults", 40.0f, 30.0f, 1.0f, 1.0f, 128, 96},
        {"square, density and aspect 100: limited to 65536 nodes", 30.0f, 30.0f, 2.0f, 2.0f, 128, 512},
        {"wide picture", 300.0f, 30.0f, 1.0f, 1.0f, 128, 12},
        {"far too wide: the smallest grid of rows", 30000.0f, 30.0f, 1.0f, 1.0f, 128, 4},
        {"odd sides are made even", 30.0f, 30.0f, 1.0f, 1.01f, 128, 128},
        {"a picture without size counts as square", 0.0f, 0.0f, 1.0f, 1.0f, 128, 128},
        {"huge density", 30.0f, 30.0f, 1.0f, 1e6f, 4, 16384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WaterSurface surface;
        // A null device is enough here, because the grid's size and its nodes are worked out
        // without any drawing buffers.
        surface.ResizeGrid(nullptr, c.width, c.depth, c.aspect, c.density);
        EXPECT_EQ(surface.Columns(), c.columns);
        EXPECT_EQ(surface.Rows(), c.rows);
        EXPECT_EQ(surface.NodeCount(), c.columns * c.rows);
        EXPECT_EQ(surface.IndexCount(), 2 * c.columns * c.rows);
        // Indices are 16 bits wide, so 65535 is the highest node they can name. A grid above 65536
        // nodes could not be drawn with them.
        EXPECT_LE(surface.NodeCount(), WaterSurface::kMaxNodes);
    }
}

TEST(WaterSurfaceGrid, SpiralStripOrder) {
    // Nodes are numbered row × columns + column. Each pair is an outer node and its inner
    // neighbour: 0-4 to 3-7 along the first row, 7-6 to 15-14 down the last column, then back
    // along the last row and up the first column, and so on inward. A corner node such as 7 is
    // repeated, which gives triangles without area where the strip turns.
    const std::vector<uint16_t> expected = {0,  4,  1, 5, 2, 6, 3, 7,  7,  6, 11, 10, 15, 14, 14, 10,
                                            13, 9, 12, 8, 8, 9, 4, 5,  5,  9, 6,  10, 10, 9,  9,  5};
    EXPECT_EQ(WaterSurface::SpiralIndices(4, 4), expected);
    // Every node of a full-size grid is reached, nothing lies past the last node, and the
    // pairs are always neighbours.
    for (const auto& [columns, rows] : {std::pair{128u, 96u}, std::pair{6u, 4u}, std::pair{128u, 512u}}) {
        SCOPED_TRACE(testing::Message() << columns << " x " << rows);
        const auto indices = WaterSurface::SpiralIndices(columns, rows);
        ASSERT_EQ(indices.size(), 2u * columns * rows);
        // The set drops repeats, so its size is the number of different nodes reached. For 128 ×
        // 512 that is all 65536 values a uint16_t can hold.
        std::set<uint16_t> reached(indices.begin(), indices.end());
        EXPECT_EQ(reached.size(), static_cast<size_t>(columns) * rows);
        for (size_t i = 0; i + 1 < indices.size(); i += 2) {
            const int r1 = indices[i] / columns, c1 = indices[i] % columns;
            const int r2 = indices[i + 1] / columns, c2 = indices[i + 1] % columns;
            // Row and column differences are added, so a diagonal pair counts 2 and fails. The
            // assertion ends the test at the first bad pair instead of reporting thousands.
            ASSERT_LE(std::abs(r1 - r2) + std::abs(c1 - c2), 1) << "pair " << i / 2;
        }
    }
}

// The distance from the drop of the node moved furthest from rest.
float WavefrontRadius(const WaterSurface& surface, uint32_t row, uint32_t column) {
    // A surface with all heights at 0 gives radius 0, since nothing ever exceeds the starting
    // best.
    float best = 0.0f, radius = 0.0f;
    for (uint32_t r = 0; r < surface.Rows(); ++r) {
        for (uint32_t c = 0; c < surface.Columns(); ++c) {
            const float h = std::fabs(surface.NodeAt(r, c).height);
            // Troughs count like crests because the height's size is compared. Among equal nodes
            // the first in row order wins, which is harmless for a ring, where they lie equally
            // far from the drop.
            if (h > best) {
                best = h;
                // The cast comes before the subtraction so that it is done in float. With r = 60
                // and row = 64 it gives -4, where unsigned arithmetic would wrap to a huge number.
                radius = std::hypot(static_cast<float>(r) - row, static_cast<float>(c) - column);
            }
        }
    }
    return radius;
}

TEST(WaterSurfaceRings, TheWavefrontMovesOutwardAndTheFrameStaysFlat) {
    WaterSurface surface;
    surface.ResizeGrid(nullptr, 30.0f, 30.0f, 1.0f, 1.0f);  // 128 x 128
    surface.AddDropAt(64, 64);
    struct Moment {
        int frames;
        float minRadius, maxRadius;
    };
    // Four sub-steps a frame; the crest travels about one node per frame.
    const Moment moments[] = {{2, 1.0f, 5.0f}, {5, 3.0f, 8.0f}, {10, 7.0f, 14.0f}, {15, 11.0f, 20.0f}};
    float previous = 0.0f;
    int frames = 0;
    for (const Moment& m : moments) {
        // The surface is carried on from the previous moment: 2 steps, then 3, 5 and 5 more, 15 in
        // all.
        while (frames < m.frames) {
            surface.Step();
            ++frames;
        }
        const float radius = WavefrontRadius(surface, 64, 64);
        EXPECT_GT(radius, previous) << "after " << m.frames << " frames";
        EXPECT_GE(radius, m.minRadius) << "after " << m.frames << " frames";
        EXPECT_LE(radius, m.maxRadius) << "after " << m.frames << " frames";
        previous = radius;
        // The frame is held at rest: each sub-step only takes the surface's mean off it.
        for (uint32_t i = 0; i < surface.Columns(); ++i) {
            // One index serves all four edges only because this grid is square, with 127 as its
            // last row and column.
            for (const auto& [r, c] : {std::pair{0u, i}, std::pair{127u, i}, std::pair{i, 0u}, std::pair{i, 127u}}) {
                ASSERT_EQ(surface.NodeAt(r, c).height, -surface.Mean());
                ASSERT_EQ(surface.NodeAt(r, c).velocity, 0.0f);
            }
        }
    }
    // Symmetry of the rings about the drop.
    const float right = surface.NodeAt(64, 64 + 20).height;
    EXPECT_NEAR(surface.NodeAt(64, 64 - 20).height, right, 1e-4f);
    EXPECT_NEAR(surface.NodeAt(64 + 20, 64).height, right, 1e-4f);
    // Drops on the frame are ignored: nothing could move there.
    WaterSurface still;
    still.ResizeGrid(nullptr, 30.0f, 30.0f, 1.0f, 1.0f);
    still.AddDropAt(0, 10);
    still.AddDropAt(10, 127);
    still.Step();
    // A drop that had been accepted would have set nodes moving during the step, so a velocity of
    // exactly 0 everywhere shows that both were dropped.
    for (const auto& node : still.Nodes()) ASSERT_EQ(node.velocity, 0.0f);
}

TEST(WaterSurfaceRings, RefractionTable) {
    const auto& table = WaterSurface::SharedRefractionTable();
    for (int i : {0, 1, 128, 255}) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(table[i].m, -1.0f / 1.333f, 1e-5f);
        // The alpha falls with the cube of 255 - i: entry 0 gives 16581375 / 65536 = 253, entry
        // 128 gives 2048383 / 65536 = 31 and entry 255 gives 0. The lower 24 bits stay 0.
        const uint32_t cube = static_cast<uint32_t>((255 - i) * (255 - i) * (255 - i));
        EXPECT_EQ(table[i].colour >> 24, cube / 65536);
        EXPECT_EQ(table[i].colour & 0x00FFFFFFu, 0u);
    }
    // Straight down: the refracted ray stays vertical (k + 1 = 1 ÷ |m| for a cosine of 1).
    EXPECT_NEAR(table[255].k, 1.333f - 255.0f / 256.0f, 4e-3f);
    // At the other end the cosine is 0, a grazing ray, and the formula gives about 0.8814.
    EXPECT_NEAR(table[0].k, 1.333f * std::sqrt(1.0f - 1.0f / (1.333f * 1.333f)), 1e-4f);
}

TEST(WaterRingClock, DropsFallAtTheRateAndABackwardClockRestartsIt) {
    DS_WaterRingLight ring;  // rate 30: one drop in 1.9999998 s
    struct Tick {
        float t;
        float lastDrop;
    };
    // At 3.5 only 1.49 s have passed since the drop at 2.01, so none falls. Then 1.0 lies before
    // that drop, so counting restarts from 1.0: 2.9 is still too early and 3.1, after 2.1 s,
    // brings the next one.
    const Tick ticks[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.99f, 0.0f}, {2.0f, 0.0f}, {2.01f, 2.01f},
                          {3.5f, 2.01f}, {1.0f, 1.0f}, {2.9f, 1.0f}, {3.1f, 3.1f}};
    for (const Tick& tick : ticks) {
        ring.AdvanceFrame(tick.t);
        EXPECT_FLOAT_EQ(ring.LastDropTime(), tick.lastDrop) << "at " << tick.t;
    }
    DS_WaterRingLight dry;
    // A rate of 0 means no drops at all, however long the clock runs, so the last drop time keeps
    // its starting value.
    dry.DropRate().Set(0);
    for (float t : {1.0f, 100.0f, 10000.0f}) dry.AdvanceFrame(t);
    EXPECT_FLOAT_EQ(dry.LastDropTime(), 0.0f);
}

// A fine checkerboard, 400 × 300, so that bent texture coordinates show.
uint32_t Checks(UINT x, UINT y) { return ((x / 8 + y / 8) % 2) ? 0xFFF0F0F0u : 0xFF203070u; }

// Shared set-up for the pixel tests: a ring whose drops and highlights are under the test's
// control, and a measure of how far from the centre a frame has changed.
class WaterRingOnDevice : public VariantOnDevice {
protected:
    std::unique_ptr<DS_WaterRingLight> MakeRing(int32_t mode, const LinkKey& picture) {
        auto ring = std::make_unique<DS_WaterRingLight>();
        ring->SceneMode().Set(mode);
        ring->DropRate().Set(0);  // drops only where the test puts them
        // Highlights would change pixel colours by themselves, and the tests compare those with
        // the bare picture.
        ring->SpecularLevel().Set(0);
        Activate(*ring, picture);
        // At rest, without the drop every new grid starts with.
        WaterSurface& surface = ring->Surface();
        // This has to follow Activate, which gives the surface its size. Passing the surface's own
        // width and depth back keeps that size while the nodes are set to rest again.
        surface.ResizeGrid(Device(), surface.Width(), surface.Depth(), 1.0f, 1.0f);
        return ring;
    }
    // Mean distance from the screen centre of the pixels that differ from `rest`.
    double MeanChangedRadius(const std::vector<uint32_t>& rest, const std::vector<uint32_t>& frame, size_t& changed) {
        double sum = 0.0;
        changed = 0;
        // Every second pixel in both directions is enough for a mean and quarters the work.
        for (UINT y = 0; y < kHeight; y += 2) {
            for (UINT x = 0; x < kWidth; x += 2) {
                if (gwtest::ColorNear(Pixel(rest, x, y), Pixel(frame, x, y), 40)) continue;
                sum += std::hypot(static_cast<double>(x) - 400.0, static_cast<double>(y) - 300.0);
                ++changed;
            }
        }
        // With no changed pixel the division would be 0 / 0, so 0 is returned and the caller
        // checks the count.
        return changed ? sum / changed : 0.0;
    }
};

TEST_F(WaterRingOnDevice, AtRestTheWaterShowsThePictureAndARingMovesOutward) {
    const LinkKey picture = Embed(L"C:\\pictures\\checks.png", 400, 300, Checks);
    auto ring = MakeRing(0, picture);
    EXPECT_EQ(ring->Surface().Columns(), 128u);
    EXPECT_EQ(ring->Surface().Rows(), 96u);
    ring->AdvanceFrame(0.1f);
    const auto rest = DrawFrame(*ring, {}, L"water_rest.png");
    // The water fills the screen with the picture (refraction at rest shrinks it by 1 %).
    int matching = 0, probes = 0;
    for (UINT y = 20; y < kHeight; y += 40) {
        for (UINT x = 20; x < kWidth; x += 40) {
            // This predicts which picture pixel lies under a screen pixel. For x = 20 of 800:
            // (0.025 - 0.5) × 0.99 + 0.5 = 0.02975, which is picture column 11.
            const float u = (static_cast<float>(x) / kWidth - 0.5f) * 0.99f + 0.5f;
            const float v = (static_cast<float>(y) / kHeight - 0.5f) * 0.99f + 0.5f;
            const UINT px = static_cast<UINT>(u * 400), py = static_cast<UINT>(v * 300);
            // Away from the edges of the checks, where filtering blends.
            if (px % 8 < 2 || px % 8 > 5 || py % 8 < 2 || py % 8 > 5) continue;
            ++probes;
            matching += gwtest::ColorNear(Pixel(rest, x, y), Checks(px, py), 30);
        }
    }
    // Without this minimum, a run that skipped every probe would pass the next check as 0 >= 0.
    EXPECT_GT(probes, 40);
    EXPECT_GE(matching, probes * 9 / 10);

    // Row 48 of 96 and column 64 of 128 is the middle of the grid, which matches the screen centre
    // that the radius is measured from.
    ring->Surface().AddDropAt(48, 64);
    size_t changedEarly = 0, changedLate = 0;
    std::vector<uint32_t> early, late;
    // The clock moves 0.04 s a frame, so the two pictures are taken at 0.34 s and 0.82 s of the
    // same ring.
    for (int frame = 1; frame <= 18; ++frame) {
        ring->AdvanceFrame(0.1f + 0.04f * frame);
        if (frame == 6) early = DrawFrame(*ring, {}, L"water_ring_early.png");
        if (frame == 18) late = DrawFrame(*ring, {}, L"water_ring_late.png");
    }
    const double radiusEarly = MeanChangedRadius(rest, early, changedEarly);
    const double radiusLate = MeanChangedRadius(rest, late, changedLate);
    EXPECT_GT(changedEarly, 200u);
    EXPECT_GT(changedLate, 200u);
    EXPECT_GT(radiusLate, radiusEarly * 1.5) << radiusEarly << " then " << radiusLate;
    // The ring is centred on the drop: as much changes left of it as right of it.
    size_t left = 0, right = 0;
    for (UINT y = 0; y < kHeight; y += 2) {
        for (UINT x = 0; x < kWidth; x += 2) {
            if (gwtest::ColorNear(Pixel(rest, x, y), Pixel(late, x, y), 40)) continue;
            (x < 400 ? left : right) += 1;
        }
    }
    // The allowed difference is 30 % of all changed pixels: 600 against 400 passes, since 200 is
    // below 300.
    EXPECT_NEAR(static_cast<double>(left), static_cast<double>(right), 0.3 * (left + right));
}

TEST_F(WaterRingOnDevice, ObjectsDrawOverPictureModeAndThroughSceneMode) {
    const LinkKey picture = Embed(L"C:\\pictures\\checks.png", 400, 300, Checks);
    // Mode 0 must run first: its mask of red pixels is what mode 1 is compared with. While it is
    // empty, no comparison is made.
    std::vector<bool> squareOverWater;
    for (int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        auto ring = MakeRing(mode, picture);
        // A red square over the drop: picture (180, 130)-(220, 170), screen (360, 260)-(440, 340).
        const auto objects = Objects({new Test_RectConstructor(0xFFFF0000, 180, 130, 220, 170)});
        ring->Surface().AddDropAt(48, 64);
        for (int frame = 1; frame <= 8; ++frame) ring->AdvanceFrame(0.04f * frame);
        const auto pixels = DrawFrame(*ring, objects, L"water_object_mode" + std::to_wstring(mode) + L".png");
        size_t red = 0, redOutside = 0, reshaped = 0;
        std::vector<bool> square;
        for (UINT y = 200; y < 400; ++y) {
            for (UINT x = 300; x < 500; ++x) {
                const uint32_t p = Pixel(pixels, x, y);
                const bool isRed = gwtest::Red(p) > 200 && gwtest::Green(p) < 60 && gwtest::Blue(p) < 60;
                square.push_back(isRed);
                // The pixel was just appended, so size() - 1 is its place. Both modes scan the
                // window in the same order, so the places match.
                if (!squareOverWater.empty()) reshaped += squareOverWater[square.size() - 1] != isRed;
                // The square covers 80 × 80 pixels on the screen, and this box leaves 2 more on
                // each side for soft edges.
                const bool inside = x >= 358 && x < 442 && y >= 258 && y < 342;
                red += isRed && inside;
                redOutside += isRed && !inside;
            }
        }
        if (mode == 0) {
            // Over the water: the square stays whole and exact.
            EXPECT_GE(red, 80u * 80u);
            // An exact square has 6400 red pixels, and the upper limit of 6724 allows for one
            // extra pixel along each side.
            EXPECT_LE(red, 82u * 82u);
            EXPECT_EQ(redOutside, 0u);
            squareOverWater = square;
        } else {
            // Under the water: it is there, but the ring bends its edges.
            EXPECT_GT(red, 80u * 80u / 2);
            EXPECT_GT(reshaped, 100u);
        }
    }
}

TEST_F(WaterRingOnDevice, AResetKeepsItDrawingInBothModes) {
    const LinkKey picture = Embed(L"C:\\pictures\\checks.png", 400, 300, Checks);
    for (int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        auto ring = MakeRing(mode, picture);
        ring->AdvanceFrame(0.1f);
        const auto before = DrawFrame(*ring);
        ResetDevice(*ring);
        EXPECT_TRUE(ring->Surface().HasBuffers());
        // The reset restarts the water at rest with one drop: level it again to compare.
        WaterSurface& surface = ring->Surface();
        surface.ResizeGrid(Device(), surface.Width(), surface.Depth(), 1.0f, 1.0f);
        // The time is later than the 0.1 s used before the reset, so the clock does not run
        // backward.
        ring->AdvanceFrame(0.2f);
        const auto after = DrawFrame(*ring, {}, L"water_after_reset_mode" + std::to_wstring(mode) + L".png");
        size_t differing = 0;
        for (size_t i = 0; i < before.size(); i += 7) differing += !gwtest::ColorNear(before[i], after[i], 12);
        // Every seventh pixel is compared and fewer than 1 % of those may differ. For 800 × 600
        // pixels that is fewer than 685 of about 68571.
        EXPECT_LT(differing, before.size() / 7 / 100);
    }
}

TEST_F(WaterRingOnDevice, CrossFadeToAPlainSlide) {
    // A picture of one colour looks the same however the water bends it, so drops may fall freely
    // here and the centre colour still depends only on the fade.
    const LinkKey picture = Embed(L"C:\\pictures\\warm.png", 400, 300, [](UINT, UINT) { return 0xFFC08040u; });
    for (int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        auto ring = std::make_shared<DS_WaterRingLight>();
        ring->SceneMode().Set(mode);
        ring->SpecularLevel().Set(0);
        const auto m = CrossFade(ring, picture, 0x00FF00, L"water_mode" + std::to_wstring(mode));
        EXPECT_TRUE(gwtest::ColorNear(m.displayCentre, 0xFFC08040u, 8));
        EXPECT_TRUE(gwtest::ColorNear(m.halfCentre, Halved(0xFFC08040u), 8));
        // The picture's own red is 0xC0 = 192, so a value above 200 must come from something drawn
        // besides it.
        EXPECT_GT(gwtest::Red(m.displaySquare), 200);
        // The screen is black at the boundary, between the ring fading out and the plain slide in
        // 0x00FF00 appearing.
        EXPECT_TRUE(gwtest::ColorNear(m.boundaryCentre, 0xFF000000u, 6));
        EXPECT_TRUE(gwtest::ColorNear(m.plainCentre, 0xFF00FF00u, 6));
    }
}

}  // namespace

namespace {

TEST_F(WaterRingOnDevice, DrawsInEveryPicturePosition) {
    // A picture of other proportions than the screen, so that the positions differ.
    const LinkKey picture = Embed(L"C:\\pictures\\wide.png", 512, 320, Checks);
    for (int32_t mode : {0, 1}) {
        for (int32_t position : {kStretch, kFit, kFill}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", position " << position);
            // The ring is made directly, as MakeRing takes no position and turns the drops off.
            auto ring = std::make_unique<DS_WaterRingLight>();
            ring->SceneMode().Set(mode);
            Activate(*ring, picture, position);
            // At the default rate a drop is due about every 2 s, so the jumps to 5 s and 20 s
            // bring drops and the water is drawn while moving.
            for (float t : {0.5f, 5.0f, 20.0f}) ring->AdvanceFrame(t);
            const auto pixels = DrawFrame(*ring, {}, L"water_position_mode" + std::to_wstring(mode) + L"_" +
                                                        std::to_wstring(position) + L".png");
            size_t lit = 0;
            for (UINT y = 150; y < 450; y += 5)
                for (UINT x = 200; x < 600; x += 5) lit += (Pixel(pixels, x, y) & 0x00FFFFFFu) != 0;
            // The loops take 60 × 80 = 4800 samples. Neither colour of the checks is black, so a
            // black sample means nothing was drawn there, and more than five in six must be lit.
            EXPECT_GT(lit, 4000u) << "the water is not drawn";
        }
    }
}

}  // namespace
