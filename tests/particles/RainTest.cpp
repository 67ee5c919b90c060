// Rain and flows drawn by a real layer on a real device: drops move down between frames,
// additive sprites brighten the picture and normal ones blend with it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "document/DocResManager.h"
#include "layers/Light2D.h"
#include "particles/FlowConstructor.h"
#include "particles/ParticleSpriteArray.h"
#include "particles/RainConstructor.h"
#include "platform/CurrentDevice.h"
#include "scene/SharedHandle.h"
#include "tests/platform/PictureBytes.h"
#include "tests/support/TestDevice.h"

namespace {

constexpr UINT kWidth = 400, kHeight = 300;

class SpritesOnLayer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device_.ok());
        SetCurrentDevice(device_.device());
        manager_ = std::make_unique<DS_DocResManager>(device_.device());
        SetCurrentResManager(manager_.get());
        const LinkKey background = Picture(L"C:\\pictures\\grey.png", kWidth, kHeight, 0xFF808080);
        layer_ = std::make_unique<DS_2D_Light>();
        layer_->PictureLink().Assign(background);
        layer_->Camera().BorderPicture().Assign(background);
        layer_->CreateDeviceResources();
        layer_->SetScreenSize(1, 1);
        layer_->SetPicturePosition(0);
        layer_->SetScreenSize(static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight));
        layer_->StartCamera();
        layer_->RestoreDeviceResources();
        layer_->AdvanceFrame(0.0f);
    }
    void TearDown() override {
        layer_.reset();
        SetCurrentResManager(nullptr);
        SetCurrentDevice(nullptr);
    }

    LinkKey Picture(const std::wstring& path, UINT width, UINT height, uint32_t argb) {
        const std::vector<uint8_t> bytes = gwtest::SolidPicture(device_.device(), width, height, argb, D3DXIFF_PNG);
        ResourceRecord record;
        record.path = path;
        record.size = static_cast<int32_t>(bytes.size());
        record.data = std::make_unique<uint8_t[]>(bytes.size());
        std::memcpy(record.data.get(), bytes.data(), bytes.size());
        return manager_->AddRecord(record);
    }

    std::vector<uint32_t> Draw(DS_ABObj& object, const std::wstring& name) {
        std::vector<SharedHandle<DS_ABObj>> objects;
        objects.push_back(SharedHandle<DS_ABObj>(&object, [](DS_ABObj*) {}));  // the test owns it
        EXPECT_TRUE(SUCCEEDED(device_.device()->BeginScene()));
        layer_->BeginDraw(false);
        layer_->DrawObjects(0, objects);
        layer_->EndDraw(false);
        device_.device()->EndScene();
        device_.SaveBackBuffer(gwtest::ArtefactPath(name));
        return device_.ReadBackBuffer();
    }

    struct Box {
        int left = 100000, top = 100000, right = -1, bottom = -1;
        bool empty() const { return right < 0; }
    };
    // The pixels clearly brighter than the grey picture.
    Box BrightBox(const std::vector<uint32_t>& pixels) const {
        Box box;
        for (UINT y = 0; y < kHeight; ++y) {
            for (UINT x = 0; x < kWidth; ++x) {
                if (gwtest::Red(device_.Pixel(pixels, x, y)) < 0xC0) continue;
                box.left = std::min<int>(box.left, static_cast<int>(x));
                box.right = std::max<int>(box.right, static_cast<int>(x));
                box.top = std::min<int>(box.top, static_cast<int>(y));
                box.bottom = std::max<int>(box.bottom, static_cast<int>(y));
            }
        }
        return box;
    }

    gwtest::TestDevice device_{kWidth, kHeight};
    std::unique_ptr<DS_DocResManager> manager_;
    std::unique_ptr<DS_2D_Light> layer_;
};

TEST_F(SpritesOnLayer, RainStreaksMoveDownBetweenFrames) {
    DS_RainConstructor rain;
    rain.Picture().Assign(Picture(L"C:\\pictures\\drop.png", 4, 32, 0xFFFFFFFF));
    rain.SpriteSize().Set(40);
    rain.SetFlowSpeed(300.0f);
    rain.SetSizeRange(1.0f, 1.0f);
    rain.SetBlink(0.0f, 1.0f, 1.0f);  // every drop fully opaque
    rain.Count().Set(1);
    std::unique_ptr<DS_ABObj> object = rain.CreateRenderObject();
    auto* sprites = dynamic_cast<DS_SpriteArrayObj*>(object.get());
    ASSERT_TRUE(sprites);
    object->Advance(0.0f);
    sprites->Particles()[0].centre = D3DXVECTOR3(200.0f, 80.0f, 0.0f);

    object->Advance(0.05f);
    const float firstY = sprites->Particles()[0].centre.y;
    const Box first = BrightBox(Draw(*object, L"rain-frame1.png"));
    object->Advance(0.1f);
    const float fall = sprites->Particles()[0].centre.y - firstY;
    const Box second = BrightBox(Draw(*object, L"rain-frame2.png"));
    EXPECT_GT(fall, 5.0f);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    // A streak: taller than wide, upright, and as much lower in the second frame as the drop fell.
    EXPECT_GT(first.bottom - first.top, 4 * (first.right - first.left + 1));
    EXPECT_NEAR(static_cast<float>(second.top - first.top), fall, 2.0f);
    EXPECT_NEAR(second.left, first.left, 1);
}

TEST_F(SpritesOnLayer, AdditiveFlowsBrightenAndNormalOnesBlend) {
    struct Case {
        int blend;
        int expectedRed;  // grey 0x80 under a half-transparent 0x60 sprite
        const wchar_t* picture;
    };
    const Case cases[] = {
        {0, 0x70, L"flow-normal.png"},
        {1, 0xB0, L"flow-additive.png"},
    };
    const LinkKey square = Picture(L"C:\\pictures\\square.png", 16, 16, 0xFF606060);
    for (const Case& c : cases) {
        DS_FlowConstructor flow;
        flow.Picture().Assign(square);
        flow.SpriteSize().Set(60);
        flow.Transparency().Set(50);
        flow.Blend().Set(c.blend);
        flow.Count().Set(1);
        std::unique_ptr<DS_ABObj> object = flow.CreateRenderObject();
        auto* sprites = dynamic_cast<DS_SpriteArrayObj*>(object.get());
        ASSERT_TRUE(sprites);
        sprites->Particles()[0].centre = D3DXVECTOR3(200.0f, 150.0f, 0.0f);
        object->Advance(0.05f);
        const std::vector<uint32_t> pixels = Draw(*object, c.picture);
        EXPECT_NEAR(gwtest::Red(device_.Pixel(pixels, 200, 150)), c.expectedRed, 6) << c.blend;
        EXPECT_NEAR(gwtest::Red(device_.Pixel(pixels, 20, 20)), 0x80, 4) << "picture outside the sprite";
    }
}

}  // namespace
