// The fire effect drawn by a layer on a real device: flames inside the region only, moving as
// the clock runs, none at the lowest density, and nothing at all without its effect.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effects/BrushObj.h"
#include "effects/FireFX.h"
#include "platform/EffectRuntime.h"
#include "tests/effects/EffectDevice.h"

namespace {

using effecttest::EffectOnDevice;
using effecttest::RenderObjects;
using effecttest::SetRegion;

class FireOnDevice : public EffectOnDevice {
protected:
    void SetUp() override {
        EffectOnDevice::SetUp();
        plain_ = DrawFrame({}, L"");
    }
    static void RunTo(const std::vector<SharedHandle<DS_ABObj>>& objects, float from, float t) {
        for (float now = from + 0.05f; now <= t + 1e-4f; now += 0.05f)
            for (const auto& object : objects) object->Advance(now);
    }
    // Pixels differing by more than `levels` in some channel inside [left, right) × [top, bottom).
    size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, UINT left, UINT top, UINT right,
                     UINT bottom, int levels = 6) const {
        size_t count = 0;
        for (UINT y = top; y < bottom; ++y)
            for (UINT x = left; x < right; ++x)
                count += gwtest::ColorNear(a[y * kWidth + x], b[y * kWidth + x], levels) ? 0 : 1;
        return count;
    }
    std::vector<uint32_t> plain_;
};

TEST_F(FireOnDevice, FlamesBurnInsideTheRegionOnlyAndKeepMoving) {
    DS_FireFX fire;
    SetRegion(fire, 100, 200, 500, 500);
    const auto objects = RenderObjects({&fire});
    auto& drawn = static_cast<DS_FireFX&>(static_cast<DS_BrushObj&>(*objects[0]).Brush());
    ASSERT_NE(drawn.LoadedEffect(), nullptr);
    EXPECT_NE(dynamic_cast<EffectRuntime*>(drawn.LoadedEffect()), nullptr) << "made by another effect compiler";
    EXPECT_NE(drawn.PatternTexture(), nullptr);
    EXPECT_NE(drawn.NoiseTexture(), nullptr);
    ASSERT_NE(drawn.Grid().Buffers(), nullptr);
    EXPECT_EQ(drawn.Grid().Columns(), 8u);
    EXPECT_EQ(drawn.Grid().Rows(), 8u);

    RunTo(objects, 0.0f, 0.5f);
    const auto first = DrawFrame(objects, L"fire_first.png");
    RunTo(objects, 0.5f, 0.8f);
    const auto second = DrawFrame(objects, L"fire_second.png");

    // Outside the region the picture is exactly as the layer drew it (a pixel of filtering
    // slack along the region's edges).
    EXPECT_EQ(Differing(first, plain_, 0, 0, kWidth, 198, 1), 0u);
    EXPECT_EQ(Differing(first, plain_, 0, 502, kWidth, kHeight, 1), 0u);
    EXPECT_EQ(Differing(first, plain_, 0, 0, 98, kHeight, 1), 0u);
    EXPECT_EQ(Differing(first, plain_, 502, 0, kWidth, kHeight, 1), 0u);
    // Inside, flames: added light, so nothing gets darker, and the lower half (the flames' foot)
    // burns more than the upper half.
    const size_t lower = Differing(first, plain_, 100, 350, 500, 500);
    const size_t upper = Differing(first, plain_, 100, 200, 500, 350);
    EXPECT_GT(lower, 400u * 150u / 2) << "no flames at the foot";
    EXPECT_GT(lower, upper);
    size_t darker = 0;
    for (UINT y = 200; y < 500; ++y)
        for (UINT x = 100; x < 500; ++x) {
            const uint32_t p = first[y * kWidth + x], q = plain_[y * kWidth + x];
            if (((p >> 16) & 0xFF) + 2 < ((q >> 16) & 0xFF)) ++darker;
        }
    EXPECT_EQ(darker, 0u);
    // Flames at the foot are reddish-yellow: red at least as strong as green, little blue added.
    const uint32_t foot = first[480 * kWidth + 300], under = plain_[480 * kWidth + 300];
    EXPECT_GE(static_cast<int>((foot >> 16) & 0xFF) - static_cast<int>((under >> 16) & 0xFF),
              static_cast<int>((foot >> 8) & 0xFF) - static_cast<int>((under >> 8) & 0xFF));
    // The flames move.
    EXPECT_GT(Differing(first, second, 100, 200, 500, 500), 400u * 300u / 20) << "the fire stands still";
}

// Density −1 is what a faded-out fire sends (see the values test): no flame shows.
TEST_F(FireOnDevice, AtTheLowestDensityNoFlameShows) {
    DS_FireFX fire;
    SetRegion(fire, 100, 200, 500, 500);
    const auto objects = RenderObjects({&fire});
    auto& drawn = static_cast<DS_FireFX&>(static_cast<DS_BrushObj&>(*objects[0]).Brush());
    RunTo(objects, 0.0f, 0.3f);
    drawn.Density().Set(0);  // −1
    const auto pixels = DrawFrame(objects, L"");
    EXPECT_EQ(Differing(pixels, plain_, 0, 0, kWidth, kHeight, 1), 0u);
}

TEST_F(FireOnDevice, WithoutItsEffectTheFireDrawsNothing) {
    DS_FireFX fire;
    SetRegion(fire, 100, 200, 500, 500);
    fire.EffectLink().Assign(LinkKey{L"common_res.dll", 9999});
    const auto objects = RenderObjects({&fire});
    auto& drawn = static_cast<DS_FireFX&>(static_cast<DS_BrushObj&>(*objects[0]).Brush());
    EXPECT_EQ(drawn.LoadedEffect(), nullptr);
    RunTo(objects, 0.0f, 0.5f);
    EXPECT_EQ(Differing(DrawFrame(objects, L""), plain_, 0, 0, kWidth, kHeight, 1), 0u);
}

// A pattern picture the document cannot supply is shown as the program's default texture, as
// every missing picture is: the fire still burns inside its region only.
TEST_F(FireOnDevice, AMissingPatternPictureKeepsTheFireInsideItsRegion) {
    DS_FireFX fire;
    SetRegion(fire, 100, 200, 500, 500);
    fire.Pattern().Assign(LinkKey{L"C:\\nowhere\\flames.png", 3});
    fire.Noise().Assign(LinkKey{L"common_res.dll", 9999});
    const auto objects = RenderObjects({&fire});
    auto& drawn = static_cast<DS_FireFX&>(static_cast<DS_BrushObj&>(*objects[0]).Brush());
    EXPECT_NE(drawn.PatternTexture(), nullptr);
    RunTo(objects, 0.0f, 0.5f);
    const auto pixels = DrawFrame(objects, L"fire_default_pattern.png");
    EXPECT_EQ(Differing(pixels, plain_, 0, 0, kWidth, 198, 1), 0u);
    EXPECT_EQ(Differing(pixels, plain_, 0, 502, kWidth, kHeight, 1), 0u);
    EXPECT_EQ(Differing(pixels, plain_, 0, 0, 98, kHeight, 1), 0u);
    EXPECT_EQ(Differing(pixels, plain_, 502, 0, kWidth, kHeight, 1), 0u);
}

}  // namespace
