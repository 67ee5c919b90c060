#pragma once
// A real 800 × 600 device with a resource manager and a 2D layer showing a picture, for effects
// drawn the way a slide draws them. Pictures are made here from pixel functions and embedded in
// the manager as the document would carry them; mask pictures go into the manager's table of
// per-object pictures under an effect's key.
#include <gtest/gtest.h>

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>
#include <wrl/client.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/DocResManager.h"
#include "document/ResourceBuffer.h"
#include "document/StreamReader.h"
#include "effects/FXConstructor.h"
#include "layers/Light2D.h"
#include "platform/CurrentDevice.h"
#include "scene/ABObj.h"
#include "scene/SharedHandle.h"
#include "tests/effects/HandBytes.h"
#include "tests/support/TestDevice.h"

namespace effecttest {

using PixelFunction = std::function<uint32_t(UINT x, UINT y)>;  // 0xAARRGGBB

// PNG bytes of a picture of the given size.
inline std::vector<uint8_t> PngOf(IDirect3DDevice9* device, UINT width, UINT height, const PixelFunction& pixel) {
    std::vector<uint8_t> bytes;
    Microsoft::WRL::ComPtr<IDirect3DSurface9> surface;
    if (FAILED(device->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                   surface.GetAddressOf(), nullptr)))
        return bytes;
    D3DLOCKED_RECT locked;
    if (FAILED(surface->LockRect(&locked, nullptr, 0))) return bytes;
    for (UINT y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < width; ++x) row[x] = pixel(x, y);
    }
    surface->UnlockRect();
    Microsoft::WRL::ComPtr<ID3DXBuffer> file;
    if (FAILED(D3DXSaveSurfaceToFileInMemory(file.GetAddressOf(), D3DXIFF_PNG, surface.Get(), nullptr, nullptr)))
        return bytes;
    const auto* data = static_cast<const uint8_t*>(file->GetBufferPointer());
    bytes.assign(data, data + file->GetBufferSize());
    return bytes;
}

// The layer picture of the effect tests: 8 × 6 blocks of 100 pixels; red grows with the block
// column, green with the block row.
inline uint32_t BlockColour(UINT column, UINT row) {
    return 0xFF000000u | ((30 + 28 * column) << 16) | ((30 + 40 * row) << 8) | 128;
}
inline uint32_t LayerPicture(UINT x, UINT y) { return BlockColour(x / 100, y / 100); }

class EffectOnDevice : public ::testing::Test {
protected:
    static constexpr UINT kWidth = 800;
    static constexpr UINT kHeight = 600;

    void SetUp() override {
        ASSERT_TRUE(device_.ok());
        SetCurrentDevice(device_.device());
        manager_ = std::make_unique<DS_DocResManager>(device_.device());
        SetCurrentResManager(manager_.get());
        border_ = Embed(L"C:\\pictures\\border.png", 8, 8, [](UINT, UINT) { return 0xFF303030u; });
        picture_ = Embed(L"C:\\pictures\\blocks.png", kWidth, kHeight, LayerPicture);
        layer_ = MakeLayer(picture_);
    }
    void TearDown() override {
        layer_.reset();
        SetCurrentResManager(nullptr);
        SetCurrentDevice(nullptr);
    }

    IDirect3DDevice9* Device() const { return device_.device(); }

    // A picture embedded in the document as a plain file of the given path; returns its link.
    LinkKey Embed(const std::wstring& path, UINT width, UINT height, const PixelFunction& pixel) {
        const std::vector<uint8_t> png = PngOf(Device(), width, height, pixel);
        ResourceRecord record;
        record.path = path;
        record.size = static_cast<int32_t>(png.size());
        record.data = RecordBytes::CopyOf(png.data(), png.size());
        return manager_->AddRecord(record);
    }

    // The manager keeps the picture under the GUID, as a document's table of per-object
    // pictures does.
    void StoreMask(const GUID& guid, UINT width, UINT height, const PixelFunction& pixel) {
        const std::vector<uint8_t> png = PngOf(Device(), width, height, pixel);
        wchar_t text[40] = {};
        StringFromGUID2(guid, text, 40);
        HandBytes body;
        body.I32(0).I32(0).I32(0).I32(1).Str(text).Str(L"mask").Byte(1).I32(static_cast<int32_t>(png.size()));
        std::vector<uint8_t> bytes = body.Bytes();
        bytes.insert(bytes.end(), png.begin(), png.end());
        HandBytes name;
        name.Str(L"mask.png");
        bytes.insert(bytes.end(), name.Bytes().begin(), name.Bytes().end());
        ResourceBuffer buffer(bytes.data(), bytes.size());
        DS_IOF_R<ResourceBuffer> stream(buffer);
        manager_->ReadBody(stream, 3);
    }

