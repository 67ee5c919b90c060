#pragma once
#include <d3dx9math.h>

#include "effects/FXConstructor.h"
#include "params/ControlBindings.h"

// Travelling waves over the picture in one direction: the picture is displaced across the
// waves' direction (or along it, longitudinal) by a sine that runs with the speed clock, and the
// displacement fades with the object.
//
// Stream form, "DS_WavesFX" version 1: amplitude value, wavelength value, direction (degrees),
// longitudinal flag, then the "DS_FX_Constructor" section.
class DS_WavesFX : public DS_FX_Constructor {
public:
    static constexpr const wchar_t* kClassName = L"DS_WavesFX";
    static constexpr int32_t kCurrentVersion = 1;
    static constexpr int32_t kEffectId = 77;

    // What a draw sends besides the standard pass.
    struct Values {
        float direction[2];
        float directionN[2];
        float frequency;
        float amplitude;
        float time;
    };

    DS_WavesFX();
    DS_WavesFX(const DS_WavesFX& other);
    ~DS_WavesFX() override;

    template <class V>
    void Fields(V& v) {
        v(L"Amplitude", amplitude_);
        v(L"Wavelength", wavelength_);
        v(L"Direction", direction_);
        v(L"Longitudinal", longitudinal_);
        v.Section(static_cast<DS_FX_Constructor&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    void Draw(DS_ABRender& layer) override;
    Values ComputeValues(float fade) const;

    UINTSclaleTo<float>& Amplitude() { return amplitude_; }
    UINTSclaleTo<float>& Wavelength() { return wavelength_; }
    MediaParamT<unsigned int>& Direction() { return direction_; }
    MediaParamT<int>& Longitudinal() { return longitudinal_; }
    const D3DXVECTOR4& WaveVector() const { return wave_; }
    const D3DXVECTOR4& DisplacementVector() const { return displacement_; }

private:
    // The wave and displacement vectors for the current direction and longitudinal flag.
    void UpdateVectors();
    void BindVectors();

    UINTSclaleTo<float> amplitude_{50, 0.00025f, 0.0f};
    UINTSclaleTo<float> wavelength_{50, 0.0005f, 0.001f};
    MediaParamT<unsigned int> direction_{0};
    MediaParamT<int> longitudinal_{0};
    D3DXVECTOR4 wave_{1, 0, 0, 0};
    D3DXVECTOR4 displacement_{0, 1, 0, 0};
    ControlBindings<DS_WavesFX> bindings_{this};
};
