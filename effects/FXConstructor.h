#pragma once
#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <cstdint>
#include <memory>
#include <string>

#include "document/FieldList.h"
#include "document/FileLink.h"
#include "effects/DistortionGrid.h"
#include "effects/MaskKey.h"
#include "params/MediaParamT.h"
#include "params/MediaQuad.h"
#include "params/ScaledParams.h"
#include "scene/ABObjConstructor.h"

class DS_ABRender;
class Effect;

// Base of the screen effects: a region of the layer picture redrawn through an effect file.
// It holds what every effect shares: the effect link, the technique switch ("Main" when 0,
// "MainFX" otherwise, which draws over the picture drawn so far), the sampling scale, the speed
// clock, the mask picture kept by the resource manager under the effect's key, and the region
// with its distortion grid. Subclasses set their own parameters and draw, most of them with
// the standard pass.
//
// Stream form, "DS_FX_Constructor" version 3: speed value, technique switch, key (GUID text),
// name, flag byte, effect link; from version 2 the scale value; from version 3 the region and
// a reserved integer; then the "DS_ABObj_Constructor" section.
class DS_FX_Constructor : public DS_ABObj_Constructor {
public:
    static constexpr const wchar_t* kClassName = L"DS_FX_Constructor";
    static constexpr int32_t kCurrentVersion = 3;
    static constexpr float kScaleFactor = 0.02f;
    // The smallest sampling scale the effects are given: a stored scale of 0 would divide by
    // zero and send infinite coordinates to the shaders.
    static constexpr float kMinimumScale = kScaleFactor;

    DS_FX_Constructor();
    // Values, speed clock, effect and mask (shared); the grid's buffers are shared too.
    DS_FX_Constructor(const DS_FX_Constructor& other);
    ~DS_FX_Constructor() override;

    template <class V>
    void Fields(V& v) {
        v(L"Speed", speed_);
        v(L"Technique", technique_);
        v(L"Mask", key_);
        v(L"MaskName", maskName_);
        v(L"MaskFlag", maskFlag_);
        v(L"Effect", effect_);
        v(L"Scale", scale_, 2);
        v(L"Region", region_, 3);
        v(L"Reserved", reserved_, 3);
        v.Section(static_cast<DS_ABObj_Constructor&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }

    // A new brush over a clone of this constructor.
    std::unique_ptr<DS_ABObj> CreateRenderObject() const override;
    // A fresh key: the mask is let go, the name emptied, the flag set to 1.
    void Renew() override;

    // Takes the effect from the current resource manager through the effect link, then the
    // mask. Called once, when the render object is created.
    virtual void Prepare(IDirect3DTexture9* mask);
    // Device notifications: no effect of this program needs one.
    virtual void OnDeviceNotification(intptr_t /*value*/) {}
    // Fills the grid from the region for the current layer picture.
    virtual void RebuildGrid();
    virtual IDirect3DTexture9* MaskTexture() const { return mask_.Get(); }
    // Advances the speed clock with the object's local time.
    virtual void FrameMove(float t);
    // Sets the effect's own parameters and draws through the layer.
    virtual void Draw(DS_ABRender& layer) = 0;
    // The mask becomes this texture (or none).
    virtual void SetMask(IDirect3DTexture9* mask);

    // The technique for the switch: "Main" for 0, "MainFX" for anything else.
    static const char* TechniqueName(int32_t techniqueSwitch);
    // "Scale" of the standard pass: (aspect ÷ scale, 1 ÷ scale) with aspect = width ÷ height.
    static void StandardScale(UINT pictureWidth, UINT pictureHeight, float scale, float out[2]);
    // "Scale" of the central variant: (aspect ÷ scale, 1 ÷ scale, scale ÷ aspect, scale).
    static void CentralScale(UINT pictureWidth, UINT pictureHeight, float scale, float out[4]);

    MediaSpeedParam& Speed() { return speed_; }
    const MediaSpeedParam& Speed() const { return speed_; }
    MediaParamT<int>& TechniqueSwitch() { return technique_; }
    const MediaParamT<int>& TechniqueSwitch() const { return technique_; }
    DS_HLSLEffectFile& EffectLink() { return effect_; }
    const DS_HLSLEffectFile& EffectLink() const { return effect_; }
    UINTSclaleTo<float>& ScaleParam() { return scale_; }
    const UINTSclaleTo<float>& ScaleParam() const { return scale_; }
    MediaQuad& Region() { return region_; }
    const MediaQuad& Region() const { return region_; }
    MediaParamT<int>& ReservedParam() { return reserved_; }
    EffectMaskKey& Key() { return key_; }
    const EffectMaskKey& Key() const { return key_; }
    std::wstring& MaskName() { return maskName_; }
    const std::wstring& MaskName() const { return maskName_; }
    uint8_t MaskFlag() const { return maskFlag_; }
    void SetMaskFlag(uint8_t flag) { maskFlag_ = flag; }
    Effect* LoadedEffect() const { return effectObject_.get(); }
    const DistortionGrid& Grid() const { return grid_; }
    // The speed clock's accumulated time.
    float Clock() const { return speed_.Accumulated(); }
    // The scale the effects sample with, never below kMinimumScale.
    float SamplingScale() const;

protected:
    // What the standard pass and its central variant share: technique, "Mask" and "Background"
    // (the layer's picture, or the picture drawn so far for "MainFX").
    void BindCommon(DS_ABRender& layer);
    // The standard pass: technique, "Scale", "Mask", "Background", then the layer's full
    // picture quad through every pass of the effect. Nothing is drawn without an effect.
    void DrawStandardPass(DS_ABRender& layer);
    // The central variant's settings ("Scale" with four values, "Mask", "Background", the
    // technique); the subclass then sets its own values and draws. False without an effect.
    bool PrepareCentralPass(DS_ABRender& layer);
    // Grid creation for the effects that draw over the region (on the current device).
    HRESULT CreateGrid(UINT s, UINT t);
    DistortionGrid& MutableGrid() { return grid_; }

private:
    MediaSpeedParam speed_{0, 1.0f, 0.0f};
    MediaParamT<int> technique_{0};
    DS_HLSLEffectFile effect_;
    UINTSclaleTo<float> scale_{50, kScaleFactor, 0.0f};
    MediaQuad region_;
    MediaParamT<int> reserved_{0};
    EffectMaskKey key_;
    std::wstring maskName_;
    uint8_t maskFlag_ = 1;
    Microsoft::WRL::ComPtr<IDirect3DTexture9> mask_;
    std::shared_ptr<Effect> effectObject_;
    DistortionGrid grid_;
};
