#pragma once
#include <windows.h>
#include <d3d9.h>
#include <d3dx9math.h>
#include <wrl/client.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "params/ControlBindings.h"
#include "params/MediaColor.h"
#include "params/MediaParamT.h"
#include "params/ScaledParams.h"
#include "particles/FXParticleSystemCtrl.h"

// A particle system that glows: its render object (DS_GlowingObj) draws the sprites' glow
// picture into an off-screen target, lays it over the picture in the glow colour at the glow
// strength, and draws the sprites on top. The glow picture is the overlay; without one the
// sprite picture glows.
//
// Effect contract: techniques "Blend_Max" (glow into the target, "Texture1" the glow picture),
// "Blend_Screen" and "Blend_Normal" (the target over the picture: "Texture1" the layer picture,
// "Texture2" the target, "BlendColor" float4) and "Common" (the sprites, "Texture1").
//
// Stream form, "DS_GlowEffectCtrl" version 1: glow colour (signed 32-bit), glow strength value
// (unsigned), then the "DS_FXParticleSystemCtrl" section.
class DS_GlowEffectCtrl : public DS_FXParticleSystemCtrl {
public:
    static constexpr const wchar_t* kClassName = L"DS_GlowEffectCtrl";
    static constexpr int32_t kCurrentVersion = 1;
    static constexpr float kStrengthFactor = 0.01f;

    DS_GlowEffectCtrl();
    DS_GlowEffectCtrl(const DS_GlowEffectCtrl& other);
    ~DS_GlowEffectCtrl() override;

