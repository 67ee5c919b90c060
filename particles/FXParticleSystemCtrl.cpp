/*
 * Covers the steps from a stored effect constructor to a drawable object. CreateRenderObject
 * registers the pictures and hands a clone to a DS_FXObj, whose constructor calls PrepareEffect on
 * that clone. There the effect is fetched and a new object gets its default position.
 */
#include "particles/FXParticleSystemCtrl.h"

#include "document/DocResManager.h"
#include "particles/FXObjects.h"
#include "particles/ParticleSpriteArray.h"
#include "scene/LayerMetrics.h"

// The returned texture sets are ignored; the lookups are made to register the keys. Without a
// manager nothing happens.
void RegisterSpritePictures(const DS_BaseSpriteProp& sprites) {
    DS_DocResManager* manager = CurrentResManager();
    if (!manager) return;
    if (sprites.PictureSource() == DS_BaseSpriteProp::kPackagePicture) {
        manager->PackageTextureSetFor(sprites.Picture().Key());
    } else {
        manager->TextureSetFor(sprites.Picture().Key());
    }
    if (HasOverlayPicture(sprites)) manager->TextureSetFor(sprites.OverlayPicture().Key());
}

DS_FXParticleSystemCtrl::DS_FXParticleSystemCtrl() = default;

// The effect is a shared_ptr, so a copy uses the same Effect instance.
DS_FXParticleSystemCtrl::DS_FXParticleSystemCtrl(const DS_FXParticleSystemCtrl& other)
    : DS_ParticleSystemCtrl(other), effectLink_(other.effectLink_), effect_(other.effect_) {}

DS_FXParticleSystemCtrl::~DS_FXParticleSystemCtrl() = default;

void DS_FXParticleSystemCtrl::PrepareEffect() { effect_ = effectLink_.GetEffect(); }

namespace {

// The middle of the current layer picture.
D3DXVECTOR3 PictureCentre() {
    const LayerMetrics& metrics = CurrentLayerMetrics();
    return D3DXVECTOR3(static_cast<float>(metrics.pictureWidth) * 0.5f, static_cast<float>(metrics.pictureHeight) * 0.5f,
                       0.0f);
}

}  // namespace

DS_StatBaseFXCtrl::DS_StatBaseFXCtrl() { position_.Store(PictureCentre()); }

DS_StatBaseFXCtrl::DS_StatBaseFXCtrl(const DS_StatBaseFXCtrl& other)
    : DS_BaseFXCtrl(other),
      position_(other.position_.Value()),
      boxHeight_(other.boxHeight_.Value()),
      boxWidth_(other.boxWidth_.Value()) {}

DS_StatBaseFXCtrl::~DS_StatBaseFXCtrl() = default;

std::unique_ptr<DS_ABObj> DS_StatBaseFXCtrl::CreateRenderObject() const {
    RegisterSpritePictures(*this);
    std::unique_ptr<DS_ParticleSystemCtrl> clone = CloneSystem();
    if (!clone) return nullptr;
    // release() passes ownership straight to the typed pointer. The downcast relies on the clone
    // having this object's class, which derives from DS_FXParticleSystemCtrl.
    return std::make_unique<DS_FXObj>(
        std::unique_ptr<DS_FXParticleSystemCtrl>(static_cast<DS_FXParticleSystemCtrl*>(clone.release())));
}

void DS_StatBaseFXCtrl::PrepareEffect() {
    DS_FXParticleSystemCtrl::PrepareEffect();
    if (WantsPlacementDefaults()) {
        position_.Set(PictureCentre());
        // Changes only the tag's low byte, so 0x300 becomes 0x301, and a later call leaves a
        // chosen position alone.
        MarkPlacementDefaultsDone();
    }
}
