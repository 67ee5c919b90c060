#pragma once
#include "effects/FXConstructor.h"

// The whole picture wobbling as if seen through moving water: a displacement in both directions
// whose period is the same physical length across and down the picture.
//
// Stream form, "DS_UnderwaterFX" version 1: amplitude value, wavelength value, then the
// "DS_FX_Constructor" section.
class DS_UnderwaterFX : public DS_FX_Constructor {
public:
    static constexpr const wchar_t* kClassName = L"DS_UnderwaterFX";
    static constexpr int32_t kCurrentVersion = 1;
    static constexpr int32_t kEffectId = 88;

    struct Values {
        float frequency[2];
        float amplitude;
        float time;
    };

    DS_UnderwaterFX();
    DS_UnderwaterFX(const DS_UnderwaterFX& other);
    ~DS_UnderwaterFX() override;

    template <class V>
    void Fields(V& v) {
        v(L"Amplitude", amplitude_);
        v(L"Wavelength", wavelength_);
        v.Section(static_cast<DS_FX_Constructor&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    void Draw(DS_ABRender& layer) override;
    // For a layer picture of the given size; a picture without height counts as square.
    Values ComputeValues(UINT layerWidth, UINT layerHeight) const;

    UINTSclaleTo<float>& Amplitude() { return amplitude_; }
    UINTSclaleTo<float>& Wavelength() { return wavelength_; }

private:
    UINTSclaleTo<float> amplitude_{50, 0.000125f, 0.0f};
    UINTSclaleTo<float> wavelength_{50, 0.002f, 0.001f};
};
