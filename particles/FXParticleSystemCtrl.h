#pragma once
#include <windows.h>
#include <d3dx9math.h>

#include <cstdint>
#include <memory>

#include "document/FileLink.h"
#include "params/MediaParamT.h"
#include "particles/ParticleSystemCtrl.h"

class DS_ABRender;
class Effect;

// A particle system drawn through a shader effect instead of the layer's fixed sprite states.
// The effect comes from the resource manager through the effect link when the render object is
// made (PrepareEffect); PerFrame then feeds it this frame's parameters.
//
// Stream form, "DS_FXParticleSystemCtrl" version 1: the effect link, then the
// "DS_BaseSpriteProp" section.
class DS_FXParticleSystemCtrl : public DS_ParticleSystemCtrl {
public:
    static constexpr const wchar_t* kClassName = L"DS_FXParticleSystemCtrl";
    static constexpr int32_t kCurrentVersion = 1;

    DS_FXParticleSystemCtrl();
    // Values and the effect (shared).
    DS_FXParticleSystemCtrl(const DS_FXParticleSystemCtrl& other);
    ~DS_FXParticleSystemCtrl() override;

    template <class V>
    void Fields(V& v) {
        v(L"Effect", effectLink_);
        v.Section(static_cast<DS_BaseSpriteProp&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    // Takes the effect from the current resource manager. Called once, when the render object
    // is created.
    virtual void PrepareEffect();
    // This frame's effect parameters; `layer` is the layer about to draw, or null when the
    // call comes before the frame's move.
    virtual void PerFrame(DS_ABRender* layer) { (void)layer; }

    DS_HLSLEffectFile& EffectLink() { return effectLink_; }
    const DS_HLSLEffectFile& EffectLink() const { return effectLink_; }
    Effect* LoadedEffect() const { return effect_.get(); }

    // Whether the tag's low byte still asks for the family's placement defaults; marking them
    // done sets it to 1.
    bool WantsPlacementDefaults() const { return (Tag() & 0xFF) == 0; }
    void MarkPlacementDefaultsDone() { SetTag((Tag() & ~0xFF) | 1); }

protected:
    void SetDefaultEffect(int32_t id) { effectLink_.Assign(LinkKey{kCommonModule, id}); }

private:
    DS_HLSLEffectFile effectLink_;
    std::shared_ptr<Effect> effect_;
};

// The base of effect objects that are not placed at one point. Adds nothing.
//
// Stream form, "DS_BaseFXCtrl" version 1: the "DS_FXParticleSystemCtrl" section.
class DS_BaseFXCtrl : public DS_FXParticleSystemCtrl {
public:
    static constexpr const wchar_t* kClassName = L"DS_BaseFXCtrl";
    static constexpr int32_t kCurrentVersion = 1;

    template <class V>
    void Fields(V& v) {
        v.Section(static_cast<DS_FXParticleSystemCtrl&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }
};

// An effect object placed at one point of the picture (an explosion, a text), drawn by a
// DS_FXObj. The box is the size of what the object draws there (only the text uses it).
//
// Stream form, "DS_StatBaseFXCtrl" version 2: position x, y, z (floats); from version 2 the box
// height and box width (unsigned); then the "DS_BaseFXCtrl" section.
class DS_StatBaseFXCtrl : public DS_BaseFXCtrl {
public:
    static constexpr const wchar_t* kClassName = L"DS_StatBaseFXCtrl";
    static constexpr int32_t kCurrentVersion = 2;

    DS_StatBaseFXCtrl();
    DS_StatBaseFXCtrl(const DS_StatBaseFXCtrl& other);
    ~DS_StatBaseFXCtrl() override;

    template <class V>
    void Fields(V& v) {
        v(L"Position", position_);
        v(L"BoxHeight", boxHeight_, 2);
        v(L"BoxWidth", boxWidth_, 2);
        v.Section(static_cast<DS_BaseFXCtrl&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    // A DS_FXObj over a clone (pictures registered first).
    std::unique_ptr<DS_ABObj> CreateRenderObject() const override;
    // The effect; a new object (tag's low byte 0) moves to the picture's middle.
    void PrepareEffect() override;

    MediaParamT<D3DXVECTOR3>& Position() { return position_; }
    const MediaParamT<D3DXVECTOR3>& Position() const { return position_; }
    MediaParamT<unsigned int>& BoxHeight() { return boxHeight_; }
    MediaParamT<unsigned int>& BoxWidth() { return boxWidth_; }
    const MediaParamT<unsigned int>& BoxHeight() const { return boxHeight_; }
    const MediaParamT<unsigned int>& BoxWidth() const { return boxWidth_; }

private:
    MediaParamT<D3DXVECTOR3> position_;
    MediaParamT<unsigned int> boxHeight_{0};
    MediaParamT<unsigned int> boxWidth_{0};
};

// Registers the constructor's picture and overlay with the current resource manager, as every
// particle system does before its render object is built.
void RegisterSpritePictures(const DS_BaseSpriteProp& sprites);
