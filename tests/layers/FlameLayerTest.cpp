// The flame layer: its stored forms, the flames' band, and the fire and heat passes drawn on a
// real device.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/ReaderRegistry.h"
#include "layers/FlameLight.h"
#include "tests/effects/EffectRecords.h"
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

// Builds the same layer record by hand in both stored versions and checks the layer that the
// reader makes of it. Most numbers and stamps differ from field to field, so a field read out of
// order shows up as a wrong value.
TEST(FlameLayerStream, RecordsOfBothVersionsByHand) {
    HandBytes base;
    base.Header(L"DS_2D_Light", 2).Link(L"C:\\pictures\\hearth.jpg", 6);
    for (int32_t version : {1, 2}) {
        SCOPED_TRACE(version);
        HandBytes record;
        // The two switches hold different values on purpose: if they were read in the wrong order,
        // fire would come out on and heat off.
        record.Header(L"DS_FlameLight", version).I32(0).I32(1).U32(40);  // fire off, heat on, height
        if (version == 1) record.U32(33);                              // the fire's speed
        record.Link(L"C:\\pictures\\heat.png", 62).Link(L"C:\\fx\\heat.fx", 63);
        record.U32(100).U32(50).U32(10);                               // heat speed, strength, bump scale
        // A version 1 record holds two more links here, and the reader must take them in to reach
        // the base record behind them. They do not become the fire's pictures: the checks below
        // still expect the default keys 7 and 8. Version 2 has a complete nested fire record in
        // their place.
        if (version == 1) {
            record.Link(L"C:\\old\\a.png", 1).Link(L"C:\\old\\b.png", 2);
        } else {
            record.Header(L"DS_FireFX", 3).I32(0x0000FF).I32(0x00FFFF).U32(0);
            record.Link(L"C:\\pictures\\tongues.png", 70).Link(L"C:\\pictures\\noise.png", 80);
            record.U32(120).U32(30).U32(50).Append(effecttest::EffectBaseRecord(3, L"fire"));
        }
        record.Append(base);
        auto flames = ReadLayerAs<DS_FlameLight>(record);
        ASSERT_TRUE(flames);
        EXPECT_EQ(flames->FireOn().Value(), 0);
        EXPECT_EQ(flames->HeatOn().Value(), 1);
        EXPECT_TRUE(flames->WantsScenePass());
        EXPECT_EQ(flames->FlameHeight().Value(), 40u);
        EXPECT_EQ(flames->Heat().bumpPicture.Path(), L"C:\\pictures\\heat.png");
        EXPECT_EQ(flames->Heat().effectLink.Stamp(), 63);
        // Each heat value has its own scale from the stored integer to the output: speed 100 gives
        // 0.1, strength 50 also gives 0.1, and bump scale 10 gives 0.91.
        EXPECT_FLOAT_EQ(flames->Heat().speed.Output(), 0.1f);
        EXPECT_FLOAT_EQ(flames->Heat().strength.Output(), 0.1f);
        EXPECT_FLOAT_EQ(flames->Heat().bumpScale.Output(), 0.91f);
        if (version == 1) {
            // The fire keeps its defaults, the flame layer's own pictures, and the stored speed.
            EXPECT_EQ(flames->Fire().Speed().Value(), 33u);
            EXPECT_EQ(flames->Fire().Pattern().Key(), (LinkKey{L"common_res.dll", 7}));
            EXPECT_EQ(flames->Fire().Noise().Key(), (LinkKey{L"common_res.dll", 8}));
        } else {
            EXPECT_EQ(flames->Fire().Speed().Value(), 12u);
            EXPECT_EQ(flames->Fire().FirstColour().Value(), 0x0000FFu);
            EXPECT_EQ(flames->Fire().Pattern().Stamp(), 70);
            EXPECT_FLOAT_EQ(flames->Fire().Tiling().Output(), 0.5f);
            EXPECT_EQ(flames->Fire().Name(), L"fire");
        }
        // The base record comes last, so its stamp 6 is found only if everything before it was
        // read at the right length.
        EXPECT_EQ(flames->PictureLink().Stamp(), 6);
        EXPECT_TRUE(gwtest::RoundTrips(*flames, kReadLayer));
    }
    DS_FlameLight defaults;
    EXPECT_EQ(defaults.Fire().Pattern().Key(), (LinkKey{L"common_res.dll", 7}));
    EXPECT_EQ(defaults.Heat().bumpPicture.Key(), (LinkKey{L"common_res.dll", 62}));
    EXPECT_EQ(defaults.Heat().effectLink.Key(), (LinkKey{L"common_res.dll", 63}));
    EXPECT_FLOAT_EQ(defaults.Heat().speed.Output(), 0.05f);
    EXPECT_FLOAT_EQ(defaults.Heat().strength.Output(), 0.05f);
    EXPECT_NEAR(defaults.Heat().bumpScale.Output(), 0.208f, 1e-6f);
}

