#include <gtest/gtest.h>

#include <d3dx9.h>

#include <fstream>
#include <iterator>

#include <memory>
#include <string>
#include <vector>

#include "document/DocResManager.h"
#include "document/ReaderRegistry.h"
#include "layers/Light2D.h"
#include "platform/CurrentDevice.h"
#include "scene/LayerMetrics.h"
#include "scene/SceneView.h"
#include "tests/layers/LayerTestObjects.h"
#include "tests/support/RoundTrip.h"
#include "tests/support/TestDevice.h"

namespace {

using ComPtrTexture = Microsoft::WRL::ComPtr<IDirect3DTexture9>;
using layertest::BandedPng;
using layertest::EmbedPicture;
using layertest::Test_MirrorConstructor;
using layertest::Test_MirrorObject;
using layertest::Test_RectObject;
using Microsoft::WRL::ComPtr;
using layertest::Test_RectConstructor;

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;
constexpr uint32_t kBorder = 0x303030;
constexpr uint32_t kDark = 0x404040, kLight = 0xC0C0C0;

// An 800 × 600 device made current with a resource manager of its own, for layers that load
// their pictures and draw.
class LayerOnDevice : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device_.ok());
        SetCurrentDevice(device_.device());
        manager_ = std::make_unique<DS_DocResManager>(device_.device());
        SetCurrentResManager(manager_.get());
        border_ = EmbedPicture(*manager_, L"C:\\pictures\\border.png", BandedPng(Device(), 8, 8, {kBorder}, true));
    }
    void TearDown() override {
        SetCurrentResManager(nullptr);
        SetCurrentDevice(nullptr);
    }

    IDirect3DDevice9* Device() const { return device_.device(); }

    // A layer showing the picture, instantiated and activated as a slide does it.
    std::unique_ptr<DS_2D_Light> MakeLayer(const LinkKey& picture, int32_t position) {
        auto layer = std::make_unique<DS_2D_Light>();
        layer->PictureLink().Assign(picture);
        layer->Camera().BorderPicture().Assign(border_);
        layer->CreateDeviceResources();
        layer->SetScreenSize(1, 1);
        layer->SetPicturePosition(position);
        layer->SetScreenSize(static_cast<int32_t>(device_.width()), static_cast<int32_t>(device_.height()));
        layer->StartCamera();
        layer->RestoreDeviceResources();
        layer->AdvanceFrame(0.0f);
        return layer;
    }

    std::vector<uint32_t> DrawFrame(DS_2D_Light& layer, const std::vector<SharedHandle<DS_ABObj>>& objects,
                                    const std::wstring& picture) {
        int32_t users = 0;
        for (const auto& object : objects) users += object->UsesSceneTexture() ? 1 : 0;
        EXPECT_TRUE(SUCCEEDED(Device()->BeginScene()));
        if (users > 0) layer.BeginOffscreen();
        layer.BeginDraw(false);
        layer.DrawObjects(users, objects);
        layer.EndDraw(false);
        Device()->EndScene();
        device_.SaveBackBuffer(gwtest::ArtefactPath(picture));
        return device_.ReadBackBuffer();
    }

    struct Probe {
        UINT x, y;
        uint32_t rgb;
    };
    void ExpectPixels(const std::vector<uint32_t>& pixels, const std::vector<Probe>& probes) {
        for (const Probe& probe : probes) {
            const uint32_t seen = device_.Pixel(pixels, probe.x, probe.y);
            EXPECT_TRUE(gwtest::ColorNear(seen, 0xFF000000u | probe.rgb, 6))
                << "at (" << probe.x << ", " << probe.y << ") expected " << std::hex << probe.rgb << ", saw " << seen;
        }
    }

    gwtest::TestDevice device_{800, 600};
    std::unique_ptr<DS_DocResManager> manager_;
    LinkKey border_;
};

