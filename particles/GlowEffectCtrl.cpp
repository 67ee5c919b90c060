/*
 * Prepares the textures and blend colour for glowing sprites, and builds an electric arc on top of
 * that. The arc keeps two paths of equal length, the previous and the current one. PerFrame must
 * run before the particle updates: it resets the shared cursor and, when the interval is over,
 * replaces the paths. Each update then takes the next segment from the cursor and places its
 * sprite between the two paths.
 */
#include "particles/GlowEffectCtrl.h"

#include <cmath>
#include <cstdlib>

#include "document/DocResManager.h"
#include "document/ReaderRegistry.h"
#include "params/RandomNoise.h"
#include "particles/FXObjects.h"
#include "platform/Math3D.h"

GW_REGISTER_CONSTRUCTOR(DS_DischargeFXConstructor);

namespace {

// The current frame of a picture link from the current resource manager.
IDirect3DTexture9* CurrentFrameOf(const DS_ImageFileLink& link) {
    DS_DocResManager* manager = CurrentResManager();
    return manager ? manager->TextureSetFor(link.Key()).CurrentFrame() : nullptr;
}

}  // namespace

DS_GlowEffectCtrl::DS_GlowEffectCtrl() = default;

// The copy shares the textures with the original; each ComPtr holds its own reference.
DS_GlowEffectCtrl::DS_GlowEffectCtrl(const DS_GlowEffectCtrl& other)
    : DS_FXParticleSystemCtrl(other),
      glowColour_(other.glowColour_.Value()),
      glowStrength_(other.glowStrength_),
      mainTexture_(other.mainTexture_),
      glowTexture_(other.glowTexture_) {}

DS_GlowEffectCtrl::~DS_GlowEffectCtrl() = default;

std::unique_ptr<DS_ABObj> DS_GlowEffectCtrl::CreateRenderObject() const {
    RegisterSpritePictures(*this);
    std::unique_ptr<DS_ParticleSystemCtrl> clone = CloneSystem();
    if (!clone) return nullptr;
    // The downcast relies on the clone having this object's class or one derived from it.
    // release() gives up ownership, which the new pointer takes over at once.
    return std::make_unique<DS_GlowingObj>(
        std::unique_ptr<DS_GlowEffectCtrl>(static_cast<DS_GlowEffectCtrl*>(clone.release())));
}

void DS_GlowEffectCtrl::PrepareEffect() {
    DS_FXParticleSystemCtrl::PrepareEffect();
    // The main texture is fetched first because the glow texture may fall back to it. Both are
    // null when there is no resource manager.
    mainTexture_ = CurrentFrameOf(Picture());
    // Without a glow picture of its own the sprite glows in its own shape.
    glowTexture_ = HasOverlayPicture(*this) ? CurrentFrameOf(OverlayPicture()) : mainTexture_.Get();
}

std::array<float, 4> DS_GlowEffectCtrl::BlendColour(unsigned long colorref, float fade, float strength) {
    // A COLORREF holds red in its lowest byte. 0xFF9900 therefore gives red 0, green 0.6 and blue
    // 1; a fade of 0.5 at strength 1 gives alpha 0.5.
    return {static_cast<float>(colorref & 0xFF) / 255.0f, static_cast<float>((colorref >> 8) & 0xFF) / 255.0f,
            static_cast<float>((colorref >> 16) & 0xFF) / 255.0f, fade * strength};
}

std::array<float, 4> DS_GlowEffectCtrl::CurrentBlendColour() const {
    return BlendColour(glowColour_.Value(), Timeline().Visibility(), glowStrength_.Output());
}

DS_DischargeFXConstructor::DS_DischargeFXConstructor() {
    SpriteSize().Store(50);
    Blend().Store(1);
    Colour().Store(0xFFFFCC);
    GlowColour().Store(0xFF9900);
    SetDefaultEffect(kEffectId);
    bindings_.Bind(pictureChoice_, &DS_DischargeFXConstructor::OnPictureChoice);
}

DS_DischargeFXConstructor::DS_DischargeFXConstructor(const DS_DischargeFXConstructor& other)
    : DS_GlowEffectCtrl(other),
      start_(other.start_.Value()),
      end_(other.end_.Value()),
      jitter_(other.jitter_),
      pictureChoice_(other.pictureChoice_.Value()),
      flicker_(other.flicker_),
      morph_(other.morph_),
      current_(other.current_),
      previous_(other.previous_),
      cursor_(other.cursor_),
      lastArcChange_(other.lastArcChange_),
      newArc_(other.newArc_) {
    // The binding holds a pointer to its owner, so the copy binds its own parameter to itself
    // instead of taking over the original's binding.
    bindings_.Bind(pictureChoice_, &DS_DischargeFXConstructor::OnPictureChoice);
}

DS_DischargeFXConstructor::~DS_DischargeFXConstructor() = default;

void DS_DischargeFXConstructor::OnPictureChoice(unsigned int choice) {
    SetDefaultPicture(choice != 0 ? kArcPictureId : kPlainArcPictureId);
}

void DS_DischargeFXConstructor::PrepareEffect() {
    // The picture link must name the arc picture before the base class fetches the current frame
    // of that link.
    OnPictureChoice(pictureChoice_.Value());
    if (DS_DocResManager* manager = CurrentResManager()) manager->TextureSetFor(Picture().Key());
    DS_GlowEffectCtrl::PrepareEffect();
    if (WantsPlacementDefaults()) {
        const AreaSides area = Sides();
        start_.Set(D3DXVECTOR3(100.0f, 100.0f, 0.0f));
        end_.Set(D3DXVECTOR3(area.right - 100.0f, area.bottom - 100.0f, 0.0f));
        // Marked as done so that a later call does not overwrite end points set in the meantime.
        MarkPlacementDefaultsDone();
    }
}

