// The underwater and lake layers: their stored forms (records written out by hand, round
// trips), the lake's geometry for given horizons, and both drawn on a real device.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/ReaderRegistry.h"
#include "layers/FakeLake2D.h"
#include "layers/FakeUndervater.h"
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

// The nested base layer of every record below: version 2, a picture link.
HandBytes BaseLayer() {
    HandBytes b;
    return b.Header(L"DS_2D_Light", 2).Link(L"C:\\pictures\\bay.jpg", 31);
}

// A complete underwater effect: amplitude 100, wavelength 25, effect base with speed 12.
HandBytes UnderwaterRecord() {
    HandBytes b;
    b.Header(L"DS_UnderwaterFX", 1).U32(100).U32(25);
    b.Header(L"DS_FX_Constructor", 3).U32(12).U32(0).Str(L"{00000000-0000-0000-0000-000000000000}").Str(L"").Byte(1);
    b.Link(L"common_res.dll", 88).U32(50);
    for (int i = 0; i < 12; ++i) b.F32(0.0f);
    b.U32(0);
    return b.Header(L"DS_ABObj_Constructor", 1).Str(L"wobble");
}

TEST(UnderwaterLayerStream, RecordsOfBothVersionsByHand) {
    struct Case {
        int32_t version;
        uint32_t speed;
        float amplitude;
    };
    const Case cases[] = {
        // The first layout kept a speed of twice the effect's scale.
        {1, 25, 0.00625f},
        {2, 12, 0.0125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        HandBytes record;
        record.Header(L"FakeUndervater", c.version);
        if (c.version == 1) {
            record.U32(51);
        } else {
            record.Append(UnderwaterRecord());
        }
        record.Append(BaseLayer());
        auto layer = ReadLayerAs<FakeUndervater>(record);
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->UnderwaterEffect().Speed().Value(), c.speed);
        EXPECT_FLOAT_EQ(layer->UnderwaterEffect().Amplitude().Output(), c.amplitude);
        EXPECT_EQ(layer->PictureLink().Path(), L"C:\\pictures\\bay.jpg");
        EXPECT_TRUE(layer->WantsScenePass());
        EXPECT_TRUE(gwtest::RoundTrips(*layer, kReadLayer));
    }
    // The writer stores the current layout: the effect as a complete section.
    FakeUndervater written;
    written.UnderwaterEffect().Wavelength().Set(25);
    const auto bytes = gwtest::WriteBytes(written);
    auto copy = ReadLayerAs<FakeUndervater>([&] {
        HandBytes b;
        for (uint8_t byte : bytes) b.Byte(byte);
        return b;
    }());
    ASSERT_TRUE(copy);
    EXPECT_FLOAT_EQ(copy->UnderwaterEffect().Wavelength().Output(), 0.051f);
}

HandBytes LakeRecord(int32_t version) {
    HandBytes b;
    b.Header(L"FakeLake2D", version);
    if (version >= 2) {
        b.U32(150).U32(40).U32(60).U32(70).U32(90).U32(20);  // tiling, speed, horizon, gradient, opacity, fade
        b.U32(33).U32(12).I32(2).I32(0x00336699);             // amplitude, band, reflection size, tint
    }
    b.Str(L"{12345678-9ABC-DEF0-1234-56789ABCDEF0}").Str(L"ripples").Byte(0);
    return b.Append(BaseLayer());
}

