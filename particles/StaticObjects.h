#pragma once
#include <windows.h>
#include <d3dx9math.h>

#include <cstdint>
#include <memory>

#include "params/MediaParamT.h"
#include "params/MediaRectangle.h"
#include "particles/ParticleSystemCtrl.h"

// One picture standing still at a point of the layer picture, turned by its rotation. The
// placement rectangle's further values are the picture's centre; its edges follow the
// bounding box of the turned picture (set when the particle is born), and they are the
// object's area for hit tests.
//
// Stream form, "DS_StatObjConstructor" version 2: the placement rectangle, the rotation
// (unsigned, degrees); version 1 then stored the vertical and horizontal flips (unsigned each,
// now part of the sprite section); then the "DS_BaseSpriteProp" section.
class DS_StatObjConstructor : public DS_ParticleSystemCtrl {
public:
    static constexpr const wchar_t* kClassName = L"DS_StatObjConstructor";
    static constexpr int32_t kCurrentVersion = 2;

    DS_StatObjConstructor();
    DS_StatObjConstructor(const DS_StatObjConstructor& other);
    ~DS_StatObjConstructor() override;

    template <class V>
    void Fields(V& v) {
        v(L"Placement", placement_);
        v(L"Rotation", rotation_);
        v.Section(static_cast<DS_BaseSpriteProp&>(*this));
    }
    void ReadBody(DS_IOF_Virtual& stream, int32_t version);
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    // A new object (tag's low byte 0) stands in the middle of the picture; the sprite array is
    // marked static.
    std::unique_ptr<DS_ABObj> CreateRenderObject() const override;
    // The placement rectangle's edges as a quad, and its own point test.
    ScreenQuad GetAreaQuad() const override;
    bool ContainsPoint(float x, float y) const override;

    // Centre, size, turn; the placement edges become the turned picture's bounding box.
    void InitParticle(DS_Particle& particle) override;

    MediaRectangle& Placement() { return placement_; }
    const MediaRectangle& Placement() const { return placement_; }
    MediaParamT<unsigned int>& Rotation() { return rotation_; }
    const D3DXMATRIX& Orientation() const { return orientation_; }

private:
    MediaRectangle placement_;
    MediaParamT<unsigned int> rotation_{0};
    D3DXMATRIX orientation_;
};

// A standing picture that sways: sheared sideways by up to the sway amplitude (degrees) in a
// sine of the simulation time, its edge on the up side staying in place. It fades with its
// object only when the timeline's speed mode is 1.
//
// Stream form, "DS_FlowerConstructor" version 1: sway amplitude (float), then the
// "DS_StatObjConstructor" section.
class DS_FlowerConstructor : public DS_StatObjConstructor {
public:
    static constexpr const wchar_t* kClassName = L"DS_FlowerConstructor";
    static constexpr int32_t kCurrentVersion = 1;

    DS_FlowerConstructor();
    DS_FlowerConstructor(const DS_FlowerConstructor& other);
    ~DS_FlowerConstructor() override;

    template <class V>
    void Fields(V& v) {
        v(L"SwayAmplitude", sway_);
        v.Section(static_cast<DS_StatObjConstructor&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    void UpdateParticle(DS_Particle& particle) override;
    D3DCOLOR ModulateColour(D3DCOLOR c) const override;

    // The shear of the sway at simulation time t: tan(amplitude × sin t degrees).
    static float Shear(float amplitude, float t);

    float SwayAmplitude() const { return sway_; }
    void SetSwayAmplitude(float degrees) { sway_ = degrees; }
    float SecondValue() const { return second_; }

private:
    float sway_ = 1.5f;
    float second_ = 0.0f;  // kept with the object, never stored
};

// A standing picture strip that jumps to a random other frame at every step of its strip
// animation (a discharge flickering between its shapes).
//
// Stream form, "DS_DischargeConstructor" version 1: the "DS_StatObjConstructor" section.
class DS_DischargeConstructor : public DS_StatObjConstructor {
public:
    static constexpr const wchar_t* kClassName = L"DS_DischargeConstructor";
    static constexpr int32_t kCurrentVersion = 1;

    DS_DischargeConstructor();
    DS_DischargeConstructor(const DS_DischargeConstructor& other);
    ~DS_DischargeConstructor() override;

    template <class V>
    void Fields(V& v) {
        v.Section(static_cast<DS_StatObjConstructor&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    // rand() mod the frame count, drawn again until it differs from `frame`; 0 for one frame.
    uint32_t NextStripFrame(uint32_t frame) const override;
};
