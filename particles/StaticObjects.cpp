/*
 * Implements sprites placed at one chosen point: a still one turned by an angle, one that sways,
 * and one that picks its strip frames at random. CreateRenderObject hands a clone to a sprite
 * array. InitParticle places and turns the sprite, keeps the orientation and refreshes the bounds
 * used by ContainsPoint and GetAreaQuad. The swaying UpdateParticle builds on that orientation and
 * on the right axis set there, so InitParticle has to run first.
 */
#include "particles/StaticObjects.h"

#include <cmath>
#include <cstdlib>

#include "document/ReaderRegistry.h"
#include "particles/FXParticleSystemCtrl.h"
#include "particles/ParticleSpriteArray.h"
#include "platform/Math3D.h"
#include "scene/LayerMetrics.h"

GW_REGISTER_CONSTRUCTOR(DS_StatObjConstructor);
GW_REGISTER_CONSTRUCTOR(DS_FlowerConstructor);
GW_REGISTER_CONSTRUCTOR(DS_DischargeConstructor);

namespace {

constexpr float kPi = 3.1415927f;

}  // namespace

// The identity serves until InitParticle derives the matrix from the rotation.
DS_StatObjConstructor::DS_StatObjConstructor() { MatrixIdentity(&orientation_); }

DS_StatObjConstructor::DS_StatObjConstructor(const DS_StatObjConstructor& other)
    : DS_ParticleSystemCtrl(other),
      placement_(other.placement_.left.Value(), other.placement_.right.Value(), other.placement_.top.Value(),
                 other.placement_.bottom.Value(), other.placement_.extraX.Value(), other.placement_.extraY.Value()),
      rotation_(other.rotation_.Value()),
      orientation_(other.orientation_) {}

DS_StatObjConstructor::~DS_StatObjConstructor() = default;

void DS_StatObjConstructor::ReadBody(DS_IOF_Virtual& stream, int32_t version) {
    gw::FieldReader fields(stream, version);
    fields(L"Placement", placement_);
    fields(L"Rotation", rotation_);
    // In these streams the two flips sit between the rotation and the sprite section, so they must
    // be read at this point or the section would start at the wrong place.
    if (version < 2) {
        // The flips lived here before the sprite section had them.
        uint32_t flipVertical = 0, flipHorizontal = 0;
        stream.ReadUInt(flipVertical);
        stream.ReadUInt(flipHorizontal);
        FlipVertical().Store(static_cast<int>(flipVertical));
        FlipHorizontal().Store(static_cast<int>(flipHorizontal));
    }
    fields.Section(static_cast<DS_BaseSpriteProp&>(*this));
}

std::unique_ptr<DS_ABObj> DS_StatObjConstructor::CreateRenderObject() const {
    RegisterSpritePictures(*this);
    std::unique_ptr<DS_ParticleSystemCtrl> clone = CloneSystem();
    if (!clone) return nullptr;
    // A new object (tag's low byte 0) stands in the middle of the picture.
    auto& placed = static_cast<DS_StatObjConstructor&>(*clone);
    if ((placed.Tag() & 0xFF) == 0) {
        // A 640 by 480 picture gives the position (320, 240). Only the clone is moved; this
        // constructor keeps its own placement and tag.
        const LayerMetrics& metrics = CurrentLayerMetrics();
        placed.placement_.extraX.Store(metrics.pictureWidth / 2);
        placed.placement_.extraY.Store(metrics.pictureHeight / 2);
        // Changes the low byte alone, 0x500 becoming 0x501, so the test above no longer holds for
        // the clone and its position is not replaced by the middle again.
        placed.SetTag((placed.Tag() & ~0xFF) | 1);
    }
    auto array = std::make_unique<DS_SpriteArrayObj>(std::move(clone));
    array->SetStaticMark(1);
    return array;
}

ScreenQuad DS_StatObjConstructor::GetAreaQuad() const {
    const auto left = static_cast<float>(placement_.left.Value());
    const auto right = static_cast<float>(placement_.right.Value());
    const auto top = static_cast<float>(placement_.top.Value());
    const auto bottom = static_cast<float>(placement_.bottom.Value());
    return ScreenQuad::FromRect(left, top, right, bottom);
}

bool DS_StatObjConstructor::ContainsPoint(float x, float y) const { return placement_.Contains(x, y); }

