#pragma once
#include "effects/FXConstructor.h"
#include "params/MediaRectangle.h"

// Copies the layer picture shifted by the rectangle's last two values (pixels). A wrap flag
// makes the picture re-enter on the other side on that axis; without it the picture is mirrored
// at the edge.
//
// Stream form, "DS_BackgroundCopy" version 1: the rectangle, vertical-wrap flag,
// horizontal-wrap flag, then the "DS_FX_Constructor" section.
class DS_BackgroundCopy : public DS_FX_Constructor {
public:
    static constexpr const wchar_t* kClassName = L"DS_BackgroundCopy";
    static constexpr int32_t kCurrentVersion = 1;
    static constexpr int32_t kEffectId = 75;

    DS_BackgroundCopy();
    DS_BackgroundCopy(const DS_BackgroundCopy& other);
    ~DS_BackgroundCopy() override;

    template <class V>
    void Fields(V& v) {
        v(L"Rectangle", rectangle_);
        v(L"VerticalWrap", verticalWrap_);
        v(L"HorizontalWrap", horizontalWrap_);
        v.Section(static_cast<DS_FX_Constructor&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    void Draw(DS_ABRender& layer) override;

    // "offset" for a layer picture of the given size: the shift in picture units, plus 1 on
    // each axis that wraps.
    void ComputeOffset(UINT layerWidth, UINT layerHeight, float out[2]) const;

    MediaRectangle& Rectangle() { return rectangle_; }
    MediaParamT<int>& VerticalWrap() { return verticalWrap_; }
    MediaParamT<int>& HorizontalWrap() { return horizontalWrap_; }

private:
    MediaRectangle rectangle_;
    MediaParamT<int> verticalWrap_{0};
    MediaParamT<int> horizontalWrap_{0};
};
