#pragma once
#include <windows.h>
#include <d3dx9math.h>

#include <cstdint>

#include "objects3d/AnimationBase.h"
#include "params/ControlBindings.h"

class DS_ButterflyConstructor;

// One wing: its frame's world is local × the beat matrix its butterfly sets, culled by the
// winding its butterfly chooses (so the side facing the viewer is drawn first).
class AC_ButterflyWing : public DS_AnimationBase {
public:
    AC_ButterflyWing();
    void Animate(DS_Frame& frame, D3DXMATRIX& world) override;

    D3DXMATRIX matrix;
    uint8_t winding = 1;
};

// A butterfly's flight inside its constructor's area: heading, bank, forward and vertical
// speeds that follow targets chosen at random every quarter second of simulation time, a wing
// beat (faster down than up) and a gliding mode, all driven by the constructor's simulation
// step. Random draws at construction: the position (x, y), then the heading.
class AC_Butterfly : public DS_AnimationBase {
public:
    explicit AC_Butterfly(DS_ButterflyConstructor& constructor);
    AC_Butterfly(const AC_Butterfly&) = delete;
    AC_Butterfly& operator=(const AC_Butterfly&) = delete;
    ~AC_Butterfly() override;

    void Animate(DS_Frame& frame, D3DXMATRIX& world) override;

    AC_ButterflyWing& Wing1() { return wing1_; }
    AC_ButterflyWing& Wing2() { return wing2_; }

    // State, open for tests.
    float wingAngle = 0.0f;
    float wingSpeed = 100.0f;
    float upperWingLimit = 55.0f;
    float lowerWingLimit = -55.0f;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    SmoothedValue vertical{50.0f, 50.0f, 250.0f};
    SmoothedValue heading{0.0f, 0.0f, 350.0f};
    SmoothedValue bank{0.0f, 0.0f, 50.0f};
    SmoothedValue forward{50.0f, 50.0f, 350.0f};
    int32_t previousMode = 0;
    int32_t mode = 0;
    float lastDecisionTime = 0.0f;
    const D3DXMATRIX& SizeScale() const { return sizeScale_; }

private:
    void OnSizeChanged(unsigned int size);
    void KeepToArea();
    void Behave(float t);

    DS_ButterflyConstructor* constructor_;
    AC_ButterflyWing wing1_, wing2_;
    D3DXMATRIX tilt_, mirror_, sizeScale_;
    ControlBindings<AC_Butterfly> sizeBinding_{this};
};

// Hands a wing frame's update to the wing controller its butterfly owns.
class WingLink : public FrameController {
public:
    explicit WingLink(AC_ButterflyWing& wing) : wing_(&wing) {}
    void ComputeWorld(DS_Frame& frame, D3DXMATRIX& world) override { wing_->Animate(frame, world); }

private:
    AC_ButterflyWing* wing_;
};
