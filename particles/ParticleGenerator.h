#pragma once
#include <windows.h>
#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "document/FileLink.h"
#include "params/MediaColor.h"
#include "params/MediaParamT.h"
#include "params/ScaledParams.h"
#include "scene/ABObjConstructor.h"

class DS_ABRender;
class DS_ParticlesObj;
class Effect;
class RenderTargetPair;
struct TextureSet;

// A generator colour channel: c ÷ 255 taken back to a byte as (c × 255 + 0.5) truncated, with
// c ≤ 0 giving 0 and c ≥ 1 giving 255.
uint8_t GeneratorChannel(float fraction);
// (alpha, red, green, blue) of a stored 0x00BBGGRR colour, alpha given as a fraction of 255.
D3DCOLOR GeneratorColour(const MediaColor& colour, float alpha);

// Root of the particle generators: constructors that write their own quads into the blocks of
// a DS_ParticlesObj instead of moving particle records through a sprite array. The render
// object calls Build once when it is created and forwards its drawing, its frame step and its
// query here, with itself as the argument.
class DS_ParticleGenerator : public DS_ABObj_Constructor {
public:
    DS_ParticleGenerator();
    DS_ParticleGenerator(const DS_ParticleGenerator& other);
    ~DS_ParticleGenerator() override;

    // A new DS_ParticlesObj over a clone.
    std::unique_ptr<DS_ABObj> CreateRenderObject() const override;

    virtual void Render(DS_ABRender& layer, DS_ParticlesObj& object) = 0;
    // The frame step with the object's local time.
    virtual void Update(float t, DS_ParticlesObj& object) = 0;
    // Creates and fills the blocks.
    virtual void Build(DS_ParticlesObj& object);
    virtual int32_t Query(DS_ParticlesObj& object);
    // Whether the layer must keep the picture drawn so far for this object.
    virtual bool NeedsLayerPicture() const { return false; }
    // Default-pool objects of the generator around a device reset (the blocks are managed).
    virtual void ReleaseDeviceObjects(DS_ParticlesObj&) {}
    virtual void RestoreDeviceObjects(DS_ParticlesObj&) {}

    // A clone typed as a generator.
    std::unique_ptr<DS_ParticleGenerator> CloneGenerator() const;

    // The resource module whose pictures and effects generators use by default.
    static constexpr const wchar_t* kCommonModule = L"common_res.dll";
};

// A generator with pictures, an optional effect and two colours. Blend modes 1 and 2 compose
// with the picture drawn so far, so the layer must keep it for them.
//
// Stream form, "DS_TexParticleGenerator" version 2: picture list, effect link, colour,
// transparency (percent), second colour, second transparency, blend mode, vertical and
// horizontal flip (version 2 on), then the "DS_ABObj_Constructor" section. Each transparency's
// byte output is its colour's alpha: 0 % (the default) is opaque.
class DS_TexParticleGenerator : public DS_ParticleGenerator {
public:
    static constexpr const wchar_t* kClassName = L"DS_TexParticleGenerator";
    static constexpr int32_t kCurrentVersion = 2;

    DS_TexParticleGenerator();
    // The copy gets a key of its own (its render target is its own).
    DS_TexParticleGenerator(const DS_TexParticleGenerator& other);
    ~DS_TexParticleGenerator() override;

    template <class V>
    void Fields(V& v) {
        v(L"Pictures", pictures_);
        v(L"Effect", effectLink_);
        v(L"Colour", colour_);
        v(L"Transparency", transparency_);
        v(L"SecondColour", secondColour_);
        v(L"SecondTransparency", secondTransparency_);
        v(L"BlendMode", blendMode_);
        v(L"FlipVertical", flipVertical_, 2);
        v(L"FlipHorizontal", flipHorizontal_, 2);
        v.Section(static_cast<DS_ABObj_Constructor&>(*this));
    }

    // Remembers the object, resolves the pictures and takes the effect (none for an empty
    // link).
    void Build(DS_ParticlesObj& object) override;
    bool NeedsLayerPicture() const override;