void DS_DischargeFXConstructor::MakeArc(std::vector<ArcSegment>& arc, uint32_t count, const D3DXVECTOR3& start,
                                        const D3DXVECTOR3& end, float jitter) {
    arc.assign(count, ArcSegment{});
    const D3DXVECTOR3 span(end.x - start.x, end.y - start.y, end.z - start.z);
    // One normal, perpendicular to the straight line from start to end, serves all segments,
    // however much each one bends. For a span of (100, 0) it is (0, -1).
    D3DXVECTOR3 across(span.y, -span.x, 0.0f);
    Vec3Normalize(&across, &across);
    D3DXVECTOR3 p = start;
    for (uint32_t e = 0; e < count; ++e) {
        const D3DXVECTOR3 v(end.x - p.x, end.y - p.y, end.z - p.z);
        const float remaining = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // Every step aims at the end again from where the path now stands, and its length is the
        // remaining distance shared among the segments left. From (0, 0) to (100, 0) with 4
        // segments the first is 25 long; with w at 0.5 it heads along (100, 50) and ends near
        // (22.4, 11.2), so the next is about 26.2 long.
        const float k = remaining / static_cast<float>(count - e);
        D3DXVECTOR3 dir = v;
        // The last segment is not bent and covers the whole remaining distance, so the path closes
        // on the end point.
        if (e + 1 < count) {
            const float t = RandomRange(-jitter, jitter);
            const float w = RandomRange(-jitter, jitter);
            dir = D3DXVECTOR3(v.x + t * v.y, v.y + w * v.x, 2.0f * v.z);
        }
        Vec3Normalize(&dir, &dir);
        const D3DXVECTOR3 next(p.x + k * dir.x, p.y + k * dir.y, p.z + k * dir.z);
        ArcSegment& segment = arc[e];
        segment.centre = D3DXVECTOR3((p.x + next.x) * 0.5f, (p.y + next.y) * 0.5f, (p.z + next.z) * 0.5f);
        segment.direction = dir;
        segment.normal = across;
        segment.length = k;
        p = next;
    }
}

void DS_DischargeFXConstructor::PerFrame(DS_ABRender*) {
    cursor_ = 0;
    const float now = SimulationTime();
    newArc_ = now - lastArcChange_ > kArcInterval;
    if (!newArc_) return;
    // As many segments as particles were made for (a count no particles could be made for
    // draws nothing and must not allocate a path of that length).
    previous_ = current_;
    MakeArc(current_, static_cast<uint32_t>(current_.size()), start_.Value(), end_.Value(), jitter_.Output());
    // This also restarts the blend in UpdateParticle, which measures its progress from this time.
    lastArcChange_ = now;
}

void DS_DischargeFXConstructor::InitParticle(DS_Particle&) {
    // Every new particle of a grown array arrives here; the paths are made once per count.
    const uint32_t count = Count().Value();
    // When the count grows from 20 to 30, the first new particle builds both paths and the others
    // return here. Both sizes are checked because UpdateParticle reads the same index from both
    // paths.
    if (current_.size() == count && previous_.size() == count) return;
    MakeArc(current_, count, start_.Value(), end_.Value(), jitter_.Output());
    MakeArc(previous_, count, start_.Value(), end_.Value(), jitter_.Output());
}

void DS_DischargeFXConstructor::UpdateParticle(DS_Particle& p) {
    const uint32_t k = cursor_++;
    // A particle without a segment in both paths keeps its earlier state.
    if (k >= current_.size() || k >= previous_.size()) return;
    const ArcSegment& from = previous_[k];
    const ArcSegment& to = current_[k];
    // The progress from the old path to the new one: with a morph speed of 5, x is 0.25 after 0.05
    // seconds. A speed of 10 just reaches the new path when the interval of 0.1 seconds ends.
    const float x = (FrameArea().simulationTime - lastArcChange_) * morph_.Output();
    const auto blend = [x](const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
        return D3DXVECTOR3(a.x + x * (b.x - a.x), a.y + x * (b.y - a.y), a.z + x * (b.z - a.z));
    };
    p.centre = blend(from.centre, to.centre);
    p.right = blend(from.direction, to.direction);
    p.up = blend(from.normal, to.normal);
    p.halfWidth = (from.length + x * (to.length - from.length)) * 0.5f;
    p.halfHeight = static_cast<float>(SpriteSize().Value() / 2);

    float& lastFlicker = p.classData[0];
    const float objectTime = LastFrameTime();
    // The second test catches an object time that has jumped back; without it the segment would
    // not flicker until the time had caught up with the stored value.
    if (objectTime - lastFlicker > flicker_.Output() || objectTime < lastFlicker) {
        lastFlicker = objectTime;
        const bool lowerHalf = (std::rand() & 1) != 0;
        p.vTop = lowerHalf ? 0.5f : 0.0f;
        p.vBottom = lowerHalf ? 1.0f : 0.5f;
        // Swapping the two v values turns the chosen half upside down, so 0.5 to 1 becomes 1 to
        // 0.5.
        if (std::rand() & 1) std::swap(p.vTop, p.vBottom);
    }
    const bool first = k == 0;
    const bool last = k + 1 == current_.size();
    // Inner segments show u from 0.195 to 0.805, without the rounded ends. An arc of one segment
    // is both first and last and shows the full width.
    p.uLeft = first ? 0.0f : kCapWidth;
    p.uRight = last ? 1.0f : 1.0f - kCapWidth;
    p.SetColour(*this);
}
