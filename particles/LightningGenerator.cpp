/*
 * Grows a forked lightning bolt as a tree of points, turns it into textured quads and draws those
 * through an offscreen target. A strike builds the tree by repeated midpoint displacement and
 * hangs up to three levels of branches on it, and the timeline decides when a new strike falls.
 * Between strikes the tree stays as it is, but the quads are rewritten on each update because
 * brightness is stored in the vertex colours. The tree must exist before the geometry is written,
 * since the block sizes are counted from it.
 */
#include "particles/LightningGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/DocResManager.h"
#include "document/ReaderRegistry.h"
#include "params/RandomNoise.h"
#include "platform/CurrentDevice.h"
#include "platform/Effect.h"
#include "platform/Math3D.h"
#include "platform/RenderTargetPair.h"
#include "scene/ABRender.h"

GW_REGISTER_CONSTRUCTOR(DS_LightningGN);

namespace {

// −1 when rand() is odd, +1 otherwise.
float RandomSign() { return (std::rand() & 1) ? -1.0f : 1.0f; }

float Length(const D3DXVECTOR3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

DS_LightningGN::DS_LightningGN() {
    // The order fixes the picture numbers used further down: 0 is the core, 1 the glow, 2 the
    // caps.
    SetDefaultPictures({kCorePictureId, kGlowPictureId, kCapPictureId});
    SetDefaultEffect(kEffectId);
    Colour().Set(0xFFF4EC);
    SecondColour().Set(0xFF9A70);
}

DS_LightningGN::DS_LightningGN(const DS_LightningGN& other) = default;
DS_LightningGN::~DS_LightningGN() = default;

void DS_LightningGN::ReadBody(DS_IOF_Virtual& stream, int32_t version) {
    gw::FieldReader fields(stream, version);
    BoltFields(fields);
    uint32_t timing[7] = {};
    // Records before version 2 hold these seven values between the bolt and the look fields, so
    // all seven are read here to keep the stream in step, although the last two are not used.
    if (version < 2)
        for (uint32_t& value : timing) stream.ReadUInt(value);
    LookFields(fields);
    if (version >= 2) return;
    // The old records kept the timing themselves, in thousandths of a second.
    DS_TimeLineControl& timeline = Timeline();
    // Thousandths become hundredths, remainder dropped: 255 gives 25. The single visible duration
    // fills both ends of the visible range, while the invisible range has two values of its own.
    timeline.FadeInParam().Set(timing[0] / 10);
    timeline.FadeOutParam().Set(timing[1] / 10);
    timeline.VisibleMinParam().Set(timing[2] / 10);
    timeline.VisibleMaxParam().Set(timing[2] / 10);
    timeline.InvisibleMinParam().Set(timing[3] / 10);
    timeline.InvisibleMaxParam().Set(timing[4] / 10);
    timeline.ModeParam().Set(DS_TimeLineControl::kRandomCycle);
}

// Sets how many branches each level may have and which slot of the level above each one leaves.
// The place along the parent bolt stays 0 here, because Generate draws it once the point count is
// known. Without first-level branches there are none at all, and without second-level ones no
// third; the early returns also keep the modulo divisors above zero.
void DS_LightningGN::MakeSlots() {
    slotCounts_ = {};
    const uint32_t b1 = std::min(branches_.Value(), kMaxBranches);
    const uint32_t b2 = std::min(secondBranches_.Value(), kMaxBranches);
    const uint32_t b3 = std::min(thirdBranches_.Value(), kMaxBranches);
    if (b1 == 0) return;
    slotCounts_[0] = b1;
    for (uint32_t i = 0; i < b1; ++i) slots_[0][i] = BranchSlot{};
    if (b2 == 0) return;
    slotCounts_[1] = b2;
    slotCounts_[2] = b3;
    // The third level is spread over the second before the second over the first.
    for (uint32_t i = 0; i < b3; ++i) slots_[2][i] = BranchSlot{0, static_cast<uint32_t>(std::rand()) % b2};
    for (uint32_t i = 0; i < b2; ++i) slots_[1][i] = BranchSlot{0, static_cast<uint32_t>(std::rand()) % b1};
}

// Empties a bolt but keeps the memory of its branches. The recursion clears a branch before its
// buffer is swapped into the spare list, so spares are empty bolts with their capacity intact. The
// depth is that of the bolt being emptied, the same number Generate uses when it takes a buffer
// out again.
void DS_LightningGN::GiveBackBranches(Bolt& bolt, size_t depth) {
    std::vector<Bolt>& spare = spareBranches_[std::min(depth, spareBranches_.size() - 1)];
    for (BoltPoint& point : bolt) {
        if (point.branch.capacity() == 0) continue;
        GiveBackBranches(point.branch, depth + 1);
        spare.emplace_back();
        spare.back().swap(point.branch);
    }
    bolt.clear();
}

// Reserves the branch buffers before a strike, so that Generate finds them large enough. A bolt of
// g passes ends with 2 << g points: with 5 passes a first-level branch runs 4 and needs 32.
void DS_LightningGN::PrepareBranchRoom(int passes) {
    for (size_t level = 0; level < spareBranches_.size(); ++level) {
        std::vector<Bolt>& spare = spareBranches_[level];
        if (spare.capacity() < kMaxBranches) spare.reserve(kMaxBranches);
        while (spare.size() < slotCounts_[level]) spare.emplace_back();
        // A branch of this level has one pass less than the bolt it leaves.
        const size_t points = size_t{2} << std::max(passes - static_cast<int>(level) - 1, 0);
        for (Bolt& branch : spare)
            if (branch.capacity() < points) branch.reserve(points);
    }
}

void DS_LightningGN::Strike() {
    // Restarting rand() from the seed gives the same bolt at each strike. The shape then depends
    // on the order of the random draws that follow, so adding or moving one changes it.
    if (variation_.Value() == 0) std::srand(seed_.Value());
    GiveBackBranches(tree_, 0);
    MakeSlots();
    // The limit of 1000 keeps a huge value from turning negative in the cast to int; Generate
    // lowers the count further to kMaxPasses.
    const unsigned passes = std::min(passes_.Value(), 1000u);
    PrepareBranchRoom(static_cast<int>(std::min(passes, static_cast<unsigned>(kMaxPasses))));
    Generate(Start().Value(), End().Value(), tree_, static_cast<int>(passes), 1.0f, 0, 0, 1.0f);
}

// Makes one bolt and then, by recursion, its branches. g is the number of passes, h scales the
// width, level and parent pick the slots that belong to this bolt, and endValue is the parameter
// reached at its last point.
void DS_LightningGN::Generate(const D3DXVECTOR3& start, const D3DXVECTOR3& end, Bolt& bolt, int g, float h,
                              size_t level, uint32_t parent, float endValue) {
    // Every pass doubles the points: beyond this a bolt would outgrow any block.
    g = std::min(g, kMaxPasses);
    // Both lists take turns holding the last pass, whose points are the most: room for it in
    // each, so that bolts with another parity of passes do not grow them later.
    const size_t most = (size_t{1} << std::max(g, 0)) + 1;
    if (points_.capacity() < most) points_.reserve(most);
    if (nextPoints_.capacity() < most) nextPoints_.reserve(most);
    points_.clear();
    points_.push_back(start);
    points_.push_back(end);
    const float J = jaggedness_.Output();
    for (int pass = 0; pass < g; ++pass) {
        nextPoints_.clear();
        for (size_t k = 0; k + 1 < points_.size(); ++k) {
            const D3DXVECTOR3& P = points_[k];
            const D3DXVECTOR3& Q = points_[k + 1];
            const float s = RandomRange(0.0f, J);
            const float sigma = RandomSign();
            // The segment turned by a quarter in the xy plane, so the offset scales with its
            // length. With J = 0.3 and a segment of (10, 0, 0), the midpoint moves at most 3 along
            // y; z is merely interpolated.
            const D3DXVECTOR3 across(Q.y - P.y, -(Q.x - P.x), 0.0f);
            nextPoints_.push_back(P);
            nextPoints_.push_back((P + Q) * 0.5f + across * (sigma * s));
        }
        nextPoints_.push_back(points_.back());
        points_.swap(nextPoints_);
    }
    // Corners cut: every point moves two thirds along its incoming segment, and every segment
    // but the first gains a point at one third.
    const size_t n = 2 * points_.size() - 2;
    // Cutting the corners of p points yields 1 + (p − 1) + (p − 2) points: three passes give p = 9
    // and n = 16. As p is at least 2, so is n, and the modulo below has a valid divisor.
    const size_t slotCount = level < slots_.size() ? slotCounts_[level] : 0;
    for (size_t i = 0; i < slotCount; ++i)
        if (slots_[level][i].parent == parent)
            slots_[level][i].index = static_cast<uint32_t>(std::rand()) % static_cast<uint32_t>(n);

    // The points are placed before any branch is made: the branches reuse the room of the passes.
    GiveBackBranches(bolt, level);
    bolt.resize(n);
    size_t placed = 0;
    bolt[placed++].position = points_[0];
    // The last point placed lies 0.67 along the final segment, short of `end`. With no passes the
    // bolt is just its start and that one point.
    for (size_t i = 1; i < points_.size(); ++i) {
        if (i >= 2) bolt[placed++].position = points_[i] + (points_[i - 1] - points_[i]) * 0.67f;
        bolt[placed++].position = points_[i - 1] + (points_[i] - points_[i - 1]) * 0.67f;
    }
    const float K7 = taper_.Output();
    // The width grows from h·K7 towards h: for h = 1, K7 = 0.2 and n = 16 it starts at 0.2, rises
    // by 0.05 a point and ends at 0.95.
    float a = h * K7;
    D3DXVECTOR3 away = start - end;
    Vec3Normalize(&away, &away);
    const D3DXVECTOR3 normal(away.y, -away.x, 0.0f);
    const float theta = branchAngle_.Output();
    for (size_t k = 0; k < n; ++k) {
        const size_t w = n - 1 - k;
        BoltPoint& point = bolt[k];
        point.width = a;
        // Runs evenly from 0 at the first point to endValue at the last. Since w counts back from
        // the end, a slot index of 0 means the last point.
        point.parameter = endValue / static_cast<float>(n - 1) * static_cast<float>(n - 1 - w);
        size_t slot = 0;
        while (slot < slotCount && (slots_[level][slot].parent != parent || slots_[level][slot].index != w)) ++slot;
        // A point carries one branch at most. When two slots of this bolt drew the same index, the
        // first is used and the other makes no branch, nor do the slots that hang from it.
        if (slot < slotCount) {
            const D3DXVECTOR3 v = end - point.position;
            const float sigma = RandomSign();
            const D3DXVECTOR3 side = normal * (sigma * Length(v));
            // The rest of the way to `end`, swung by theta to a random side. The side vector is
            // scaled to the length of v, so branches get shorter the nearer they leave to the end.
            const D3DXVECTOR3 dir = v * std::cos(theta) + side * std::sin(theta);
            // With rand() reaching 32767 this lies between 0.5 and 1.
            const float r = 0.5f + static_cast<float>(std::rand()) / 32767.0f * 0.5f;
            const D3DXVECTOR3 from = point.position;
            std::vector<Bolt>& spare = spareBranches_[std::min(level, spareBranches_.size() - 1)];
            if (point.branch.capacity() == 0 && !spare.empty()) {
                point.branch.swap(spare.back());
                spare.pop_back();
            }
            // The branch starts from this point's width and ends at this point's parameter, with
            // one pass less than its parent.
            Generate(from, from + dir * (branchLength_.Output() * r), point.branch, g - 1, point.width, level + 1,
                     static_cast<uint32_t>(slot), point.parameter);
        }
        a = std::min(a + h * (1.0f - K7) / static_cast<float>(n), 1.0f);
    }
}

float DS_LightningGN::Brightness(float x) const {
    const DS_TimeLineControl& timeline = Timeline();
    const float f = timeline.Visibility();
    switch (timeline.VisibilityState()) {
    case VisibilityKind::Visible:
        // The whole bolt flickers together, as x plays no part here. A noise value of 0 with a
        // flicker of 0.4 gives 0.8.
        return 1.0f - (FractalNoise(1000.0f * lastLocalTime_, 75.0f, 0.5f, 4) + 1.0f) * flicker_.Output() * 0.5f;
    // The bolt lights up from its high-parameter end back towards its start as f grows. At f = 0.5
    // a point with x = 0.6 is fully lit and one with x = 0.3 has about 0.4; the ramp crosses zero
    // at f + x = 0.666.
    case VisibilityKind::FadingIn: return f > 1.0f - x ? 1.0f : 3.0f * (f + x - 0.666f);
    case VisibilityKind::FadingOut: return f * f;
    case VisibilityKind::Invisible: return f;
    }
    return f;
}

size_t DS_LightningGN::SegmentCount(const Bolt& bolt) {
    size_t segments = bolt.empty() ? 0 : bolt.size() - 1;
    for (const BoltPoint& point : bolt) segments += SegmentCount(point.branch);
    return segments;
}

size_t DS_LightningGN::BoltCount(const Bolt& bolt) {
    if (bolt.empty()) return 0;
    size_t bolts = 1;
    for (const BoltPoint& point : bolt) bolts += BoltCount(point.branch);
    return bolts;
}

size_t DS_LightningGN::PointCount(const Bolt& bolt) {
    size_t points = bolt.size();
    for (const BoltPoint& point : bolt) points += PointCount(point.branch);
    return points;
}

// Writes the tree into the three locked blocks, counting the quads so that each bolt continues
// where the previous one stopped.
struct DS_LightningGN::Writer {
    const DS_LightningGN& generator;
    std::vector<StripPoint>& strip;  // the generator's room, used by one bolt at a time
    DX_V::PCT* core;
    DX_V::PCT* glow;
    DX_V::PCT* caps;
    float coreWidth;
    float glowWidth;
    float r;  // picture 0's height ÷ width
    size_t coreQuads = 0, glowQuads = 0, capQuads = 0;

    D3DCOLOR CoreColour(float x) const {
        return GeneratorColour(generator.Colour(), generator.Transparency().Output() * generator.Brightness(x));
    }
    D3DCOLOR GlowColour(float x) const {
        return GeneratorColour(generator.SecondColour(), generator.SecondTransparency().Output() * generator.Brightness(x));
    }

    void Cap(const BoltPoint& point) {
        const float half = glowWidth * point.width * 0.5f;
        const D3DXVECTOR3& c = point.position;
        const D3DCOLOR colour = GlowColour(point.parameter);
        DX_V::PCT* quad = caps + 4 * capQuads++;
        quad[0] = {c.x - half, c.y + half, c.z, colour, 0.0f, 1.0f};
        quad[1] = {c.x - half, c.y - half, c.z, colour, 0.0f, 0.0f};
        quad[2] = {c.x + half, c.y + half, c.z, colour, 1.0f, 1.0f};
        quad[3] = {c.x + half, c.y - half, c.z, colour, 1.0f, 0.0f};
    }

    // The parameter type needs the leading :: because this method's name hides it inside the
    // struct.
    void Bolt(const ::Bolt& bolt) {
        if (bolt.size() < 2) return;
        const BoltPoint& first = bolt.front();
        const BoltPoint& last = bolt.back();
        // The core: a cap before the start, the segments, a narrowing cap after the end.
        D3DXVECTOR3 back = first.position - bolt[1].position;
        Vec3Normalize(&back, &back);
        D3DXVECTOR3 ahead = last.position - bolt[bolt.size() - 2].position;
        Vec3Normalize(&ahead, &ahead);
        const float c0 = coreWidth * first.width;
        const float cn = coreWidth * last.width;
        strip.clear();
        float u = 0.0f;
        strip.push_back({first.position + back * (0.5f * c0), c0, CoreColour(first.parameter), u});
        u += 0.5f * r;
        strip.push_back({first.position, c0, CoreColour(first.parameter), u});
        for (size_t k = 1; k < bolt.size(); ++k) {
            const BoltPoint& a = bolt[k - 1];
            const BoltPoint& b = bolt[k];
            const D3DXVECTOR3 d = b.position - a.position;
            // At width 1, a segment as long as coreWidth advances u by r, which matches the 0.5
            // and 0.7 steps of the end pieces. The test avoids dividing by a zero width.
            if (coreWidth > 0.0f) u += r * b.width * std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / coreWidth;
            strip.push_back({b.position, coreWidth * b.width, CoreColour(b.parameter), u});
        }
        u += 0.7f * r;
        strip.push_back({last.position + ahead * (0.7f * cn), 0.7f * cn, CoreColour(last.parameter), u});
        coreQuads += WriteStrip(strip, core + 4 * coreQuads);

        // The glow along the segments, u running once along the bolt.
        strip.clear();
        for (size_t k = 0; k < bolt.size(); ++k) {
            const BoltPoint& p = bolt[k];
            strip.push_back({p.position, glowWidth * p.width, GlowColour(p.parameter),
                             static_cast<float>(k) / static_cast<float>(bolt.size() - 1)});
        }
        glowQuads += WriteStrip(strip, glow + 4 * glowQuads);
        Cap(first);
        Cap(last);

        // Branches come last because they refill the shared strip, which must already be written
        // out for this bolt.
        for (const BoltPoint& point : bolt) Bolt(point.branch);
    }
};

void DS_LightningGN::WriteGeometry(DS_ParticlesObj& object) {
    const auto S = static_cast<uint32_t>(SegmentCount(tree_));
    const auto E = static_cast<uint32_t>(2 * BoltCount(tree_));
    // A bolt's core has one quad per segment plus two end pieces, its glow one per segment, and
    // its caps two. A bolt of 16 points with a branch of 8 has S = 22 and E = 4, so 26, 22 and 4
    // quads. These counts must match what Writer emits.
    if (!object.EnsureBlock(kCoreBlock, S + E) || !object.EnsureBlock(kGlowBlock, S) ||
        !object.EnsureBlock(kCapBlock, E)) {
        // If one block cannot be had, all three are emptied, so no partial bolt is drawn.
        for (size_t b = 0; b < 3; ++b) object.EnsureBlock(b, 0);
        return;
    }
    if (S == 0) return;
    DX_V::PCT* core = object.LockBlock(kCoreBlock);
    DX_V::PCT* glow = object.LockBlock(kGlowBlock);
    DX_V::PCT* caps = object.LockBlock(kCapBlock);
    if (core && glow && caps) {
        const TextureSet* picture = PictureSet(0);
        const float r = picture && picture->width > 0 ? static_cast<float>(picture->height) / picture->width : 1.0f;
        Writer writer{*this, strip_, core, glow, caps, static_cast<float>(coreWidth_.Value()),
                      static_cast<float>(glowWidth_.Value()), r};
        writer.Bolt(tree_);
    } else {
        for (size_t b = 0; b < 3; ++b) object.EnsureBlock(b, 0);
    }
    for (size_t b = 0; b < 3; ++b) object.UnlockBlock(b);
}

void DS_LightningGN::Build(DS_ParticlesObj& object) {
    DS_TexParticleGenerator::Build(object);
    Strike();
    RestoreDeviceObjects(object);
    for (size_t b = 0; b < 3; ++b) object.EnsureBlock(b, 1);
    WriteGeometry(object);
}

// Fetches the target kept under this generator's key and recreates it when its size differs from
// the back buffer's. Without a manager or device the earlier target stays set.
void DS_LightningGN::RestoreDeviceObjects(DS_ParticlesObj&) {
    DS_DocResManager* manager = CurrentResManager();
    IDirect3DDevice9* device = CurrentDevice();
    if (!manager || !device) return;
    RenderTargetPair* target = manager->RenderTargetPairFor(Key());
    UINT width = 0, height = 0;
    if (target && BackBufferSize(device, width, height) && (target->Width() != width || target->Height() != height))
        target->Create(width, height);
    SetRenderTarget(target);
}

void DS_LightningGN::ResetTimeline() {
    DS_StringGenerator::ResetTimeline();
    elapsedMs_ = 0.0f;
    lastLocalTime_ = 0.0f;
}

void DS_LightningGN::Update(float t, DS_ParticlesObj& object) {
    elapsedMs_ += (t - lastLocalTime_) * 1000.0f;
    lastLocalTime_ = t;
    // One strike falls each time the timeline leaves the invisible state. If no update sees that
    // state, struck_ stays set and the old bolt is kept.
    if (Timeline().VisibilityState() == VisibilityKind::Invisible) {
        struck_ = false;
    } else if (!struck_) {
        Strike();
        elapsedMs_ = 0.0f;
        struck_ = true;
    }
    WriteGeometry(object);
}

void DS_LightningGN::Render(DS_ABRender& layer, DS_ParticlesObj& object) {
    Effect* effect = GeneratorEffect();
    RenderTargetPair* target = RenderTarget();
    const DS_SimpleMesh<DX_V::XYZUV>* picture = layer.GetPictureMesh();
    IDirect3DDevice9* device = layer.RenderDevice();
    if (!effect || !target || !target->Current() || !picture || !device) {
        // Without its effect or target the bolt is still drawn, glow under core, directly.
        DrawBlock(layer, object, kGlowBlock, PictureFrame(1), nullptr);
        DrawBlock(layer, object, kCapBlock, PictureFrame(2), nullptr);
        DrawBlock(layer, object, kCoreBlock, PictureFrame(0), nullptr);
        return;
    }
    // One pass into the target: its blocks with their pictures, the brightest value winning.
    const auto intoTarget = [&](std::initializer_list<std::pair<size_t, size_t>> blocks) {
        effect->SetTechnique("BlendMask_Max");
        // Returning before PushSurface keeps the push and pop paired when the target cannot be
        // drawn to.
        if (!target->BeginDrawing()) return;
        layer.PushSurface(*target, 3);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        for (const auto& [block, pictureIndex] : blocks) {
            effect->SetTexture("Texture1", PictureFrame(pictureIndex));
            DrawBlock(layer, object, block, PictureFrame(pictureIndex), effect);
        }
        target->EndDrawing();
        layer.PopSurface();
    };
    // The same target serves twice: glow and caps must be laid over the scene before the core pass
    // clears it.
    intoTarget({{kGlowBlock, 1}, {kCapBlock, 2}});
    switch (BlendMode().Value()) {
    case 1:
    case 2:
        // These two techniques take the scene as Texture1 and the bolt as Texture2; the other
        // modes take the bolt as Texture1.
        effect->SetTechnique(BlendMode().Value() == 1 ? "Blend_ScreenTex" : "Blend_ColorDodgeTex");
        effect->SetTexture("Texture1", layer.GetSceneTexture());
        effect->SetTexture("Texture2", target->Current());
        break;
    case 3:
        effect->SetTechnique("Blend_SumTex");
        effect->SetTexture("Texture1", target->Current());
        break;
    default:
        effect->SetTechnique("CommonTex");
        effect->SetTexture("Texture1", target->Current());
        break;
    }
    layer.DrawWithEffect(*picture, *effect);
    // The core goes on top of the glow with the plain technique, whatever blend mode is chosen.
    intoTarget({{kCoreBlock, 0}});
    effect->SetTechnique("CommonTex");
    effect->SetTexture("Texture1", target->Current());
    layer.DrawWithEffect(*picture, *effect);
}