// A picture kept beside the tests (tests/fixtures/layers), found from this source file's path
// (under Wine a Unix path is reached through drive Z:).
std::vector<uint8_t> FixtureBytes(const std::string& name) {
    std::string path = __FILE__;
    path = path.substr(0, path.find_last_of("/\\") + 1) + "../fixtures/layers/" + name;
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// How many pixels of the frame differ from the fixture by more than the tolerance in any
// channel; every pixel when the fixture cannot be read or has another size.
size_t PixelsDifferingFromFixture(IDirect3DDevice9* device, const std::vector<uint32_t>& frame, UINT width,
                                  UINT height, const std::string& fixture) {
    const std::vector<uint8_t> bytes = FixtureBytes(fixture);
    Microsoft::WRL::ComPtr<IDirect3DSurface9> surface;
    D3DXIMAGE_INFO info{};
    if (bytes.empty() ||
        FAILED(D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), &info)) ||
        info.Width != width || info.Height != height ||
        FAILED(device->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                   surface.GetAddressOf(), nullptr)) ||
        FAILED(D3DXLoadSurfaceFromFileInMemory(surface.Get(), nullptr, nullptr, bytes.data(),
                                               static_cast<UINT>(bytes.size()), nullptr, D3DX_FILTER_NONE, 0,
                                               nullptr))) {
        return frame.size();
    }
    D3DLOCKED_RECT locked;
    if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return frame.size();
    size_t differing = 0;
    for (UINT y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < width; ++x) {
            if (!gwtest::ColorNear(row[x] | 0xFF000000u, frame[y * width + x] | 0xFF000000u, 8)) ++differing;
        }
    }
    surface->UnlockRect();
    return differing;
}

std::vector<uint8_t> LayerBytes(int32_t version, const std::wstring& path, int64_t stamp, int32_t zoom) {
    DS_IOF_W w;
    WriteClassHeader(w, L"DS_2D_Light", version);
    if (version >= 2) {
        w.WriteString(path);
        w.WriteInt64(stamp);
    }
    if (version >= 3) {
        WriteClassHeader(w, L"DSM_Camera", 2);
        w.WriteULong(1);                        // motion
        w.WriteUInt(static_cast<uint32_t>(zoom));
        w.WriteUInt(75);                        // pan speed
        w.WriteString(L"C:\\pictures\\frame.png");
        w.WriteInt64(77);
    }
    return w.TakeBytes();
}

TEST(LayerStream, VersionsOneToThree) {
    struct Case {
        int32_t version;
        std::wstring picturePath;
        int64_t pictureStamp;
        int32_t motion, zoom, panSpeed;
        std::wstring borderPath;
    };
    const Case cases[] = {
        // Version 1 is the class header alone: every field keeps its default.
        {1, L"common_res.dll", 5, 0, 120, 50, L"common_res.dll"},
        {2, L"C:\\pictures\\lake.jpg", 1234567, 0, 120, 50, L"common_res.dll"},
        {3, L"C:\\pictures\\lake.jpg", 1234567, 1, 150, 75, L"C:\\pictures\\frame.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const auto bytes = LayerBytes(c.version, L"C:\\pictures\\lake.jpg", 1234567, 150);
        std::unique_ptr<DS_2D_Light> layer;
        ASSERT_TRUE(gwtest::ReadExactly(bytes, [](DS_IOF_Virtual& s) { return ReadLayer(s); }, layer));
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->PictureLink().Path(), c.picturePath);
        EXPECT_EQ(layer->PictureLink().Stamp(), c.pictureStamp);
        EXPECT_EQ(layer->Camera().Motion().Value(), c.motion);
        EXPECT_EQ(layer->Camera().ZoomParam().Value(), static_cast<unsigned>(c.zoom));
        EXPECT_EQ(layer->Camera().PanSpeed().Value(), static_cast<unsigned>(c.panSpeed));
        EXPECT_EQ(layer->Camera().BorderPicture().Path(), c.borderPath);
        // Whatever version was read, the layer writes the current one and reads it back alike.
        EXPECT_TRUE(gwtest::RoundTrips(*layer, [](DS_IOF_Virtual& s) { return ReadLayer(s); }));
        if (c.version == 3) {
            EXPECT_EQ(gwtest::WriteBytes(*layer), bytes);
        }
    }
}

