#pragma once
#include <windows.h>
#include <d3d9.h>
#include <d3dx9math.h>
#include <wrl/client.h>

#include "effects/FXConstructor.h"
#include "params/ControlBindings.h"
#include "params/MediaColor.h"

// A bump-mapped water surface: the picture seen through a rippled surface (the bump picture,
// turning with the clock), refracted, with a travelling second wave, a highlight from a light
// of the given height, shadows in the troughs, and the water's colour.
//
// Stream form, "DS_WaterFX" version 1: refraction, bump strength, second-wave amplitude,
// wavelength, direction (degrees), shadows and light height values, the colour (0x00BBGGRR),
// the bump picture link, then the "DS_FX_Constructor" section.
class DS_WaterFX : public DS_FX_Constructor {
public:
    static constexpr const wchar_t* kClassName = L"DS_WaterFX";
    static constexpr int32_t kCurrentVersion = 1;
    static constexpr int32_t kEffectId = 90;
    static constexpr int32_t kBumpPictureId = 89;

    struct Values {
        float bumpTransform[4];
        float p1[3];
        float p2[3];
        float time;
        float direction1[2];
        float direction2[2];
        float shadows;
        float vhalf[3];
        float color[3];
    };

    DS_WaterFX();
    DS_WaterFX(const DS_WaterFX& other);
    ~DS_WaterFX() override;

    template <class V>
    void Fields(V& v) {
        v(L"Refraction", refraction_);
        v(L"BumpStrength", bumpStrength_);
        v(L"SecondWaveAmplitude", secondAmplitude_);
        v(L"Wavelength", wavelength_);
        v(L"Direction", direction_);
        v(L"Shadows", shadows_);
        v(L"LightHeight", lightHeight_);
        v(L"Colour", colour_);
        v(L"BumpPicture", bump_);
        v.Section(static_cast<DS_FX_Constructor&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    // The bump picture's current frame (none when the link yields no picture), then the base.
    void Prepare(IDirect3DTexture9* mask) override;
    // The clock, then the bump transform: the bump strength turning by 4.5 radians per clock unit.
    void FrameMove(float t) override;
    void Draw(DS_ABRender& layer) override;
    Values ComputeValues() const;

    UINTSclaleTo<float>& Refraction() { return refraction_; }
    UINTSclaleTo<float>& BumpStrength() { return bumpStrength_; }
    UINTSclaleTo<float>& SecondWaveAmplitude() { return secondAmplitude_; }
    UINTSclaleTo<float>& Wavelength() { return wavelength_; }
    MediaParamT<unsigned int>& Direction() { return direction_; }
    UINTSclaleTo<float>& Shadows() { return shadows_; }
    UINTSclaleTo<float>& LightHeight() { return lightHeight_; }
    MediaColor& Colour() { return colour_; }
    DS_ImageFileLink& BumpPicture() { return bump_; }
    IDirect3DTexture9* BumpTexture() const { return bumpTexture_.Get(); }
    const D3DXVECTOR4& WaveVector() const { return wave_; }
    const float* BumpTransform() const { return bumpTransform_; }

private:
    void UpdateWaveVector();

    UINTSclaleTo<float> refraction_{20, 0.0001f, 0.0f};
    UINTSclaleTo<float> bumpStrength_{20, 0.001f, 0.0f};
    UINTSclaleTo<float> secondAmplitude_{20, 0.00025f, 0.0f};
    UINTSclaleTo<float> wavelength_{20, 0.0005f, 0.001f};
    MediaParamT<unsigned int> direction_{40};
    UINTSclaleTo<float> shadows_{0, 0.01f, 0.0f};
    UINTSclaleTo<float> lightHeight_{0, 0.1f, 0.0f};
    MediaColor colour_{0xFFFFFF};
    DS_ImageFileLink bump_{L"common_res.dll", kBumpPictureId};
    Microsoft::WRL::ComPtr<IDirect3DTexture9> bumpTexture_;
    float bumpTransform_[4] = {0, 0, 0, 0};
    D3DXVECTOR4 wave_{1, 0, 0, 0};
    ControlBindings<DS_WaterFX> bindings_{this};
};
