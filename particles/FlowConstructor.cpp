/*
 * Moves a stream of sprites in one shared direction, each with a sideways drift of its own. The
 * direction handler turns degrees into a rotation, a flow velocity and a sideways normal, which
 * the particle methods then read. A particle is born at a random point with full speed factors and
 * a random drift factor. Its update moves it, hands it to the edge controls when it meets a side,
 * sets its axes in the mirroring modes and from time to time redraws the drift.
 */
#include "particles/FlowConstructor.h"

#include <cmath>
#include <cstdlib>

#include "document/ReaderRegistry.h"
#include "params/RandomNoise.h"
#include "platform/Math3D.h"

GW_REGISTER_CONSTRUCTOR(DS_FlowConstructor);

DS_FlowConstructor::DS_FlowConstructor() { BindDirection(); }

DS_FlowConstructor::DS_FlowConstructor(const DS_FlowConstructor& other)
    : DS_ParticleSystemCtrl(other),
      direction_(other.direction_),
      waveAmplitude_(other.waveAmplitude_),
      wanderFrequency_(other.wanderFrequency_),
      flowSpeed_(other.flowSpeed_),
      orientation_(other.orientation_),
      edges_(other.edges_) {
    BindDirection();
}

DS_FlowConstructor::~DS_FlowConstructor() = default;

void DS_FlowConstructor::BindDirection() {
    // The array index doubles as the Side value, so the order top, bottom, left, right has to
    // agree with the enum and with the stream fields.
    for (size_t side = 0; side < edges_.size(); ++side) edges_[side].Bind(static_cast<DS_BoundControl::Side>(side));
    directionBinding_.Bind(direction_, &DS_FlowConstructor::OnDirectionChanged);
}

void DS_FlowConstructor::ReadBody(DS_IOF_Virtual& stream, int32_t version) {
    // The fields are read first because the conversion below works on the stored number: a version
    // 2 value of 3 has to end as kAlongDirection, not as kFlipVertical.
    gw::FieldReader fields(stream, version);
    Fields(fields);
    // Version 2 stored "turned to the direction" as a flag.
    if (version == 2) orientation_.Store(orientation_.Value() != 0 ? kAlongDirection : kUpright);
}

void DS_FlowConstructor::OnDirectionChanged(unsigned int degrees) {
    // Screen y grows downwards, so subtracting from 360 makes growing degrees turn anticlockwise.
    // At 90 the matrix turns by 270 degrees: a flow speed of 100 becomes (0, -100), straight up,
    // and the normal becomes (1, 0).
    const float angle = (360.0f - static_cast<float>(degrees)) * 3.1415927f / 180.0f;
    MatrixRotationZ(&rotation_, angle);
    const D3DXVECTOR4 along(flowSpeed_, 0.0f, 0.0f, 0.0f);
    const D3DXVECTOR4 across(0.0f, 1.0f, 0.0f, 0.0f);
    Vec4Transform(&velocity_, &along, &rotation_);
    Vec4Transform(&normal_, &across, &rotation_);
}

void DS_FlowConstructor::SetBirthAxes(DS_Particle& p) const {
    const D3DXVECTOR3 right(1.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    switch (orientation_.Value()) {
    case kAlongDirection:
        Vec3TransformNormal(&p.right, &right, &rotation_);
        Vec3TransformNormal(&p.up, &up, &rotation_);
        break;
    case kUpright:
        p.right = right;
        p.up = up;
        break;
    default:  // mirrored or flipped modes set the axes while moving
        break;
    }
}

void DS_FlowConstructor::InitParticle(DS_Particle& p) {
    p.kx = 1.0f;
    p.ky = 1.0f;
    p.reserved[0] = p.reserved[1] = p.reserved[2] = 0.0f;
    p.wander = RandomRange(-1.0f, 1.0f);
    p.centre = RandomPointInArea();
    p.SetSize(SpriteSize().Value());
    p.SetColour(*this);
    SetBirthAxes(p);
}

namespace {

bool AtAnySide(const DS_Particle& p, const EdgeContext& a) {
    return p.OutsideTop(a) || p.OutsideBottom(a) || p.OutsideLeft(a) || p.OutsideRight(a) || p.TouchingTop(a) ||
           p.TouchingBottom(a) || p.TouchingLeft(a) || p.TouchingRight(a);
}

}  // namespace

void DS_FlowConstructor::UpdateParticle(DS_Particle& p) {
    const float A = waveAmplitude_.Output();
    const float r = p.wander;
    const float s = p.sizeFactor;
    // The drift is a speed along the normal, and the size factor scales both parts alike. With
    // direction 0, flow speed 100, A 6, r 0.5 and s 2 the result is (200, 6).
    const float dx = (normal_.x * r * A + velocity_.x * p.kx) * s;
    const float dy = (velocity_.y * p.ky + A * r * normal_.y) * s;
    const EdgeContext& area = FrameArea();
    if (!p.frozen) {
        p.centre.x += area.simulationStep * dx;
        p.centre.y += area.simulationStep * dy;
    }

    // A free particle that neither crosses nor touches any side is left alone by every edge
    // control (each acts only on one of these tests), so most particles skip them.
    if (p.edgeSide != -1 || AtAnySide(p, area)) {
        EdgeParticle edge = p.ToEdge();
        for (const DS_BoundControl& control : edges_) {
            // The first control that returns true ends the loop, so at a corner the top and bottom
            // controls come before left and right.
            if (control.Apply(edge, area)) break;
        }
        p.FromEdge(edge);
    }

    switch (orientation_.Value()) {
    case kMirrorHorizontal:
        // copysign yields 1 or -1 even for a dx of 0, so the axis never shrinks to nothing.
        p.right = D3DXVECTOR3(std::copysign(1.0f, dx), 0.0f, 0.0f);
        p.up = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
        break;
    case kFlipVertical:
        p.right = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
        p.up = D3DXVECTOR3(0.0f, std::copysign(1.0f, dy), 0.0f);
        break;
    default:
        break;
    }

    // A frequency of 0 gives an infinite interval: the factor never changes.
    const float interval = 1.0f / wanderFrequency_.Output();
    if (interval < area.simulationTime - p.lastWanderChange) {
        // The time is stored even if the coin toss keeps the old factor. At a frequency of 0.25 a
        // toss comes about every 4 seconds, so a change comes about every 8 on average.
        p.lastWanderChange = area.simulationTime;
        if (std::rand() & 1) p.wander = RandomRange(-1.0f, 1.0f);
    }
    p.SetColour(*this);
}

uint32_t DS_FlowConstructor::DrawnCount() const {
    const uint32_t count = DS_BaseSpriteProp::DrawnCount();
    if (count <= 1) return count;
    const float drawn = Timeline().Visibility() * static_cast<float>(count);
    // Both limits are settled before the cast, since converting a negative or too large float to
    // unsigned is undefined. A count of 50 at visibility 0.25 gives 12.5 and draws 12.
    if (!(drawn > 0.0f)) return 0;
    if (drawn >= static_cast<float>(count)) return count;
    return static_cast<uint32_t>(drawn);
}
