#pragma once
#include "effects/DirectionBased.h"

// The picture swinging to and fro along the direction: along it by the displacement when the
// motion peaks, back against it by the second displacement at the other end, in a sine (mode
// 0) or a wandering noise (mode 1) on the speed clock. The swing fades with the object.
//
// Stream form, "DS_MoveFX" version 2: motion mode, second displacement value (from version 2),
// then the "DS_DirectionBased" section. A version-1 record swings symmetrically: its second
// displacement is the first one.
class DS_MoveFX : public DS_DirectionBased {
public:
    static constexpr const wchar_t* kClassName = L"DS_MoveFX";
    static constexpr int32_t kCurrentVersion = 2;
    static constexpr int32_t kEffectId = 91;

    DS_MoveFX();
    DS_MoveFX(const DS_MoveFX& other);
    ~DS_MoveFX() override;

    template <class V>
    void Fields(V& v) {
        v(L"MotionMode", mode_);
        v(L"SecondDisplacement", second_, 2);
        v.Section(static_cast<DS_DirectionBased&>(*this));
    }
    void ReadBody(DS_IOF_Virtual& stream, int32_t version);
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    // The clock, then the offset for the object's current fade.
    void FrameMove(float t) override;
    void Draw(DS_ABRender& layer) override;

    // e: −A at the top of the swing (w = 1), +B at the bottom (w = −1).
    static float Swing(float w, float a, float b);
    // The offset ("Direction") for a clock value and fade.
    void ComputeOffset(float clock, float fade, float out[2]) const;

    MediaParamT<int>& MotionMode() { return mode_; }
    UINTSclaleTo<float>& SecondDisplacement() { return second_; }
    const float* Offset() const { return offset_; }

private:
    MediaParamT<int> mode_{0};
    UINTSclaleTo<float> second_{0, 0.0002f, 0.0f};
    float offset_[2] = {0, 0};
};
