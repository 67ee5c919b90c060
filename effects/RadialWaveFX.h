#pragma once
#include "effects/CentralBased.h"

// Ripples running out from the centre (outward flag set) or in towards it, faded with the
// object. The zoom stretches the rings vertically (75 keeps them round on the picture).
//
// Stream form, "DS_RadialWaveFX" version 2: amplitude, wavelength and zoom values, outward
// flag (all four from version 2), then the "DS_CentralBased" section.
class DS_RadialWaveFX : public DS_CentralBased {
public:
    static constexpr const wchar_t* kClassName = L"DS_RadialWaveFX";
    static constexpr int32_t kCurrentVersion = 2;
    static constexpr int32_t kEffectId = 103;

    struct Values {
        float bgScaleFactor[2];
        float center[2];
        float frequency;
        float amplitude;
        float time;
    };

    DS_RadialWaveFX();
    DS_RadialWaveFX(const DS_RadialWaveFX& other);
    ~DS_RadialWaveFX() override;

    template <class V>
    void Fields(V& v) {
        v(L"Amplitude", amplitude_, 2);
        v(L"Wavelength", wavelength_, 2);
        v(L"Zoom", zoom_, 2);
        v(L"Outward", outward_, 2);
        v.Section(static_cast<DS_CentralBased&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    void Draw(DS_ABRender& layer) override;
    Values ComputeValues(UINT pictureWidth, UINT pictureHeight, float fade) const;

    UINTSclaleTo<float>& Amplitude() { return amplitude_; }
    UINTSclaleTo<float>& Wavelength() { return wavelength_; }
    UINTSclaleTo<float>& Zoom() { return zoom_; }
    MediaParamT<int>& Outward() { return outward_; }

private:
    UINTSclaleTo<float> amplitude_{50, 0.00025f, 0.0f};
    UINTSclaleTo<float> wavelength_{50, 0.0001f, 0.001f};
    UINTSclaleTo<float> zoom_{50, 1.0f, 25.0f};
    MediaParamT<int> outward_{0};
    float unused_ = 0.0f;
};
