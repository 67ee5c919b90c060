#pragma once
#include <memory>

#include "particles/Particle.h"
#include "scene/BaseSpriteProp.h"

// Base of every particle-system constructor: its render object is a sprite array with one
// sprite per particle (DS_SpriteArrayObj), built over a clone that owns the simulation clock.
// Each frame the array runs TimeStep once and then UpdateParticle for every particle; a new
// particle goes through DS_Particle::Construct, which ends in InitParticle.
class DS_ParticleSystemCtrl : public DS_BaseSpriteProp {
public:
    DS_ParticleSystemCtrl();
    DS_ParticleSystemCtrl(const DS_ParticleSystemCtrl& other);
    ~DS_ParticleSystemCtrl() override;

    // Registers the picture and overlay with the current resource manager, then builds the
    // sprite array over a clone.
    std::unique_ptr<DS_ABObj> CreateRenderObject() const override;

    // One frame of the simulation clock with the object's local time t; also takes the area's
    // pixel sides for this frame's edge tests.
    void TimeStep(float t);

    // A clone typed as a particle system (null only if a subclass's Clone is not one).
    std::unique_ptr<DS_ParticleSystemCtrl> CloneSystem() const;

    // The picture's height ÷ width from the current resource manager (1 without a manager or
    // picture), times the frame count for a strip picture.
    float ParticleAspect() const;

    // The area's sides and the simulation clock as of the last TimeStep (or of construction).
    const EdgeContext& FrameArea() const { return frameArea_; }
    // Takes the area's sides from the current layer metrics now.
    void RefreshFrameArea();

    // The resource module whose pictures the particle systems show by default.
    static constexpr const wchar_t* kCommonModule = L"common_res.dll";

protected:
    // A family's default sprite picture: common resource `id`. A stored picture replaces it.
    void SetDefaultPicture(int32_t id) { Picture().Assign(LinkKey{kCommonModule, id}); }

private:
    EdgeContext frameArea_;
};
