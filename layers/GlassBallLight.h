#pragma once
#include <windows.h>
#include <d3d9.h>
#include <d3dx9math.h>
#include <wrl/client.h>

#include <array>
#include <cstdint>

#include "document/FieldList.h"
#include "document/FileLink.h"
#include "layers/Light2D.h"
#include "params/MediaColor.h"
#include "params/MediaParamT.h"
#include "params/ScaledParams.h"
#include "particles/ScreenQuad.h"

// A layer that shows its slide inside a glass ball. The picture and the objects are drawn
// off-screen; the frame is then finished on the back buffer: an outer background (a vertical
// gradient or an outer picture), a camera-facing quad that shows the off-screen slide through a
// hemispherical bump map bending it like a lens, shading pictures over the ball, a circular mask
// that lets the outer background cover everything around the ball, an optional highlight, and
// black bars around an outer picture. The ball can swing its lens or scroll the slide sideways.
//
// Stream form, "DS_GlassBallLight" version 1: the links of shading picture 1, shading picture 2,
// the highlight and the outer picture; motion speed (unsigned), ball offset (two integers), ball
// size, lens depth (unsigned each); show shading 1, show shading 2, show highlight, outer mode,
// motion mode (32-bit each); top and bottom gradient colours (0x00BBGGRR); then the nested
// "DS_2D_Light" section.
class DS_GlassBallLight : public DS_2D_Light {
public:
    static constexpr const wchar_t* kClassName = L"DS_GlassBallLight";
    static constexpr int32_t kCurrentVersion = 1;
    static constexpr int32_t kShading1ModuleId = 58;
    static constexpr int32_t kShading2ModuleId = 59;
    static constexpr int32_t kHighlightModuleId = 60;
    static constexpr UINT kBumpSize = 256;
    static constexpr UINT kMaskSize = 1024;

    enum MotionMode : int32_t { kStill = 0, kScrollLeft = 1, kScrollRight = 2, kSwing = 3 };

    // Ball and highlight quad vertex: position and two texture coordinate pairs.
    struct BallVertex {
        static constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_TEX2;
        static constexpr bool kTextured = false;
        float x, y, z;
        float u, v;
        float u2, v2;
    };

    // What UpdateBallParameters derives.
    struct BallParameters {
        float eyeDistance, ballScale, lensOffset, swingScale;
    };

    DS_GlassBallLight();
    ~DS_GlassBallLight() override;