// The four cases fit one rule: the band is 65% of the picture height and starts 35% down, and a
// flame height of n moves both edges down by n% of half the picture height. For 1000 and 20 that
// is 350 + 100 = 450 and 1000 + 100 = 1100. The bottom may therefore lie below the picture, and an
// empty picture gives an empty band.
TEST(FlameLayerValues, TheFlamesBand) {
    const struct {
        float height;
        unsigned flameHeight;
        float top, bottom;
    } cases[] = {{600, 0, 210, 600}, {600, 100, 510, 900}, {1000, 20, 450, 1100}, {0, 50, 0, 0}};
    for (const auto& c : cases) {
        const auto [top, bottom] = DS_FlameLight::FlameBand(c.height, c.flameHeight);
        EXPECT_NEAR(top, c.top, 1e-3f) << c.height << " / " << c.flameHeight;
        EXPECT_NEAR(bottom, c.bottom, 1e-3f) << c.height << " / " << c.flameHeight;
    }
}

class FlamesOnDevice : public VariantOnDevice {
protected:
    void SetUp() override {
        VariantOnDevice::SetUp();
        // The flame pattern: tongues, bright towards the foot; the noise and heat bump: smooth.
        tongues_ = Embed(L"C:\\pictures\\tongues.png", 64, 64, [](UINT x, UINT y) {
            // Columns 8 texels wide alternate between peaks of 160 and 255, and each rises from 0
            // in the top row to its peak in row 63.
            const UINT v = ((x / 8) % 2 ? 255u : 160u) * y / 63u;
            return 0xFF000000u | (v << 16) | (v << 8) | v;
        });
        noise_ = Embed(L"C:\\pictures\\noise.png", 64, 64, [](UINT x, UINT y) {
            // Red and green stay within 96 to 159, around the middle of the range. Both patterns
            // repeat after 64 texels in x and y, so the picture tiles without a seam.
            return 0xFF000000u | ((96 + (x * 5 + y * 3) % 64) << 16) | ((96 + (x * 3 + y * 7) % 64) << 8) | 128u;
        });
        picture_ = Embed(L"C:\\pictures\\night.png", 400, 300, [](UINT x, UINT) {
            return (x / 20) % 2 ? 0xFF202060u : 0xFF604020u;
        });
    }
    // Replaces the default pictures before the layer is activated, so the tests depend only on
    // pixels made in SetUp. The flame height keeps its default.
    std::unique_ptr<DS_FlameLight> MakeFlames(int32_t fire, int32_t heat) {
        auto flames = std::make_unique<DS_FlameLight>();
        flames->FireOn().Set(fire);
        flames->HeatOn().Set(heat);
        flames->Fire().Pattern().Assign(tongues_);
        flames->Fire().Noise().Assign(noise_);
        flames->Heat().bumpPicture.Assign(noise_);
        flames->Heat().strength.Set(400);  // a shimmer of several pixels
        Activate(*flames, picture_);
        return flames;
    }
    // Set in SetUp and shared by the tests; noise_ serves both as the fire's noise and as the
    // heat's bump picture.
    LinkKey tongues_, noise_, picture_;
};