TEST(LakeLayerStream, RecordsOfBothVersionsByHand) {
    const GUID key = {0x12345678, 0x9ABC, 0xDEF0, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}};
    auto lake = ReadLayerAs<FakeLake2D>(LakeRecord(2));
    ASSERT_TRUE(lake);
    EXPECT_FLOAT_EQ(lake->BumpTiling().Output(), 1.5f);
    EXPECT_EQ(lake->RippleSpeed().Value(), 40u);
    EXPECT_FLOAT_EQ(lake->RippleSpeed().Output(), 0.8f);
    EXPECT_FLOAT_EQ(lake->Horizon().Output(), 0.2f);
    EXPECT_FLOAT_EQ(lake->GradientStrength().Output(), 0.7f);
    EXPECT_FLOAT_EQ(lake->TintOpacity().Output(), 0.72f);
    EXPECT_FLOAT_EQ(lake->TintFade().Output(), 0.2f);
    EXPECT_EQ(lake->NormalAmplitude().Value(), 33u);
    EXPECT_EQ(lake->HorizonBand().Value(), 12u);
    EXPECT_EQ(lake->ReflectionSize().Value(), 2);
    EXPECT_EQ(lake->ReflectionEdge(), 512u);
    EXPECT_EQ(lake->TintColour().Value(), 0x00336699u);
    EXPECT_TRUE(IsEqualGUID(lake->Key().Guid(), key));
    EXPECT_EQ(lake->Name(), L"ripples");
    EXPECT_EQ(lake->Flag(), 0);
    EXPECT_EQ(lake->PictureLink().Stamp(), 31);
    EXPECT_TRUE(gwtest::RoundTrips(*lake, kReadLayer));

    // Version 1 stored only the key, name and flag: every parameter keeps its default.
    auto old = ReadLayerAs<FakeLake2D>(LakeRecord(1));
    ASSERT_TRUE(old);
    EXPECT_FLOAT_EQ(old->Horizon().Output(), 0.375f);
    EXPECT_FLOAT_EQ(old->TintOpacity().Output(), 0.248f);
    EXPECT_EQ(old->HorizonBand().Value(), 7u);
    EXPECT_EQ(old->TintColour().Value(), 0x408000u);
    EXPECT_EQ(old->ReflectionEdge(), 256u);
    EXPECT_TRUE(IsEqualGUID(old->Key().Guid(), key));
    EXPECT_TRUE(gwtest::RoundTrips(*old, kReadLayer));
}

TEST(LakeGeometry, ReflectedBandForHorizons) {
    struct Case {
        float h;
        float height;                      // of the picture
        float horizonY, horizonV, bottomV;  // lake top edge, its v, v at the bottom
    };
    const Case cases[] = {
        {0.375f, 1000.0f, 625.0f, 0.625f, 0.25f},  // horizon 25
        {0.5f, 1000.0f, 500.0f, 0.5f, 0.0f},       // horizon 0: the whole upper half mirrored
        {0.2f, 600.0f, 480.0f, 0.8f, 0.6f},        // horizon 60
        {0.0f, 600.0f, 600.0f, 1.0f, 1.0f},        // horizon 100: no lake
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        const ScreenQuad quad = FakeLake2D::ReflectQuad(ScreenQuad::FromRect(0.0f, 0.0f, 800.0f, c.height), c.h);
        EXPECT_NEAR(quad.corners[1].y, c.horizonY, 1e-3f);
        EXPECT_NEAR(quad.corners[3].y, c.horizonY, 1e-3f);
        EXPECT_NEAR(quad.corners[0].y, c.height, 1e-3f);
        EXPECT_NEAR(quad.corners[2].y, c.height, 1e-3f);
        EXPECT_NEAR(quad.corners[1].v, c.horizonV, 1e-5f);
        EXPECT_NEAR(quad.corners[0].v, c.bottomV, 1e-5f);
        EXPECT_NEAR(quad.corners[2].v, c.bottomV, 1e-5f);
        EXPECT_FLOAT_EQ(quad.corners[0].x, 0.0f);
        EXPECT_FLOAT_EQ(quad.corners[2].x, 800.0f);
        EXPECT_FLOAT_EQ(quad.corners[2].u, 1.0f);
    }
}

TEST(LakeGeometry, BandAboveTheHorizon) {
    struct Case {
        float lakeHeight, pictureHeight;
        uint32_t band;
        float h;
        int32_t pixels;
    };
    const Case cases[] = {
        {375.0f, 1000.0f, 7, 0.375f, 7},  // the band is `band` pixels on a lake of h
        {500.0f, 1000.0f, 7, 0.5f, 7},
        {120.0f, 600.0f, 30, 0.2f, 30},
        {0.0f, 600.0f, 7, 0.0f, 0},       // no lake, no band
        {0.0f, 0.0f, 7, 0.375f, 0},       // no picture
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FakeLake2D::BandHeight(c.lakeHeight, c.pictureHeight, c.band, c.h), c.pixels)
            << c.lakeHeight << " / " << c.pictureHeight << " / " << c.h;
    }
}