    // A layer showing the picture stretched over the back buffer, instantiated and activated as a
    // slide does it.
    std::unique_ptr<DS_2D_Light> MakeLayer(const LinkKey& picture) {
        auto layer = std::make_unique<DS_2D_Light>();
        layer->PictureLink().Assign(picture);
        layer->Camera().BorderPicture().Assign(border_);
        layer->CreateDeviceResources();
        layer->SetScreenSize(1, 1);
        layer->SetPicturePosition(0);
        layer->SetScreenSize(static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight));
        layer->StartCamera();
        layer->RestoreDeviceResources();
        layer->AdvanceFrame(0.0f);
        return layer;
    }

    // One frame of the objects (first object drawn last, as a slide does), saved under the name.
    std::vector<uint32_t> DrawFrame(const std::vector<SharedHandle<DS_ABObj>>& objects, const std::wstring& picture) {
        int32_t users = 0;
        for (const auto& object : objects) users += object->UsesSceneTexture() ? 1 : 0;
        EXPECT_TRUE(SUCCEEDED(Device()->BeginScene()));
        if (users > 0) layer_->BeginOffscreen();
        layer_->BeginDraw(false);
        layer_->DrawObjects(users, objects);
        layer_->EndDraw(false);
        Device()->EndScene();
        if (!picture.empty()) device_.SaveBackBuffer(gwtest::ArtefactPath(picture));
        return device_.ReadBackBuffer();
    }

    // Device loss in the middle of a run: everything of the default pool goes, the device is
    // reset, and the layer restores what it and the manager own.
    void LoseAndResetDevice(const std::vector<SharedHandle<DS_ABObj>>& objects) {
        for (const auto& object : objects) object->ReleaseDeviceObjects();
        layer_->ReleaseDeviceResources();
        D3DPRESENT_PARAMETERS params = device_.params();
        ASSERT_TRUE(SUCCEEDED(Device()->Reset(&params)));
        layer_->RestoreDeviceResources();
        for (const auto& object : objects) object->RestoreDeviceObjects();
    }

    struct Probe {
        UINT x, y;
        uint32_t argb;
    };
    void ExpectPixels(const std::vector<uint32_t>& pixels, const std::vector<Probe>& probes, int tolerance = 6) {
        for (const Probe& probe : probes) {
            const uint32_t seen = device_.Pixel(pixels, probe.x, probe.y);
            EXPECT_TRUE(gwtest::ColorNear(seen, probe.argb | 0xFF000000u, tolerance))
                << "at (" << probe.x << ", " << probe.y << ") expected " << std::hex << probe.argb << ", saw " << seen;
        }
    }

    gwtest::TestDevice device_{kWidth, kHeight};
    std::unique_ptr<DS_DocResManager> manager_;
    LinkKey border_;
    LinkKey picture_;
    std::unique_ptr<DS_2D_Light> layer_;
};

// An effect's region as the rectangle from (left, top) to (right, bottom), corners in their fixed
// order (lower-left first).
inline void SetRegion(DS_FX_Constructor& effect, float left, float top, float right, float bottom) {
    effect.Region().corners[0].Set(D3DXVECTOR3(left, bottom, 0));
    effect.Region().corners[1].Set(D3DXVECTOR3(left, top, 0));
    effect.Region().corners[2].Set(D3DXVECTOR3(right, bottom, 0));
    effect.Region().corners[3].Set(D3DXVECTOR3(right, top, 0));
}

// Render objects for the constructors, first constructor first.
inline std::vector<SharedHandle<DS_ABObj>> RenderObjects(const std::vector<const DS_ABObj_Constructor*>& constructors) {
    std::vector<SharedHandle<DS_ABObj>> objects;
    for (const DS_ABObj_Constructor* constructor : constructors) objects.emplace_back(constructor->CreateRenderObject());
    return objects;
}

}  // namespace effecttest
