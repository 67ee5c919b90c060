#pragma once
#include <windows.h>
#include <d3dx9math.h>

#include "objects3d/AnimationBase.h"
#include "params/ControlBindings.h"

class DS_ClockConstructor;

// Where the clock's local time comes from: false when it cannot be read.
using LocalTimeSource = bool (*)(SYSTEMTIME& time);
bool SystemLocalTime(SYSTEMTIME& time);

// Places a clock: world = Scaling (size) × local × Translation (centre of the clock
// rectangle), kept in step with the constructor's size and rectangle centre.
class AC_Static : public DS_AnimationBase {
public:
    explicit AC_Static(DS_ClockConstructor& constructor);
    AC_Static(const AC_Static&) = delete;
    AC_Static& operator=(const AC_Static&) = delete;
    ~AC_Static() override;

    void Animate(DS_Frame& frame, D3DXMATRIX& world) override;

    const D3DXMATRIX& Scale() const { return scale_; }
    const D3DXMATRIX& Translation() const { return translation_; }

private:
    void OnSizeChanged(unsigned int size);
    void OnCentreChanged();

    DS_ClockConstructor* constructor_;
    D3DXMATRIX scale_, translation_;
    ControlBindings<AC_Static> geometry_{this};
};

// Turns a clock hand about the dial's axis to the local time: world = local × RotationY
// (angle), the hour hand at (hour mod 12 + minute ÷ 60) × 30 degrees, the minute hand at
// (second ÷ 60 + minute) × 6 degrees. When the time cannot be read the hand stays where it
// was.
class AC_ClockArrow : public DS_AnimationBase {
public:
    AC_ClockArrow(bool hourHand, LocalTimeSource source = SystemLocalTime);

    void Animate(DS_Frame& frame, D3DXMATRIX& world) override;

    bool HourHand() const { return hourHand_ != 0; }
    // The hand's angle in degrees for a time of day.
    static float AngleFor(bool hourHand, const SYSTEMTIME& time);

private:
    uint8_t hourHand_;
    LocalTimeSource source_;
    bool placed_ = false;
    D3DXMATRIX last_;
};
