#pragma once
#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <vector>

#include "effects/DirectionBased.h"
#include "params/MediaColor.h"

// Falling water over the author's region: the picture there shimmers through a noise picture
// drifting along the direction, and a series of staggered colour bands slides along the
// direction, each fading in and out over one unit of clock time. Drawn through a 2 × 2 grid
// over the region only.
//
// Stream form, "DS_WaterfallFX" version 1: transparency, wave count, noise amplitude, a spare
// value and threshold, the noise picture link, the base colour (0x00BBGGRR), the hide flag,
// then the "DS_DirectionBased" section. It has no effect file of its own: the stored record
// names one.
class DS_WaterfallFX : public DS_DirectionBased {
public:
    static constexpr const wchar_t* kClassName = L"DS_WaterfallFX";
    static constexpr int32_t kCurrentVersion = 1;
    static constexpr UINT kGridCells = 2;
    // Every band is one more pass over the region; a wave count read from a damaged document
    // must not ask for billions of them.
    static constexpr unsigned int kMaxBands = 64;

    struct Band {
        float shiftX = 0.0f;
        float shiftY = 0.0f;
        float opacity = 0.0f;
    };

    DS_WaterfallFX();
    // Values, clock, bands, noise shift, effect and noise texture (shared).
    DS_WaterfallFX(const DS_WaterfallFX& other);
    ~DS_WaterfallFX() override;

    template <class V>
    void Fields(V& v) {
        v(L"Transparency", transparency_);
        v(L"WaveCount", waveCount_);
        v(L"NoiseAmplitude", noiseAmplitude_);
        v(L"Spare", spare_);
        v(L"Threshold", threshold_);
        v(L"NoisePicture", noise_);
        v(L"BaseColour", baseColour_);
        v(L"Hide", hide_);
        v.Section(static_cast<DS_DirectionBased&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    // Bands for the wave count (at most kMaxBands), the noise picture's current frame (none
    // when the link yields no picture), the effect and mask, then the grid over the region.
    void Prepare(IDirect3DTexture9* mask) override;
    // The clock, then the bands and the noise shift.
    void FrameMove(float t) override;
    void Draw(DS_ABRender& layer) override;

    // The bands and noise shift for the clock value (bands as many as there are now).
    void ComputeBands(float clock);

    UINTSclaleTo<float>& Transparency() { return transparency_; }
    MediaParamT<unsigned int>& WaveCount() { return waveCount_; }
    UINTSclaleTo<float>& NoiseAmplitude() { return noiseAmplitude_; }
    UINTSclaleTo<float>& Spare() { return spare_; }
    UINTSclaleTo<float>& Threshold() { return threshold_; }
    DS_ImageFileLink& NoisePicture() { return noise_; }
    MediaColor& BaseColour() { return baseColour_; }
    MediaParamT<int>& Hide() { return hide_; }
    const std::vector<Band>& Bands() const { return bands_; }
    const float* NoiseShift() const { return noiseShift_; }
    IDirect3DTexture9* NoiseTexture() const { return noiseTexture_.Get(); }

private:
    UINTSclaleTo<float> transparency_{0, -0.01f, 1.0f};
    MediaParamT<unsigned int> waveCount_{0};
    UINTSclaleTo<float> noiseAmplitude_{0, 0.0001f, 0.0f};
    UINTSclaleTo<float> spare_{0, 1.0f, 0.0f};
    UINTSclaleTo<float> threshold_{0, -0.001f, 1.0f};
    DS_ImageFileLink noise_;
    MediaColor baseColour_{0};
    MediaParamT<int> hide_{0};
    std::vector<Band> bands_;
    Microsoft::WRL::ComPtr<IDirect3DTexture9> noiseTexture_;
    float noiseShift_[2] = {0, 0};
};
