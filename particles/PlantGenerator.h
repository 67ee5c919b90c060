#pragma once
#include <cstdint>
#include <memory>

#include "params/ScaledParams.h"
#include "particles/SingleRectGenerator.h"

// A plant on its quad, swaying in the wind through its effect (technique "Main"; "Texture",
// "color", "Time", "Frequency", "WMagnitude", "BMagnitude"): the effect bends the picture
// sideways by a constant lean (bend) plus an oscillation (wind) at the frequency, more at the
// top than at the foot. The clock runs at the speed value × 0.01.
//
// Stream form, "DS_Plant" version 1: speed, frequency, wind magnitude, bend magnitude
// (unsigned values), then the "DS_SingleRectGN" section.
class DS_Plant : public DS_SingleRectGN {
public:
    static constexpr const wchar_t* kClassName = L"DS_Plant";
    static constexpr int32_t kCurrentVersion = 1;
    static constexpr int32_t kPictureId = 230;
    static constexpr int32_t kEffectId = 236;

    DS_Plant();
    DS_Plant(const DS_Plant& other);
    ~DS_Plant() override;

    template <class V>
    void Fields(V& v) {
        v(L"Speed", speed_);
        v(L"Frequency", frequency_);
        v(L"WindMagnitude", wind_);
        v(L"BendMagnitude", bend_);
        v.Section(static_cast<DS_SingleRectGN&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    void Render(DS_ABRender& layer, DS_ParticlesObj& object) override;
    // The plant's clock advances with t.
    void Update(float t, DS_ParticlesObj& object) override;

    // The alpha sent as "color": the fade factor when the timeline's speed mode is 1, else 1.
    float ColourAlpha() const;

    MediaSpeedParam& Speed() { return speed_; }
    UINTSclaleTo<float>& Frequency() { return frequency_; }
    UINTSclaleTo<float>& WindMagnitude() { return wind_; }
    UINTSclaleTo<float>& BendMagnitude() { return bend_; }

private:
    MediaSpeedParam speed_{100, 0.01f};
    UINTSclaleTo<float> frequency_{15, 0.1f};
    UINTSclaleTo<float> wind_{30, 0.002f};
    UINTSclaleTo<float> bend_{10, 0.002f};
};
