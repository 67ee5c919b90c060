#pragma once
#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "params/ControlBindings.h"
#include "particles/Particle.h"
#include "particles/ParticleList.h"
#include "particles/SpriteArray.h"
#include "particles/Vertex.h"
#include "scene/ABObj.h"

class DS_BaseSpriteProp;
class DS_ParticleSystemCtrl;
struct TextureSet;

// True when the constructor names a second picture drawn over every sprite.
bool HasOverlayPicture(const DS_BaseSpriteProp& sprites);

// A sprite array bound to a particle system: one sprite per particle. It follows the system's
// count (the particle list grows, never shrinks; particles beyond the count keep moving but
// are not drawn), moves the particles once per frame and writes their quads.
class ParticleGeomArray : public DS_SpriteArrayT<DX_V::PCT> {
public:
    explicit ParticleGeomArray(DS_ParticleSystemCtrl& system);
    ParticleGeomArray(const ParticleGeomArray&) = delete;
    ParticleGeomArray& operator=(const ParticleGeomArray&) = delete;
    ~ParticleGeomArray();

    // Most particles one array keeps and draws: about 13 MB of records (in blocks of a few
    // hundred kilobytes) and 6 MB of vertices, a hundred times what the project's scenes ask
    // for. A count above it (a damaged count is some millions, often on every system of a
    // document at once) draws this many: all of them still fit the 32-bit program, and a frame
    // moves them in well under a second.
    static constexpr unsigned int kMaxParticles = 1u << 16;

    // The count callback: particles until the list holds n, then buffers (on the current
    // device) for n sprites. A count of 0 changes nothing. A count above kMaxParticles, or one
    // whose records or buffers cannot all be allocated, gets as many as could be: the list
    // keeps what it had and grows as far as memory allows, the buffers hold as many sprites
    // as the device gives room for.
    void OnCountChanged(unsigned int n);
    // The system's time step and picture-speed clock with t, then every particle's update.
    void UpdateParticles(float t);
    // Writes the quads of the first `count` particles, or of as many as the array holds, into
    // the vertex buffer; false when nothing was written (no buffer, or the lock failed).
    bool WriteVertices();
    // The quads of the first n particles into `target` (4 × n vertices), with the strip step
    // of this write. Needs no device.
    void FillVertices(DX_V::PCT* target, uint32_t n);

    DS_ParticleSystemCtrl& System() const { return *system_; }
    ParticleList& Particles() { return particles_; }
    const ParticleList& Particles() const { return particles_; }
    uint32_t StripFrame() const { return stripFrame_; }
    float StripSwitchTime() const { return stripSwitchTime_; }

private:
    // The strip frame for this write: steps at most once, by the frames-per-second rule.
    void StepStrip();

    DS_ParticleSystemCtrl* system_;
    ParticleList particles_;
    float stripSwitchTime_ = 0.0f;
    uint32_t stripFrame_ = 0;
    // Last member: its controls leave the count parameter before anything else goes.
    ControlBindings<ParticleGeomArray> countBinding_{this};
};

// Multi-frame pictures (animated GIF) for an array: the frames, their display times and the
// current frame, stepped by a clock value the owner gives.
template <class Base>
class AnimatedTexture : public Base {
public:
    template <class... Args>
    explicit AnimatedTexture(Args&&... args) : Base(std::forward<Args>(args)...) {}

    // Takes the frames and delays of a picture (references to its textures).
    void SetPicture(const TextureSet& set);
    // With the clock at t: the next frame once the current one has been shown its display
    // time. True when the frame switched.
    bool AdvancePictureFrame(float t) {
        if (delays_.empty() || frames_.empty()) return false;
        const float shown = delays_[pictureFrame_ < delays_.size() ? pictureFrame_ : 0];
        if (!(t - lastPictureSwitch_ >= shown)) return false;
        lastPictureSwitch_ = t;
        pictureFrame_ = static_cast<uint32_t>((pictureFrame_ + 1) % frames_.size());
        return true;
    }
    IDirect3DTexture9* CurrentPictureFrame() const {
        if (frames_.empty()) return nullptr;
        return frames_[pictureFrame_ < frames_.size() ? pictureFrame_ : 0].Get();
    }
    uint32_t PictureFrame() const { return pictureFrame_; }
    size_t PictureFrameCount() const { return frames_.size(); }

private:
    std::vector<Microsoft::WRL::ComPtr<IDirect3DTexture9>> frames_;
    std::vector<float> delays_;
    std::array<uint32_t, 6> pictureProperties_{};
    uint32_t pictureFrame_ = 0;
    float lastPictureSwitch_ = 0.0f;
};

// The render object of a particle system drawn with the layer's fixed sprite states: the
// picture (or its current frame), an optional overlay picture, normal or additive blending.
class DS_SpriteArrayObj : public DS_ABObj, public AnimatedTexture<ParticleGeomArray> {
public:
    explicit DS_SpriteArrayObj(std::unique_ptr<DS_ParticleSystemCtrl> system);
    ~DS_SpriteArrayObj() override;

    void Draw(DS_ABRender& renderer) override;
    // Particles move; the picture frame steps with the picture-speed clock; vertices are
    // rewritten unless the array is static and nothing changed.
    void AdvanceFrame(float localTime) override;
    void OnPictureResized() override;
    void RestoreDeviceObjects() override;

    IDirect3DTexture9* Overlay() const { return overlay_.Get(); }
    // Static objects mark their arrays (their vertices change only with the picture).
    void SetStaticMark(uint32_t mark) { staticMark_ = mark; }
    uint32_t StaticMark() const { return staticMark_; }

private:
    Microsoft::WRL::ComPtr<IDirect3DTexture9> overlay_;
    uint32_t staticMark_ = 0;
    uint32_t writtenCount_ = 0;  // count the buffer was last written for (0: never)
};
