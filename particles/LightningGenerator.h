#pragma once
#include <windows.h>
#include <d3dx9math.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "params/ScaledParams.h"
#include "particles/ParticlesObj.h"
#include "particles/StringGenerator.h"
#include "scene/AnimationState.h"

// One point of a bolt; the branch that leaves from it (usually empty) is a bolt of its own.
struct BoltPoint {
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    float width = 0.0f;      // width factor
    float parameter = 0.0f;  // 0 at the main bolt's start, rising towards its end
    std::vector<BoltPoint> branch;
};
using Bolt = std::vector<BoltPoint>;

// Where a branch grows: the point index (chosen while its bolt is made) and the slot of the
// level above whose branch it grows on.
struct BranchSlot {
    uint32_t index = 0;
    uint32_t parent = 0;
};

// Lightning bolts from the start point to the end point: a jagged main bolt made by midpoint
// displacement, with up to three levels of branches, drawn as a glow (second colour, pictures
// 1 and 2) composed over the picture and a bright core (first colour, picture 0). A new set of
// bolts strikes each time the object becomes visible; with the variation flag clear every
// strike is the same (rand() is seeded with the seed).
//
// Stream form, "DS_LightningGN" version 2: core width, passes, jaggedness, seed, branch
// length, branch angle, taper, branches, second- and third-level branches (unsigned values;
// version 1 then holds seven timing values whose first five become the timeline), flicker,
// glow width, variation flag, then the "DS_StringGenerator" section.
class DS_LightningGN : public DS_StringGenerator {
public:
    static constexpr const wchar_t* kClassName = L"DS_LightningGN";
    static constexpr int32_t kCurrentVersion = 2;
    static constexpr int32_t kCorePictureId = 232;
    static constexpr int32_t kGlowPictureId = 233;
    static constexpr int32_t kCapPictureId = 234;
    static constexpr int32_t kEffectId = 237;
    // Blocks: 0 core quads and caps, 1 glow quads, 2 glow caps.
    static constexpr size_t kCoreBlock = 0, kGlowBlock = 1, kCapBlock = 2;
    // Points of one bolt at most: passes beyond this are not made (2^(g+1) points).
    static constexpr int kMaxPasses = 10;
    // Branch slots of one level at most.
    static constexpr uint32_t kMaxBranches = 64;

    DS_LightningGN();
    DS_LightningGN(const DS_LightningGN& other);
    ~DS_LightningGN() override;

    template <class V>
    void BoltFields(V& v) {
        v(L"CoreWidth", coreWidth_);
        v(L"Passes", passes_);
        v(L"Jaggedness", jaggedness_);
        v(L"Seed", seed_);
        v(L"BranchLength", branchLength_);
        v(L"BranchAngle", branchAngle_);
        v(L"Taper", taper_);
        v(L"Branches", branches_);
        v(L"SecondBranches", secondBranches_);
        v(L"ThirdBranches", thirdBranches_);
    }
    template <class V>
    void LookFields(V& v) {
        v(L"Flicker", flicker_);
        v(L"GlowWidth", glowWidth_);
        v(L"Variation", variation_);
        v.Section(static_cast<DS_StringGenerator&>(*this));
    }
    template <class V>
    void Fields(V& v) {
        BoltFields(v);
        LookFields(v);
    }
    // Version 1 carries the timing values between the two groups.
    void ReadBody(DS_IOF_Virtual& stream, int32_t version);
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    // Pictures and effect, a strike, the render target at the back buffer's size, three blocks.
    void Build(DS_ParticlesObj& object) override;
    // Time, a new strike when the object shows again, the geometry.
    void Update(float t, DS_ParticlesObj& object) override;
    void Render(DS_ABRender& layer, DS_ParticlesObj& object) override;
    // The timeline starts over: so does the bolts' clock.
    void ResetTimeline() override;
    void RestoreDeviceObjects(DS_ParticlesObj& object) override;