TEST(LakeGeometry, HorizonAboveTheRangeLeavesNoLake) {
    FakeLake2D lake;
    const struct {
        unsigned horizon;
        float h;
    } cases[] = {{0, 0.5f}, {25, 0.375f}, {100, 0.0f}, {250, 0.0f}};
    for (const auto& c : cases) {
        lake.Horizon().Set(c.horizon);
        EXPECT_NEAR(lake.LakeFraction(), c.h, 1e-6f) << c.horizon;
    }
    for (int size : {-3, 0, 1, 4, 31}) {
        lake.ReflectionSize().Set(size);
        EXPECT_GE(lake.ReflectionEdge(), 128u) << size;
        EXPECT_LE(lake.ReflectionEdge(), 2048u) << size;
    }
}

// Three horizontal bands of a 400 × 300 picture, fitted at twice its size on the 800 × 600
// device: rows 0-99 red, 100-199 green, 200-299 blue.
uint32_t ThreeBands(UINT, UINT y) { return y < 100 ? 0xFFC02020u : y < 200 ? 0xFF20C020u : 0xFF2020C0u; }
uint32_t BandAt(float row) { return ThreeBands(0, static_cast<UINT>(row)) & 0x00FFFFFFu; }

class LakeOnDevice : public VariantOnDevice {
protected:
    // A flat bump map (offsets of 0) stored under the lake's key, so the mirror is exact.
    void StoreBumpMap(FakeLake2D& lake, const effecttest::PixelFunction& pixel) {
        const std::vector<uint8_t> png = effecttest::PngOf(Device(), 64, 64, pixel);
        wchar_t text[40] = {};
        StringFromGUID2(lake.Key().Guid(), text, 40);
        // The manager's table of per-object pictures, as a document stores it: the tables
        // before it empty, one entry.
        HandBytes body;
        body.I32(0).I32(0).I32(0).I32(1).Str(text).Str(L"ripples").Byte(1).I32(static_cast<int32_t>(png.size()));
        std::vector<uint8_t> bytes = body.Bytes();
        bytes.insert(bytes.end(), png.begin(), png.end());
        HandBytes name;
        name.Str(L"ripples.png");
        bytes.insert(bytes.end(), name.Bytes().begin(), name.Bytes().end());
        ResourceBuffer buffer(bytes.data(), bytes.size());
        DS_IOF_R<ResourceBuffer> stream(buffer);
        manager_->ReadBody(stream, 3);
    }
    static uint32_t Flat(UINT, UINT) { return 0xFF808080u; }
    // Seeded noise in red and green around the middle.
    static uint32_t Ripples(UINT x, UINT y) {
        const uint32_t hash = (x * 73856093u) ^ (y * 19349663u);
        return 0xFF000000u | ((40 + hash % 176) << 16) | ((40 + (hash >> 8) % 176) << 8) | 0x80;
    }
};

TEST_F(LakeOnDevice, TheMirrorLineIsWhereTheHorizonPutsIt) {
    const LinkKey picture = Embed(L"C:\\pictures\\bands.png", 400, 300, ThreeBands);
    struct Case {
        unsigned horizon;
        float line;  // picture row of the horizon
    };
    const Case cases[] = {{25, 187.5f}, {0, 150.0f}, {60, 240.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.horizon);
        FakeLake2D lake;
        lake.Horizon().Set(c.horizon);
        lake.TintOpacity().Set(0);  // no tint: the mirror shows the picture's own colours
        StoreBumpMap(lake, Flat);
        Activate(lake, picture);
        ASSERT_NE(lake.BumpMap(), nullptr);
        ASSERT_NE(lake.ReflectionTexture(), nullptr);
        const auto pixels = DrawFrame(lake, {}, L"lake_horizon_" + std::to_wstring(c.horizon) + L".png");
        int checked = 0;
        for (float row = 4.0f; row < 300.0f; row += 6.0f) {
            // Rows near a band edge or the horizon blend under filtering.
            const float source = row < c.line ? row : 2.0f * c.line - row;
            const float edges[] = {100.0f, 200.0f, c.line};
            bool nearEdge = false;
            for (float edge : edges) nearEdge = nearEdge || std::fabs(source - edge) < 5.0f || std::fabs(row - edge) < 5.0f;
            if (nearEdge) continue;
            const UINT y = static_cast<UINT>(row * 2.0f);
            const uint32_t seen = Pixel(pixels, 400, y);
            EXPECT_TRUE(gwtest::ColorNear(seen, 0xFF000000u | BandAt(source), 10))
                << "screen row " << y << " (picture row " << row << " shows row " << source << "): saw " << std::hex << seen;
            ++checked;
        }
        EXPECT_GT(checked, 30);
    }
}

