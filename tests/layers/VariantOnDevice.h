#pragma once
// A real 800 × 600 device with its own resource manager for the layer variants: pictures made
// from pixel functions and embedded as the document carries them, a layer activated the way a
// slide activates it, frames drawn the way a slide draws them (off-screen first when an object
// or the layer itself reads the scene), a device reset, and a two-slide show whose cross-fade
// passes from a variant to a plain layer.
#include <gtest/gtest.h>

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/DocResManager.h"
#include "layers/Light2D.h"
#include "platform/CurrentDevice.h"
#include "scene/ABObj.h"
#include "scene/SceneView.h"
#include "scene/SharedHandle.h"
#include "scene/SlideContainer.h"
#include "scene/SlideShow.h"
#include "tests/effects/EffectDevice.h"
#include "tests/layers/LayerTestObjects.h"
#include "tests/support/TestDevice.h"

namespace layertest {

class VariantOnDevice : public ::testing::Test {
protected:
    static constexpr UINT kWidth = 800;
    static constexpr UINT kHeight = 600;

    void SetUp() override {
        ASSERT_TRUE(device_.ok());
        SetCurrentDevice(device_.device());
        manager_ = std::make_unique<DS_DocResManager>(device_.device());
        SetCurrentResManager(manager_.get());
        border_ = Embed(L"C:\\pictures\\border.png", 8, 8, [](UINT, UINT) { return 0xFF303030u; });
    }
    void TearDown() override {
        SetCurrentResManager(nullptr);
        SetCurrentDevice(nullptr);
    }

    IDirect3DDevice9* Device() const { return device_.device(); }

    LinkKey Embed(const std::wstring& path, UINT width, UINT height, const effecttest::PixelFunction& pixel) {
        return EmbedPicture(*manager_, path, effecttest::PngOf(Device(), width, height, pixel));
    }

    // The picture and border given, then instantiated and activated as a slide does it.
    template <class Layer>
    void Activate(Layer& layer, const LinkKey& picture, int32_t position = kFit) {
        layer.PictureLink().Assign(picture);
        layer.Camera().BorderPicture().Assign(border_);
        layer.CreateDeviceResources();
        layer.SetScreenSize(1, 1);
        layer.SetPicturePosition(position);
        layer.SetScreenSize(static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight));
        layer.StartCamera();
        layer.RestoreDeviceResources();
        layer.AdvanceFrame(0.0f);
    }

    // One frame as the slide draws it; the back buffer starts black so that what the layer
    // leaves undrawn shows.
    std::vector<uint32_t> DrawFrame(DS_2D_Light& layer, const std::vector<SharedHandle<DS_ABObj>>& objects = {},
                                    const std::wstring& picture = L"") {
        int32_t users = layer.WantsScenePass() ? 1 : 0;
        for (const auto& object : objects) users += object->UsesSceneTexture() ? 1 : 0;
        EXPECT_TRUE(SUCCEEDED(Device()->BeginScene()));
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        if (users > 0) layer.BeginOffscreen();
        layer.BeginDraw(false);
        layer.DrawObjects(users, objects);
        layer.EndDraw(false);
        Device()->EndScene();
        EXPECT_FALSE(layer.Offscreen()) << "the frame ended still drawing off-screen";
        if (!picture.empty()) device_.SaveBackBuffer(gwtest::ArtefactPath(picture));
        return device_.ReadBackBuffer();
    }

