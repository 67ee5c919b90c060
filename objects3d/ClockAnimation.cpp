/*
 * Places a clock and turns its hands. AC_Static follows the constructor's size and centre through
 * bindings and only multiplies the stored matrices per frame, while AC_ClockArrow asks its time
 * source on each call and keeps its last result for when the time cannot be read.
 */
#include "objects3d/ClockAnimation.h"

#include "objects3d/ClockConstructor.h"
#include "platform/Math3D.h"

bool SystemLocalTime(SYSTEMTIME& time) {
    GetLocalTime(&time);
    return true;
}

AC_Static::AC_Static(DS_ClockConstructor& constructor) : constructor_(&constructor) {
    MatrixIdentity(&translation_);
    geometry_.Bind(constructor.Size(), &AC_Static::OnSizeChanged);
    geometry_.Bind(constructor.ClockRectangle().extraX, &AC_Static::OnCentreChanged);
    geometry_.Bind(constructor.ClockRectangle().extraY, &AC_Static::OnCentreChanged);
    OnCentreChanged();
}

AC_Static::~AC_Static() = default;

void AC_Static::OnSizeChanged(unsigned int size) {
    const float s = static_cast<float>(size);
    MatrixScaling(&scale_, s, s, s);
}

void AC_Static::OnCentreChanged() {
    // Both coordinates are read again whichever one changed, so one handler serves both bindings.
    const MediaRectangle& r = constructor_->ClockRectangle();
    MatrixTranslation(&translation_, static_cast<float>(r.extraX.Value()), static_cast<float>(r.extraY.Value()), 0.0f);
}

void AC_Static::Animate(DS_Frame& frame, D3DXMATRIX& world) {
    MatrixMultiply(&world, &scale_, &frame.Local());
    MatrixMultiply(&world, &world, &translation_);
}

// A null source falls back to the system's local time.
AC_ClockArrow::AC_ClockArrow(bool hourHand, LocalTimeSource source)
    : hourHand_(hourHand ? 1 : 0), source_(source ? source : SystemLocalTime) {
    MatrixIdentity(&last_);
}

// At 15:30 the hour hand stands at (3 + 0.5) × 30 = 105 degrees. At 15 minutes 30 seconds the
// minute hand stands at (0.5 + 15) × 6 = 93. Seconds do not move the hour hand.
float AC_ClockArrow::AngleFor(bool hourHand, const SYSTEMTIME& time) {
    if (hourHand) return (static_cast<float>(time.wHour % 12) + static_cast<float>(time.wMinute) / 60.0f) * 30.0f;
    return (static_cast<float>(time.wSecond) / 60.0f + static_cast<float>(time.wMinute)) * 6.0f;
}

void AC_ClockArrow::Animate(DS_Frame& frame, D3DXMATRIX& world) {
    SYSTEMTIME time{};
    if (source_(time)) {
        D3DXMATRIX turn;
        MatrixRotationY(&turn, Radians(AngleFor(hourHand_ != 0, time)));
        // The turn comes after the local matrix, so a hand shifted away from the origin there
        // swings round the dial's centre instead of its own middle.
        MatrixMultiply(&last_, &frame.Local(), &turn);
        placed_ = true;
    } else if (!placed_) {
        // Before the first successful reading the hand shows its unturned position, 12 o'clock.
        last_ = frame.Local();
    }
    // The frame's world is multiplied by its parent's after this, so the previous result is
    // given again rather than left in place.
    world = last_;
}
