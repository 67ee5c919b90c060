/*
 * Turns a particle-system constructor into its render object and keeps a cached copy of the area's
 * sides and simulation clock. TimeStep moves the clock, then refreshes that cache, so code reading
 * FrameArea during a frame sees one set of values. CreateRenderObject asks the resource manager
 * for the pictures and then hands a clone to the sprite array, which leaves this object's own
 * clock alone.
 */
#include "particles/ParticleSystemCtrl.h"

#include "document/DocResManager.h"
#include "particles/ParticleSpriteArray.h"

DS_ParticleSystemCtrl::DS_ParticleSystemCtrl() { RefreshFrameArea(); }

DS_ParticleSystemCtrl::DS_ParticleSystemCtrl(const DS_ParticleSystemCtrl& other) : DS_BaseSpriteProp(other) {
    RefreshFrameArea();
}

DS_ParticleSystemCtrl::~DS_ParticleSystemCtrl() = default;

void DS_ParticleSystemCtrl::RefreshFrameArea() {
    const AreaSides sides = Sides();
    frameArea_.left = sides.left;
    frameArea_.right = sides.right;
    frameArea_.top = sides.top;
    frameArea_.bottom = sides.bottom;
    frameArea_.simulationTime = SimulationTime();
    frameArea_.simulationStep = SimulationStepSize();
}

void DS_ParticleSystemCtrl::TimeStep(float t) {
    // The clock moves first because RefreshFrameArea copies its time and step; the other order
    // would leave the cache one frame behind.
    SimulationStep(t);
    RefreshFrameArea();
}

std::unique_ptr<DS_ParticleSystemCtrl> DS_ParticleSystemCtrl::CloneSystem() const {
    std::unique_ptr<DS_ABObj_Constructor> clone = Clone();
    auto* system = dynamic_cast<DS_ParticleSystemCtrl*>(clone.get());
    if (!system) return nullptr;
    // Released only after the cast succeeds; on failure the clone still owns the object and
    // deletes it.
    clone.release();
    return std::unique_ptr<DS_ParticleSystemCtrl>(system);
}

float DS_ParticleSystemCtrl::ParticleAspect() const {
    float aspect = 1.0f;
    if (DS_DocResManager* manager = CurrentResManager()) {
        const TextureSet& set = PictureSource() == kPackagePicture ? manager->PackageTextureSetFor(Picture().Key())
                                                                   : manager->TextureSetFor(Picture().Key());
        if (set.aspect > 0.0f) aspect = set.aspect;
    }
    // For frames side by side, an 800 × 100 strip has aspect 0.125; with 8 frames this gives 1,
    // the shape of one frame.
    if (StripFlag() && FrameCount() > 0) aspect *= static_cast<float>(FrameCount());
    return aspect;
}

std::unique_ptr<DS_ABObj> DS_ParticleSystemCtrl::CreateRenderObject() const {
    if (DS_DocResManager* manager = CurrentResManager()) {
        if (PictureSource() == kPackagePicture) {
            manager->PackageTextureSetFor(Picture().Key());
        } else {
            manager->TextureSetFor(Picture().Key());
        }
        if (HasOverlayPicture(*this)) manager->TextureSetFor(OverlayPicture().Key());
    }
    std::unique_ptr<DS_ParticleSystemCtrl> clone = CloneSystem();
    if (!clone) return nullptr;
    return std::make_unique<DS_SpriteArrayObj>(std::move(clone));
}
