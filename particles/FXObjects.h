#pragma once
#include <windows.h>
#include <d3d9.h>

#include <memory>

#include "particles/ParticleSpriteArray.h"
#include "scene/ABObj.h"

class DS_FXParticleSystemCtrl;
class DS_GlowEffectCtrl;
class RenderTargetPair;

// The render object of a particle system drawn through its constructor's effect: before every
// draw the constructor sets this frame's parameters (and may draw into targets of its own),
// then the layer draws the whole array through every pass of the effect. Nothing is drawn
// without an effect.
class DS_FXObj : public DS_ABObj, public ParticleGeomArray {
public:
    explicit DS_FXObj(std::unique_ptr<DS_FXParticleSystemCtrl> system);
    ~DS_FXObj() override;

    void Draw(DS_ABRender& renderer) override;
    // Particles move, then their quads are written.
    void AdvanceFrame(float localTime) override;
    void OnPictureResized() override;
    void RestoreDeviceObjects() override;

    DS_FXParticleSystemCtrl& EffectSystem() const { return *effectSystem_; }

private:
    DS_FXParticleSystemCtrl* effectSystem_;  // the owned clone, typed
};

// The render object of a glowing particle system. Each frame it draws the sprites through the
// glow technique into an off-screen 512 × 512 target of its own (kept by the resource manager
// under a key made for the object, so a device reset rebuilds it), lays that glow over the
// picture drawn so far in the constructor's glow colour and strength, and draws the sprites
// themselves on top.
class DS_GlowingObj : public DS_ABObj, public ParticleGeomArray {
public:
    static constexpr UINT kGlowTargetSize = 512;

    explicit DS_GlowingObj(std::unique_ptr<DS_GlowEffectCtrl> system);
    ~DS_GlowingObj() override;

    void Draw(DS_ABRender& renderer) override;
    // The constructor's per-frame arc work, the particles' move, their quads.
    void AdvanceFrame(float localTime) override;
    void OnPictureResized() override;
    void RestoreDeviceObjects() override;

    const GUID& TargetKey() const { return targetKey_; }
    // The glow target (owned by the resource manager), or null without a manager.
    RenderTargetPair* GlowTarget() const { return target_; }
    DS_GlowEffectCtrl& GlowSystem() const { return *glowSystem_; }

private:
    DS_GlowEffectCtrl* glowSystem_;  // the owned clone, typed
    GUID targetKey_{};
    RenderTargetPair* target_ = nullptr;
};