TEST_F(LakeOnDevice, TintLiesOverTheLakeAndRipplesMoveWithTime) {
    const LinkKey picture = Embed(L"C:\\pictures\\grey.png", 400, 300, [](UINT, UINT) { return 0xFF808080u; });
    FakeLake2D lake;
    lake.TintColour().Set(0x0000FF);  // red, as 0x00BBGGRR
    lake.TintOpacity().Set(100);      // 0.8 at the bottom
    lake.TintFade().Set(100);         // nothing at the horizon
    StoreBumpMap(lake, Ripples);
    Activate(lake, picture);
    const auto first = DrawFrame(lake, {}, L"lake_tint_ripples.png");
    // Above the horizon the picture; at the bottom mostly tint; halfway down the lake between.
    EXPECT_TRUE(gwtest::ColorNear(Pixel(first, 400, 100), 0xFF808080u, 6));
    const uint32_t bottom = Pixel(first, 400, 598);
    EXPECT_GT(gwtest::Red(bottom), 210);
    EXPECT_LT(gwtest::Green(bottom), 60);
    const uint32_t middle = Pixel(first, 400, 487);
    EXPECT_GT(gwtest::Red(middle), 140);
    EXPECT_LT(gwtest::Red(middle), 215);

    // A picture with detail, so that moved ripples show: the lake changes, the sky does not.
    const LinkKey bands = Embed(L"C:\\pictures\\fine.png", 400, 300,
                                [](UINT x, UINT y) { return ((x / 4 + y / 4) % 2) ? 0xFFFFFFFFu : 0xFF000000u; });
    FakeLake2D rippling;
    rippling.TintOpacity().Set(0);
    StoreBumpMap(rippling, Ripples);
    Activate(rippling, bands);
    rippling.AdvanceFrame(0.1f);
    const auto before = DrawFrame(rippling, {}, L"lake_ripples_before.png");
    rippling.AdvanceFrame(0.3f);
    const auto after = DrawFrame(rippling, {}, L"lake_ripples_after.png");
    size_t skyChanged = 0, lakeChanged = 0;
    for (UINT y = 0; y < kHeight; y += 3) {
        for (UINT x = 0; x < kWidth; x += 3) {
            const bool changed = !gwtest::ColorNear(Pixel(before, x, y), Pixel(after, x, y), 16);
            if (y < 370) skyChanged += changed;
            if (y > 390) lakeChanged += changed;
        }
    }
    EXPECT_EQ(skyChanged, 0u);
    EXPECT_GT(lakeChanged, 500u);
}

// The band above the horizon fades in towards the horizon: clear at its top, as strong as the
// tint at the lake's top edge right below it, so that the tint has no hard edge there.
TEST_F(LakeOnDevice, TheBandAboveTheHorizonFadesInTowardsIt) {
    const LinkKey picture = Embed(L"C:\\pictures\\grey.png", 400, 300, [](UINT, UINT) { return 0xFF808080u; });
    FakeLake2D lake;
    lake.TintColour().Set(0x0000FF);  // red, as 0x00BBGGRR
    lake.TintOpacity().Set(100);      // 0.8 at the bottom of the lake
    lake.TintFade().Set(0);           // and 0.8 at the horizon: the band's strongest alpha
    lake.HorizonBand().Set(40);       // 40 picture rows: screen rows 295 to 375 above the horizon
    StoreBumpMap(lake, Flat);
    Activate(lake, picture);
    ASSERT_EQ(lake.BandQuad().VertexCount(), 4u);
    const auto pixels = DrawFrame(lake, {}, L"lake_horizon_band.png");
    // Red rises from the band's top to the horizon, row by row; above the band the picture.
    EXPECT_TRUE(gwtest::ColorNear(Pixel(pixels, 400, 280), 0xFF808080u, 6));
    const int nearTop = gwtest::Red(Pixel(pixels, 400, 298));
    const int middle = gwtest::Red(Pixel(pixels, 400, 335));
    const int nearHorizon = gwtest::Red(Pixel(pixels, 400, 372));
    EXPECT_LT(nearTop, 0x80 + 12) << "the band's top is clear";
    EXPECT_GT(middle, nearTop + 20);
    EXPECT_GT(nearHorizon, middle + 20);
    EXPECT_GT(nearHorizon, 200) << "at the horizon the band is as strong as the tint below it";
    EXPECT_LT(gwtest::Green(Pixel(pixels, 400, 372)), 0x80 - 40);
}