TEST(LayerStream, NameSelectsTheFamily) {
    // A layer name is not a constructor, and names are case-sensitive.
    DS_IOF_W layerAtConstructor;
    WriteClassHeader(layerAtConstructor, L"DS_2D_Light", 1);
    const auto bytes = layerAtConstructor.TakeBytes();
    ResourceBuffer buffer(bytes.data(), bytes.size());
    DS_IOF_R<ResourceBuffer> stream(buffer);
    EXPECT_THROW(ReadConstructor(stream), HRESULT);

    DS_IOF_W lowerCase;
    WriteClassHeader(lowerCase, L"ds_2d_light", 1);
    const auto lower = lowerCase.TakeBytes();
    ResourceBuffer lowerBuffer(lower.data(), lower.size());
    DS_IOF_R<ResourceBuffer> lowerStream(lowerBuffer);
    EXPECT_THROW(ReadLayer(lowerStream), HRESULT);
}

struct PlacementCase {
    const char* name;
    bool wide;  // 400 × 200 with vertical bands, else 200 × 400 with horizontal bands
    int32_t position;
    std::vector<std::pair<UINT, UINT>> border;  // pixels the border bars cover
    std::vector<std::tuple<UINT, UINT, uint32_t>> picture;
};

TEST_F(LayerOnDevice, StretchFitAndFillOfWideAndTallPictures) {
    const std::vector<uint32_t> bands{kRed, kGreen, kBlue, kYellow};
    const LinkKey wide = EmbedPicture(*manager_, L"C:\\pictures\\wide.png", BandedPng(Device(), 400, 200, bands, true));
    const LinkKey tall = EmbedPicture(*manager_, L"C:\\pictures\\tall.png", BandedPng(Device(), 200, 400, bands, false));
    const PlacementCase cases[] = {
        // 400 × 200 fits as 800 × 400 at y 100 to 500: bars above and below, bands 200 wide.
        {"wide fit", true, kFit, {{400, 20}, {400, 90}, {400, 510}, {10, 590}},
         {{100, 110, kRed}, {300, 300, kGreen}, {500, 300, kBlue}, {700, 490, kYellow}}},
        // Fill scales by 1.5 about the centre: 1200 × 600 from x −200, bands 300 wide, no bars.
        {"wide fill", true, kFill, {},
         {{50, 10, kRed}, {95, 590, kRed}, {105, 300, kGreen}, {395, 10, kGreen}, {405, 590, kBlue}, {695, 300, kBlue},
          {705, 10, kYellow}, {790, 590, kYellow}}},
        // Stretch scales only the height: 800 × 600, bands 200 wide.
        {"wide stretch", true, kStretch, {},
         {{10, 10, kRed}, {195, 590, kRed}, {205, 10, kGreen}, {405, 590, kBlue}, {605, 10, kYellow}, {790, 590, kYellow}}},
        // 200 × 400 fits as 300 × 600 at x 250 to 550: bars left and right, bands 150 high.
        {"tall fit", false, kFit, {{20, 300}, {240, 300}, {560, 10}, {790, 590}},
         {{260, 10, kRed}, {400, 145, kRed}, {400, 155, kGreen}, {540, 305, kBlue}, {400, 590, kYellow}}},
        // Fill scales by 8/3: 800 × 1600 from y −500, bands 400 high.
        {"tall fill", false, kFill, {},
         {{10, 10, kGreen}, {790, 295, kGreen}, {10, 305, kBlue}, {790, 590, kBlue}}},
        // Stretch scales only the width: 800 × 600, bands 150 high.
        {"tall stretch", false, kStretch, {},
         {{10, 10, kRed}, {790, 145, kRed}, {10, 155, kGreen}, {790, 305, kBlue}, {10, 455, kYellow}, {790, 590, kYellow}}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto layer = MakeLayer(c.wide ? wide : tall, c.position);
        EXPECT_EQ(layer->GetPictureWidth(), c.wide ? 400u : 200u);
        EXPECT_EQ(layer->GetPictureHeight(), c.wide ? 200u : 400u);
        std::string file = c.name;
        for (char& ch : file) ch = ch == ' ' ? '_' : ch;
        const auto pixels = DrawFrame(*layer, {}, L"layer_" + std::wstring(file.begin(), file.end()) + L".png");
        // The whole frame of one case is kept as a picture: edges a probe would not hit.
        if (std::string(c.name) == "tall fit") {
            EXPECT_LT(PixelsDifferingFromFixture(Device(), pixels, 800, 600, "tall_fit.png"), 800u);
        }
        std::vector<Probe> probes;
        for (const auto& [x, y] : c.border) probes.push_back({x, y, kBorder});
        for (const auto& [x, y, rgb] : c.picture) probes.push_back({x, y, rgb});
        ExpectPixels(pixels, probes);
    }
}

TEST_F(LayerOnDevice, ScreenSizePublishesTheLayerMetrics) {
    const LinkKey wide = EmbedPicture(*manager_, L"C:\\pictures\\wide.png", BandedPng(Device(), 400, 200, {kRed}, true));
    auto layer = MakeLayer(wide, kFit);
    const LayerMetrics& metrics = CurrentLayerMetrics();
    EXPECT_EQ(metrics.pictureWidth, 400);
    EXPECT_EQ(metrics.pictureHeight, 200);
    EXPECT_FLOAT_EQ(metrics.fitQuad.Left(), 0.0f);
    EXPECT_FLOAT_EQ(metrics.fitQuad.Top(), 100.0f);
    EXPECT_FLOAT_EQ(metrics.fitQuad.Right(), 800.0f);
    EXPECT_FLOAT_EQ(metrics.fitQuad.Bottom(), 500.0f);
    EXPECT_FLOAT_EQ(metrics.backBufferPerSurfaceX, 1.0f);
    // A surface of half the back buffer: the quad is scaled up to the back buffer.
    layer->SetScreenSize(400, 300);
    EXPECT_FLOAT_EQ(metrics.backBufferPerSurfaceX, 2.0f);
    EXPECT_FLOAT_EQ(metrics.backBufferPerSurfaceY, 2.0f);
    EXPECT_FLOAT_EQ(metrics.fitQuad.Top(), 100.0f);
    EXPECT_FLOAT_EQ(metrics.fitQuad.Bottom(), 500.0f);
    // A pushed surface locks the size until it is popped.
    RenderTargetPair surface(Device());
    ASSERT_TRUE(surface.Create(256, 128));
    layer->PushSurface(surface, kOffscreen);
    EXPECT_TRUE(layer->SizeLocked());
    EXPECT_EQ(layer->SurfaceWidth(), 256);
    EXPECT_EQ(DS_SceneView::Process().Position(), kOffscreen);
    layer->SetScreenSize(800, 600);
    EXPECT_EQ(layer->SurfaceWidth(), 256);
    layer->PopSurface();
    EXPECT_FALSE(layer->SizeLocked());
    EXPECT_EQ(layer->SurfaceWidth(), 400);
    EXPECT_EQ(DS_SceneView::Process().Position(), kFit);
    layer->PopSurface();  // nothing pushed: nothing changes
    EXPECT_EQ(layer->SurfaceWidth(), 400);
}

TEST_F(LayerOnDevice, ChangingThePictureLinkReloadsThePicture) {
    const LinkKey red = EmbedPicture(*manager_, L"C:\\pictures\\red.png", BandedPng(Device(), 400, 300, {kRed}, true));
    const LinkKey blue = EmbedPicture(*manager_, L"C:\\pictures\\blue.png", BandedPng(Device(), 300, 300, {kBlue}, true));
    auto layer = MakeLayer(red, kFit);
    ExpectPixels(DrawFrame(*layer, {}, L"layer_link_before.png"), {{400, 300, kRed}, {10, 300, kRed}});
    layer->PictureLink().Assign(blue);
    layer->PictureLink().Notify();
    EXPECT_EQ(layer->GetPictureWidth(), 300u);
    // Square on 4:3: bars left and right now.
    ExpectPixels(DrawFrame(*layer, {}, L"layer_link_after.png"), {{400, 300, kBlue}, {10, 300, kBorder}});
}

// The scene view lives as long as the process; a layer's border texture must not: it would keep
// the texture's device alive until exit and release it after Direct3D may be gone.
TEST_F(LayerOnDevice, ADestroyedLayerTakesItsBorderBackFromTheSceneView) {
    const LinkKey red = EmbedPicture(*manager_, L"C:\\pictures\\red.png", BandedPng(Device(), 400, 300, {kRed}, true));
    DS_SceneView& view = DS_SceneView::Process();
    auto layer = MakeLayer(red, kFit);
    ASSERT_TRUE(view.Bar(DS_SceneView::kLeftBar).texture);

    // A border some other layer set since then is left alone.
    Microsoft::WRL::ComPtr<IDirect3DTexture9> other;
    ASSERT_EQ(Device()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &other, nullptr), D3D_OK);
    auto second = MakeLayer(red, kFit);
    view.LoadBorderPicture(other.Get());
    layer.reset();
    EXPECT_EQ(view.Bar(DS_SceneView::kLeftBar).texture.Get(), other.Get());

    view.LoadBorderPicture(static_cast<IDirect3DTexture9*>(nullptr));
    auto third = MakeLayer(red, kFit);
    ASSERT_TRUE(view.Bar(DS_SceneView::kTopBar).texture);
    third.reset();
    for (auto side : {DS_SceneView::kLeftBar, DS_SceneView::kRightBar, DS_SceneView::kTopBar, DS_SceneView::kBottomBar}) {
        EXPECT_FALSE(view.Bar(side).texture) << side;
    }
}

