#pragma once
// Render objects for layer and slide-show tests, shared by both test programs (each registers
// the constructors in its own .cpp with GW_REGISTER_CONSTRUCTOR):
// - Test_RectConstructor: an opaque rectangle in picture pixels drawn through the layer's
//   sprite service with a white texture, so its colour is the vertex colour;
// - Test_MirrorConstructor: reads the picture drawn so far (the scene texture) and draws it
//   mirrored left to right over the whole back buffer, so whatever was drawn before it lands
//   on the other side of the screen and whatever is drawn after it stays put.
// Pictures: banded PNG files encoded by the utility library.
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>
#include <wrl/client.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/DocResManager.h"
#include "document/FieldList.h"
#include "layers/Light2D.h"
#include "particles/SpriteArray.h"
#include "scene/ABObj.h"
#include "scene/ABObjConstructor.h"
#include "scene/ABRender.h"

namespace layertest {

using Microsoft::WRL::ComPtr;

// A picture of `bands` equal stripes (left to right when vertical, else top to bottom) in the
// given colours (0xRRGGBB), as PNG bytes.
inline std::vector<uint8_t> BandedPng(IDirect3DDevice9* device, UINT width, UINT height,
                                      const std::vector<uint32_t>& colours, bool vertical) {
    std::vector<uint8_t> bytes;
    ComPtr<IDirect3DSurface9> surface;
    if (FAILED(device->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                   surface.GetAddressOf(), nullptr)))
        return bytes;
    D3DLOCKED_RECT locked;
    if (FAILED(surface->LockRect(&locked, nullptr, 0))) return bytes;
    const size_t n = colours.size();
    for (UINT y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < width; ++x) {
            const size_t band = vertical ? x * n / width : y * n / height;
            row[x] = 0xFF000000u | colours[band];
        }
    }
    surface->UnlockRect();
    ComPtr<ID3DXBuffer> file;
    if (FAILED(D3DXSaveSurfaceToFileInMemory(file.GetAddressOf(), D3DXIFF_PNG, surface.Get(), nullptr, nullptr)))
        return bytes;
    const auto* data = static_cast<const uint8_t*>(file->GetBufferPointer());
    bytes.assign(data, data + file->GetBufferSize());
    return bytes;
}

// The picture embedded in the manager as a plain file of the given path; returns its link.
inline LinkKey EmbedPicture(DS_DocResManager& manager, const std::wstring& path, const std::vector<uint8_t>& png) {
    ResourceRecord record;
    record.path = path;
    record.size = static_cast<int32_t>(png.size());
    record.data = RecordBytes::CopyOf(png.data(), png.size());
    return manager.AddRecord(record);
}

class Test_RectConstructor : public DS_ABObj_Constructor {
public:
    static constexpr const wchar_t* kClassName = L"Test_RectConstructor";
    static constexpr int32_t kCurrentVersion = 1;

    Test_RectConstructor() = default;
    Test_RectConstructor(uint32_t argb, float l, float t, float r, float b)
        : colour(argb), left(l), top(t), right(r), bottom(b) {}

    template <class V>
    void Fields(V& v) {
        v.Section(static_cast<DS_ABObj_Constructor&>(*this));
        v(L"Colour", colour);
        v(L"Left", left);
        v(L"Top", top);
        v(L"Right", right);
        v(L"Bottom", bottom);
    }
    void Write(DS_IOF_Virtual& s) const override { gw::WriteSection(*this, s); }
    std::unique_ptr<DS_ABObj> CreateRenderObject() const override;
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    uint32_t colour = 0xFFFF0000u;
    float left = 0, top = 0, right = 0, bottom = 0;
};

