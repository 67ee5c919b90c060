#pragma once
#include "effects/CentralBased.h"

// The picture bending about the centre like a tree in the wind: it turns by an angle that
// swings between the first swing and minus the second on the speed clock (gusty when the
// motion mode is 1), turning more the farther a point lies from the centre by the bend. With
// technique switch 0 only the author's region is drawn, through a 2 × 2 grid over it; with any
// other switch the whole picture drawn so far.
//
// Stream form, "DS_BendFX" version 1: first-swing, second-swing and bend values, motion mode,
// then the "DS_CentralBased" section. It has no effect file of its own: the stored record names
// one.
class DS_BendFX : public DS_CentralBased {
public:
    static constexpr const wchar_t* kClassName = L"DS_BendFX";
    static constexpr int32_t kCurrentVersion = 1;
    static constexpr UINT kGridCells = 2;

    DS_BendFX();
    DS_BendFX(const DS_BendFX& other);
    ~DS_BendFX() override;

    template <class V>
    void Fields(V& v) {
        v(L"FirstSwing", firstSwing_);
        v(L"SecondSwing", secondSwing_);
        v(L"Bend", bend_);
        v(L"MotionMode", mode_);
        v.Section(static_cast<DS_CentralBased&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    // The centre default, the effect and mask, then the grid over the region.
    void Prepare(IDirect3DTexture9* mask) override;
    void FrameMove(float t) override;
    void Draw(DS_ABRender& layer) override;

    // The angle for a clock value: between A and −B, gusty in motion mode 1.
    float ComputeAngle(float clock) const;

    UINTSclaleTo<float>& FirstSwing() { return firstSwing_; }
    UINTSclaleTo<float>& SecondSwing() { return secondSwing_; }
    UINTSclaleTo<float>& Bend() { return bend_; }
    MediaParamT<int>& MotionMode() { return mode_; }
    float Angle() const { return angle_; }

private:
    UINTSclaleTo<float> firstSwing_{0, 0.002f, 0.0f};
    UINTSclaleTo<float> secondSwing_{0, 0.002f, 0.0f};
    UINTSclaleTo<float> bend_{0, 0.02f, 0.0f};
    MediaParamT<int> mode_{0};
    float angle_ = 0.0f;
};
