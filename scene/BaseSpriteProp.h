#pragma once
#include <windows.h>
#include <d3d9types.h>

#include <cstdint>

#include "document/FileLink.h"
#include "params/MediaColor.h"
#include "params/MediaParamT.h"
#include "params/ScaledParams.h"
#include "scene/NotifyingField.h"
#include "scene/ViewObjCtrl.h"

struct DS_Particle;

// Sprite properties shared by every particle-system constructor: how many sprites, their
// size, opacity, blending and tint, blinking, the sprite pictures and their strip animation.
class DS_BaseSpriteProp : public DS_ViewObjCtrl {
public:
    static constexpr const wchar_t* kClassName = L"DS_BaseSpriteProp";
    static constexpr int32_t kCurrentVersion = 7;
    // Picture source value that makes the picture a package of the linked module.
    static constexpr int32_t kPackagePicture = 1;

    DS_BaseSpriteProp();
    DS_BaseSpriteProp(const DS_BaseSpriteProp& other);
    ~DS_BaseSpriteProp() override;

    // The current layout (versions 3 to 7 read through it); older layouts are converted by
    // ReadBody.
    template <class V>
    void Fields(V& v) {
        v.Section(static_cast<DS_ViewObjCtrl&>(*this));
        v(L"Count", count_);
        v(L"SpriteSize", spriteSize_);
        auto transparency = SetWhenRead(transparency_);
        v(L"Transparency", transparency);
        v(L"Blend", blend_);
        v(L"Colour", colour_);
        v(L"BlinkRate", blinkRate_);
        v(L"BlinkMin", blinkMin_);
        v(L"BlinkMax", blinkMax_);
        v(L"SizeMin", sizeMin_);
        v(L"SizeMax", sizeMax_);
        v(L"Picture", picture_);
        v(L"OverlayPicture", overlay_);
        v(L"SpriteValueA", spriteValueA_);
        v(L"SpriteValueB", spriteValueB_);
        v(L"FrameCount", frameCount_);
        v(L"FramesPerSecond", framesPerSecond_);
        v(L"StripFlag", stripFlag_);
        v(L"PictureSource", pictureSource_, 4);
        v(L"FlipVertical", flipVertical_, 5);
        v(L"FlipHorizontal", flipHorizontal_, 5);
        v(L"Static", staticFlag_, 6);
        auto pictureSpeed = SetWhenRead(pictureSpeed_);
        v(L"PictureSpeed", pictureSpeed, 7);
    }
    void ReadBody(DS_IOF_Virtual& stream, int32_t version);

    PictureInfo GetPictureInfo() const override;
    virtual void InitParticle(DS_Particle&) {}
    virtual void UpdateParticle(DS_Particle&) {}
    // The strip frame after `frame`, wrapping at the frame count.
    virtual uint32_t NextStripFrame(uint32_t frame) const;
    // How many sprites are drawn.
    virtual uint32_t DrawnCount() const { return count_.Value(); }
    // c with its alpha scaled by the timeline's current visibility.
    virtual D3DCOLOR ModulateColour(D3DCOLOR c) const;

    MediaParamT<unsigned int>& Count() { return count_; }
    MediaParamT<unsigned int>& SpriteSize() { return spriteSize_; }
    UINTSclaleTo<unsigned char>& Transparency() { return transparency_; }
    MediaParamT<int>& Blend() { return blend_; }
    MediaColor& Colour() { return colour_; }
    DS_ImageFileLink& Picture() { return picture_; }
    const DS_ImageFileLink& Picture() const { return picture_; }
    DS_ImageFileLink& OverlayPicture() { return overlay_; }
    const DS_ImageFileLink& OverlayPicture() const { return overlay_; }
    MediaParamT<int>& FlipVertical() { return flipVertical_; }
    MediaParamT<int>& FlipHorizontal() { return flipHorizontal_; }
    MediaParamT<int>& StaticFlag() { return staticFlag_; }
    MediaSpeedParam& PictureSpeed() { return pictureSpeed_; }
    float BlinkRate() const { return blinkRate_; }
    float BlinkMinimum() const { return blinkMin_; }
    float BlinkMaximum() const { return blinkMax_; }
    float SizeMinimum() const { return sizeMin_; }
    float SizeMaximum() const { return sizeMax_; }
    uint32_t FrameCount() const { return frameCount_; }
    // Family defaults set by derived constructors (rain, fog, ghosts...).
    void SetSizeRange(float minimum, float maximum) {
        sizeMin_ = minimum;
        sizeMax_ = maximum;
    }
    void SetBlink(float rate, float minimum, float maximum) {
        blinkRate_ = rate;
        blinkMin_ = minimum;
        blinkMax_ = maximum;
    }
    // A horizontal strip of `count` frames played at `framesPerSecond` when `played`.
    void SetStrip(uint32_t count, float framesPerSecond, bool played) {
        frameCount_ = count;
        framesPerSecond_ = framesPerSecond;
        stripFlag_ = played ? 1 : 0;
    }
    float FramesPerSecond() const { return framesPerSecond_; }
    bool StripFlag() const { return stripFlag_ != 0; }
    int32_t PictureSource() const { return pictureSource_; }

private:
    // Versions 1 and 2: a speed after the count; version 1 also stored its pictures inline.
    void ReadOldLayout(DS_IOF_Virtual& stream, int32_t version);

    MediaParamT<unsigned int> count_{1};
    MediaParamT<unsigned int> spriteSize_{0};
    UINTSclaleTo<unsigned char> transparency_{0, kTransparencyScale, kTransparencyOffset};
    MediaParamT<int> blend_{0};
    MediaColor colour_{0xFFFFFF};
    float blinkRate_ = 0.0f;
    float blinkMin_ = 0.0f;
    float blinkMax_ = 1.0f;
    float sizeMin_ = 1.0f;
    float sizeMax_ = 1.0f;
    DS_ImageFileLink picture_;
    DS_ImageFileLink overlay_;
    uint32_t spriteValueA_ = 1;
    float spriteValueB_ = 0.0f;
    uint32_t frameCount_ = 1;
    float framesPerSecond_ = 0.0f;
    uint8_t stripFlag_ = 0;
    int32_t pictureSource_ = 0;
    MediaParamT<int> flipVertical_{0};
    MediaParamT<int> flipHorizontal_{0};
    MediaParamT<int> staticFlag_{0};
    MediaSpeedParam pictureSpeed_{100, 0.01f};
};
