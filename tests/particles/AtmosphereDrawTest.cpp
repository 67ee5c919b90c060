// Fish, birds, ghosts, fog, lightning, grass, sparkles and god rays drawn by a real layer on a
// real device: each draws inside its area, moves between frames and keeps drawing after a
// device reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/DocResManager.h"
#include "layers/Light2D.h"
#include "particles/BirdConstructor.h"
#include "particles/FishConstructor.h"
#include "particles/FogConstructor.h"
#include "particles/GhostConstructor.h"
#include "particles/GodRayConstructor.h"
#include "particles/GrassConstructor.h"
#include "particles/LightingConstructor.h"
#include "particles/ParticleSpriteArray.h"
#include "particles/SparkleConstructor.h"
#include "platform/CurrentDevice.h"
#include "scene/SharedHandle.h"
#include "tests/platform/PictureBytes.h"
#include "tests/support/TestDevice.h"

namespace {

constexpr UINT kWidth = 400, kHeight = 300;
// The objects' area: the middle half of the picture.
constexpr int kLeft = 100, kRight = 300, kTop = 75, kBottom = 225;

class AtmosphereOnLayer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device_.ok());
        SetCurrentDevice(device_.device());
        manager_ = std::make_unique<DS_DocResManager>(device_.device());
        SetCurrentResManager(manager_.get());
        const LinkKey background = Picture(L"C:\\pictures\\grey.png", kWidth, kHeight, 0xFF404040);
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
        white_ = Picture(L"C:\\pictures\\white.png", 16, 16, 0xFFFFFFFF);
        std::srand(7);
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
        record.data = RecordBytes::CopyOf(bytes.data(), bytes.size());
        return manager_->AddRecord(std::move(record));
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

    void ResetDevice(DS_ABObj& object) {
        object.ReleaseDeviceObjects();
        layer_->ReleaseDeviceResources();
        D3DPRESENT_PARAMETERS params = device_.params();
        ASSERT_EQ(device_.device()->Reset(&params), D3D_OK);
        layer_->RestoreDeviceResources();
        object.RestoreDeviceObjects();
    }

    struct Box {
        int left = 100000, top = 100000, right = -1, bottom = -1;
        size_t pixels = 0;
        bool empty() const { return right < 0; }
    };
    // The pixels the sprites lit up over the dark grey picture.
    Box LitBox(const std::vector<uint32_t>& pixels) const {
        Box box;
        for (UINT y = 0; y < kHeight; ++y) {
            for (UINT x = 0; x < kWidth; ++x) {
                if (gwtest::Red(device_.Pixel(pixels, x, y)) < 0x58) continue;
                ++box.pixels;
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
    LinkKey white_;
};

// Each system, set up with a plain white picture in the middle half of the picture. The
// margins say how far a sprite may reach beyond the area (frames here are up to 0.2 s apart):
// grass blades stand on any foot inside and lean, swimmers turn only once wholly outside and bounce once they reach past the top or bottom,
// fog bounces by its centre, sparkles drift freely, rays lean and are as long as the picture
// is high, centred half the area's height below the picture's top (so here they run from
// above the picture down to the area's bottom edge).
struct System {
    const wchar_t* name;
    std::function<std::unique_ptr<DS_ParticleSystemCtrl>()> make;
    int marginX, marginY;
    bool fromPictureTop;
};

template <class T>
std::unique_ptr<DS_ParticleSystemCtrl> Make(std::function<void(T&)> adjust = {}) {
    auto system = std::make_unique<T>();
    system->SetFractions({0.25f, 0.75f, 0.25f, 0.75f});
    system->Count().Set(24);
    system->SpriteSize().Set(16);
    if (adjust) adjust(*system);
    return system;
}

TEST_F(AtmosphereOnLayer, EachSystemDrawsInsideItsAreaMovesAndSurvivesAReset) {
    const System systems[] = {
        {L"fish", [] { return Make<DS_FishConstructor>(); }, 36, 20, false},
        {L"bird", [] { return Make<DS_BirdConstructor>(); }, 36, 20, false},
        {L"ghost", [] { return Make<DS_GhostConstructor>(); }, 36, 20, false},
        {L"fog", [] { return Make<DS_FogConstructor>([](DS_FogConstructor& f) { f.SpriteSize().Set(40); }); }, 24, 24, false},
        {L"lightning",
         [] {
             return Make<DS_LightingConstructor>([](DS_LightingConstructor& l) {
                 l.SpriteSize().Set(40);
                 l.Count().Set(6);
                 // No dark wait: a flash that died lights up again at once.
                 l.Timeline().InvisibleMinParam().Set(0);
                 l.Timeline().InvisibleMaxParam().Set(0);
             });
         },
         8, 8, false},
        {L"grass", [] { return Make<DS_GrassConstructor>([](DS_GrassConstructor& g) { g.SetSwayAmplitude(20.0f); }); }, 16, 1, false},
        {L"sparkle", [] { return Make<DS_SparkleConstructor>([](DS_SparkleConstructor& s) { s.SetBlink(0.0f, 1.0f, 1.0f); }); }, 32, 32, false},
        {L"godray", [] { return Make<DS_GodRayConstructor>([](DS_GodRayConstructor& g) { g.Count().Set(6); }); }, 40, 0, true},
    };
    for (const System& s : systems) {
        SCOPED_TRACE(std::string(s.name, s.name + std::wcslen(s.name)));
        std::unique_ptr<DS_ParticleSystemCtrl> constructor = s.make();
        constructor->Picture().Assign(white_);
        constructor->Blend().Set(1);  // additive: every sprite brightens the picture
        constructor->Transparency().Set(0);
        std::unique_ptr<DS_ABObj> object = constructor->CreateRenderObject();
        auto* sprites = dynamic_cast<DS_SpriteArrayObj*>(object.get());
        ASSERT_TRUE(sprites);
        ASSERT_EQ(sprites->Particles().size(), constructor->Count().Value());

        const std::wstring name(s.name);
        object->Advance(0.05f);
        object->Advance(0.1f);
        const std::vector<uint32_t> first = Draw(*object, L"atmosphere-" + name + L"-1.png");
        for (float t : {0.3f, 0.5f, 0.7f}) object->Advance(t);
        const std::vector<uint32_t> second = Draw(*object, L"atmosphere-" + name + L"-2.png");
        ResetDevice(*object);
        object->Advance(0.9f);
        const std::vector<uint32_t> third = Draw(*object, L"atmosphere-" + name + L"-after-reset.png");

        size_t changed = 0;
        for (size_t i = 0; i < first.size(); ++i) changed += first[i] != second[i] ? 1 : 0;
        EXPECT_GT(changed, 20u) << "nothing moved between the frames";
        for (const auto* frame : {&first, &second, &third}) {
            const Box box = LitBox(*frame);
            ASSERT_FALSE(box.empty()) << "nothing drawn";
            EXPECT_GT(box.pixels, 40u);
            EXPECT_GE(box.left, kLeft - s.marginX);
            EXPECT_LE(box.right, kRight + s.marginX);
            if (s.fromPictureTop) {
                EXPECT_LE(box.top, 2);
                EXPECT_NEAR(box.bottom, kBottom, 3);
            } else {
                EXPECT_GE(box.top, kTop - s.marginY);
                EXPECT_LE(box.bottom, kBottom + s.marginY);
            }
            // The picture outside the area and its margin keeps its grey.
            EXPECT_TRUE(gwtest::ColorNear(device_.Pixel(*frame, 10, 10), 0xFF404040, 4) || s.fromPictureTop);
        }
    }
}

}  // namespace