TEST_F(LayerOnDevice, KeepTargetLeavesTheFrameAndDrawsNoBars) {
    const LinkKey tall = EmbedPicture(*manager_, L"C:\\pictures\\tall.png", BandedPng(Device(), 200, 400, {kGreen}, true));
    auto layer = MakeLayer(tall, kFit);
    ASSERT_TRUE(SUCCEEDED(Device()->BeginScene()));
    Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    layer->BeginDraw(true);
    layer->EndDraw(true);
    Device()->EndScene();
    ExpectPixels(device_.ReadBackBuffer(), {{20, 300, kBlue}, {400, 300, kGreen}, {790, 10, kBlue}});
}

// Objects, first constructor first; the layer draws them from the last to the first.
std::vector<SharedHandle<DS_ABObj>> Objects(const std::vector<DS_ABObj_Constructor*>& constructors) {
    std::vector<SharedHandle<DS_ABObj>> objects;
    for (DS_ABObj_Constructor* constructor : constructors) {
        objects.emplace_back(constructor->CreateRenderObject());
        delete constructor;
    }
    return objects;
}

TEST_F(LayerOnDevice, ObjectsAreDrawnFromTheLastToTheFirst) {
    const LinkKey picture = EmbedPicture(*manager_, L"C:\\pictures\\halves.png",
                                         BandedPng(Device(), 400, 300, {kDark, kLight}, true));
    auto layer = MakeLayer(picture, kFit);
    // Picture pixels are half the screen's: (50, 50)-(150, 150) covers (100, 100)-(300, 300).
    const auto objects = Objects({new Test_RectConstructor(0xFFFF0000, 50, 50, 150, 150),
                                  new Test_RectConstructor(0xFF00FF00, 100, 100, 200, 200)});
    const auto pixels = DrawFrame(*layer, objects, L"layer_order.png");
    EXPECT_FALSE(layer->Offscreen());
    ExpectPixels(pixels, {{150, 150, kRed}, {250, 250, kRed}, {350, 350, kGreen}, {50, 50, kDark}, {700, 500, kLight}});
    // No object reads the scene: the layer never switched to an off-screen target, every
    // object was drawn straight into the back buffer.
    ComPtr<IDirect3DSurface9> backBuffer;
    ASSERT_EQ(Device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.GetAddressOf()), D3D_OK);
    for (const auto& object : objects) {
        const auto& rect = dynamic_cast<const Test_RectObject&>(*object);
        ASSERT_EQ(rect.drawnInto.size(), 1u);
        EXPECT_EQ(rect.drawnInto[0], backBuffer.Get()) << "drawn into an off-screen target";
    }
}

