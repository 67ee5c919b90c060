/*
 * Connects particle systems that have their own effect to the render loop. The constructors
 * prepare the effect, AdvanceFrame moves the particles and writes their quads, and Draw then sends
 * those quads through the effect. The glowing object adds an off-screen pass and a blend over the
 * scene; if its target cannot be used, it still draws the plain sprites.
 */
#include "particles/FXObjects.h"

#include "document/DocResManager.h"
#include "particles/FXParticleSystemCtrl.h"
#include "particles/GlowEffectCtrl.h"
#include "platform/Effect.h"
#include "platform/RenderTargetPair.h"
#include "scene/ABRender.h"
#include "scene/SceneView.h"

namespace {

template <class System>
System& Typed(DS_ABObj& object) {
    // Unchecked cast: it holds because each object is built from a constructor of the very type it
    // asks for here.
    return static_cast<System&>(object.Constructor());
}

}  // namespace

// DS_ABObj has to be the first base, because it takes over the system that the sprite array and
// effectSystem_ then refer to.
DS_FXObj::DS_FXObj(std::unique_ptr<DS_FXParticleSystemCtrl> system)
    : DS_ABObj(std::move(system)),
      ParticleGeomArray(Typed<DS_FXParticleSystemCtrl>(*this)),
      effectSystem_(&Typed<DS_FXParticleSystemCtrl>(*this)) {
    effectSystem_->PrepareEffect();
}

DS_FXObj::~DS_FXObj() = default;

void DS_FXObj::Draw(DS_ABRender& renderer) {
    // Runs even when no effect is loaded, so state the constructor advances per frame keeps
    // moving.
    effectSystem_->PerFrame(&renderer);
    if (Effect* effect = effectSystem_->LoadedEffect()) renderer.DrawSpriteMeshWithEffect(*this, *effect);
}

void DS_FXObj::AdvanceFrame(float localTime) {
    UpdateParticles(localTime);
    WriteVertices();
}

void DS_FXObj::OnPictureResized() { effectSystem_->UpdateAreaPixels(); }

void DS_FXObj::RestoreDeviceObjects() { effectSystem_->UpdateAreaPixels(); }

DS_GlowingObj::DS_GlowingObj(std::unique_ptr<DS_GlowEffectCtrl> system)
    : DS_ABObj(std::move(system)),
      ParticleGeomArray(Typed<DS_GlowEffectCtrl>(*this)),
      glowSystem_(&Typed<DS_GlowEffectCtrl>(*this)) {
    glowSystem_->PrepareEffect();
    if (FAILED(CoCreateGuid(&targetKey_))) targetKey_ = GUID{};
    if (DS_DocResManager* manager = CurrentResManager()) target_ = manager->RenderTargetPairFor(targetKey_);
}

DS_GlowingObj::~DS_GlowingObj() = default;

void DS_GlowingObj::AdvanceFrame(float localTime) {
    glowSystem_->PerFrame(nullptr);
    UpdateParticles(localTime);
    WriteVertices();
}

void DS_GlowingObj::Draw(DS_ABRender& renderer) {
    Effect* effect = glowSystem_->LoadedEffect();
    IDirect3DDevice9* device = renderer.RenderDevice();
    if (!effect || !device) return;

    // The glow of the sprites, alone on a cleared target that covers the whole picture.
    if (target_ && target_->Current() && target_->BeginDrawing()) {
        effect->SetTexture("Texture1", glowSystem_->GlowTexture());
        effect->SetTechnique("Blend_Max");
        renderer.PushSurface(*target_, kOffscreen);
        // Cleared after the push so that the clear reaches the glow target, and to zero colour and
        // alpha so that no earlier glow remains.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        renderer.DrawSpriteMeshWithEffect(*this, *effect);
        renderer.PopSurface();
        // Pairs with the successful BeginDrawing above, after the surface has been popped.
        target_->EndDrawing();

        // The glow laid over the picture drawn so far.
        if (const auto* picture = renderer.GetPictureMesh()) {
            // Only the value 1 selects the screen blend; any other value falls back to the normal
            // one.
            effect->SetTechnique(glowSystem_->Blend().Value() == 1 ? "Blend_Screen" : "Blend_Normal");
            const std::array<float, 4> colour = glowSystem_->CurrentBlendColour();
            effect->SetFloatArray("BlendColor", colour.data(), 4);
            // Texture1 held the glow picture in the pass above and is set anew for each pass, so
            // these assignments must stay ahead of their draw calls.
            effect->SetTexture("Texture1", renderer.GetSceneTexture());
            effect->SetTexture("Texture2", target_->Current());
            renderer.DrawWithEffect(*picture, *effect);
        }
    }

    // The sprites themselves.
    effect->SetTechnique("Common");
    effect->SetTexture("Texture1", glowSystem_->MainTexture());
    renderer.DrawSpriteMeshWithEffect(*this, *effect);
}

void DS_GlowingObj::OnPictureResized() { glowSystem_->UpdateAreaPixels(); }

void DS_GlowingObj::RestoreDeviceObjects() { glowSystem_->UpdateAreaPixels(); }
