// Rain and flows drawn by a real layer on a real device: drops move down between frames,
// additive sprites brighten the picture and normal ones blend with it, a fading flow draws
// only its share of sprites, and a flow of the oldest layout shows the pictures it carried.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "document/ClassHeader.h"
#include "document/DocResManager.h"
#include "document/DocumentLoader.h"
#include "document/ReaderRegistry.h"
#include "document/StreamWriter.h"
#include "layers/Light2D.h"
#include "particles/FlowConstructor.h"
#include "particles/ParticleSpriteArray.h"
#include "particles/RainConstructor.h"
#include "platform/CurrentDevice.h"
#include "scene/SharedHandle.h"
#include "scene/SlideContainer.h"
#include "scene/SlideShow.h"
#include "tests/particles/OldestFlow.h"
#include "tests/platform/PictureBytes.h"
#include "tests/support/RoundTrip.h"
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

    ResourceRecord PictureRecord(const std::wstring& path, UINT width, UINT height, uint32_t argb) {
        const std::vector<uint8_t> bytes = gwtest::SolidPicture(device_.device(), width, height, argb, D3DXIFF_PNG);
        ResourceRecord record;
        record.path = path;
        record.size = static_cast<int32_t>(bytes.size());
        record.data = RecordBytes::CopyOf(bytes.data(), bytes.size());
        return record;
    }
    LinkKey Picture(const std::wstring& path, UINT width, UINT height, uint32_t argb) {
        return manager_->AddRecord(PictureRecord(path, width, height, argb));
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

TEST_F(SpritesOnLayer, FadingFlowDrawsItsShareOfSpritesWithScaledAlpha) {
    // Timeline mode 1 with 1 s fades: the first frame (0.1) enters the fade-in, which ends at
    // 1.1; the visible phase lasts 1 s (to 2.2); the fade-out runs from 2.3 to 3.3.
    struct Case {
        unsigned int count;
        std::vector<float> times;
        float visibility;
        uint32_t drawn;
        const wchar_t* picture;
    };
    const Case cases[] = {
        {10, {0.1f, 0.65f}, 0.55f, 5, L"fade-in-10.png"},  // trunc(5.5)
        {7, {0.1f, 0.65f}, 0.55f, 3, L"fade-in-7.png"},    // trunc(3.85)
        {10, {0.1f}, 0.0f, 0, L"fade-start-10.png"},
        {10, {0.1f, 1.2f}, 1.0f, 10, L"visible-10.png"},
        {10, {0.1f, 1.2f, 2.3f, 2.95f}, 0.35f, 3, L"fade-out-10.png"},  // trunc(3.5)
        {1, {0.1f, 0.65f}, 0.55f, 1, L"fade-in-1.png"},
        {1, {0.1f}, 0.0f, 1, L"fade-start-1.png"},  // a single sprite is always drawn (here with alpha 0)
    };
    const LinkKey white = Picture(L"C:\\pictures\\white.png", 16, 16, 0xFFFFFFFF);
    for (const Case& c : cases) {
        DS_FlowConstructor flow;
        flow.Picture().Assign(white);
        flow.SpriteSize().Set(20);
        flow.Count().Set(c.count);
        flow.Timeline().ModeParam().Set(DS_TimeLineControl::kRandomCycle);
        flow.Timeline().FadeInParam().Set(100);
        flow.Timeline().FadeOutParam().Set(100);
        std::unique_ptr<DS_ABObj> object = flow.CreateRenderObject();
        auto* sprites = dynamic_cast<DS_SpriteArrayObj*>(object.get());
        ASSERT_TRUE(sprites);
        const unsigned int held = std::min(c.count, ParticleGeomArray::kMaxParticles);
        ASSERT_EQ(sprites->Particles().size(), held);
        ASSERT_EQ(sprites->SpriteCount(), held);
        // A row of still sprites, 35 pixels apart.
        for (unsigned int k = 0; k < c.count; ++k) {
            sprites->Particles()[k].centre = D3DXVECTOR3(30.0f + 35.0f * static_cast<float>(k), 150.0f, 0.0f);
        }
        for (float t : c.times) object->Advance(t);
        const auto& system = static_cast<const DS_FlowConstructor&>(object->Constructor());
        ASSERT_NEAR(system.Timeline().Visibility(), c.visibility, 1e-4f) << c.picture;
        EXPECT_EQ(system.DrawnCount(), c.drawn) << c.picture;

        const std::vector<uint32_t> pixels = Draw(*object, c.picture);
        // White over the 0x80 grey with alpha 255 × visibility; undrawn sprites leave the grey.
        const int shown = 0x80 + static_cast<int>(c.visibility * 255.0f) * (0xFF - 0x80) / 255;
        for (unsigned int k = 0; k < c.count; ++k) {
            const UINT x = 30 + 35 * k;
            const int expected = k < c.drawn ? shown : 0x80;
            EXPECT_NEAR(gwtest::Red(device_.Pixel(pixels, x, 150)), expected, 6) << c.picture << " sprite " << k;
        }
    }
}

using gwtest::OldestFlow;
using gwtest::WriteOldestFlow;

TEST_F(SpritesOnLayer, OldestFlowLayoutShowsTheAnimatedPictureItCarried) {
    // Two frames of a tall picture: red, then blue.
    const ResourceRecord red = PictureRecord(L"C:\\old\\drop-red.png", 8, 32, 0xFFFF0000);
    const ResourceRecord blue = PictureRecord(L"C:\\old\\drop-blue.png", 8, 32, 0xFF0000FF);
    DS_IOF_W w;
    WriteOldestFlow(w, {red, blue});

    std::unique_ptr<DS_ABObj_Constructor> read;
    ASSERT_TRUE(gwtest::ReadExactly(w.TakeBytes(), [](DS_IOF_Virtual& s) { return ReadConstructor(s); }, read));
    auto* flow = dynamic_cast<DS_FlowConstructor*>(read.get());
    ASSERT_TRUE(flow);
    EXPECT_EQ(flow->SpriteSize().Value(), 60u);
    EXPECT_FALSE(HasOverlayPicture(*flow));
    // The inline records became resources of the manager, named by the picture link.
    const LinkKey link = flow->Picture().Key();
    ASSERT_FALSE(link == LinkKey{});
    const TextureSet& set = manager_->TextureSetFor(link);
    ASSERT_EQ(set.frames.size(), 2u);
    EXPECT_EQ(set.delays, (std::vector<float>{0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(set.aspect, 4.0f);
    ASSERT_EQ(manager_->RecordStore().count(link), 1u);
    EXPECT_EQ(manager_->RecordStore().at(link).size(), 2u);

    std::unique_ptr<DS_ABObj> object = flow->CreateRenderObject();
    auto* sprites = dynamic_cast<DS_SpriteArrayObj*>(object.get());
    ASSERT_TRUE(sprites);
    ASSERT_EQ(sprites->Particles().size(), 1u);
    sprites->Particles()[0].centre = D3DXVECTOR3(200.0f, 150.0f, 0.0f);
    // The picture's larger side is 60 pixels: a 15 × 60 sprite.
    EXPECT_FLOAT_EQ(sprites->Particles()[0].halfWidth, 7.5f);
    EXPECT_FLOAT_EQ(sprites->Particles()[0].halfHeight, 30.0f);

    object->Advance(0.05f);
    const std::vector<uint32_t> first = Draw(*object, L"flow-v1-frame0.png");
    EXPECT_TRUE(gwtest::ColorNear(device_.Pixel(first, 200, 150), 0xFFFF0000, 6));
    EXPECT_TRUE(gwtest::ColorNear(device_.Pixel(first, 200, 125), 0xFFFF0000, 6));  // inside the tall sprite
    EXPECT_TRUE(gwtest::ColorNear(device_.Pixel(first, 215, 150), 0xFF808080, 4));  // beyond its half width
    EXPECT_TRUE(gwtest::ColorNear(device_.Pixel(first, 200, 185), 0xFF808080, 4));  // beyond its half height

    for (float t : {0.25f, 0.45f, 0.6f}) object->Advance(t);  // the picture clock passes 0.5 s
    EXPECT_EQ(sprites->PictureFrame(), 1u);
    const std::vector<uint32_t> second = Draw(*object, L"flow-v1-frame1.png");
    EXPECT_TRUE(gwtest::ColorNear(device_.Pixel(second, 200, 150), 0xFF0000FF, 6));
    EXPECT_TRUE(gwtest::ColorNear(device_.Pixel(second, 215, 150), 0xFF808080, 4));
}

// A whole document read the way a monitor reads it: the sections in stored order, its own
// manager last, and meanwhile whatever manager is current (another monitor's, or none). The
// pictures the old flow carried end up in the document's own manager, on every load.
TEST_F(SpritesOnLayer, OldestFlowPicturesLandInTheManagerOfTheDocumentBeingLoaded) {
    const ResourceRecord red = PictureRecord(L"C:\\old\\drop-red.png", 8, 32, 0xFFFF0000);
    const ResourceRecord blue = PictureRecord(L"C:\\old\\drop-blue.png", 8, 32, 0xFF0000FF);
    DS_SlideShow_Light show;
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->SetLayer(std::make_shared<DS_2D_Light>());
    slide->VisualConstructors().push_back(std::make_unique<OldestFlow>(std::vector<ResourceRecord>{red, blue}));
    show.Slides().push_back(slide);
    DS_IOF_W w;
    w.WriteString(L"QRT v 4.0.0");
    show.Write(w);
    DS_DocResManager(device_.device()).Write(w);
    const std::vector<uint8_t> bytes = w.TakeBytes();

    using Document = LoadedDocument<DS_SlideShow_Light, DS_DocResManager>;
    const auto flowPicture = [](const Document& document) {
        const auto& visuals = document.root->Slides().at(0)->VisualConstructors();
        EXPECT_EQ(visuals.size(), 1u);
        auto* flow = visuals.empty() ? nullptr : dynamic_cast<DS_FlowConstructor*>(visuals.front().get());
        EXPECT_TRUE(flow);
        return flow ? flow->Picture().Key() : LinkKey{};
    };
    // The first monitor reads with no manager current; the second with the first one's.
    SetCurrentResManager(nullptr);
    Document first = LoadDocument<DS_SlideShow_Light, DS_DocResManager>(bytes.data(), bytes.size());
    SetCurrentResManager(first.resources.get());
    Document second = LoadDocument<DS_SlideShow_Light, DS_DocResManager>(bytes.data(), bytes.size());
    SetCurrentResManager(manager_.get());
    for (Document* document : {&first, &second}) {
        SCOPED_TRACE(document == &first ? "first monitor" : "second monitor");
        const LinkKey link = flowPicture(*document);
        ASSERT_FALSE(link == LinkKey{});
        ASSERT_EQ(document->resources->RecordStore().count(link), 1u);
        EXPECT_EQ(document->resources->RecordStore().at(link).size(), 2u);
        const TextureSet& set = document->resources->TextureSetFor(link);
        ASSERT_EQ(set.frames.size(), 2u);
        EXPECT_EQ(set.delays, (std::vector<float>{0.5f, 0.5f}));
        EXPECT_FLOAT_EQ(set.aspect, 4.0f);  // the 8 × 32 picture, not the default texture
    }
    // Neither monitor's pictures went to another manager.
    EXPECT_EQ(first.resources->RecordStore().count(flowPicture(second)), 0u);
    EXPECT_EQ(manager_->RecordStore().count(flowPicture(first)), 0u);
    EXPECT_EQ(manager_->RecordStore().count(flowPicture(second)), 0u);

    // The first monitor's flow draws its red frame from its own manager.
    SetCurrentResManager(first.resources.get());
    std::unique_ptr<DS_ABObj> object = first.root->Slides().at(0)->VisualConstructors().front()->CreateRenderObject();
    auto* sprites = dynamic_cast<DS_SpriteArrayObj*>(object.get());
    ASSERT_TRUE(sprites);
    ASSERT_EQ(sprites->Particles().size(), 1u);
    sprites->Particles()[0].centre = D3DXVECTOR3(200.0f, 150.0f, 0.0f);
    object->Advance(0.05f);
    const std::vector<uint32_t> pixels = Draw(*object, L"flow-v1-document.png");
    EXPECT_TRUE(gwtest::ColorNear(device_.Pixel(pixels, 200, 150), 0xFFFF0000, 6));
    SetCurrentResManager(manager_.get());
}

}  // namespace

// Flows far beyond what 16-bit indices reach draw every particle the count asks for, whatever
// index limits the device has: with the device's own limits (slices as large as the vertex ring
// takes where the device takes 32-bit indices), with 16-bit indices only (slices of 16384 sprites) and with a small triangle
// limit; a count beyond what the array keeps draws as many as it keeps. The particles at both
// sides of every slice boundary and the last one are moved onto a grid of spots; every other
// one lies far outside the picture.
TEST_F(SpritesOnLayer, LargeFlowsDrawTheirParticlesInEverySlice) {
    struct Case {
        unsigned int count;
        bool ownLimits;
        IndexedDrawLimits limits;
        const wchar_t* picture;
    };
    const Case cases[] = {
        {ParticleGeomArray::kMaxParticles, true, {}, L"flow-ceiling.png"},
        {ParticleGeomArray::kMaxParticles, false, {0xFFFF, 0xFFFFF}, L"flow-ceiling-16bit.png"},
        {1000000, true, {}, L"flow-1000000.png"},
        {20000, false, {0xFFFFFF, 2 * 4000}, L"flow-20000-triangle-limit.png"},
    };
    const LinkKey white = Picture(L"C:\\pictures\\white.png", 16, 16, 0xFFFFFFFF);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        DS_FlowConstructor flow;
        flow.Picture().Assign(white);
        flow.SpriteSize().Set(10);
        flow.Blend().Set(1);
        flow.Count().Set(c.count);
        std::unique_ptr<DS_ABObj> object = flow.CreateRenderObject();
        auto* sprites = dynamic_cast<DS_SpriteArrayObj*>(object.get());
        ASSERT_TRUE(sprites);
        const unsigned int held = std::min(c.count, ParticleGeomArray::kMaxParticles);
        ASSERT_EQ(sprites->Particles().size(), held);
        ASSERT_EQ(sprites->SpriteCount(), held);
        object->Advance(0.05f);
        const auto& system = static_cast<const DS_FlowConstructor&>(object->Constructor());
        ASSERT_EQ(system.DrawnCount(), c.count);
        if (c.ownLimits) {
            EXPECT_EQ(sprites->SpritesPerDraw(), std::min({held, IndexedDrawLimits::Of(device_.device()).SpritesPerDraw(),
                                                           DS_IndexedMesh<DX_V::PCT>::kSpritesPerRing}));
        } else {
            ASSERT_EQ(sprites->CreateSprites(device_.device(), held, c.limits), S_OK);
        }
        const UINT perDraw = sprites->SpritesPerDraw();
        EXPECT_EQ(sprites->IndexFormat(), perDraw > 16384 ? D3DFMT_INDEX32 : D3DFMT_INDEX16);
        std::vector<UINT> shown = {0};
        for (UINT b = perDraw; b < held; b += perDraw) {
            shown.push_back(b - 1);
            shown.push_back(b);
        }
        shown.push_back(held - 1);
        ASSERT_LE(shown.size(), 60u);
        for (DS_Particle& particle : sprites->Particles()) particle.centre = D3DXVECTOR3(-5000.0f, -5000.0f, 0.0f);
        for (size_t i = 0; i < shown.size(); ++i) {
            sprites->Particles()[shown[i]].centre =
                D3DXVECTOR3(20.0f + 40.0f * static_cast<float>(i % 10), 20.0f + 40.0f * static_cast<float>(i / 10), 0.0f);
        }
        ASSERT_TRUE(sprites->WriteVertices());
        const std::vector<uint32_t> pixels = Draw(*object, c.picture);
        for (size_t i = 0; i < shown.size(); ++i) {
            const UINT x = 20 + 40 * static_cast<UINT>(i % 10), y = 20 + 40 * static_cast<UINT>(i / 10);
            EXPECT_GT(gwtest::Red(device_.Pixel(pixels, x, y)), 0xC0) << "particle " << shown[i];
            EXPECT_NEAR(gwtest::Red(device_.Pixel(pixels, x + 20, y + 20)), 0x80, 4) << "between the spots";
        }
    }
}