    std::vector<DS_ImageFileLink>& Pictures() { return pictures_; }
    const std::vector<DS_ImageFileLink>& Pictures() const { return pictures_; }
    DS_HLSLEffectFile& EffectLink() { return effectLink_; }
    MediaColor& Colour() { return colour_; }
    const MediaColor& Colour() const { return colour_; }
    UINTSclaleTo<unsigned char>& Transparency() { return transparency_; }
    const UINTSclaleTo<unsigned char>& Transparency() const { return transparency_; }
    MediaColor& SecondColour() { return secondColour_; }
    const MediaColor& SecondColour() const { return secondColour_; }
    UINTSclaleTo<unsigned char>& SecondTransparency() { return secondTransparency_; }
    const UINTSclaleTo<unsigned char>& SecondTransparency() const { return secondTransparency_; }
    MediaParamT<int>& BlendMode() { return blendMode_; }
    MediaParamT<int>& FlipVertical() { return flipVertical_; }
    MediaParamT<int>& FlipHorizontal() { return flipHorizontal_; }
    const GUID& Key() const { return key_; }

    // The resolved picture `index` (after Build), or null.
    TextureSet* PictureSet(size_t index) const;
    // Its current frame, or null.
    IDirect3DTexture9* PictureFrame(size_t index) const;
    Effect* GeneratorEffect() const { return effect_.get(); }
    DS_ParticlesObj* Object() const { return object_; }
    RenderTargetPair* RenderTarget() const { return renderTarget_; }
    void SetRenderTarget(RenderTargetPair* target) { renderTarget_ = target; }

    // Texture coordinates of corners 0 to 3 ((0, 1), (0, 0), (1, 1), (1, 0)) after the flips.
    void CornerTexCoords(float (&u)[4], float (&v)[4]) const;

    // The layer draws the block's quads (twice its quad count in triangles) through the
    // effect, or alpha-blended with `texture` when there is none.
    static void DrawBlock(DS_ABRender& layer, DS_ParticlesObj& object, size_t block, IDirect3DTexture9* texture,
                          Effect* effect);

protected:
    // A family's default picture and effect: common resources.
    void SetDefaultPictures(std::initializer_list<int32_t> ids);
    void SetDefaultEffect(int32_t id) { effectLink_.Assign(LinkKey{kCommonModule, id}); }

private:
    std::vector<DS_ImageFileLink> pictures_;
    DS_HLSLEffectFile effectLink_;
    MediaColor colour_{0xFFFFFF};
    UINTSclaleTo<unsigned char> transparency_{0, kTransparencyScale, kTransparencyOffset};
    MediaColor secondColour_{0xFFFFFF};
    UINTSclaleTo<unsigned char> secondTransparency_{0, kTransparencyScale, kTransparencyOffset};
    MediaParamT<int> blendMode_{0};
    MediaParamT<int> flipVertical_{0};
    MediaParamT<int> flipHorizontal_{0};
    std::vector<TextureSet*> pictureSets_;  // the manager's, in link order
    std::shared_ptr<Effect> effect_;
    RenderTargetPair* renderTarget_ = nullptr;  // the manager's
    GUID key_{};
    DS_ParticlesObj* object_ = nullptr;
};

// A generator placed at a point of the picture (pixels).
//
// Stream form, "DS_StaticGenerator" version 1: position x, y, z (floats), then the
// "DS_TexParticleGenerator" section.
class DS_StaticGenerator : public DS_TexParticleGenerator {
public:
    static constexpr const wchar_t* kClassName = L"DS_StaticGenerator";
    static constexpr int32_t kCurrentVersion = 1;

    DS_StaticGenerator();
    DS_StaticGenerator(const DS_StaticGenerator& other);
    ~DS_StaticGenerator() override;

    template <class V>
    void Fields(V& v) {
        v(L"Position", position_);
        v.Section(static_cast<DS_TexParticleGenerator&>(*this));
    }

    // The base build; a generator made here rather than read (the low byte of its tag is 0)
    // is first placed in the middle of the picture.
    void Build(DS_ParticlesObj& object) override;

    MediaParamT<D3DXVECTOR3>& Position() { return position_; }
    const MediaParamT<D3DXVECTOR3>& Position() const { return position_; }

private:
    MediaParamT<D3DXVECTOR3> position_;
};
