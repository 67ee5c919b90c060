/*
 * Drifts objects across the picture along a shared flow and, for leaves, adds tumbling and
 * swinging. The stream time is one value for all objects; each works out its own step from the
 * last time it saw. StreamStep moves the translation held in placement and sets timeStep, so
 * DS_LeafFallAnim::Animate calls it before using either.
 */
#include "objects3d/StreamAnimation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "objects3d/Array3DIn2D.h"
#include "params/RandomNoise.h"
#include "platform/Math3D.h"
#include "scene/LayerMetrics.h"

namespace {

float streamTime = 0.0f;

// On Windows std::rand returns 0 to 32767, so both 0 and 1 can come out.
float Rand01() { return static_cast<float>(std::rand()) / 32767.0f; }

}  // namespace

float StreamTime() { return streamTime; }
void SetStreamTime(float t) { streamTime = t; }

DS_SreamAnim::DS_SreamAnim(const FlowParameters& flow) : flow_(&flow) {
    const LayerMetrics& metrics = CurrentLayerMetrics();
    const float x0 = Rand01() * static_cast<float>(metrics.pictureWidth);
    const float y0 = Rand01() * static_cast<float>(metrics.pictureHeight);
    MatrixTranslation(&placement, x0, y0, 0.0f);
    wanderFactor = RandomRange(-1.0f, 1.0f);
    // Gives each object its own pace, between 0.07 and 0.13.
    speedFactor = 0.07f + Rand01() * 0.06f;
}

// Moves the placement only and leaves the world matrix untouched; a derived class turns the
// placement into a world.
void DS_SreamAnim::Animate(DS_Frame&, D3DXMATRIX&) { StreamStep(); }

void DS_SreamAnim::StreamStep() {
    const float tau = StreamTime();
    // A jump in time moves an object by 0.2 at most, and the absolute value keeps the flow going
    // forward when time runs back.
    timeStep = std::min(std::fabs(tau - lastTime), 0.2f);
    lastTime = tau;

    const LayerMetrics& metrics = CurrentLayerMetrics();
    const float W = static_cast<float>(metrics.pictureWidth);
    const float H = static_cast<float>(metrics.pictureHeight);
    const FlowParameters& flow = *flow_;
    const float a = static_cast<float>(flow.size.Value());
    const float s = static_cast<float>(flow.speed.Value());
    const float w = static_cast<float>(flow.sway.Value());
    const float r = static_cast<float>(flow.turnRate.Value());
    const D3DXVECTOR4& d = flow.DirectionVector();
    const D3DXVECTOR4& c = flow.CrossVector();

    // With a step of 0.02, a factor of 0.1 and speed 50 this is 0.02 × 0.1 × 50 × 50 = 5 picture
    // units.
    const float b = timeStep * speedFactor * s * 50.0f;
    // The share of the cross vector added to the direction: a wander factor of 0.5 with sway 50
    // gives 0.5, a negative factor drifts to the other side.
    const float f = wanderFactor * w * 0.02f;
    const float vy = b * (d.y + c.y * f);
    const float vx = b * (d.x + c.x * f);
    const float h = a * 0.5f;
    // The fourth row of a Direct3D matrix holds the translation, so these references move the
    // placement directly.
    float& x = placement._41;
    float& y = placement._42;
    // An object wraps only when it is half its size past an edge and still heading outwards, so
    // one beyond an edge but drifting in is left to return. It comes back half its size outside
    // the opposite edge, at a random place along it, instead of popping into view.
    if (vy > 0.0f && y > H + h) {
        x = RandomRange(0.0f, W);
        y = -h;
    } else if (vy < 0.0f && y < -h) {
        x = RandomRange(0.0f, W);
        y = H + h;
    } else if (vx > 0.0f && x > W + h) {
        x = -h;
        y = RandomRange(0.0f, H);
    } else if (vx < 0.0f && x < -h) {
        x = W + h;
        y = RandomRange(0.0f, H);
    } else {
        x += vx;
        y += vy;
    }
    // A turn rate of 0 gives an infinite interval: the wander factor never changes.
    if ((tau - lastTurnTime) * s * 0.1f > 100.0f / r) {
        lastTurnTime = tau;
        if (std::rand() & 1) wanderFactor = RandomRange(-1.0f, 1.0f);
    }
}

DS_LeafFallAnim::DS_LeafFallAnim(const FlowParameters& flow) : DS_SreamAnim(flow) {
    for (size_t i = 0; i < 3; ++i) {
        const float sign = (std::rand() & 1) ? -1.0f : 1.0f;
        // Rates lie between 7 and 10 in either direction. The rate is also the starting angle, so
        // the objects do not start in the same pose.
        const float value = (7.0f + Rand01() * 3.0f) * sign;
        turns[i].rate = turns[i].angle = value;
    }
    // Half of the objects do not swing about each of the last two axes.
    for (size_t i = 3; i < 5; ++i) {
        const float p = (std::rand() & 1) ? 1.0f : 0.0f;
        const float sign = (std::rand() & 1) ? -1.0f : 1.0f;
        const float value = (3.0f + Rand01() * 4.0f) * p * sign;
        turns[i].rate = turns[i].angle = value;
    }
}

void DS_LeafFallAnim::Animate(DS_Frame& frame, D3DXMATRIX& world) {
    StreamStep();
    const FlowParameters& flow = Flow();
    const float a = static_cast<float>(flow.size.Value());
    const float radius = frame.BoundingSphere().radius;
    // A mesh without extent has no size to scale to: it is drawn as a point.
    const float k = radius > 0.0f ? a * 0.5f / radius : 0.0f;
    const float spin = static_cast<float>(flow.spin.Value());
    const float sway = static_cast<float>(flow.sway.Value());
    // Spin drives the three tumbling angles and sway the two swinging ones. Spin 50, rate 8 and
    // step 0.02 add 50 × 8 × 0.02 × 0.4 = 3.2 degrees.
    for (size_t i = 0; i < 3; ++i) turns[i].angle += spin * turns[i].rate * timeStep * 0.4f;
    for (size_t i = 3; i < 5; ++i) turns[i].angle += sway * turns[i].rate * timeStep * 0.4f;

    D3DXMATRIX m, step;
    MatrixScaling(&m, k, k, k);
    MatrixRotationX(&step, Radians(turns[0].angle));
    MatrixMultiply(&m, &m, &step);
    MatrixRotationZ(&step, Radians(turns[2].angle));
    MatrixMultiply(&m, &m, &step);
    MatrixRotationY(&step, Radians(turns[1].angle));
    MatrixMultiply(&m, &m, &step);
    D3DXMATRIX swing, swingTurn;
    // The arm of 50 is added after the scaling, so its length does not depend on the object's
    // size. The two turns that follow swing the tumbling object on that arm about its placement.
    MatrixTranslation(&swing, 0.0f, 0.0f, 50.0f);
    MatrixRotationY(&swingTurn, Radians(turns[3].angle));
    MatrixMultiply(&swing, &swing, &swingTurn);
    MatrixMultiply(&m, &m, &swing);
    MatrixRotationX(&step, Radians(turns[4].angle));
    MatrixMultiply(&m, &m, &step);
    // Placement comes after all turns, so they act about the object's own point and not about the
    // picture's origin.
    MatrixMultiply(&m, &m, &placement);
    MatrixMultiply(&world, &frame.Local(), &m);
}
