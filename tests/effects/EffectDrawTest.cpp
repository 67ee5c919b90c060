// Screen effects drawn by a layer on a real device: the pattern brush's tiles, the background
// copy's shift and wrap, masks, the picture drawn so far for "MainFX", missing effects and
// masks, and a device reset in the middle of a run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/ReaderRegistry.h"
#include "effects/BackgroundCopy.h"
#include "effects/BrushObj.h"
#include "effects/PatternBrush.h"
#include "tests/effects/EffectDevice.h"
#include "tests/layers/LayerTestObjects.h"
#include "tests/support/RoundTrip.h"

namespace {

using effecttest::BlockColour;
using effecttest::EffectOnDevice;
using effecttest::RenderObjects;

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// The 2 × 2 pattern: red, green / blue, white.
uint32_t TwoByTwo(UINT x, UINT y) {
    static const uint32_t texels[2][2] = {{kRed, kGreen}, {kBlue, kWhite}};
    return 0xFF000000u | texels[y][x];
}

class PatternOnDevice : public EffectOnDevice {
protected:
    void SetUp() override {
        EffectOnDevice::SetUp();
        pattern_ = Embed(L"C:\\pictures\\two_by_two.png", 2, 2, TwoByTwo);
    }
    // A brush whose 2 × 2 tiles measure 200 pixels: 4 across and 3 down the 800 × 600 picture.
    std::unique_ptr<DS_PatternBrush> Brush() const {
        auto brush = std::make_unique<DS_PatternBrush>();
        brush->Pattern().Assign(pattern_);
        brush->PatternScale().Set(10000);
        return brush;
    }
    LinkKey pattern_;
};

TEST_F(PatternOnDevice, TilesTheTwoByTwoPictureFourAcrossAndThreeDown) {
    auto brush = Brush();
    const auto objects = RenderObjects({brush.get()});
    const auto pixels = DrawFrame(objects, L"effects_pattern_tiles.png");
    auto& drawn = static_cast<DS_PatternBrush&>(static_cast<DS_BrushObj&>(*objects[0]).Brush());
    EXPECT_FLOAT_EQ(drawn.HorizontalRepeats(), 4.0f);
    EXPECT_FLOAT_EQ(drawn.VerticalRepeats(), 3.0f);
    // Every tile shows the four texels at its quarter points.
    for (UINT i = 0; i < 4; ++i) {
        for (UINT j = 0; j < 3; ++j) {
            SCOPED_TRACE(testing::Message() << "tile " << i << ", " << j);
            ExpectPixels(pixels, {{200 * i + 50, 200 * j + 50, kRed},
                                  {200 * i + 150, 200 * j + 50, kGreen},
                                  {200 * i + 50, 200 * j + 150, kBlue},
                                  {200 * i + 150, 200 * j + 150, kWhite}},
                         12);
        }
    }
}

TEST_F(PatternOnDevice, MirrorsRotationAndOffsetsMoveTheTiles) {
    struct Case {
        const char* what;
        int horizontalMirror, verticalMirror;
        unsigned rotation;
        unsigned offsetX, offsetY;  // stored values: -0.01 and 0.01 tiles each
        uint32_t at50x50, at150x50, at50x150;
    };
    const Case table[] = {
        {"plain", 0, 0, 0, 0, 0, kRed, kGreen, kBlue},
        {"horizontal mirror", 1, 0, 0, 0, 0, kGreen, kRed, kWhite},
        {"vertical mirror", 0, 1, 0, 0, 0, kBlue, kWhite, kRed},
        // u = −3y, v = 4x (in picture units): the tiles turn a quarter.
        {"rotated by 90 degrees", 0, 0, 90, 0, 0, kGreen, kWhite, kRed},
        {"half a tile to the left", 0, 0, 0, 50, 0, kGreen, kRed, kWhite},
        {"half a tile down", 0, 0, 0, 0, 50, kBlue, kWhite, kRed},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        auto brush = Brush();
        brush->HorizontalMirror().Set(c.horizontalMirror);
        brush->VerticalMirror().Set(c.verticalMirror);
        brush->Rotation().Set(c.rotation);
        brush->OffsetX().Set(c.offsetX);
        brush->OffsetY().Set(c.offsetY);
        const auto pixels = DrawFrame(RenderObjects({brush.get()}), L"");
        ExpectPixels(pixels, {{50, 50, c.at50x50}, {150, 50, c.at150x50}, {50, 150, c.at50x150}}, 12);
    }
}

// A pattern brush record under the other class name draws the same pixels.
TEST_F(PatternOnDevice, TheBrushUnderItsOwnClassNameDrawsExactlyLikeThePatternBrush) {
    auto brush = Brush();
    brush->Rotation().Set(30);
    brush->OffsetX().Set(20);
    brush->VerticalMirror().Set(1);
    effecttest::HandBytes header;
    header.Header(L"DS_PatternBrushC", 1);
    gwtest::Bytes record = header.Bytes();
    const gwtest::Bytes inner = gwtest::WriteBytes(*brush);
    record.insert(record.end(), inner.begin(), inner.end());
    std::unique_ptr<DS_ABObj_Constructor> read;
    ASSERT_TRUE(gwtest::ReadExactly(record, [](DS_IOF_Virtual& s) { return ReadConstructor(s); }, read));
    ASSERT_TRUE(dynamic_cast<DS_PatternBrushC*>(read.get()));

    const auto plain = DrawFrame(RenderObjects({brush.get()}), L"effects_pattern_plain.png");
    const auto other = DrawFrame(RenderObjects({read.get()}), L"effects_pattern_c.png");
    ASSERT_EQ(plain.size(), other.size());
    size_t differing = 0;
    for (size_t i = 0; i < plain.size(); ++i) differing += plain[i] != other[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
    // And it is no picture of the layer alone.
    EXPECT_FALSE(gwtest::ColorNear(plain[50 * kWidth + 50], BlockColour(0, 0), 20));
}

class BackgroundCopyOnDevice : public EffectOnDevice {};

TEST_F(BackgroundCopyOnDevice, ShiftsThePictureByTheStoredOffsetMirroredOrWrappedAtTheEdge) {
    struct Case {
        const char* what;
        int shiftX, shiftY;
        int wrapX, wrapY;
        std::vector<Probe> probes;
    };
    const std::vector<Case> table = {
        {"no shift", 0, 0, 0, 0, {{50, 50, BlockColour(0, 0)}, {750, 550, BlockColour(7, 5)}}},
        // Pixel x shows the picture at x + 100; beyond the right edge it is mirrored.
        {"100 right", 100, 0, 0, 0,
         {{50, 50, BlockColour(1, 0)}, {450, 250, BlockColour(5, 2)}, {750, 50, BlockColour(7, 0)}}},
        {"100 right, wrapped", 100, 0, 1, 0, {{450, 250, BlockColour(5, 2)}, {750, 50, BlockColour(0, 0)}}},
        {"200 down", 0, 200, 0, 0, {{50, 50, BlockColour(0, 2)}, {50, 550, BlockColour(0, 4)}}},
        {"200 down, wrapped", 0, 200, 0, 1, {{50, 50, BlockColour(0, 2)}, {50, 550, BlockColour(0, 1)}}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        DS_BackgroundCopy copy;
        copy.Rectangle().extraX.Set(c.shiftX);
        copy.Rectangle().extraY.Set(c.shiftY);
        copy.HorizontalWrap().Set(c.wrapX);
        copy.VerticalWrap().Set(c.wrapY);
        const std::wstring name = c.wrapX ? L"effects_copy_wrapped.png" : c.shiftX ? L"effects_copy_shifted.png" : L"";
        ExpectPixels(DrawFrame(RenderObjects({&copy}), name), c.probes);
    }
}

// Where the mask is red the picture beneath stays; elsewhere the shifted copy shows.
TEST_F(BackgroundCopyOnDevice, TheMaskKeptUnderTheKeyLeavesWhatLiesBeneath) {
    DS_BackgroundCopy copy;
    copy.Rectangle().extraX.Set(100);
    StoreMask(copy.Key().Guid(), 64, 64, [](UINT x, UINT) { return x < 32 ? 0xFFFF0000u : 0xFF000000u; });
    const auto objects = RenderObjects({&copy});
    EXPECT_NE(static_cast<DS_BrushObj&>(*objects[0]).Brush().MaskTexture(), nullptr);
    const auto pixels = DrawFrame(objects, L"effects_copy_masked.png");
    ExpectPixels(pixels, {{50, 50, BlockColour(0, 0)}, {250, 450, BlockColour(2, 4)},
                          {450, 50, BlockColour(5, 0)}, {650, 350, BlockColour(7, 3)}});
}

// A key the document keeps no picture for leaves the mask null: the effect covers everything.
TEST_F(BackgroundCopyOnDevice, WithoutAMaskPictureTheEffectCoversTheWholePicture) {
    DS_BackgroundCopy copy;
    copy.Rectangle().extraX.Set(100);
    const auto objects = RenderObjects({&copy});
    EXPECT_EQ(static_cast<DS_BrushObj&>(*objects[0]).Brush().MaskTexture(), nullptr);
    ExpectPixels(DrawFrame(objects, L""), {{50, 50, BlockColour(1, 0)}, {250, 450, BlockColour(3, 4)}});
}

// "Main" reads the layer's picture; "MainFX" the picture drawn so far, here with a red square
// that an object drew before the copy: only "MainFX" shows it shifted.
TEST_F(BackgroundCopyOnDevice, MainFXDrawsOverThePictureDrawnSoFar) {
    struct Case {
        int techniqueSwitch;
        bool readsScene;
        uint32_t shiftedSquare;  // at (150, 50)
    };
    const Case table[] = {{0, false, BlockColour(0, 0)}, {1, true, kRed}, {5, true, kRed}};
    for (const Case& c : table) {
        SCOPED_TRACE(testing::Message() << "technique switch " << c.techniqueSwitch);
        DS_BackgroundCopy copy;
        copy.TechniqueSwitch().Set(c.techniqueSwitch);
        copy.Rectangle().extraX.Set(-100);
        layertest::Test_RectConstructor square(0xFFFF0000u, 0, 0, 100, 100);
        const auto objects = RenderObjects({&copy, &square});
        EXPECT_EQ(objects[0]->UsesSceneTexture(), c.readsScene);
        const auto pixels =
            DrawFrame(objects, c.techniqueSwitch == 1 ? L"effects_copy_mainfx.png" : L"");
        ExpectPixels(pixels, {{150, 50, c.shiftedSquare}, {450, 350, BlockColour(3, 3)}});
        EXPECT_EQ(layer_->Offscreen(), false);
    }
    // An invisible "MainFX" effect does not make the layer draw off-screen.
    DS_BackgroundCopy hidden;
    hidden.TechniqueSwitch().Set(1);
    const auto objects = RenderObjects({&hidden});
    objects[0]->SetActive(false);
    EXPECT_FALSE(objects[0]->UsesSceneTexture());
}

// An effect link that yields no effect draws nothing, whatever the object's other values.
TEST_F(BackgroundCopyOnDevice, AMissingEffectDrawsNothing) {
    DS_BackgroundCopy copy;
    copy.Rectangle().extraX.Set(100);
    copy.EffectLink().Assign(LinkKey{L"common_res.dll", 9999});
    DS_PatternBrush brush;
    brush.EffectLink().Assign(LinkKey{L"common_res.dll", 9998});
    brush.Pattern().Assign(Embed(L"C:\\pictures\\p.png", 2, 2, TwoByTwo));
    DS_PatternBrush noPicture;
    noPicture.Pattern().Assign(Embed(L"C:\\pictures\\q.png", 2, 2, TwoByTwo));
    const auto objects = RenderObjects({&copy, &brush, &noPicture});
    EXPECT_EQ(static_cast<DS_BrushObj&>(*objects[0]).Brush().LoadedEffect(), nullptr);
    EXPECT_EQ(static_cast<DS_BrushObj&>(*objects[1]).Brush().LoadedEffect(), nullptr);
    // A pattern of height 0 (what a picture without frames leaves) draws nothing either.
    auto& empty = static_cast<DS_PatternBrush&>(static_cast<DS_BrushObj&>(*objects[2]).Brush());
    ASSERT_NE(empty.LoadedEffect(), nullptr);
    empty.SetPatternPicture({}, {}, 0, 0);
    const auto pixels = DrawFrame(objects, L"effects_missing.png");
    ExpectPixels(pixels, {{50, 50, BlockColour(0, 0)}, {450, 350, BlockColour(4, 3)}, {750, 550, BlockColour(7, 5)}});
}

TEST_F(PatternOnDevice, EffectsKeepDrawingAfterADeviceReset) {
    auto brush = Brush();
    brush->OffsetX().Set(25);
    DS_BackgroundCopy copy;
    copy.TechniqueSwitch().Set(1);
    copy.Rectangle().extraY.Set(100);
    StoreMask(copy.Key().Guid(), 64, 64, [](UINT, UINT y) { return y < 32 ? 0xFFFF0000u : 0xFF000000u; });
    const auto objects = RenderObjects({&copy, brush.get()});
    const auto before = DrawFrame(objects, L"effects_before_reset.png");
    LoseAndResetDevice(objects);
    const auto after = DrawFrame(objects, L"effects_after_reset.png");
    ASSERT_EQ(before.size(), after.size());
    size_t differing = 0;
    for (size_t i = 0; i < before.size(); ++i) differing += gwtest::ColorNear(before[i], after[i], 2) ? 0 : 1;
    EXPECT_EQ(differing, 0u);
    // The upper half is the brush alone, the lower half the copy of the brush's picture.
    ExpectPixels(after, {{200, 50, kGreen}, {200, 450, kWhite}}, 12);
}

}  // namespace
