/*
 * Keeps a particle system on screen as one textured quad per particle. A count change grows the
 * particle list and rebuilds the buffers. Each frame, AdvanceFrame first moves the particles, then
 * steps the picture frame and writes the quads if they are due; Draw only hands the mesh and
 * textures to the renderer. The array holds a plain pointer to its system, so the system has to
 * outlive it.
 */
#include "particles/ParticleSpriteArray.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#include "document/DocResManager.h"
#include "platform/CurrentDevice.h"
#include "particles/ParticleSystemCtrl.h"
#include "scene/ABRender.h"

bool HasOverlayPicture(const DS_BaseSpriteProp& sprites) { return !(sprites.OverlayPicture().Key() == LinkKey{}); }

ParticleGeomArray::ParticleGeomArray(DS_ParticleSystemCtrl& system) : system_(&system) {
    countBinding_.Bind(system.Count(), &ParticleGeomArray::OnCountChanged);
}

ParticleGeomArray::~ParticleGeomArray() = default;

void ParticleGeomArray::OnCountChanged(unsigned int n) {
    // Leaves the buffers in place too; WriteVertices then stops at its own zero test.
    if (n == 0) return;
    // A count beyond what the array can keep draws as many as it keeps: a damaged or
    // over-ambitious count still shows a full system instead of nothing.
    const unsigned int wanted = std::min(n, kMaxParticles);
    try {
        while (particles_.size() < wanted) particles_.emplace_back().Construct(*system_);
    } catch (const std::bad_alloc&) {
        // Out of memory part of the way: the records made so far are the ones drawn.
    }
    // After a shrink the list is longer than wanted, after a failed allocation shorter, so the
    // smaller number counts.
    const auto held = static_cast<UINT>(std::min<size_t>(wanted, particles_.size()));
    ReleaseSprites();
    // Where the device cannot hold buffers for all of them, for as many as it can.
    IDirect3DDevice9* device = CurrentDevice();
    if (!device) return;
    // Halves after each failure: 10 sprites are tried as 10, 5, 2 and 1. With no records held the
    // loop does not run.
    for (UINT sprites = held; sprites > 0; sprites /= 2) {
        if (SUCCEEDED(CreateSprites(device, sprites))) return;
    }
}

void ParticleGeomArray::UpdateParticles(float t) {
    // The time step comes first because it takes the area sides and clock that the particle
    // updates below work with.
    system_->TimeStep(t);
    system_->PictureSpeed().Advance(t);
    DS_ParticleSystemCtrl& system = *system_;
    for (DS_Particle& particle : particles_) system.UpdateParticle(particle);
}

void ParticleGeomArray::StepStrip() {
    const float now = system_->SimulationTime();
    const float fps = system_->FramesPerSecond();
    // At 25 frames per second a step is due after more than 0.04 on the clock. A long gap still
    // moves one frame only, since the switch time becomes now and the excess is dropped.
    if (1.0f / fps < now - stripSwitchTime_) {
        stripFrame_ = system_->NextStripFrame(stripFrame_);
        stripSwitchTime_ = now;
    } else if (stripSwitchTime_ > now) {
        // The clock has gone back, as on a restart. Without this the strip would stand still until
        // the clock passed the old switch time.
        stripSwitchTime_ = 0.0f;
    }
}

bool ParticleGeomArray::WriteVertices() {
    // The count, or as many as the array holds when it holds fewer.
    const auto n = static_cast<uint32_t>(
        std::min<size_t>({system_->Count().Value(), SpriteCount(), particles_.size()}));
    if (n == 0) return false;
    DX_V::PCT* vertices = LockVertices();
    if (!vertices) return false;
    FillVertices(vertices, n);
    UnlockVertices();
    return true;
}