    template <class V>
    void Fields(V& v) {
        v(L"GlowColour", glowColour_);
        v(L"GlowStrength", glowStrength_);
        v.Section(static_cast<DS_FXParticleSystemCtrl&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    // A DS_GlowingObj over a clone (pictures registered first).
    std::unique_ptr<DS_ABObj> CreateRenderObject() const override;
    // The effect, then the sprite and glow pictures' current frames.
    void PrepareEffect() override;

    // "BlendColor": the glow colour's red, green and blue as fractions of 255 and, as alpha, the
    // fade factor × the glow strength.
    static std::array<float, 4> BlendColour(unsigned long colorref, float fade, float strength);
    std::array<float, 4> CurrentBlendColour() const;

    MediaColor& GlowColour() { return glowColour_; }
    const MediaColor& GlowColour() const { return glowColour_; }
    UINTSclaleTo<float>& GlowStrength() { return glowStrength_; }
    const UINTSclaleTo<float>& GlowStrength() const { return glowStrength_; }
    IDirect3DTexture9* MainTexture() const { return mainTexture_.Get(); }
    IDirect3DTexture9* GlowTexture() const { return glowTexture_.Get(); }

private:
    MediaColor glowColour_{0};
    UINTSclaleTo<float> glowStrength_{100, kStrengthFactor, 0.0f};
    Microsoft::WRL::ComPtr<IDirect3DTexture9> mainTexture_;
    Microsoft::WRL::ComPtr<IDirect3DTexture9> glowTexture_;
};

// One straight piece of an electric arc: a sprite centred on `centre`, `length` pixels long
// along `direction`, its picture's height across it along `normal`.
struct ArcSegment {
    D3DXVECTOR3 centre{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 direction{1.0f, 0.0f, 0.0f};
    D3DXVECTOR3 normal{0.0f, 1.0f, 0.0f};
    float length = 0.0f;
};

// A glowing electric arc between two points, one sprite per segment. Ten times a simulation
// second a new jagged path is drawn and the segments slide from the old path towards it; each
// segment flickers between the two halves of the arc picture (mirrored at random). The
// picture's rounded ends show only at the arc's two ends.
//
// Particle use: class data 0 holds the time (object seconds) of the segment's last flicker.
//
// Stream form, "DS_DischargeFXConstructor" version 1: start x, y, z and end x, y, z (floats),
// jitter value, picture choice, flicker value, morph value (unsigned each), then the
// "DS_GlowEffectCtrl" section.
class DS_DischargeFXConstructor : public DS_GlowEffectCtrl {
public:
    static constexpr const wchar_t* kClassName = L"DS_DischargeFXConstructor";
    static constexpr int32_t kCurrentVersion = 1;
    static constexpr int32_t kEffectId = 97;
    // Arc pictures: with the picture choice set, and without.
    static constexpr int32_t kArcPictureId = 95;
    static constexpr int32_t kPlainArcPictureId = 98;
    // Simulation seconds between new paths.
    static constexpr float kArcInterval = 0.1f;
    // Width of the rounded end in the arc picture's u range.
    static constexpr float kCapWidth = 0.195f;

    DS_DischargeFXConstructor();
    DS_DischargeFXConstructor(const DS_DischargeFXConstructor& other);
    ~DS_DischargeFXConstructor() override;

    template <class V>
    void Fields(V& v) {
        v(L"Start", start_);
        v(L"End", end_);
        v(L"Jitter", jitter_);
        v(L"PictureChoice", pictureChoice_);
        v(L"FlickerTime", flicker_);
        v(L"MorphSpeed", morph_);
        v.Section(static_cast<DS_GlowEffectCtrl&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    // The effect, the arc picture for the picture choice, the textures; a new object (tag's low
    // byte 0) spans the area from 100 pixels inside its top left to 100 inside its bottom right.
    void PrepareEffect() override;
    // Before the particles move: the segment cursor starts over and, every kArcInterval, the
    // current path becomes the previous one and a new one is drawn.
    void PerFrame(DS_ABRender* layer) override;
    // Both paths get `count` new segments.
    void InitParticle(DS_Particle& particle) override;
    // Particle k (in list order) becomes segment k, between its previous and current place.
    void UpdateParticle(DS_Particle& particle) override;

    // A jagged path of `count` segments from start to end, with jitter J (random in [−J, J] for
    // each bend, the last segment aimed straight at the end).
    static void MakeArc(std::vector<ArcSegment>& arc, uint32_t count, const D3DXVECTOR3& start,
                        const D3DXVECTOR3& end, float jitter);

    MediaParamT<D3DXVECTOR3>& Start() { return start_; }
    MediaParamT<D3DXVECTOR3>& End() { return end_; }
    UINTSclaleTo<float>& Jitter() { return jitter_; }
    MediaParamT<unsigned int>& PictureChoice() { return pictureChoice_; }
    UINTSclaleTo<float>& FlickerTime() { return flicker_; }
    UINTSclaleTo<float>& MorphSpeed() { return morph_; }
    const std::vector<ArcSegment>& CurrentArc() const { return current_; }
    const std::vector<ArcSegment>& PreviousArc() const { return previous_; }
    float LastArcChange() const { return lastArcChange_; }
    bool NewArc() const { return newArc_; }

private:
    // A chosen picture becomes the picture link at once, so that whoever stores the object (the
    // scene packer) carries the arc picture it will show.
    void OnPictureChoice(unsigned int choice);

    MediaParamT<D3DXVECTOR3> start_;
    MediaParamT<D3DXVECTOR3> end_;
    UINTSclaleTo<float> jitter_{50, 0.01f, 0.0f};
    MediaParamT<unsigned int> pictureChoice_{1};
    UINTSclaleTo<float> flicker_{100, -0.001f, 0.1f};
    UINTSclaleTo<float> morph_{50, 0.1f, 0.0f};
    std::vector<ArcSegment> current_;
    std::vector<ArcSegment> previous_;
    uint32_t cursor_ = 0;
    float lastArcChange_ = 0.0f;
    bool newArc_ = false;
    // Last member: its control leaves the picture choice before anything else goes.
    ControlBindings<DS_DischargeFXConstructor> bindings_{this};
};