void DS_StatObjConstructor::InitParticle(DS_Particle& p) {
    const auto x = static_cast<float>(placement_.extraX.Value());
    const auto y = static_cast<float>(placement_.extraY.Value());
    p.centre = D3DXVECTOR3(x, y, 0.0f);
    // The size has to be set before the half sizes are read for the bounds below.
    p.SetSize(SpriteSize().Value());
    p.SetColour(*this);
    MatrixRotationZ(&orientation_, -static_cast<float>(rotation_.Value()) * kPi / 180.0f);
    const D3DXVECTOR3 right(1.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    Vec3TransformNormal(&p.right, &right, &orientation_);
    Vec3TransformNormal(&p.up, &up, &orientation_);
    // The bounds become the upright box around the turned sprite. At (100, 100) with half sizes 40
    // and 20 it spans 60 to 140 by 80 to 120 unturned, and about 80 to 120 by 60 to 140 after a
    // quarter turn. The casts cut towards zero, so an edge at -3.7 becomes -3.
    const float w = p.halfWidth, h = p.halfHeight;
    placement_.left.Set(static_cast<int>(x - std::fabs(p.right.x * w) - std::fabs(p.up.x * h)));
    placement_.right.Set(static_cast<int>(x + std::fabs(p.right.x * w) + std::fabs(p.up.x * h)));
    placement_.top.Set(static_cast<int>(y - std::fabs(p.up.y * h) - std::fabs(p.right.y * w)));
    placement_.bottom.Set(static_cast<int>(y + std::fabs(p.up.y * h) + std::fabs(p.right.y * w)));
}

DS_FlowerConstructor::DS_FlowerConstructor() {
    Timeline().SetReserved(1, 6, 0);
    Timeline().SpeedModeParam().Set(DS_TimeLineControl::kSpeedFollowsVisibility);
}

DS_FlowerConstructor::DS_FlowerConstructor(const DS_FlowerConstructor& other)
    : DS_StatObjConstructor(other), sway_(other.sway_), second_(other.second_) {}

DS_FlowerConstructor::~DS_FlowerConstructor() = default;

// The sideways shift per unit of height, equal to tan(phi) with phi in degrees, while t is in
// radians. Amplitude 10 at the peak of the sine gives about 0.176, and a sine of 0 gives about 0.
// The result grows without bound as phi nears 90, so the amplitude must stay below that.
float DS_FlowerConstructor::Shear(float amplitude, float t) {
    const float phi = amplitude * std::sin(t);
    return 1.0f / std::tan((180.0f - (90.0f + phi)) * 2.0f * kPi / 360.0f);
}

void DS_FlowerConstructor::UpdateParticle(DS_Particle& p) {
    // The sheared up axis is the turned up axis plus e times the right axis. Moving the centre
    // back by halfHeight × e along the right axis keeps the edge on the positive up side in place
    // while the opposite edge swings: with halfHeight 50 and e 0.1 the centre moves 5 and that
    // edge 10.
    const float e = Shear(sway_, FrameArea().simulationTime);
    const D3DXVECTOR3 sheared(e, 1.0f, 0.0f);
    Vec3TransformNormal(&p.up, &sheared, &Orientation());
    // Starts from the stored placement rather than the previous centre, so the shifts do not add
    // up over the updates.
    const auto x = static_cast<float>(Placement().extraX.Value());
    const auto y = static_cast<float>(Placement().extraY.Value());
    p.centre.x = x - p.right.x * p.halfHeight * e;
    p.centre.y = y - p.right.y * p.halfHeight * e;
}

D3DCOLOR DS_FlowerConstructor::ModulateColour(D3DCOLOR c) const {
    // The base modulation applies in speed mode 1 alone; in other modes the colour passes through
    // unchanged.
    if (Timeline().SpeedMode() == 1) return DS_StatObjConstructor::ModulateColour(c);
    return c;
}

DS_DischargeConstructor::DS_DischargeConstructor() = default;

DS_DischargeConstructor::DS_DischargeConstructor(const DS_DischargeConstructor& other) = default;

DS_DischargeConstructor::~DS_DischargeConstructor() = default;

uint32_t DS_DischargeConstructor::NextStripFrame(uint32_t frame) const {
    const uint32_t frames = FrameCount();
    // With one frame the loop below would never find a different one, and with none the remainder
    // would divide by zero.
    if (frames <= 1) return 0;
    // Draws again until the frame changes: from frame 2 of 4 the result is 0, 1 or 3, so the same
    // frame never follows itself.
    uint32_t next = frame;
    while (next == frame) next = static_cast<uint32_t>(std::rand()) % frames;
    return next;
}
