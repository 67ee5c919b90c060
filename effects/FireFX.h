#pragma once
#include <windows.h>
#include <d3d9.h>
#include <d3dx9math.h>
#include <wrl/client.h>

#include "effects/FXConstructor.h"
#include "params/MediaColor.h"

// Flames over the author's region: a tiled flame pattern distorted by a noise picture that the
// effect scrolls at three speeds, coloured from the second colour (where the flames are thin)
// to the first (where they are dense). The flames thin out and dim as the object fades. The
// flame layer embeds one of these for its own fire.
//
// Stream form, "DS_FireFX" version 3: first and second colour (0x00BBGGRR), a reserved value,
// the pattern and noise picture links, the density, brightness and tiling values, then the
// "DS_FX_Constructor" section. Version 2 stored the region and the base's reserved value in
// front of its own fields; version 1 only the base section.
class DS_FireFX : public DS_FX_Constructor {
public:
    static constexpr const wchar_t* kClassName = L"DS_FireFX";
    static constexpr int32_t kCurrentVersion = 3;
    static constexpr int32_t kEffectId = 92;
    static constexpr int32_t kPatternPictureId = 93;
    static constexpr int32_t kNoisePictureId = 8;
    // The flames are drawn over a grid of this many cells each way.
    static constexpr UINT kGridCells = 8;
    static constexpr float kTilingFactor = 0.01f;
    // A tiling of 0 would stretch one tile over nothing: the smallest tile is 1 % of the region.
    static constexpr float kMinimumTiling = kTilingFactor;

    // What a draw sends besides the matrices and the textures.
    struct Values {
        float c11[2];
        float c12[2];
        float c13[2];
        float colorK1[3];
        float colorK2[3];
        float bgScaleFactor[2];
        float brightness;
        float density;
    };

    DS_FireFX();
    // Values, clock, effect and both textures (shared).
    DS_FireFX(const DS_FireFX& other);
    ~DS_FireFX() override;

    template <class V>
    void Fields(V& v) {
        v(L"FirstColour", firstColour_);
        v(L"SecondColour", secondColour_);
        v(L"Unused", unused_);
        v(L"Pattern", pattern_);
        v(L"Noise", noise_);
        v(L"Density", density_);
        v(L"Brightness", brightness_);
        v(L"Tiling", tiling_);
        v.Section(static_cast<DS_FX_Constructor&>(*this));
    }
    // Older records: version 1 holds only the base section, version 2 the region first.
    void ReadBody(DS_IOF_Virtual& stream, int32_t version);
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    // The effect and mask, the current frames of the pattern and noise pictures (none when a
    // link yields no picture), then the 8 × 8 grid over the region.
    void Prepare(IDirect3DTexture9* mask) override;
    // The grid over the region; u runs across the region from 0 to 1 ÷ tiling, v from 0 on
    // corner 0's edge to 1 on corner 1's.
    void RebuildGrid() override;
    void Draw(DS_ABRender& layer) override;

    // The values for a fade, with the picture position and screen scale of the scene view.
    Values ComputeValues(float fade, int32_t picturePosition, float screenScaleX, float screenScaleY) const;
    // The corners the grid is filled from.
    ScreenQuad GridCorners() const;

    MediaColor& FirstColour() { return firstColour_; }
    MediaColor& SecondColour() { return secondColour_; }
    MediaParamT<int>& Unused() { return unused_; }
    DS_ImageFileLink& Pattern() { return pattern_; }
    DS_ImageFileLink& Noise() { return noise_; }
    UINTSclaleTo<float>& Density() { return density_; }
    UINTSclaleTo<float>& Brightness() { return brightness_; }
    UINTSclaleTo<float>& Tiling() { return tiling_; }
    // The pictures as prepared (null before Prepare or without a picture).
    IDirect3DTexture9* PatternTexture() const { return patternTexture_.Get(); }
    IDirect3DTexture9* NoiseTexture() const { return noiseTexture_.Get(); }
    // The tiling the grid is made with, never below kMinimumTiling.
    float EffectiveTiling() const;

private:
    MediaColor firstColour_{0x00FFFF};
    MediaColor secondColour_{0x0000FF};
    MediaParamT<int> unused_{0};
    DS_ImageFileLink pattern_{L"common_res.dll", kPatternPictureId};
    DS_ImageFileLink noise_{L"common_res.dll", kNoisePictureId};
    UINTSclaleTo<float> density_{100, 0.01f, -1.0f};
    UINTSclaleTo<float> brightness_{15, 0.02f, 0.0f};
    UINTSclaleTo<float> tiling_{100, kTilingFactor, 0.0f};
    Microsoft::WRL::ComPtr<IDirect3DTexture9> patternTexture_;
    Microsoft::WRL::ComPtr<IDirect3DTexture9> noiseTexture_;
};