    // Device loss and reset as the application goes through it.
    void ResetDevice(DS_2D_Light& layer) {
        layer.ReleaseDeviceResources();
        D3DPRESENT_PARAMETERS params = device_.params();
        ASSERT_EQ(Device()->Reset(&params), D3D_OK) << "a default-pool object outlived ReleaseDeviceResources";
        layer.SetScreenSize(static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight));
        layer.RestoreDeviceResources();
    }

    uint32_t Pixel(const std::vector<uint32_t>& pixels, UINT x, UINT y) const { return device_.Pixel(pixels, x, y); }

    // Objects in slide order (the layer draws them from the last to the first).
    static std::vector<SharedHandle<DS_ABObj>> Objects(const std::vector<DS_ABObj_Constructor*>& constructors) {
        std::vector<SharedHandle<DS_ABObj>> objects;
        for (DS_ABObj_Constructor* constructor : constructors) {
            objects.emplace_back(constructor->CreateRenderObject());
            delete constructor;
        }
        return objects;
    }

    // A show of the variant's slide (with a red square object on it) followed by a plain slide
    // of one colour, fade-in 1, display 2, fade-out 1 each. Returns the centre and the square's
    // pixel at: the variant on display, half faded out, the boundary, the plain slide on
    // display. The square covers picture pixels (20, 20)-(60, 60) of a 400 × 300 picture.
    struct FadeMoments {
        uint32_t displayCentre, halfCentre, boundaryCentre, plainCentre;
        uint32_t displaySquare, halfSquare;
    };
    FadeMoments CrossFade(SharedHandle<DS_2D_Light> variant, const LinkKey& variantPicture, uint32_t plainRgb,
                          const std::wstring& name) {
        const LinkKey plain =
            Embed(L"C:\\pictures\\plain.png", 400, 300, [plainRgb](UINT, UINT) { return 0xFF000000u | plainRgb; });
        DS_SlideShow_Light show;
        auto first = std::make_shared<DS_SlideContainer>();
        auto second = std::make_shared<DS_SlideContainer>();
        for (auto* slide : {first.get(), second.get()}) {
            slide->FadeIn().Store(1);
            slide->Display().Store(2);
            slide->FadeOut().Store(1);
        }
        variant->PictureLink().Assign(variantPicture);
        variant->Camera().BorderPicture().Assign(border_);
        first->SetLayer(variant);
        first->VisualConstructors().push_back(std::make_unique<Test_RectConstructor>(0xFFFF0000, 20, 20, 60, 60));
        auto plainLayer = std::make_shared<DS_2D_Light>();
        plainLayer->PictureLink().Assign(plain);
        plainLayer->Camera().BorderPicture().Assign(border_);
        second->SetLayer(plainLayer);
        show.Slides().push_back(first);
        show.Slides().push_back(second);
        show.InstantiateObjects();
        show.SetPicturePosition(kFit);

        const auto frame = [&](float t, const std::wstring& picture) {
            show.AdvanceFrame(t);
            EXPECT_TRUE(SUCCEEDED(Device()->BeginScene()));
            show.DrawFrame(false);
            Device()->EndScene();
            if (!picture.empty()) device_.SaveBackBuffer(gwtest::ArtefactPath(picture));
            return device_.ReadBackBuffer();
        };
        FadeMoments m{};
        auto pixels = frame(8.0f, name + L"_fade_display.png");
        m.displayCentre = Pixel(pixels, 400, 300);
        m.displaySquare = Pixel(pixels, 80, 80);
        pixels = frame(10.5f, name + L"_fade_half.png");
        m.halfCentre = Pixel(pixels, 400, 300);
        m.halfSquare = Pixel(pixels, 80, 80);
        m.boundaryCentre = Pixel(frame(11.0f, L""), 400, 300);
        frame(11.25f, L"");  // the first frame past the end switches to the plain slide
        m.plainCentre = Pixel(frame(12.5f, name + L"_fade_plain.png"), 400, 300);
        return m;
    }

    gwtest::TestDevice device_{kWidth, kHeight};
    std::unique_ptr<DS_DocResManager> manager_;
    LinkKey border_;
};

// Half of a colour's channels, as the fade overlay at alpha 128 leaves them.
inline uint32_t Halved(uint32_t argb) {
    return 0xFF000000u | (((argb >> 16) & 0xFF) / 2 << 16) | (((argb >> 8) & 0xFF) / 2 << 8) | ((argb & 0xFF) / 2);
}

}  // namespace layertest