struct HandOverCase {
    const char* name;
    std::vector<char> objects;  // 'M' mirror, 'A' red rect top left, 'B' blue rect lower left
    std::vector<std::tuple<UINT, UINT, uint32_t>> probes;
};

TEST_F(LayerOnDevice, SceneTextureHandsOverWhatWasDrawnBefore) {
    const LinkKey picture = EmbedPicture(*manager_, L"C:\\pictures\\halves.png",
                                         BandedPng(Device(), 400, 300, {kDark, kLight}, true));
    // A covers screen (40, 40)-(160, 120), B covers (40, 400)-(160, 480).
    const HandOverCase cases[] = {
        // B is drawn before the mirror (it is later in the list), so it lands on the right;
        // A is drawn after it and stays on the left. The picture itself is mirrored.
        {"one reader", {'A', 'M', 'B'},
         {{100, 80, kRed}, {700, 80, kDark}, {700, 440, kBlue}, {100, 440, kLight}, {300, 300, kLight}, {500, 300, kDark}}},
        // B goes through both mirrors (back where it was, picture upright), A through one.
        {"two readers", {'M', 'A', 'M', 'B'},
         {{100, 440, kBlue}, {700, 440, kLight}, {700, 80, kRed}, {100, 80, kDark}, {300, 300, kDark}, {500, 300, kLight}}},
    };
    for (const HandOverCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto layer = MakeLayer(picture, kFit);
        std::vector<DS_ABObj_Constructor*> constructors;
        for (char kind : c.objects) {
            if (kind == 'M') constructors.push_back(new Test_MirrorConstructor);
            if (kind == 'A') constructors.push_back(new Test_RectConstructor(0xFFFF0000, 20, 20, 80, 60));
            if (kind == 'B') constructors.push_back(new Test_RectConstructor(0xFF0000FF, 20, 200, 80, 240));
        }
        const auto objects = Objects(constructors);
        std::string file = c.name;
        for (char& ch : file) ch = ch == ' ' ? '_' : ch;
        const auto pixels = DrawFrame(*layer, objects, L"layer_handover_" + std::wstring(file.begin(), file.end()) + L".png");
        ExpectPixels(pixels, [&] {
            std::vector<Probe> probes;
            for (const auto& [x, y, rgb] : c.probes) probes.push_back({x, y, rgb});
            return probes;
        }());
        if (std::string(c.name) == "two readers") {
            EXPECT_LT(PixelsDifferingFromFixture(Device(), pixels, 800, 600, "handover_two_readers.png"), 800u);
        }
        EXPECT_FALSE(layer->Offscreen());
        // Every reader saw an off-screen texture, never the plain picture, and two readers
        // read different textures.
        std::vector<IDirect3DTexture9*> read;
        for (const auto& object : objects) {
            if (auto* mirror = dynamic_cast<Test_MirrorObject*>(object.get())) {
                ASSERT_EQ(mirror->readTextures.size(), 1u);
                EXPECT_NE(mirror->readTextures[0], layer->PictureRecord().texture.Get());
                read.push_back(mirror->readTextures[0]);
            }
        }
        if (read.size() == 2) {
            EXPECT_NE(read[0], read[1]);
        }
        // The objects drawn before the last reader went off-screen, the ones after it onto the
        // back buffer (objects are drawn from the last to the first).
        ComPtr<IDirect3DSurface9> backBuffer;
        ASSERT_EQ(Device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.GetAddressOf()), D3D_OK);
        size_t firstReader = c.objects.size();
        for (size_t i = 0; i < c.objects.size(); ++i)
            if (c.objects[i] == 'M' && firstReader == c.objects.size()) firstReader = i;
        for (size_t i = 0; i < objects.size(); ++i) {
            auto* rect = dynamic_cast<const Test_RectObject*>(objects[i].get());
            if (!rect) continue;
            SCOPED_TRACE(c.objects[i]);
            ASSERT_EQ(rect->drawnInto.size(), 1u);
            if (i < firstReader) {
                EXPECT_EQ(rect->drawnInto[0], backBuffer.Get()) << "drawn after the last reader: on the back buffer";
            } else {
                EXPECT_NE(rect->drawnInto[0], backBuffer.Get()) << "drawn before a reader: off-screen";
            }
        }
        // After the frame the scene texture is the picture again.
        EXPECT_EQ(layer->GetSceneTexture(), layer->PictureRecord().texture.Get());
    }
}

