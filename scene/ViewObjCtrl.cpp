/*
 * Keeps an object's area as fractions of the layer picture and derives the whole-pixel rectangle
 * and the float sides from them. An edit of a pixel side comes back through the binding and
 * rewrites the matching fraction, except while the pixels are themselves being derived. The float
 * sides use the current layer metrics on each call, but the pixel rectangle changes with the
 * metrics only when UpdateAreaPixels runs. The simulation clock is separate from all this and
 * depends on the times passed in and the speed.
 */
#include "scene/ViewObjCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "scene/LayerMetrics.h"

namespace {

// 32767 is RAND_MAX of the Windows C runtime, so both 0 and 1 can come out.
float UnitRandom() { return static_cast<float>(std::rand()) / 32767.0f; }

int TruncatedPixel(float fraction, int32_t size) {
    const double pixels = static_cast<double>(fraction) * static_cast<double>(size);
    // Converting a non-finite or out-of-range double to int is undefined, hence this test and the
    // clamp. Half of 1025 is 512.5 and becomes 512.
    if (!std::isfinite(pixels)) return 0;
    return static_cast<int>(std::clamp(pixels, -2147483648.0, 2147483647.0));
}

}  // namespace

DS_ViewObjCtrl::DS_ViewObjCtrl() {
    BindArea();
    UpdateAreaPixels();
}

DS_ViewObjCtrl::DS_ViewObjCtrl(const DS_ViewObjCtrl& other)
    : DS_ABObj_Constructor(other),
      area_(other.area_),
      speed_(other.speed_),
      areaFlag_(other.areaFlag_),
      fractions_(other.fractions_) {
    // The binding is not copied: it belongs to one object, so the copy ties its own area to its
    // own methods.
    BindArea();
    UpdateAreaPixels();
}

DS_ViewObjCtrl::~DS_ViewObjCtrl() = default;

void DS_ViewObjCtrl::BindArea() {
    // Binding calls each method once with the current value; the fractions stay the master.
    derivingPixels_ = true;
    areaBinding_.Bind(area_.left, &DS_ViewObjCtrl::OnLeftEdited);
    areaBinding_.Bind(area_.right, &DS_ViewObjCtrl::OnRightEdited);
    areaBinding_.Bind(area_.top, &DS_ViewObjCtrl::OnTopEdited);
    areaBinding_.Bind(area_.bottom, &DS_ViewObjCtrl::OnBottomEdited);
    derivingPixels_ = false;
}

void DS_ViewObjCtrl::OnLeftEdited(int value) {
    const int32_t W = CurrentLayerMetrics().pictureWidth;
    // Without a picture width the fraction is kept, which also avoids dividing by zero. An edit to
    // 200 in a picture 800 wide stores 0.25.
    if (!derivingPixels_ && W > 0) fractions_.left = static_cast<float>(value) / static_cast<float>(W);
}
void DS_ViewObjCtrl::OnRightEdited(int value) {
    const int32_t W = CurrentLayerMetrics().pictureWidth;
    if (!derivingPixels_ && W > 0) fractions_.right = static_cast<float>(value) / static_cast<float>(W);
}
void DS_ViewObjCtrl::OnTopEdited(int value) {
    const int32_t H = CurrentLayerMetrics().pictureHeight;
    if (!derivingPixels_ && H > 0) fractions_.top = static_cast<float>(value) / static_cast<float>(H);
}
void DS_ViewObjCtrl::OnBottomEdited(int value) {
    const int32_t H = CurrentLayerMetrics().pictureHeight;
    if (!derivingPixels_ && H > 0) fractions_.bottom = static_cast<float>(value) / static_cast<float>(H);
}

void DS_ViewObjCtrl::SetFractions(const AreaFractions& fractions) {
    fractions_ = fractions;
    UpdateAreaPixels();
}

void DS_ViewObjCtrl::UpdateAreaPixels() {
    const LayerMetrics& metrics = CurrentLayerMetrics();
    // With width 100, a fraction of 0.337 gives pixel 33; without the flag that would come back as
    // 0.33 and the area would drift.
    derivingPixels_ = true;
    area_.left.Set(TruncatedPixel(fractions_.left, metrics.pictureWidth));
    area_.right.Set(TruncatedPixel(fractions_.right, metrics.pictureWidth));
    area_.top.Set(TruncatedPixel(fractions_.top, metrics.pictureHeight));
    area_.bottom.Set(TruncatedPixel(fractions_.bottom, metrics.pictureHeight));
    derivingPixels_ = false;
}

DS_ViewObjCtrl::AreaSides DS_ViewObjCtrl::Sides() const {
    const LayerMetrics& metrics = CurrentLayerMetrics();
    const auto W = static_cast<float>(metrics.pictureWidth);
    const auto H = static_cast<float>(metrics.pictureHeight);
    // The order is left, right, top, bottom, unlike the left, top, right, bottom that FromRect
    // takes.
    return AreaSides{fractions_.left * W, fractions_.right * W, fractions_.top * H, fractions_.bottom * H};
}

ScreenQuad DS_ViewObjCtrl::GetAreaQuad() const {
    const AreaSides s = Sides();
    return ScreenQuad::FromRect(s.left, s.top, s.right, s.bottom);
}

bool DS_ViewObjCtrl::ContainsPoint(float, float) const { return false; }

void DS_ViewObjCtrl::SimulationStep(float t) {
    // A time that jumps backwards still counts as a forward step. The caps keep a long pause, or a
    // late first call measured from 0, from causing a leap.
    const float dt = std::fabs(t - lastTime_);
    rawStep_ = std::min(dt, 0.1f);
    // At speed 25 a frame of 0.1 s adds 0.05; at speed 50 a gap of 0.5 s adds 0.2, while the raw
    // step is 0.1.
    simulationStep_ = std::min(dt, 0.2f) * static_cast<float>(speed_.Value()) * kSpeedFactor;
    simulationTime_ += simulationStep_;
    lastTime_ = t;
}

D3DXVECTOR3 DS_ViewObjCtrl::RandomPointInArea() const {
    const AreaSides s = Sides();
    // Two separate statements fix which draw goes to x, since C++ leaves the evaluation order of
    // call arguments open.
    const float r1 = UnitRandom();
    const float r2 = UnitRandom();
    return D3DXVECTOR3(s.left + r1 * (s.right - s.left), s.top + r2 * (s.bottom - s.top), 0.0f);
}