// Draws all four combinations of fire and heat and compares each with a plain layer showing the
// same picture, so each effect is also checked for leaving no trace when it is off.
TEST_F(FlamesOnDevice, FlamesBurnAtTheFootAndTheHeatShimmers) {
    auto plain = std::make_unique<DS_2D_Light>();
    Activate(*plain, picture_);
    const auto still = DrawFrame(*plain);
    struct Case {
        int32_t fire, heat;
        bool flamesExpected, shimmerExpected;
    };
    const Case cases[] = {{1, 0, true, false}, {0, 1, false, true}, {1, 1, true, true}, {0, 0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fire " << c.fire << ", heat " << c.heat);
        auto flames = MakeFlames(c.fire, c.heat);
        ASSERT_NE(flames->Fire().LoadedEffect(), nullptr);
        ASSERT_NE(flames->Heat().LoadedEffect(), nullptr);
        // Only the heat asks for the scene pass; fire alone does without it.
        EXPECT_EQ(flames->WantsScenePass(), c.heat == 1);
        flames->AdvanceFrame(1.0f);
        flames->AdvanceFrame(2.0f);
        const auto pixels = DrawFrame(*flames, {}, L"flames_fire" + std::to_wstring(c.fire) + L"_heat" +
                                                        std::to_wstring(c.heat) + L".png");
        // Flames light the band at the foot of the picture (picture rows 105-300, screen rows
        // 210-600) far above either stripe colour; above the band the picture only shimmers.
        size_t brightened = 0, topChanged = 0;
        // Every third pixel in both directions is sampled, so the limits below count about a ninth
        // of the pixels concerned.
        for (UINT y = 0; y < kHeight; y += 3) {
            for (UINT x = 0; x < kWidth; x += 3) {
                const uint32_t a = Pixel(still, x, y), b = Pixel(pixels, x, y);
                // The stripes' red and green add up to 64 and 160, so a sum above 260 needs light
                // from the flames. The rows from 200 to 440 are left out because the band's upper
                // edge lies there.
                if (y > 440 && gwtest::Red(b) + gwtest::Green(b) > 260) ++brightened;
                if (y < 200 && !gwtest::ColorNear(a, b, 24)) ++topChanged;
            }
        }
        if (c.flamesExpected) {
            EXPECT_GT(brightened, 3000u);
        } else {
            EXPECT_LT(brightened, 50u);
        }
        if (c.shimmerExpected) {
            EXPECT_GT(topChanged, 300u);
        } else {
            // Exactly none: without heat, the picture above the band must match the plain layer
            // within the colour tolerance, even while the fire burns.
            EXPECT_EQ(topChanged, 0u);
        }
    }
}

// The square must keep its pure green in the middle of the flames, which shows that objects are
// drawn after the fire, both before and after a device reset.
TEST_F(FlamesOnDevice, ObjectsDrawOverTheFlamesAndAResetKeepsThemBurning) {
    auto flames = MakeFlames(1, 0);
    // A green square in the flames: picture (180, 250)-(220, 290), screen (360, 500)-(440, 580).
    const auto objects = Objects({new Test_RectConstructor(0xFF00FF00, 180, 250, 220, 290)});
    flames->AdvanceFrame(1.0f);
    const auto before = DrawFrame(*flames, objects, L"flames_object.png");
    EXPECT_TRUE(gwtest::ColorNear(Pixel(before, 400, 540), 0xFF00FF00u, 6));
    // No frame is advanced between the two drawings, so the flames should stand at the same point
    // and the images can be compared.
    ResetDevice(*flames);
    const auto after = DrawFrame(*flames, objects, L"flames_after_reset.png");
    EXPECT_TRUE(gwtest::ColorNear(Pixel(after, 400, 540), 0xFF00FF00u, 6));
    size_t differing = 0;
    for (size_t i = 0; i < before.size(); i += 5) differing += !gwtest::ColorNear(before[i], after[i], 8);
    // Every fifth pixel is compared, and fewer than 1% of those samples may differ.
    EXPECT_LT(differing, before.size() / 5 / 100);
}

// Fades a burning layer over to a plain green slide. The picture is one flat colour, so extra
// brightness at the centre can only come from the flames.
TEST_F(FlamesOnDevice, CrossFadeToAPlainSlide) {
    const LinkKey warm = Embed(L"C:\\pictures\\warm.png", 400, 300, [](UINT, UINT) { return 0xFFC08040u; });
    auto flames = std::make_shared<DS_FlameLight>();
    flames->Fire().Pattern().Assign(tongues_);
    flames->Fire().Noise().Assign(noise_);
    flames->Heat().bumpPicture.Assign(noise_);
    const auto m = CrossFade(flames, warm, 0x00FF00, L"flames");
    // The centre burns (the flames move between the frames); the square above the flames
    // fades with the picture.
    EXPECT_GT(gwtest::Red(m.displayCentre) + gwtest::Green(m.displayCentre), 0xC0 + 0x80 + 40);
    // The square is checked at full and at half strength; the frame at the boundary must be black,
    // so the fade passes through black before the plain slide appears.
    EXPECT_TRUE(gwtest::ColorNear(m.displaySquare, 0xFFFF0000u, 10));
    EXPECT_TRUE(gwtest::ColorNear(m.halfSquare, Halved(0xFFFF0000u), 10));
    EXPECT_TRUE(gwtest::ColorNear(m.boundaryCentre, 0xFF000000u, 6));
    EXPECT_TRUE(gwtest::ColorNear(m.plainCentre, 0xFF00FF00u, 6));
}

}  // namespace