void ParticleGeomArray::FillVertices(DX_V::PCT* target, uint32_t n) {
    DS_ParticleSystemCtrl& system = *system_;
    if (n > particles_.size()) n = static_cast<uint32_t>(particles_.size());
    const bool flipV = system.FlipVertical().Value() != 0;
    const bool flipH = system.FlipHorizontal().Value() != 0;
    const bool strip = system.StripFlag();
    float stripLeft = 0.0f, stripRight = 1.0f;
    if (strip) {
        StepStrip();
        const uint32_t frames = system.FrameCount() > 0 ? system.FrameCount() : 1;
        // With 4 frames, frame 1 covers 0.25 to 0.5 of the picture's width.
        stripLeft = static_cast<float>(stripFrame_) / static_cast<float>(frames);
        stripRight = static_cast<float>(stripFrame_ + 1) / static_cast<float>(frames);
    }
    // The vertex colour depends only on the particle's colour within one write, and most
    // particles of a system share theirs: the constructor is asked only when it changes.
    D3DCOLOR lastColour = particles_.empty() ? 0 : ~particles_.front().colour;
    // The complement of the first colour never equals it, so the first particle always asks for
    // its colour and this 0 never reaches a vertex.
    D3DCOLOR modulated = 0;
    for (uint32_t k = 0; k < n; ++k) {
        const DS_Particle& p = particles_[k];
        const D3DXVECTOR3 X = p.right * (2.0f * p.halfWidth);
        const D3DXVECTOR3 Y = p.up * (2.0f * p.halfHeight);
        // P is one corner, X and Y the full sides from it. Centre (100, 50), axes (1, 0) and (0,
        // 1) and half sides 10 and 5 give P (90, 45), X (20, 0), Y (0, 10) and an opposite corner
        // of (110, 55).
        const D3DXVECTOR3 P = p.centre - p.right * p.halfWidth - p.up * p.halfHeight;
        if (p.colour != lastColour) {
            lastColour = p.colour;
            modulated = system.ModulateColour(p.colour);
        }
        const D3DCOLOR colour = modulated;
        // Flips swap local copies; swapping in the record would turn the picture over again at
        // every write.
        float vTop = p.vTop, vBottom = p.vBottom;
        if (flipV) std::swap(vTop, vBottom);
        float uLeft = strip ? stripLeft : p.uLeft;
        float uRight = strip ? stripRight : p.uRight;
        if (flipH) std::swap(uLeft, uRight);
        DX_V::PCT* quad = target + 4 * static_cast<size_t>(k);
        quad[0] = DX_V::PCT{P.x + Y.x, P.y + Y.y, P.z + Y.z, colour, uLeft, vBottom};
        quad[1] = DX_V::PCT{P.x, P.y, P.z, colour, uLeft, vTop};
        quad[2] = DX_V::PCT{P.x + X.x + Y.x, P.y + X.y + Y.y, P.z + X.z + Y.z, colour, uRight, vBottom};
        quad[3] = DX_V::PCT{P.x + X.x, P.y + X.y, P.z + X.z, colour, uRight, vTop};
    }
}

template <class Base>
void AnimatedTexture<Base>::SetPicture(const TextureSet& set) {
    frames_ = set.frames;
    delays_ = set.delays;
    pictureProperties_ = {set.width, set.height, 0, 0, 0, 0};
    // Frame and switch time start again, as the old index may lie beyond the new picture's frames.
    pictureFrame_ = 0;
    lastPictureSwitch_ = 0.0f;
}

// SetPicture is defined here and not in the header, so each base class it is used with needs such
// a line.
template class AnimatedTexture<ParticleGeomArray>;

namespace {

DS_ParticleSystemCtrl& SystemOf(DS_ABObj& object) { return static_cast<DS_ParticleSystemCtrl&>(object.Constructor()); }

}  // namespace

// The order of the base classes matters: DS_ABObj takes the system first, so SystemOf can reach it
// for the array. Bases are destroyed in reverse, so the array and its count binding go before
// DS_ABObj.
DS_SpriteArrayObj::DS_SpriteArrayObj(std::unique_ptr<DS_ParticleSystemCtrl> system)
    : DS_ABObj(std::move(system)), AnimatedTexture<ParticleGeomArray>(SystemOf(*this)) {
    DS_ParticleSystemCtrl& constructor = System();
    if (DS_DocResManager* manager = CurrentResManager()) {
        SetPicture(constructor.PictureSource() == DS_BaseSpriteProp::kPackagePicture
                       ? manager->PackageTextureSetFor(constructor.Picture().Key())
                       : manager->TextureSetFor(constructor.Picture().Key()));
        // The overlay is the frame current at this moment; unlike the picture it is not stepped
        // later.
        if (HasOverlayPicture(constructor)) overlay_ = manager->TextureSetFor(constructor.OverlayPicture().Key()).CurrentFrame();
    }
}

DS_SpriteArrayObj::~DS_SpriteArrayObj() = default;

void DS_SpriteArrayObj::Draw(DS_ABRender& renderer) {
    DS_ParticleSystemCtrl& constructor = System();
    SpriteArrayDraw sprites;
    sprites.mesh = this;
    sprites.picture = CurrentPictureFrame();
    sprites.overlay = overlay_.Get();
    sprites.blendValue = constructor.Blend().Value();
    sprites.drawnSprites = constructor.DrawnCount();
    renderer.DrawSpriteArray(sprites);
}

void DS_SpriteArrayObj::AdvanceFrame(float localTime) {
    UpdateParticles(localTime);
    DS_ParticleSystemCtrl& constructor = System();
    // UpdateParticles has just advanced this clock, so the picture is judged by this frame's time.
    const bool switched = AdvancePictureFrame(constructor.PictureSpeed().Accumulated());
    const uint32_t count = constructor.Count().Value();
    // A static array still needs its first quads (and new ones after a count change).
    if (constructor.StaticFlag().Value() != 0 && !switched && writtenCount_ == count) return;
    // A failed write leaves the old count in place, so a static array tries again next frame.
    if (WriteVertices()) writtenCount_ = count;
}

void DS_SpriteArrayObj::OnPictureResized() { System().UpdateAreaPixels(); }

void DS_SpriteArrayObj::RestoreDeviceObjects() { System().UpdateAreaPixels(); }