    template <class V>
    void Fields(V& v) {
        v(L"Shading1", shading1_);
        v(L"Shading2", shading2_);
        v(L"Highlight", highlight_);
        v(L"OuterPicture", outerPicture_);
        v(L"MotionSpeed", motionSpeed_);
        v(L"BallOffset", ballOffset_);
        v(L"BallSize", ballSize_);
        v(L"LensDepth", lensDepth_);
        v(L"ShowShading1", showShading1_);
        v(L"ShowShading2", showShading2_);
        v(L"ShowHighlight", showHighlight_);
        v(L"OuterMode", outerMode_);
        v(L"MotionMode", motionMode_);
        v(L"TopColour", topColour_);
        v(L"BottomColour", bottomColour_);
        v.Section(static_cast<DS_2D_Light&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }

    static BallParameters ComputeBallParameters(unsigned size, unsigned depth, float fittedX, float fittedY,
                                                float cameraX, float cameraY);
    // The lens swing for a motion phase: a triangle wave between −1 and 1.
    static float SwingValue(float phase);
    // The two scroll quads' shifts in back-buffer widths for a phase and a scroll mode.
    static std::array<float, 2> ScrollShifts(float phase, int32_t mode);
    // Offsets of the hemisphere bump map at a texel (du in the low, dv in the high 16 bits).
    static uint32_t BumpTexel(UINT x, UINT y);
    // The circular mask: opaque outside radius 508 of 1024.
    static bool MaskedAt(UINT x, UINT y);

    void PushSurface(const RenderTargetPair& surface, int32_t position) override;
    void PopSurface() override;
    void CreateDeviceResources() override;
    void RestoreDeviceResources() override;
    void ReleaseDeviceResources() override;
    void EndDraw(bool keepTarget) override;
    void BeginDraw(bool keepTarget) override;
    void AdvanceFrame(float t) override;
    void SetScreenSize(int32_t width, int32_t height) override;
    void SetPicturePosition(int32_t position) override;
    bool WantsScenePass() const override { return plainMode_.Value() == 0; }

    DS_ImageFileLink& Shading1() { return shading1_; }
    DS_ImageFileLink& Shading2() { return shading2_; }
    DS_ImageFileLink& HighlightPicture() { return highlight_; }
    DS_ImageFileLink& OuterPicture() { return outerPicture_; }
    UINTSclaleTo<float>& MotionSpeed() { return motionSpeed_; }
    MediaParamTB<POINT>& BallOffset() { return ballOffset_; }
    MediaParamT<unsigned int>& BallSize() { return ballSize_; }
    MediaParamT<unsigned int>& LensDepth() { return lensDepth_; }
    MediaParamT<int>& PlainMode() { return plainMode_; }
    MediaParamT<int>& ShowShading1() { return showShading1_; }
    MediaParamT<int>& ShowShading2() { return showShading2_; }
    MediaParamT<int>& ShowHighlight() { return showHighlight_; }
    MediaParamT<int>& OuterMode() { return outerMode_; }
    MediaParamT<int>& Motion() { return motionMode_; }
    MediaColor& TopColour() { return topColour_; }
    MediaColor& BottomColour() { return bottomColour_; }

    const BallParameters& Ball() const { return ball_; }
    float FittedX() const { return fittedX_; }
    float FittedY() const { return fittedY_; }
    float Swing() const { return swing_; }
    int32_t OuterPosition() const { return outerPosition_; }
    const ScreenQuad& OuterQuad() const { return outerQuadCorners_; }
    IDirect3DTexture9* BumpMap() const { return bump_.Get(); }
    IDirect3DTexture9* Mask() const { return mask_.Get(); }
    IDirect3DTexture9* Gradient() const { return gradient_.Get(); }

private:
    struct OuterRecord {
        Microsoft::WRL::ComPtr<IDirect3DTexture9> texture;
        UINT width = 0, height = 0;
    };
    void LoadOuterPicture();
    void UpdateBallParameters();
    void SetBallTransforms(bool lensPass);
    void MakeGradient();
    // The outer picture's size, or the layer picture's where there is no outer picture.
    void OuterPictureSize(UINT& width, UINT& height) const;
    void ScreenSize(UINT& width, UINT& height) const;

    DS_ImageFileLink shading1_{L"common_res.dll", kShading1ModuleId};
    DS_ImageFileLink shading2_{L"common_res.dll", kShading2ModuleId};
    DS_ImageFileLink highlight_{L"common_res.dll", kHighlightModuleId};
    DS_ImageFileLink outerPicture_{L"common_res.dll", kDefaultPictureModuleId};
    UINTSclaleTo<float> motionSpeed_{0, 0.02f, 1.0f};
    MediaParamTB<POINT> ballOffset_{POINT{0, 0}};
    MediaParamT<unsigned int> ballSize_{100};
    MediaParamT<unsigned int> lensDepth_{0};
    MediaParamT<int> plainMode_{0};
    MediaParamT<int> showShading1_{1};
    MediaParamT<int> showShading2_{1};
    MediaParamT<int> showHighlight_{0};
    MediaParamT<int> outerMode_{0};
    MediaParamT<int> motionMode_{kSwing};
    MediaColor topColour_{0};
    MediaColor bottomColour_{0};

    Microsoft::WRL::ComPtr<IDirect3DTexture9> bump_, mask_, gradient_, shadingTexture1_, shadingTexture2_,
        highlightTexture_;
    IDirect3DTexture9* outerTexture_ = nullptr;  // the gradient or the outer record's texture
    OuterRecord outer_;
    std::array<DS_SimpleMesh<DX_V::TPC>, 4> borders_;
    DS_SimpleMesh<DX_V::TPCT> outerQuad_, scroll1_, scroll2_;
    ScreenQuad outerQuadCorners_;
    DS_SimpleMesh<BallVertex> ballQuad_, highlightQuad_;
    BallParameters ball_{-600.0f, 1.0f, 0.0f, 0.125f};
    float fittedX_ = 1.0f, fittedY_ = 1.0f;
    float screenOffsetX_ = 0.0f, screenOffsetY_ = 0.0f;
    float cameraScaleX_ = 1.0f, cameraScaleY_ = 1.0f;
    float swing_ = 0.0f;
    D3DXMATRIX textureMatrix_{};
    int32_t outerPosition_ = 1;
    int32_t rememberedOuterPosition_ = 1;
    bool surfacePushed_ = false;
    int32_t savedWidth_ = 0, savedHeight_ = 0;
};