    // A new set of bolts.
    void Strike();
    // The bolt from start to end into `bolt` with g passes, width factor h and the branches
    // of the slots of level `level` that grow on slot `parent` of the level above (every slot
    // of the first level); its parameters run from the start's up to endValue.
    void Generate(const D3DXVECTOR3& start, const D3DXVECTOR3& end, Bolt& bolt, int g, float h, size_t level,
                  uint32_t parent, float endValue);
    // The branch slots of a strike, level by level (rand() already seeded).
    void MakeSlots();
    // The branches of `bolt` (at depth `depth`, 0 for the main bolt) go back to the spare
    // room, with theirs; the bolt is left empty.
    void GiveBackBranches(Bolt& bolt, size_t depth);
    // Enough spare room for the branches the slots can grow with `passes` passes of the main bolt.
    void PrepareBranchRoom(int passes);
    // How bright a point with parameter x is now.
    float Brightness(float x) const;
    // Rewrites the three blocks from the bolt tree.
    void WriteGeometry(DS_ParticlesObj& object);

    // Segments (points − 1 of every bolt) and bolts of a tree.
    static size_t SegmentCount(const Bolt& bolt);
    static size_t BoltCount(const Bolt& bolt);
    // Points of a tree, branches included.
    static size_t PointCount(const Bolt& bolt);

    const Bolt& Tree() const { return tree_; }
    float Elapsed() const { return elapsedMs_; }
    float LastLocalTime() const { return lastLocalTime_; }
    bool Struck() const { return struck_; }

    MediaParamT<unsigned int>& CoreWidth() { return coreWidth_; }
    MediaParamT<unsigned int>& Passes() { return passes_; }
    UINTSclaleTo<float>& Jaggedness() { return jaggedness_; }
    MediaParamT<unsigned int>& Seed() { return seed_; }
    UINTSclaleTo<float>& BranchLength() { return branchLength_; }
    UINTSclaleTo<float>& BranchAngle() { return branchAngle_; }
    UINTSclaleTo<float>& Taper() { return taper_; }
    MediaParamT<unsigned int>& Branches() { return branches_; }
    MediaParamT<unsigned int>& SecondBranches() { return secondBranches_; }
    MediaParamT<unsigned int>& ThirdBranches() { return thirdBranches_; }
    UINTSclaleTo<float>& Flicker() { return flicker_; }
    MediaParamT<unsigned int>& GlowWidth() { return glowWidth_; }
    MediaParamT<int>& Variation() { return variation_; }

private:
    // The strips and caps of one bolt and, after each point, of the branch that leaves there.
    struct Writer;

    MediaParamT<unsigned int> coreWidth_{0};
    MediaParamT<unsigned int> passes_{0};
    UINTSclaleTo<float> jaggedness_{0, 0.004f};
    MediaParamT<unsigned int> seed_{0};
    UINTSclaleTo<float> branchLength_{0, 0.01f};
    UINTSclaleTo<float> branchAngle_{0, 0.015707964f};
    UINTSclaleTo<float> taper_{0, -0.01f, 1.0f};
    MediaParamT<unsigned int> branches_{0};
    MediaParamT<unsigned int> secondBranches_{0};
    MediaParamT<unsigned int> thirdBranches_{0};
    UINTSclaleTo<float> flicker_{0, 0.01f};
    MediaParamT<unsigned int> glowWidth_{0};
    MediaParamT<int> variation_{0};
    Bolt tree_;
    // Branch slots of the three levels and how many of each are in use.
    std::array<std::array<BranchSlot, kMaxBranches>, 3> slots_{};
    std::array<uint32_t, 3> slotCounts_{};
    // The room of branches not in use, by depth (first-level branches first): a strike gives
    // its branches back and the next one takes them again, so that strikes after the first
    // take nothing from the heap.
    std::array<std::vector<Bolt>, 3> spareBranches_;
    // Room reused by every strike and frame: the points of a bolt's passes, and a strip.
    std::vector<D3DXVECTOR3> points_, nextPoints_;
    std::vector<StripPoint> strip_;
    float elapsedMs_ = 0.0f;
    float lastLocalTime_ = 0.0f;
    bool struck_ = false;
};
