#pragma once
#include "effects/CentralBased.h"

// The picture turning about the centre with the speed clock (backwards with the reverse flag),
// on an ellipse whose axes ratio and tilt the object sets; a ratio of 0 turns it on a circle.
// It fades with its timeline when the timeline's speed mode is 1.
//
// Stream form, "DS_RotationFX" version 1: ellipse-ratio value, tilt (degrees), reverse flag,
// then the "DS_CentralBased" section. It has no effect file of its own: the stored record
// names one.
class DS_RotationFX : public DS_CentralBased {
public:
    static constexpr const wchar_t* kClassName = L"DS_RotationFX";
    static constexpr int32_t kCurrentVersion = 1;

    struct Values {
        float coordTransform[4];
        float offset[2];
        float mixColor[4];
    };

    DS_RotationFX();
    DS_RotationFX(const DS_RotationFX& other);
    ~DS_RotationFX() override;

    template <class V>
    void Fields(V& v) {
        v(L"EllipseRatio", ratio_);
        v(L"Tilt", tilt_);
        v(L"Reverse", reverse_);
        v.Section(static_cast<DS_CentralBased&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    // The clock, then the angle: the clock, negated with the reverse flag.
    void FrameMove(float t) override;
    void Draw(DS_ABRender& layer) override;
    Values ComputeValues(UINT pictureWidth, UINT pictureHeight, float fade) const;

    UINTSclaleTo<float>& EllipseRatio() { return ratio_; }
    MediaParamT<unsigned int>& Tilt() { return tilt_; }
    MediaParamT<int>& Reverse() { return reverse_; }
    float Angle() const { return angle_; }

private:
    UINTSclaleTo<float> ratio_{0, 0.001f, 0.0f};
    MediaParamT<unsigned int> tilt_{0};
    MediaParamT<int> reverse_{0};
    float angle_ = 0.0f;
};
