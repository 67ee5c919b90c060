#pragma once
#include <cstdint>
#include <memory>

#include "particles/ParticleSystemCtrl.h"

// Slow patches of mist: each drifts with its own velocity, its centre bouncing inside the
// area, turns a little every frame and breathes between the blink bounds.
//
// Particle use: reserved floats (0, vx, vy); the class data holds the patch's turning matrix.
//
// Stream form, "DS_FogConstructor" version 1: Vx, Vy (floats), then the "DS_BaseSpriteProp"
// section.
class DS_FogConstructor : public DS_ParticleSystemCtrl {
public:
    static constexpr const wchar_t* kClassName = L"DS_FogConstructor";
    static constexpr int32_t kCurrentVersion = 1;
    static constexpr int32_t kPictureId = 211;
    // Greatest turn of a patch per frame, radians.
    static constexpr float kMaxTurn = 0.004f;

    DS_FogConstructor();
    DS_FogConstructor(const DS_FogConstructor& other);
    ~DS_FogConstructor() override;

    template <class V>
    void Fields(V& v) {
        v(L"Vx", vx_);
        v(L"Vy", vy_);
        v.Section(static_cast<DS_BaseSpriteProp&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    void InitParticle(DS_Particle& particle) override;
    void UpdateParticle(DS_Particle& particle) override;

    float MaxSpeedX() const { return vx_; }
    float MaxSpeedY() const { return vy_; }
    void SetMaxSpeed(float vx, float vy) {
        vx_ = vx;
        vy_ = vy;
    }

    // A patch's turn per frame, kept in its class data.
    static D3DXMATRIX Turn(const DS_Particle& p);
    static void SetTurn(DS_Particle& p, const D3DXMATRIX& turn);

private:
    float vx_ = 40.0f;
    float vy_ = 40.0f;
};