// A 1 × 1 texture of one colour with alpha.
ComPtrTexture SolidTexture(IDirect3DDevice9* device, uint32_t argb) {
    ComPtrTexture texture;
    if (FAILED(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.GetAddressOf(), nullptr)))
        return texture;
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0))) {
        *static_cast<uint32_t*>(locked.pBits) = argb;
        texture->UnlockRect(0);
    }
    return texture;
}

TEST_F(LayerOnDevice, SpriteArraysBlendByTheirBlendValueAndOverlay) {
    const LinkKey grey = EmbedPicture(*manager_, L"C:\\pictures\\grey.png", BandedPng(Device(), 400, 300, {kDark}, true));
    const ComPtrTexture red = SolidTexture(Device(), 0x80FF0000);
    const ComPtrTexture green = SolidTexture(Device(), 0x8000FF00);
    DS_SpriteArrayT<DX_V::PCT> sprites;
    ASSERT_EQ(sprites.CreateSprites(Device(), 2), D3D_OK);
    // Sprite 0 covers picture (100, 100)-(300, 200); sprite 1 (the second, not drawn) the rest.
    ASSERT_TRUE(sprites.LockVertices());
    sprites.WriteSprite(0, {{{100, 200, 0, 0xFFFFFFFF, 0, 1}, {100, 100, 0, 0xFFFFFFFF, 0, 0},
                             {300, 200, 0, 0xFFFFFFFF, 1, 1}, {300, 100, 0, 0xFFFFFFFF, 1, 0}}});
    sprites.WriteSprite(1, {{{0, 300, 0, 0xFFFFFFFF, 0, 1}, {0, 0, 0, 0xFFFFFFFF, 0, 0},
                             {400, 300, 0, 0xFFFFFFFF, 1, 1}, {400, 0, 0, 0xFFFFFFFF, 1, 0}}});
    sprites.UnlockVertices();

    struct Case {
        const char* name;
        int32_t blend;
        bool overlay;
        uint32_t inside;
    };
    // Red at half alpha over 0x40 grey; the overlay is green at half alpha.
    const Case cases[] = {
        {"alpha blended", 0, false, 0x9F2020},
        {"additive", 1, false, 0xBF4040},
        {"overlay over alpha blended", 0, true, 0x4F8F10},
        // With an overlay the sprites themselves blend normally; blend value 1 makes the
        // overlay additive.
        {"additive overlay", 1, true, 0x9F9F20},
    };
    // A count beyond the array's sprites draws all of them, also one whose double wraps.
    for (UINT drawn : {3u, 0x80000001u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(drawn);
        auto layer = MakeLayer(grey, kFit);
        SpriteArrayDraw draw;
        draw.mesh = &sprites;
        draw.picture = red.Get();
        draw.drawnSprites = drawn;
        ASSERT_TRUE(SUCCEEDED(Device()->BeginScene()));
        layer->BeginDraw(false);
        layer->DrawSpriteArray(draw);
        layer->EndDraw(false);
        Device()->EndScene();
        // Both sprites: the second alone covers (100, 100) and (700, 500).
        ExpectPixels(device_.ReadBackBuffer(), {{100, 100, 0x9F2020}, {700, 500, 0x9F2020}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto layer = MakeLayer(grey, kFit);
        SpriteArrayDraw draw;
        draw.mesh = &sprites;
        draw.picture = red.Get();
        draw.overlay = c.overlay ? green.Get() : nullptr;
        draw.blendValue = c.blend;
        draw.drawnSprites = 1;
        ASSERT_TRUE(SUCCEEDED(Device()->BeginScene()));
        layer->BeginDraw(false);
        layer->DrawSpriteArray(draw);
        layer->EndDraw(false);
        Device()->EndScene();
        ExpectPixels(device_.ReadBackBuffer(), {{400, 300, c.inside}, {100, 100, kDark}, {700, 500, kDark}});
        DWORD state = 0;
        Device()->GetRenderState(D3DRS_ALPHABLENDENABLE, &state);
        EXPECT_EQ(state, static_cast<DWORD>(FALSE));
        Device()->GetRenderState(D3DRS_DESTBLEND, &state);
        EXPECT_EQ(state, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    }
}

}  // namespace