class Test_RectObject : public DS_ABObj {
public:
    using DS_ABObj::DS_ABObj;
    void Draw(DS_ABRender& renderer) override {
        IDirect3DDevice9* device = renderer.RenderDevice();
        const auto& c = static_cast<const Test_RectConstructor&>(Constructor());
        if (!white_) {
            if (FAILED(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, white_.GetAddressOf(),
                                             nullptr)))
                return;
            D3DLOCKED_RECT locked;
            if (SUCCEEDED(white_->LockRect(0, &locked, nullptr, 0))) {
                *static_cast<uint32_t*>(locked.pBits) = 0xFFFFFFFFu;
                white_->UnlockRect(0);
            }
            sprites_.CreateSprites(device, 1);
        }
        const std::array<DX_V::PCT, 4> corners{{{c.left, c.bottom, 0, c.colour, 0, 1},
                                                 {c.left, c.top, 0, c.colour, 0, 0},
                                                 {c.right, c.bottom, 0, c.colour, 1, 1},
                                                 {c.right, c.top, 0, c.colour, 1, 0}}};
        if (sprites_.LockVertices()) {
            sprites_.WriteSprite(0, corners);
            sprites_.UnlockVertices();
        }
        device->SetTexture(0, white_.Get());
        renderer.DrawSpritesWithEffect(sprites_, nullptr, 2, 1.0f);
        ++draws;
        // Where it was drawn: the back buffer or an off-screen target.
        ComPtr<IDirect3DSurface9> target;
        device->GetRenderTarget(0, target.GetAddressOf());
        drawnInto.push_back(target.Get());
    }
    void AdvanceFrame(float localTime) override { lastLocalTime = localTime; }

    int draws = 0;
    float lastLocalTime = -1.0f;
    std::vector<IDirect3DSurface9*> drawnInto;  // render target 0 of every draw; not owned: compared only

private:
    ComPtr<IDirect3DTexture9> white_;
    DS_SpriteArrayT<DX_V::PCT> sprites_;
};

inline std::unique_ptr<DS_ABObj> Test_RectConstructor::CreateRenderObject() const {
    return std::make_unique<Test_RectObject>(Clone());
}

class Test_MirrorConstructor : public DS_ABObj_Constructor {
public:
    static constexpr const wchar_t* kClassName = L"Test_MirrorConstructor";
    static constexpr int32_t kCurrentVersion = 1;

    template <class V>
    void Fields(V& v) {
        v.Section(static_cast<DS_ABObj_Constructor&>(*this));
    }
    void Write(DS_IOF_Virtual& s) const override { gw::WriteSection(*this, s); }
    std::unique_ptr<DS_ABObj> CreateRenderObject() const override;
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }
};

class Test_MirrorObject : public DS_ABObj {
public:
    using DS_ABObj::DS_ABObj;
    bool UsesSceneTexture() const override { return true; }
    void Draw(DS_ABRender& renderer) override {
        IDirect3DDevice9* device = renderer.RenderDevice();
        readTextures.push_back(renderer.GetSceneTexture());
        ComPtr<IDirect3DSurface9> target;
        device->GetRenderTarget(0, target.GetAddressOf());
        D3DSURFACE_DESC desc{};
        target->GetDesc(&desc);
        const auto W = static_cast<float>(desc.Width);
        const auto H = static_cast<float>(desc.Height);
        // Pre-transformed corners, shifted half a pixel so texels land on pixels; u runs from
        // right to left.
        const DX_V::TPCT quad[4] = {{-0.5f, H - 0.5f, 0, 1, 0xFFFFFFFF, 1, 1},
                                    {-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 1, 0},
                                    {W - 0.5f, H - 0.5f, 0, 1, 0xFFFFFFFF, 0, 1},
                                    {W - 0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0}};
        device->SetTexture(0, renderer.GetSceneTexture());
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetVertexShader(nullptr);
        device->SetFVF(DX_V::TPCT::kFVF);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(DX_V::TPCT));
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
    void AdvanceFrame(float) override {}

    std::vector<IDirect3DTexture9*> readTextures;  // not owned: compared only
};

inline std::unique_ptr<DS_ABObj> Test_MirrorConstructor::CreateRenderObject() const {
    return std::make_unique<Test_MirrorObject>(Clone());
}

}  // namespace layertest
