#pragma once
#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <cstdint>
#include <string>

#include "document/FieldList.h"
#include "effects/MaskKey.h"
#include "layers/Light2D.h"
#include "params/MediaColor.h"
#include "params/MediaParamT.h"
#include "params/ScaledParams.h"
#include "particles/ScreenQuad.h"

// A layer that turns the lower part of its picture into a lake: the band just above a horizon
// line is mirrored below it, the mirror image ripples through a bump map whose bump matrix
// turns with time, and a tinted gradient lies over the lake and over a thin band above the
// horizon. The slide's objects are drawn over the lake.
//
// Stream form, "FakeLake2D" version 2: from version 2 bump tiling, ripple speed, horizon,
// gradient strength, tint opacity, tint fade, normal amplitude, horizon band (unsigned 32-bit
// each), reflection size (32-bit), tint colour (0x00BBGGRR); in every version the key of the
// bump map (braced GUID text), a name, a flag byte; then the nested "DS_2D_Light" section. The
// bump map is the picture the document keeps under the key.
class FakeLake2D : public DS_2D_Light {
public:
    static constexpr const wchar_t* kClassName = L"FakeLake2D";
    static constexpr int32_t kCurrentVersion = 2;
    // Reflection sizes beyond this would ask for textures larger than any device has.
    static constexpr int32_t kLargestReflectionSize = 4;

    // A lake vertex: position, bump coordinates, reflection coordinates.
    struct LakeVertex {
        static constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_TEX2;
        static constexpr bool kTextured = false;
        float x, y, z;
        float bu, bv;
        float ru, rv;
    };

    FakeLake2D();
    ~FakeLake2D() override;

    template <class V>
    void Fields(V& v) {
        v(L"BumpTiling", bumpTiling_, 2);
        v(L"RippleSpeed", rippleSpeed_, 2);
        v(L"Horizon", horizon_, 2);
        v(L"GradientStrength", gradientStrength_, 2);
        v(L"TintOpacity", tintOpacity_, 2);
        v(L"TintFade", tintFade_, 2);
        v(L"NormalAmplitude", normalAmplitude_, 2);
        v(L"HorizonBand", horizonBand_, 2);
        v(L"ReflectionSize", reflectionSize_, 2);
        v(L"TintColour", tintColour_, 2);
        v(L"BumpMap", key_);
        v(L"BumpMapName", name_);
        v(L"BumpMapFlag", flag_);
        v.Section(static_cast<DS_2D_Light&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }

    // The quad with its lower h showing, upside down, the band of height h × its height directly
    // above the line at height h from its bottom (corner order of ScreenQuad; v of the default
    // coordinates is 0 on the top edge).
    static ScreenQuad ReflectQuad(const ScreenQuad& quad, float h);
    // Height in pixels of the band above the horizon for a lake of lakeHeight pixels on a
    // picture pictureHeight high; 0 where there is no lake.
    static int32_t BandHeight(float lakeHeight, float pictureHeight, uint32_t band, float h);

    void DrawTexturedQuad(TexturedQuadObject& object, intptr_t argument) override;
    void CreateDeviceResources() override;
    void RestoreDeviceResources() override;
    void BeginDraw(bool keepTarget) override;
    void AdvanceFrame(float t) override;
    void OnPictureChanged() override;

    // h: the lower fraction of the picture that the lake covers (0 to 0.5).
    float LakeFraction() const;
    // Edge length of the square reflection texture.
    UINT ReflectionEdge() const;

    MediaSpeedParam& RippleSpeed() { return rippleSpeed_; }
    UINTSclaleTo<float>& BumpTiling() { return bumpTiling_; }
    UINTSclaleTo<float>& Horizon() { return horizon_; }
    UINTSclaleTo<float>& GradientStrength() { return gradientStrength_; }
    UINTSclaleTo<float>& TintOpacity() { return tintOpacity_; }
    UINTSclaleTo<float>& TintFade() { return tintFade_; }
    MediaParamT<unsigned int>& NormalAmplitude() { return normalAmplitude_; }
    MediaParamT<unsigned int>& HorizonBand() { return horizonBand_; }
    MediaParamT<int>& ReflectionSize() { return reflectionSize_; }
    MediaColor& TintColour() { return tintColour_; }
    EffectMaskKey& Key() { return key_; }
    const EffectMaskKey& Key() const { return key_; }
    std::wstring& Name() { return name_; }
    uint8_t Flag() const { return flag_; }

    const DS_SimpleMesh<LakeVertex>& LakeMesh() const { return lakeMesh_; }
    const DS_SimpleMesh<DX_V::PC>& TintQuad() const { return tintQuad_; }
    const DS_SimpleMesh<DX_V::PC>& BandQuad() const { return bandQuad_; }
    const D3DXMATRIX& BumpMatrix() const { return bumpMatrix_; }
    IDirect3DTexture9* ReflectionTexture() const { return reflection_.Get(); }
    IDirect3DTexture9* BumpMap() const { return bumpMap_.Get(); }

private:
    void PlaceLake();
    void MakeReflection();
    void SetBumpStates(IDirect3DDevice9* device) const;
    void DrawGradient(IDirect3DDevice9* device, const DS_SimpleMesh<DX_V::PC>& quad) const;

    MediaSpeedParam rippleSpeed_{50, 0.02f, 0.0f};
    UINTSclaleTo<float> bumpTiling_{100, 0.01f, 0.0f};
    UINTSclaleTo<float> horizon_{25, -0.005f, 0.5f};
    UINTSclaleTo<float> gradientStrength_{100, 0.01f, 0.0f};  // kept for the document only
    UINTSclaleTo<float> tintOpacity_{31, 0.008f, 0.0f};
    UINTSclaleTo<float> tintFade_{58, 0.01f, 0.0f};
    MediaParamT<unsigned int> normalAmplitude_{25};  // kept for the document only
    MediaParamT<unsigned int> horizonBand_{7};
    MediaParamT<int> reflectionSize_{1};
    MediaColor tintColour_{0x408000};

    Microsoft::WRL::ComPtr<IDirect3DTexture9> reflection_;
    DS_SimpleMesh<DX_V::PC> tintQuad_;
    DS_SimpleMesh<DX_V::PC> bandQuad_;
    D3DXMATRIX bumpMatrix_{};
    DS_SimpleMesh<LakeVertex> lakeMesh_;
    EffectMaskKey key_;
    std::wstring name_;
    uint8_t flag_ = 1;
    Microsoft::WRL::ComPtr<IDirect3DTexture9> bumpMap_;
};