TEST_F(LakeOnDevice, ObjectsDrawOverTheLakeAndAResetKeepsItDrawing) {
    const LinkKey picture = Embed(L"C:\\pictures\\bands.png", 400, 300, ThreeBands);
    FakeLake2D lake;
    lake.TintOpacity().Set(0);
    StoreBumpMap(lake, Flat);
    Activate(lake, picture);
    // A yellow square in the lake: picture (180, 250)-(220, 290) is screen (360, 500)-(440, 580).
    const auto objects = Objects({new Test_RectConstructor(0xFFFFFF00, 180, 250, 220, 290)});
    const auto check = [&](const std::vector<uint32_t>& pixels) {
        EXPECT_TRUE(gwtest::ColorNear(Pixel(pixels, 400, 540), 0xFFFFFF00u, 6));
        EXPECT_TRUE(gwtest::ColorNear(Pixel(pixels, 100, 540), 0xFF000000u | BandAt(2 * 187.5f - 270), 10));
        EXPECT_TRUE(gwtest::ColorNear(Pixel(pixels, 100, 100), 0xFF000000u | BandAt(50), 6));
    };
    check(DrawFrame(lake, objects, L"lake_object.png"));
    ResetDevice(lake);
    lake.AdvanceFrame(0.5f);
    check(DrawFrame(lake, objects, L"lake_after_reset.png"));
}

TEST_F(LakeOnDevice, CrossFadeToAPlainSlide) {
    const LinkKey picture = Embed(L"C:\\pictures\\grey.png", 400, 300, [](UINT, UINT) { return 0xFFC08040u; });
    auto lake = std::make_shared<FakeLake2D>();
    lake->TintOpacity().Set(0);
    const auto m = CrossFade(lake, picture, 0x00FF00, L"lake");
    EXPECT_TRUE(gwtest::ColorNear(m.displayCentre, 0xFFC08040u, 6));
    EXPECT_TRUE(gwtest::ColorNear(m.halfCentre, Halved(0xFFC08040u), 8));
    EXPECT_TRUE(gwtest::ColorNear(m.displaySquare, 0xFFFF0000u, 6));
    EXPECT_TRUE(gwtest::ColorNear(m.halfSquare, Halved(0xFFFF0000u), 8));
    EXPECT_TRUE(gwtest::ColorNear(m.boundaryCentre, 0xFF000000u, 6));
    EXPECT_TRUE(gwtest::ColorNear(m.plainCentre, 0xFF00FF00u, 6));
}

// A picture of vertical stripes: wobbling water moves them sideways.
uint32_t Stripes(UINT x, UINT) { return (x / 20) % 2 ? 0xFFE0E0E0u : 0xFF202060u; }

