#pragma once
#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <cstdint>
#include <vector>

#include "effects/FXConstructor.h"

// Tiles a picture over the layer: the pattern's own size (times the pattern scale) sets how
// often it repeats over the picture, mirrors flip the repeats, a rotation turns the tiles and
// the offsets shift them by whole or part tiles. A multi-frame pattern shows its frames for
// their display times on the speed clock. The brush fades with its timeline.
//
// Stream form, "DS_PatternBrush" version 1: pattern link, vertical mirror, horizontal mirror,
// rotation, pattern-scale value, offset-x value, offset-y value, then the "DS_FX_Constructor"
// section.
class DS_PatternBrush : public DS_FX_Constructor {
public:
    static constexpr const wchar_t* kClassName = L"DS_PatternBrush";
    static constexpr int32_t kCurrentVersion = 1;
    static constexpr int32_t kEffectId = 78;
    static constexpr float kPatternScaleFactor = 0.01f;
    // A pattern scale of 0 would make tiles without size: the smallest tile drawn is 1 % of the
    // pattern's own size.
    static constexpr float kMinimumPatternScale = kPatternScaleFactor;

    // What a draw sends besides the standard pass.
    struct Values {
        float mixColor[4];
        float scale[2];
        float offset[2];
        float coordTransform[4];
        float horizontalRepeats;
        float verticalRepeats;
    };

    DS_PatternBrush();
    DS_PatternBrush(const DS_PatternBrush& other);
    ~DS_PatternBrush() override;

    template <class V>
    void Fields(V& v) {
        v(L"Pattern", pattern_);
        v(L"VerticalMirror", verticalMirror_);
        v(L"HorizontalMirror", horizontalMirror_);
        v(L"Rotation", rotation_);
        v(L"PatternScale", patternScale_);
        v(L"OffsetX", offsetX_);
        v(L"OffsetY", offsetY_);
        v.Section(static_cast<DS_FX_Constructor&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    // The effect and mask, then the pattern's frames, display times and size; the first frame
    // shows.
    void Prepare(IDirect3DTexture9* mask) override;
    // Advances the clock and switches frames of a multi-frame pattern.
    void FrameMove(float t) override;
    void Draw(DS_ABRender& layer) override;

    // The values a draw sends for a layer picture of the given size with this brush's fade.
    Values ComputeValues(UINT layerWidth, UINT layerHeight, float fade) const;

    DS_ImageFileLink& Pattern() { return pattern_; }
    MediaParamT<int>& VerticalMirror() { return verticalMirror_; }
    MediaParamT<int>& HorizontalMirror() { return horizontalMirror_; }
    MediaParamT<unsigned int>& Rotation() { return rotation_; }
    UINTSclaleTo<float>& PatternScale() { return patternScale_; }
    UINTSclaleTo<float>& OffsetX() { return offsetX_; }
    UINTSclaleTo<float>& OffsetY() { return offsetY_; }
    const UINTSclaleTo<float>& PatternScale() const { return patternScale_; }
    const UINTSclaleTo<float>& OffsetX() const { return offsetX_; }
    const UINTSclaleTo<float>& OffsetY() const { return offsetY_; }

    // The pattern as prepared: its frames, display times and size in pixels.
    const std::vector<Microsoft::WRL::ComPtr<IDirect3DTexture9>>& Frames() const { return frames_; }
    const std::vector<float>& DisplayTimes() const { return displayTimes_; }
    UINT PatternWidth() const { return patternWidth_; }
    UINT PatternHeight() const { return patternHeight_; }
    // Tests give a prepared brush a pattern of their own.
    void SetPatternPicture(std::vector<Microsoft::WRL::ComPtr<IDirect3DTexture9>> frames,
                           std::vector<float> displayTimes, UINT width, UINT height);
    uint32_t CurrentFrame() const { return currentFrame_; }
    float LastFrameSwitch() const { return lastFrameSwitch_; }
    float HorizontalRepeats() const { return horizontalRepeats_; }
    float VerticalRepeats() const { return verticalRepeats_; }

private:
    DS_ImageFileLink pattern_;
    MediaParamT<int> verticalMirror_{0};
    MediaParamT<int> horizontalMirror_{0};
    MediaParamT<unsigned int> rotation_{0};
    UINTSclaleTo<float> patternScale_{100, kPatternScaleFactor, 0.0f};
    UINTSclaleTo<float> offsetX_{0, -0.01f, 0.0f};
    UINTSclaleTo<float> offsetY_{0, 0.01f, 0.0f};
    std::vector<Microsoft::WRL::ComPtr<IDirect3DTexture9>> frames_;
    std::vector<float> displayTimes_;
    UINT patternWidth_ = 0;
    UINT patternHeight_ = 0;
    float horizontalRepeats_ = 1.0f;
    float verticalRepeats_ = 1.0f;
    uint32_t currentFrame_ = 0;
    float lastFrameSwitch_ = 0.0f;
};

// The pattern brush under a class name of its own; it draws exactly like DS_PatternBrush.
//
// Stream form, "DS_PatternBrushC" version 1: a complete "DS_PatternBrush" section.
class DS_PatternBrushC : public DS_PatternBrush {
public:
    static constexpr const wchar_t* kClassName = L"DS_PatternBrushC";
    static constexpr int32_t kCurrentVersion = 1;

    template <class V>
    void Fields(V& v) {
        v.Section(static_cast<DS_PatternBrush&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }
};
