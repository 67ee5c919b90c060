/*
 * Moves the view through random eased pans mixed with short rests. AdvanceFrame advances the pan
 * clock and, while motion is on and the camera is running, opens a new segment once the current
 * one has ended, then passes the zoom and interpolated offset to the view. Each segment starts at
 * the previous target, so consecutive pans join without a jump.
 */
#include "scene/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "scene/SceneView.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kPause = 0.5f;

// 32767 is the largest value rand() returns on Windows, so both 0 and 1 can occur.
float UnitRandom() { return static_cast<float>(std::rand()) / 32767.0f; }

}  // namespace

DSM_Camera::DSM_Camera() = default;

DSM_Camera::DSM_Camera(const DSM_Camera& other)
    : DS_IOF_Item(other),
      motion_(other.motion_),
      zoom_(other.zoom_),
      panSpeed_(other.panSpeed_),
      running_(other.running_),
      borderPicture_(other.borderPicture_),
      pan_(other.pan_),
      panX_(other.panX_),
      panY_(other.panY_) {}

DSM_Camera& DSM_Camera::operator=(const DSM_Camera& other) {
    if (this == &other) return *this;
    motion_.Set(other.motion_.Value());
    zoom_ = other.zoom_;
    panSpeed_ = other.panSpeed_;
    running_.Set(other.running_.Value());
    borderPicture_ = other.borderPicture_;
    pan_ = other.pan_;
    panX_ = other.panX_;
    panY_ = other.panY_;
    return *this;
}

bool DSM_Camera::StartCamera() {
    // Taken before the flag is set, so the caller learns the earlier state.
    const bool wasRunning = running_.Value() == 1;
    running_.Set(1);
    pan_ = PanState{};
    return wasRunning;
}

void DSM_Camera::StartSegment(float d) {
    pan_.segmentStart = d;
    pan_.startX = pan_.targetX;
    pan_.startY = pan_.targetY;
    // About half the segments leave the target equal to the start, which holds the view still for
    // 0.5 on the pan clock.
    if (std::rand() % 2 == 0) {
        pan_.segmentEnd = d + kPause;
        return;
    }
    pan_.targetX = UnitRandom() * 2.0f - 1.0f;
    pan_.targetY = UnitRandom() * 2.0f - 1.0f;
    // A pan lasts 5 to 7 on the pan clock, so changing the pan speed changes its real duration.
    pan_.segmentEnd = pan_.segmentStart + (UnitRandom() * 2.0f + 5.0f);
}

void DSM_Camera::AdvanceFrame(float t, DS_SceneView& view) {
    panSpeed_.Advance(t);
    const float d = panSpeed_.Accumulated();
    if (motion_.Value() != 0 && running_.Value() == 1) {
        if (d >= pan_.segmentEnd) StartSegment(d);
        // A fast pan clock can pass a whole segment in one frame: the ease stops at its end.
        const float progress = std::clamp((d - pan_.segmentStart) / (pan_.segmentEnd - pan_.segmentStart), 0.0f, 1.0f);
        // The cosine eases both ends: progress 0.25 gives about 0.146, and 0.5 gives 0.5.
        const float f = (1.0f - std::cos(progress * kPi)) * 0.5f;
        panX_ = pan_.startX + f * (pan_.targetX - pan_.startX);
        panY_ = pan_.startY + f * (pan_.targetY - pan_.startY);
        view.SetCamera(ZoomFactor(), panX_, panY_);
    } else {
        panX_ = panY_ = 0.0f;
        view.SetCamera(1.0f, 0.0f, 0.0f);
    }
}
