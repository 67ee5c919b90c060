#pragma once
#include "effects/CentralBased.h"

// The picture zooming in (expansion) and out (contraction) about the centre, in a triangle
// wave (mode 0) or a sine (any other mode) of period 2π on the speed clock, faded with the
// object.
//
// Stream form, "DS_ExpandFX" version 1: expansion value, contraction value, motion mode, then
// the "DS_CentralBased" section.
class DS_ExpandFX : public DS_CentralBased {
public:
    static constexpr const wchar_t* kClassName = L"DS_ExpandFX";
    static constexpr int32_t kCurrentVersion = 1;
    static constexpr int32_t kEffectId = 102;

    DS_ExpandFX();
    DS_ExpandFX(const DS_ExpandFX& other);
    ~DS_ExpandFX() override;

    template <class V>
    void Fields(V& v) {
        v(L"Expansion", expansion_);
        v(L"Contraction", contraction_);
        v(L"MotionMode", mode_);
        v.Section(static_cast<DS_CentralBased&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    void FrameMove(float t) override;
    void Draw(DS_ABRender& layer) override;

    // The swing d in [−1, 1] for a clock value: a triangle wave (−1 at 0, +1 at π) or a sine.
    static float Wave(float clock, int mode);
    // The amount for a clock value and fade: f × (d × (A + B) ÷ 2 + (A − B) ÷ 2).
    float ComputeAmount(float clock, float fade) const;
    // "amplitude": (amount, 0) when it expands, (0, |amount|) when it contracts.
    static void Amplitude(float amount, float out[2]);

    UINTSclaleTo<float>& Expansion() { return expansion_; }
    UINTSclaleTo<float>& Contraction() { return contraction_; }
    MediaParamT<int>& MotionMode() { return mode_; }
    float Amount() const { return amount_; }

private:
    UINTSclaleTo<float> expansion_{50, 0.005f, 0.0f};
    UINTSclaleTo<float> contraction_{0, 0.005f, 0.0f};
    MediaParamT<int> mode_{0};
    float amount_ = 0.0f;
};
