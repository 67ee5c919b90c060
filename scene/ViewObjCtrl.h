#pragma once
#include <windows.h>
#include <d3dx9math.h>

#include <cstdint>

#include "params/ControlBindings.h"
#include "params/MediaParamT.h"
#include "params/MediaRectangle.h"
#include "particles/ScreenQuad.h"
#include "scene/ABObjConstructor.h"

// Constructor of anything that occupies an area of the layer picture. The area is kept as
// fractions of the picture's width and height (the master copy); the pixel rectangle follows
// the fractions and the current layer metrics. It also runs the object's simulation clock.
class DS_ViewObjCtrl : public DS_ABObj_Constructor {
public:
    static constexpr const wchar_t* kClassName = L"DS_ViewObjCtrl";
    static constexpr int32_t kCurrentVersion = 2;
    // Speed 50 runs the simulation at real time.
    static constexpr float kSpeedFactor = 0.02f;

    DS_ViewObjCtrl();
    // Parameters, flag and fractions are copied; the pixel rectangle is recomputed for the
    // current layer metrics and the simulation clock starts at 0.
    DS_ViewObjCtrl(const DS_ViewObjCtrl& other);
    ~DS_ViewObjCtrl() override;

    template <class V>
    void Fields(V& v) {
        v(L"Area", area_);
        v(L"AreaLeft", fractions_.left);
        v(L"AreaRight", fractions_.right);
        v(L"AreaTop", fractions_.top);
        v(L"AreaBottom", fractions_.bottom);
        v(L"AreaFlag", areaFlag_);
        v(L"Speed", speed_, 2);
        v.Section(static_cast<DS_ABObj_Constructor&>(*this));
    }

    // The area in layer pixels as a quad (corners in ScreenQuad order, untruncated).
    virtual ScreenQuad GetAreaQuad() const;
    virtual bool ContainsPoint(float x, float y) const;

    // One step of the simulation clock with the time t the object got this frame.
    void SimulationStep(float t);
    // A uniformly random point of the area (x first, then y).
    D3DXVECTOR3 RandomPointInArea() const;
    // Pixel rectangle := fractions × layer metrics, truncated toward zero.
    void UpdateAreaPixels();

    struct AreaFractions {
        float left = 0.0f, right = 1.0f, top = 0.0f, bottom = 1.0f;
    };
    struct AreaSides {
        float left, right, top, bottom;
    };
    // The area's sides in layer pixels as floats (fractions × layer metrics).
    AreaSides Sides() const;

    MediaRectangle& Area() { return area_; }
    const MediaRectangle& Area() const { return area_; }
    MediaParamT<unsigned int>& Speed() { return speed_; }
    const AreaFractions& Fractions() const { return fractions_; }
    void SetFractions(const AreaFractions& fractions);
    uint8_t AreaFlag() const { return areaFlag_; }
    // Families that keep to their area set the flag in their constructors.
    void SetAreaFlag(uint8_t flag) { areaFlag_ = flag; }
    float SimulationStepSize() const { return simulationStep_; }
    float SimulationTime() const { return simulationTime_; }
    float RawStep() const { return rawStep_; }
    // The object time the last simulation step was given (object time, unlike the
    // simulation time it does not follow the speed value).
    float LastFrameTime() const { return lastTime_; }

private:
    void BindArea();
    void OnLeftEdited(int value);
    void OnRightEdited(int value);
    void OnTopEdited(int value);
    void OnBottomEdited(int value);

    MediaRectangle area_;
    MediaParamT<unsigned int> speed_{50};
    uint8_t areaFlag_ = 0;
    AreaFractions fractions_;
    float simulationStep_ = 0.0f;
    float simulationTime_ = 0.0f;
    float rawStep_ = 0.0f;
    ControlBindings<DS_ViewObjCtrl> areaBinding_{this};
    float lastTime_ = 0.0f;
    // Set while the pixels are derived from the fractions, so the fractions are not rounded
    // back to whole pixels through the area binding.
    bool derivingPixels_ = false;
};
