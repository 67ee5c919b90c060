#pragma once
#include <windows.h>
#include <d3dx9math.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "params/MediaSector.h"
#include "params/ScaledParams.h"
#include "particles/ParticleGenerator.h"
#include "particles/Vertex.h"

struct EmitterParticle;

// One thing an emitter particle does every step d (seconds of the emitter's clock).
struct EmitterBehaviour {
    enum class Kind : int32_t {
        Motion,   // position += d·velocity + d²/2·acceleration; velocity += d·acceleration
        Growth,   // size += rate·d
        FadeIn,   // while life > threshold: alpha += rate·d
        FadeOut,  // while life < threshold: alpha −= rate·d
        Spin,     // right and up turn by rate·d degrees about z
    };
    Kind kind = Kind::Motion;
    float rate = 0.0f;
    float threshold = 0.0f;

    void Apply(EmitterParticle& particle, float d) const;
};

// The behaviours of one particle, held in place: emitters make particles many times a second,
// and a list on the heap would cost an allocation for each. A particle has at most one
// behaviour of each kind; what goes beyond the room is not kept.
class EmitterBehaviours {
public:
    static constexpr size_t kCapacity = 5;  // one of each kind

    EmitterBehaviours() = default;
    EmitterBehaviours(std::initializer_list<EmitterBehaviour> behaviours) { *this = behaviours; }
    EmitterBehaviours& operator=(std::initializer_list<EmitterBehaviour> behaviours) {
        count_ = 0;
        for (const EmitterBehaviour& behaviour : behaviours) push_back(behaviour);
        return *this;
    }

    // False when the list is full (the behaviour is then not kept).
    bool push_back(const EmitterBehaviour& behaviour) {
        if (count_ >= kCapacity) return false;
        items_[count_++] = behaviour;
        return true;
    }
    void clear() { count_ = 0; }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const EmitterBehaviour& operator[](size_t i) const { return items_[i]; }
    EmitterBehaviour& operator[](size_t i) { return items_[i]; }
    const EmitterBehaviour* begin() const { return items_.data(); }
    const EmitterBehaviour* end() const { return items_.data() + count_; }

private:
    std::array<EmitterBehaviour, kCapacity> items_{};
    size_t count_ = 0;
};

// A short-lived particle of an emitter. Sizes are factors of the emitter's particle size;
// alpha may leave [0, 1] (the colour conversion clamps it).
struct EmitterParticle {
    float life = 0.0f;  // seconds left
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 velocity{0.0f, 0.0f, 0.0f};      // pixels per second
    D3DXVECTOR3 acceleration{0.0f, 0.0f, 0.0f};  // pixels per second²
    D3DXVECTOR3 right{1.0f, 0.0f, 0.0f};
    D3DXVECTOR3 up{0.0f, 1.0f, 0.0f};
    float size = 100.0f;
    float alpha = 1.0f;
    EmitterBehaviours behaviours;

    // Life runs down by d, then every behaviour in order.
    void Step(float d);
};

// An emitter: particles leave its position into the emission sector at 100 pixels per second,
// live for the lifetime and are drawn as quads of the first picture, tinted by the first
// colour (alpha = particle alpha × opacity). The emission rate follows the object's fade. Its
// own particles move and fade out over their life.
//
// Stream form, "DS_ParticleOriginGenerator" version 1: lifetime, emission rate, particle size,
// sector direction and speed (unsigned values), position x, y, z (floats), then the
// "DS_TexParticleGenerator" section. The sector's spread is not stored.
class DS_ParticleOriginGenerator : public DS_StaticGenerator {
public:
    static constexpr const wchar_t* kClassName = L"DS_ParticleOriginGenerator";
    static constexpr int32_t kCurrentVersion = 1;
    // A soft round light (common resource 202).
    static constexpr int32_t kPictureId = 202;
    static constexpr float kLifetimeScale = 0.04f;
    static constexpr float kSpeedScale = 0.02f;
    // Pixels per second of a new particle.
    static constexpr float kLaunchSpeed = 100.0f;
    // Live particles one emitter keeps at most: one block's worth of quads.
    static constexpr size_t kMaxParticles = 16384;

    DS_ParticleOriginGenerator();
    DS_ParticleOriginGenerator(const DS_ParticleOriginGenerator& other);
    ~DS_ParticleOriginGenerator() override;

    // The emitter's own fields, which the smoke stores inside its own section.
    template <class V>
    void OriginFields(V& v) {
        v(L"Lifetime", lifetime_);
        v(L"EmissionRate", rate_);
        v(L"ParticleSize", particleSize_);
        MediaParamT<unsigned int>& direction = sector_;
        v(L"Direction", direction);
        v(L"Speed", speed_);
        v(L"Position", Position());
    }
    template <class V>
    void Fields(V& v) {
        OriginFields(v);
        v.Section(static_cast<DS_TexParticleGenerator&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    // The static build and block 0.
    void Build(DS_ParticlesObj& object) override;
    // The clock advances with t; one step with its step; the quads of the live particles.
    void Update(float t, DS_ParticlesObj& object) override;
    // Picture 0 on stage 0; block 0 through the effect (fixed-function without one).
    void Render(DS_ABRender& layer, DS_ParticlesObj& object) override;

    // A new particle of this kind of emitter.
    virtual EmitterParticle NewParticle() const;
    // What every emitter's particles start from: life, position, a launch velocity drawn in
    // the sector, size factor 100, alpha 1, no behaviours.
    EmitterParticle BaseParticle() const;

    // The most particles the emitter holds at once with its lifetime, rate and speed.
    size_t PeakParticles() const;
    // Life, removal and emission for a step d.
    void Step(float d);
    // The live particles' quads into block 0 (its quad count becomes the particle count).
    void WriteQuads(DS_ParticlesObj& object) const;
    // The four vertices of a particle's quad.
    void ParticleQuad(const EmitterParticle& particle, DX_V::PCT (&corners)[4]) const;

    UINTSclaleTo<float>& Lifetime() { return lifetime_; }
    const UINTSclaleTo<float>& Lifetime() const { return lifetime_; }
    MediaParamT<unsigned int>& EmissionRate() { return rate_; }
    MediaParamT<unsigned int>& ParticleSize() { return particleSize_; }
    MediaSector& Sector() { return sector_; }
    MediaSpeedParam& Speed() { return speed_; }
    const MediaSpeedParam& Speed() const { return speed_; }
    std::vector<EmitterParticle>& Particles() { return particles_; }
    const std::vector<EmitterParticle>& Particles() const { return particles_; }
    float Accumulator() const { return accumulator_; }

private:
    UINTSclaleTo<float> lifetime_{100, kLifetimeScale};
    MediaParamT<unsigned int> rate_{10};
    MediaParamT<unsigned int> particleSize_{16};
    MediaSector sector_{90, 15};
    MediaSpeedParam speed_{50, kSpeedScale};
    std::vector<EmitterParticle> particles_;
    float accumulator_ = 0.0f;
};