TEST_F(VariantOnDevice, UnderwaterWobblesTheWholeSlideObjectsIncluded) {
    const LinkKey picture = Embed(L"C:\\pictures\\stripes.png", 400, 300, Stripes);
    FakeUndervater layer;
    layer.UnderwaterEffect().Amplitude().Set(120);  // a wobble of about 12 screen pixels
    Activate(layer, picture);
    ASSERT_NE(layer.UnderwaterEffect().LoadedEffect(), nullptr);
    // A plain layer of the same picture and object, for comparison.
    DS_2D_Light plain;
    Activate(plain, picture);
    const auto objects = Objects({new Test_RectConstructor(0xFFFF0000, 150, 100, 250, 200)});
    const auto still = DrawFrame(plain, objects, L"underwater_plain.png");
    layer.AdvanceFrame(3.0f);
    const auto wobbled = DrawFrame(layer, objects, L"underwater_wobble.png");
    layer.AdvanceFrame(4.0f);
    const auto later = DrawFrame(layer, objects, L"underwater_wobble_later.png");

    size_t movedFromPlain = 0, movedOverTime = 0, redOutside = 0, redInside = 0;
    for (UINT y = 0; y < kHeight; y += 2) {
        for (UINT x = 0; x < kWidth; x += 2) {
            movedFromPlain += !gwtest::ColorNear(Pixel(still, x, y), Pixel(wobbled, x, y), 24);
            movedOverTime += !gwtest::ColorNear(Pixel(wobbled, x, y), Pixel(later, x, y), 24);
            const bool red = gwtest::Red(Pixel(wobbled, x, y)) > 180 && gwtest::Green(Pixel(wobbled, x, y)) < 90;
            // The square covers screen (300, 200)-(500, 400); the wobble moves its edges a little.
            const bool inside = x > 320 && x < 480 && y > 220 && y < 380;
            const bool outside = x < 280 || x > 520 || y < 180 || y > 420;
            redInside += red && inside;
            redOutside += red && outside;
        }
    }
    EXPECT_GT(movedFromPlain, 5000u);
    EXPECT_GT(movedOverTime, 5000u);
    // The object went through the water with the picture: still in its place, not doubled.
    EXPECT_GT(redInside, 5000u);
    EXPECT_EQ(redOutside, 0u);
}

TEST_F(VariantOnDevice, UnderwaterDrawsOffScreenWithoutObjectsAndAfterAReset) {
    const LinkKey picture = Embed(L"C:\\pictures\\stripes.png", 400, 300, Stripes);
    FakeUndervater layer;
    Activate(layer, picture);
    layer.AdvanceFrame(1.0f);
    const auto before = DrawFrame(layer, {}, L"underwater_no_objects.png");
    size_t stripeCount = 0;
    for (UINT x = 1; x < kWidth; ++x) {
        stripeCount += gwtest::Blue(Pixel(before, x, 300)) > 150 && gwtest::Blue(Pixel(before, x - 1, 300)) <= 150;
    }
    // Ten stripe pairs across the screen, whatever the wobble.
    EXPECT_GE(stripeCount, 9u);
    EXPECT_LE(stripeCount, 11u);
    ResetDevice(layer);
    layer.AdvanceFrame(1.5f);
    const auto after = DrawFrame(layer, {}, L"underwater_after_reset.png");
    stripeCount = 0;
    for (UINT x = 1; x < kWidth; ++x) {
        stripeCount += gwtest::Blue(Pixel(after, x, 300)) > 150 && gwtest::Blue(Pixel(after, x - 1, 300)) <= 150;
    }
    EXPECT_GE(stripeCount, 9u);
    EXPECT_LE(stripeCount, 11u);
}

TEST_F(VariantOnDevice, UnderwaterCrossFadeToAPlainSlide) {
    const LinkKey picture = Embed(L"C:\\pictures\\warm.png", 400, 300, [](UINT, UINT) { return 0xFFC08040u; });
    const auto m = CrossFade(std::make_shared<FakeUndervater>(), picture, 0x00FF00, L"underwater");
    // The underwater effect tints the picture a little towards blue-green.
    EXPECT_TRUE(gwtest::ColorNear(m.displayCentre, 0xFFC08040u, 40));
    const uint32_t half = Halved(m.displayCentre);
    EXPECT_TRUE(gwtest::ColorNear(m.halfCentre, half, 8)) << std::hex << m.halfCentre << " vs " << half;
    EXPECT_GT(gwtest::Red(m.displaySquare), 180);
    EXPECT_TRUE(gwtest::ColorNear(m.boundaryCentre, 0xFF000000u, 6));
    EXPECT_TRUE(gwtest::ColorNear(m.plainCentre, 0xFF00FF00u, 6));
}

}  // namespace
