// The wave, underwater, light and water effects drawn by a layer on a real device: each one
// runs on the system's own effect runtime, changes the picture and keeps changing it as its
// clock runs, leaves the picture alone where the mask says so, draws with both techniques, and
// keeps drawing after a device reset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/BrushObj.h"
#include "effects/LightFX.h"
#include "effects/UnderwaterFX.h"
#include "effects/WaterFX.h"
#include "effects/WavesFX.h"
#include "platform/EffectRuntime.h"
#include "tests/effects/EffectDevice.h"

namespace {

using effecttest::EffectOnDevice;
using effecttest::RenderObjects;

// Diagonal stripes over a gradient: detail everywhere, so that any displacement shows.
uint32_t Stripes(UINT x, UINT y) {
    const bool light = ((x + y) / 24) % 2 == 0;
    const UINT r = 40 + x * 150 / 800, g = 60 + y * 120 / 600;
    return 0xFF000000u | ((light ? r + 60 : r) << 16) | ((light ? g + 60 : g) << 8) | (light ? 200u : 90u);
}

struct EffectCase {
    const char* name;
    std::function<std::unique_ptr<DS_FX_Constructor>()> make;
};

const std::vector<EffectCase>& Cases() {
    static const std::vector<EffectCase> cases = {
        {"waves", [] {
             auto waves = std::make_unique<DS_WavesFX>();
             waves->Amplitude().Set(200);  // 0.05 of the picture: plainly visible
             waves->Direction().Set(30);
             return std::unique_ptr<DS_FX_Constructor>(std::move(waves));
         }},
        {"underwater", [] {
             auto underwater = std::make_unique<DS_UnderwaterFX>();
             underwater->Amplitude().Set(200);
             return std::unique_ptr<DS_FX_Constructor>(std::move(underwater));
         }},
        {"light", [] {
             auto light = std::make_unique<DS_LightFX>();
             light->Intensity().Set(100);
             return std::unique_ptr<DS_FX_Constructor>(std::move(light));
         }},
        {"water", [] {
             auto water = std::make_unique<DS_WaterFX>();
             water->BumpStrength().Set(60);
             water->Colour().Set(0x00E0D0B0);
             water->LightHeight().Set(20);
             water->Shadows().Set(60);
             return std::unique_ptr<DS_FX_Constructor>(std::move(water));
         }},
    };
    return cases;
}

class WaterEffectOnDevice : public EffectOnDevice {
protected:
    void SetUp() override {
        EffectOnDevice::SetUp();
        layer_ = MakeLayer(Embed(L"C:\\pictures\\stripes.png", kWidth, kHeight, Stripes));
        plain_ = DrawFrame({}, L"water_effects_plain.png");
    }

    // Pixels that differ by more than a little in any channel, within columns [left, right).
    static size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, UINT left = 0,
                            UINT right = kWidth) {
        size_t count = 0;
        for (UINT y = 0; y < kHeight; ++y)
            for (UINT x = left; x < right; ++x) count += gwtest::ColorNear(a[y * kWidth + x], b[y * kWidth + x], 8) ? 0 : 1;
        return count;
    }

    // Advances the objects through slide-show times up to t in frames of 0.05 s.
    static void RunTo(const std::vector<SharedHandle<DS_ABObj>>& objects, float from, float t) {
        for (float now = from + 0.05f; now <= t + 1e-4f; now += 0.05f)
            for (const auto& object : objects) object->Advance(now);
    }

    std::vector<uint32_t> plain_;
};

TEST_F(WaterEffectOnDevice, EachEffectRunsOnTheOwnRuntimeAndAnimatesThePicture) {
    const size_t all = static_cast<size_t>(kWidth) * kHeight;
    for (const EffectCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        auto effect = c.make();
        const auto objects = RenderObjects({effect.get()});
        Effect* loaded = static_cast<DS_BrushObj&>(*objects[0]).Brush().LoadedEffect();
        ASSERT_NE(loaded, nullptr);
        EXPECT_NE(dynamic_cast<EffectRuntime*>(loaded), nullptr) << "made by another effect compiler";
        RunTo(objects, 0.0f, 0.2f);
        const std::wstring name(c.name, c.name + std::char_traits<char>::length(c.name));
        const auto first = DrawFrame(objects, L"water_effects_" + name + L"_1.png");
        RunTo(objects, 0.2f, 0.6f);
        const auto second = DrawFrame(objects, L"water_effects_" + name + L"_2.png");
        EXPECT_GT(Differing(first, plain_), all / 10) << "the effect leaves the picture as it is";
        EXPECT_GT(Differing(first, second), all / 20) << "the effect stands still";
    }
}

// Where the mask is red (the left half) the picture stays exactly as the layer drew it.
TEST_F(WaterEffectOnDevice, TheMaskKeepsThePictureAsItIsWithBothTechniques) {
    for (const EffectCase& c : Cases()) {
        for (int technique : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", technique switch " << technique);
            auto effect = c.make();
            effect->TechniqueSwitch().Set(technique);
            StoreMask(effect->Key().Guid(), 64, 64, [](UINT x, UINT) { return x < 28 ? 0xFFFF0000u : 0xFF000000u; });
            const auto objects = RenderObjects({effect.get()});
            EXPECT_EQ(objects[0]->UsesSceneTexture(), technique != 0);
            RunTo(objects, 0.0f, 0.3f);
            const auto pixels = DrawFrame(objects, technique ? L"water_effects_masked_mainfx.png" : L"");
            const size_t kept = Differing(pixels, plain_, 0, 300), changed = Differing(pixels, plain_, 500, 800);
            EXPECT_GT(changed, 300u * kHeight / 10) << "the effect does not show";
            if (technique == 0) {
                EXPECT_LT(kept, 50u) << "the effect shows where the mask keeps it off";
            } else {
                // "MainFX" writes the picture drawn so far where the mask is set: the layer's
                // off-screen copy, filtered once more, so the stripes' sharp edges soften a little.
                EXPECT_LT(kept, changed / 4) << "the effect shows where the mask keeps it off";
            }
        }
    }
}

TEST_F(WaterEffectOnDevice, EffectsKeepDrawingAfterADeviceReset) {
    for (const EffectCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        auto effect = c.make();
        effect->TechniqueSwitch().Set(1);
        const auto objects = RenderObjects({effect.get()});
        RunTo(objects, 0.0f, 0.3f);
        const auto before = DrawFrame(objects, L"");
        LoseAndResetDevice(objects);
        const auto after = DrawFrame(objects, L"");
        EXPECT_LT(Differing(before, after), 20u);
        EXPECT_GT(Differing(after, plain_), static_cast<size_t>(kWidth) * kHeight / 10);
    }
}

}  // namespace
