#pragma once
#include "effects/FXConstructor.h"

// The picture's brightness pulsing smoothly (mode 0), blinking on and off (mode 1) or flickering
// like a flame (mode 2 and above), on the speed clock, faded with the object.
//
// Stream form, "DS_LightFX" version 1: intensity value, mode, then the "DS_FX_Constructor"
// section.
class DS_LightFX : public DS_FX_Constructor {
public:
    static constexpr const wchar_t* kClassName = L"DS_LightFX";
    static constexpr int32_t kCurrentVersion = 1;
    static constexpr int32_t kEffectId = 76;

    DS_LightFX();
    DS_LightFX(const DS_LightFX& other);
    ~DS_LightFX() override;

    template <class V>
    void Fields(V& v) {
        v(L"Intensity", intensity_);
        v(L"Mode", mode_);
        v.Section(static_cast<DS_FX_Constructor&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    void Draw(DS_ABRender& layer) override;
    // The brightness factor a in [0, 1] for a clock value and mode.
    static float Brightness(float clock, int mode);
    // "multiplier": fade × intensity × brightness at the current clock.
    float Multiplier(float fade) const;

    UINTSclaleTo<float>& Intensity() { return intensity_; }
    MediaParamT<int>& Mode() { return mode_; }

private:
    UINTSclaleTo<float> intensity_{40, 0.01f, 0.0f};
    MediaParamT<int> mode_{0};
};
