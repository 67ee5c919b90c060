#pragma once
#include <windows.h>
#include <d3dx9math.h>

#include <array>
#include <cstdint>
#include <memory>

#include "params/ControlBindings.h"
#include "params/MediaParamT.h"
#include "params/ScaledParams.h"
#include "particles/ParticleSystemCtrl.h"
#include "scene/BoundControl.h"

// Sprites born anywhere in the area that travel in one direction (degrees, 0 right, 90 up),
// wander sideways, and are recycled at the area's sides by four edge controls.
//
// Stream form, "DS_FlowConstructor" version 4: direction, wave amplitude, wander frequency
// (unsigned each), speed (float), orientation mode (unsigned, from version 2; in version 2 any
// non-zero value means mode 1), the edge controls top, bottom, left, right (sections, from
// version 4), then the "DS_BaseSpriteProp" section.
class DS_FlowConstructor : public DS_ParticleSystemCtrl {
public:
    static constexpr const wchar_t* kClassName = L"DS_FlowConstructor";
    static constexpr int32_t kCurrentVersion = 4;
    enum Orientation : int { kUpright = 0, kAlongDirection = 1, kMirrorHorizontal = 2, kFlipVertical = 3 };

    DS_FlowConstructor();
    // Values copied; the direction vectors are recomputed from the copied speed and the
    // controls are bound to the copy.
    DS_FlowConstructor(const DS_FlowConstructor& other);
    ~DS_FlowConstructor() override;

    template <class V>
    void Fields(V& v) {
        v(L"Direction", direction_);
        v(L"WaveAmplitude", waveAmplitude_);
        v(L"WanderFrequency", wanderFrequency_);
        v(L"FlowSpeed", flowSpeed_);
        v(L"Orientation", orientation_, 2);
        v(L"EdgeTop", edges_[0], 4);
        v(L"EdgeBottom", edges_[1], 4);
        v(L"EdgeLeft", edges_[2], 4);
        v(L"EdgeRight", edges_[3], 4);
        v.Section(static_cast<DS_BaseSpriteProp&>(*this));
    }
    void ReadBody(DS_IOF_Virtual& stream, int32_t version);
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    void InitParticle(DS_Particle& particle) override;
    void UpdateParticle(DS_Particle& particle) override;
    // All particles while the count is 0 or 1, else the fade factor's share of them.
    uint32_t DrawnCount() const override;

    MediaParamT<unsigned int>& Direction() { return direction_; }
    UINTSclaleTo<float>& WaveAmplitude() { return waveAmplitude_; }
    UINTSclaleTo<float>& WanderFrequency() { return wanderFrequency_; }
    float FlowSpeed() const { return flowSpeed_; }
    // Takes effect on the direction vectors at the next direction change or clone.
    void SetFlowSpeed(float speed) { flowSpeed_ = speed; }
    MediaParamT<int>& OrientationMode() { return orientation_; }
    DS_BoundControl& Edge(DS_BoundControl::Side side) { return edges_[static_cast<size_t>(side)]; }
    const D3DXVECTOR4& Velocity() const { return velocity_; }
    const D3DXVECTOR4& Normal() const { return normal_; }
    const D3DXMATRIX& Rotation() const { return rotation_; }

protected:
    // The axes the orientation mode gives a newborn particle.
    void SetBirthAxes(DS_Particle& particle) const;

private:
    void BindDirection();
    void OnDirectionChanged(unsigned int degrees);

    MediaParamT<unsigned int> direction_{0};
    UINTSclaleTo<float> waveAmplitude_{0, 3.0f, 0.0f};
    UINTSclaleTo<float> wanderFrequency_{0, 0.25f, 0.0f};
    float flowSpeed_ = 0.0f;
    MediaParamT<int> orientation_{kUpright};
    std::array<DS_BoundControl, 4> edges_;
    D3DXVECTOR4 velocity_{0.0f, 0.0f, 0.0f, 0.0f};
    D3DXVECTOR4 normal_{0.0f, 1.0f, 0.0f, 0.0f};
    D3DXMATRIX rotation_;
    ControlBindings<DS_FlowConstructor> directionBinding_{this};
};
