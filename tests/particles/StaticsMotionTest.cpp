// The placing, swaying, flickering and arc rules of the static objects, glows, explosions and
// texts, as tables with a fixed random sequence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "particles/ExplosionConstructor.h"
#include "particles/GlowEffectCtrl.h"
#include "particles/StaticObjects.h"
#include "particles/StaticTextConstructor.h"
#include "scene/LayerMetrics.h"

namespace {

// Serves to turn degrees into radians and as the sway's phase, where half of it gives the full
// deflection.
constexpr float kPi = 3.1415927f;

// The layer metrics are global and reached by reference, so each test sets its own picture size
// and puts the earlier values back for whatever runs next.
class StaticsMotion : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = CurrentLayerMetrics();
        // The expected default places further down follow from 800 x 600, such as the centre at
        // (400, 300).
        CurrentLayerMetrics().pictureWidth = 800;
        CurrentLayerMetrics().pictureHeight = 600;
        std::srand(31);
    }
    void TearDown() override { CurrentLayerMetrics() = saved_; }
    LayerMetrics saved_;
};

// A sprite twice as high as wide, 100 pixels at its longer side: a two-frame strip doubles the
// picture's aspect (1 without a resource manager).
void MakeTall(DS_StatObjConstructor& object) {
    // The longer side becomes 100 and the other 50, which gives the half sizes 25 and 50 the tests
    // expect.
    object.SpriteSize().Set(100);
    object.SetStrip(2, 0.0f, true);
}

TEST_F(StaticsMotion, AStaticObjectsPlacementIsTheBoundingBoxOfItsTurnedPicture) {
    // The edges are the centre (400, 300) plus or minus the turned half sizes. At 90 degrees the
    // halves swap: 400 ± 50 across and 300 ± 25 down.
    const struct {
        unsigned int rotation;
        int left, right, top, bottom;
    } cases[] = {
        {0, 375, 425, 250, 350},
        {90, 350, 450, 275, 325},
        {180, 375, 425, 250, 350},
        {270, 350, 450, 275, 325},
        // 45 degrees: 25·√½ + 50·√½ = 53.03 on each side
        {45, 346, 453, 246, 353},
    };
    for (const auto& c : cases) {
        DS_StatObjConstructor object;
        MakeTall(object);
        object.Placement().extraX.Set(400);
        object.Placement().extraY.Set(300);
        object.Rotation().Set(c.rotation);
        DS_Particle p;
        // Constructing the particle also writes the bounding box into the object's Placement, so
        // the edges may be read only after it.
        p.Construct(object);
        EXPECT_EQ(p.centre, D3DXVECTOR3(400.0f, 300.0f, 0.0f));
        // The half sizes stay those of the unturned picture; the rotation shows only in the
        // bounding box.
        EXPECT_EQ(p.halfWidth, 25.0f);
        EXPECT_EQ(p.halfHeight, 50.0f);
        // The edges lose their fraction instead of being rounded: at 45 degrees 400 - 53.03 =
        // 346.97 gives 346, and 453.03 gives 453.
        EXPECT_EQ(object.Placement().left.Value(), c.left) << c.rotation;
        EXPECT_EQ(object.Placement().right.Value(), c.right) << c.rotation;
        EXPECT_EQ(object.Placement().top.Value(), c.top) << c.rotation;
        EXPECT_EQ(object.Placement().bottom.Value(), c.bottom) << c.rotation;
        EXPECT_TRUE(object.ContainsPoint(400.0f, 300.0f));
        EXPECT_FALSE(object.ContainsPoint(static_cast<float>(c.right + 2), 300.0f));
        // The quad agrees with the whole-numbered Placement, so at 45 degrees its left edge is 346
        // and not 346.97.
        const ScreenQuad quad = object.GetAreaQuad();
        EXPECT_EQ(quad.Left(), static_cast<float>(c.left));
        EXPECT_EQ(quad.Bottom(), static_cast<float>(c.bottom));
    }
}

TEST_F(StaticsMotion, AFlowerShearsByTheTangentOfItsSwayAngleAndKeepsItsFoot) {
    // The shear is the tangent of amplitude times sin(time), in degrees: 10 · sin(π/6) = 5
    // degrees, and tan 5° = 0.0875. A negative time leans the other way.
    const struct {
        float amplitude, time, shear;
    } cases[] = {
        {0.0f, 1.0f, 0.0f},
        {1.5f, 0.0f, 0.0f},
        {1.5f, kPi / 2, 0.0261859f},   // tan 1.5°
        {1.5f, -kPi / 2, -0.0261859f},
        {10.0f, kPi / 6, 0.0874887f},  // tan 5°
    };
    for (const auto& c : cases) EXPECT_NEAR(DS_FlowerConstructor::Shear(c.amplitude, c.time), c.shear, 1e-5f);

    DS_FlowerConstructor flower;
    MakeTall(flower);
    flower.Placement().extraX.Set(400);
    flower.Placement().extraY.Set(300);
    DS_Particle p;
    p.Construct(flower);
    float widest = 0.0f;
    for (int frame = 1; frame <= 100; ++frame) {
        // The time passed in is the absolute one, here 0.1 to 10 s, so the frames cover enough of
        // the swing to come near its peak.
        flower.TimeStep(0.1f * static_cast<float>(frame));
        flower.UpdateParticle(p);
        // The foot (the edge on the up vector's side) stays; the top swings.
        const D3DXVECTOR3 foot = p.centre + p.up * p.halfHeight;
        // Screen y grows downwards and the up vector points along it, so subtracting it leads to
        // the top edge.
        const D3DXVECTOR3 top = p.centre - p.up * p.halfHeight;
        // The foot stays at 300 + 50 = 350. As the up vector leans, the centre has to shift along
        // with it, or the foot would swing too.
        EXPECT_NEAR(foot.x, 400.0f, 1e-3f);
        EXPECT_NEAR(foot.y, 350.0f, 1e-3f);
        widest = std::max(widest, std::fabs(top.x - 400.0f));
    }
    // The top moves by the shear times the full height: tan 1.5° · 100 is about 2.62 pixels.
    EXPECT_LE(widest, std::tan(1.5f * kPi / 180.0f) * 100.0f + 1e-3f);
    // The lower limit of about 2.36 pixels fails a flower that stands still, which the checks
    // above would let pass.
    EXPECT_GT(widest, 0.9f * std::tan(1.5f * kPi / 180.0f) * 100.0f) << "it does sway";
}

TEST_F(StaticsMotion, ADischargeNeverShowsTheSameStripFrameTwiceInARow) {
    for (uint32_t frames : {1u, 2u, 4u, 7u}) {
        DS_DischargeConstructor discharge;
        discharge.SetStrip(frames, 10.0f, true);
        std::set<uint32_t> seen;
        uint32_t frame = 0;
        for (int step = 0; step < 300; ++step) {
            // The previous result goes back in as the current frame, as the rule is about two
            // frames in a row.
            const uint32_t next = discharge.NextStripFrame(frame);
            ASSERT_LT(next, frames);
            if (frames > 1) {
                ASSERT_NE(next, frame);
            } else {
                // With a single frame there is no other to choose, so 0 has to repeat.
                ASSERT_EQ(next, 0u);
            }
            seen.insert(next);
            frame = next;
        }
        // Every frame must turn up within the 300 steps. With two frames the rule forces a strict
        // alternation.
        EXPECT_EQ(seen.size(), frames);
    }
}

TEST_F(StaticsMotion, AnArcWithoutJitterIsEvenlyCutAlongTheStraightLine) {
    std::vector<ArcSegment> arc;
    DS_DischargeFXConstructor::MakeArc(arc, 4, D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(400.0f, 0.0f, 0.0f), 0.0f);
    ASSERT_EQ(arc.size(), 4u);
    // Four pieces of 100 pixels each, so the centres lie at 50 and then every 100.
    const float centres[] = {50.0f, 150.0f, 250.0f, 350.0f};
    for (size_t e = 0; e < 4; ++e) {
        EXPECT_NEAR(arc[e].centre.x, centres[e], 1e-3f);
        EXPECT_NEAR(arc[e].centre.y, 0.0f, 1e-3f);
        EXPECT_NEAR(arc[e].length, 100.0f, 1e-3f);
        EXPECT_EQ(arc[e].direction, D3DXVECTOR3(1.0f, 0.0f, 0.0f));
        // The normal is the line's direction turned by a right angle: (x, y) becomes (y, -x),
        // which points up on the screen.
        EXPECT_EQ(arc[e].normal, D3DXVECTOR3(0.0f, -1.0f, 0.0f));
    }
}

TEST_F(StaticsMotion, AJaggedArcBendsByItsRandomSequenceAndEndsExactlyAtItsEnd) {
    const D3DXVECTOR3 start(100.0f, 200.0f, 0.0f), end(500.0f, 260.0f, 0.0f);
    constexpr float J = 0.5f;
    std::srand(3);
    // Draws the first two numbers of the seed in advance. The generator is then seeded again, so
    // MakeArc starts from these same two.
    const float r1 = static_cast<float>(std::rand()), r2 = static_cast<float>(std::rand());
    std::srand(3);
    std::vector<ArcSegment> arc;
    DS_DischargeFXConstructor::MakeArc(arc, 8, start, end, J);
    ASSERT_EQ(arc.size(), 8u);

    // The first bend from the first two random numbers.
    const D3DXVECTOR3 v = end - start;
    // Maps 0 to 32767 evenly onto -J to J: with J = 0.5, 0 gives -0.5 and 32767 gives 0.5.
    const float t = -J + r1 / 32767.0f * 2.0f * J, w = -J + r2 / 32767.0f * 2.0f * J;
    // Each component is bent by a share of the other one. For v = (400, 60) and both shares at 0.5
    // the direction is (430, 260) before it is normalised.
    D3DXVECTOR3 dir(v.x + t * v.y, v.y + w * v.x, 0.0f);
    const float dirLength = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    dir = D3DXVECTOR3(dir.x / dirLength, dir.y / dirLength, 0.0f);
    // The bend changes only the direction; the first segment's length is still an eighth of the
    // straight distance, about 50.6.
    const float k = std::sqrt(v.x * v.x + v.y * v.y) / 8.0f;
    EXPECT_NEAR(arc[0].length, k, 1e-3f);
    EXPECT_NEAR(arc[0].direction.x, dir.x, 1e-5f);
    EXPECT_NEAR(arc[0].direction.y, dir.y, 1e-5f);
    EXPECT_NEAR(arc[0].centre.x, start.x + dir.x * k * 0.5f, 1e-3f);
    EXPECT_NEAR(arc[0].centre.y, start.y + dir.y * k * 0.5f, 1e-3f);

    // Segments join end to end; every normal is the line's own; the last ends at the end.
    for (size_t e = 0; e < arc.size(); ++e) {
        // A segment stores its centre, direction and length, so its two ends lie half a length to
        // either side.
        const D3DXVECTOR3 tail = arc[e].centre - arc[e].direction * (arc[e].length * 0.5f);
        const D3DXVECTOR3 head = arc[e].centre + arc[e].direction * (arc[e].length * 0.5f);
        if (e == 0) {
            EXPECT_NEAR(tail.x, start.x, 1e-3f);
            EXPECT_NEAR(tail.y, start.y, 1e-3f);
        } else {
            // The tolerance is wider here because rounding errors add up from one joint to the
            // next.
            const D3DXVECTOR3 before = arc[e - 1].centre + arc[e - 1].direction * (arc[e - 1].length * 0.5f);
            EXPECT_NEAR(tail.x, before.x, 1e-2f);
            EXPECT_NEAR(tail.y, before.y, 1e-2f);
        }
        if (e + 1 == arc.size()) {
            // Whatever the bends before it, the last segment has to close the gap to the end
            // point.
            EXPECT_NEAR(head.x, end.x, 1e-2f);
            EXPECT_NEAR(head.y, end.y, 1e-2f);
        }
        // A zero dot product with v: the normal stands on the line from start to end, not on the
        // bent segment's own direction.
        EXPECT_NEAR(arc[e].normal.x * v.x + arc[e].normal.y * v.y, 0.0f, 1e-3f);
    }
}

TEST_F(StaticsMotion, OnlyTheArcsEndSegmentsShowTheRoundedEnds) {
    DS_DischargeFXConstructor arc;
    arc.Count().Set(8);
    arc.Jitter().Set(0);
    arc.Start().Set(D3DXVECTOR3(0.0f, 100.0f, 0.0f));
    arc.End().Set(D3DXVECTOR3(800.0f, 100.0f, 0.0f));
    std::vector<DS_Particle> particles(8);
    // Constructing the particles also gives the arc its path segments, so this comes before the
    // first frame.
    for (DS_Particle& p : particles) p.Construct(arc);
    arc.TimeStep(0.0f);
    arc.PerFrame(nullptr);
    // UpdateParticle receives no index. The particles are updated in the order of their
    // construction, and the checks below take the k-th one for the k-th segment.
    for (DS_Particle& p : particles) arc.UpdateParticle(p);
    for (size_t k = 0; k < particles.size(); ++k) {
        const DS_Particle& p = particles[k];
        // Inner segments show only the stretch from 0.195 to 0.805, so the rounded caps at the
        // picture's edges appear at the two outer ends alone.
        EXPECT_FLOAT_EQ(p.uLeft, k == 0 ? 0.0f : 0.195f) << k;
        EXPECT_FLOAT_EQ(p.uRight, k == 7 ? 1.0f : 0.805f) << k;
        EXPECT_NEAR(p.halfWidth, 50.0f, 1e-3f);
        EXPECT_EQ(p.halfHeight, 25.0f);
        EXPECT_NEAR(p.centre.x, 50.0f + 100.0f * static_cast<float>(k), 1e-2f);
        // Each shows one half of the picture, either way up.
        EXPECT_EQ(std::fabs(p.vBottom - p.vTop), 0.5f);
        // The half shown is 0 to 0.5 or 0.5 to 1, and swapped ends mean it is mirrored. Hence the
        // absolute height and the smaller of the two edges.
        EXPECT_TRUE(std::min(p.vTop, p.vBottom) == 0.0f || std::min(p.vTop, p.vBottom) == 0.5f);
    }
}

TEST_F(StaticsMotion, AnArcChangesItsPathTenTimesASimulationSecond) {
    DS_DischargeFXConstructor arc;
    arc.Count().Set(3);
    arc.Start().Set(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    arc.End().Set(D3DXVECTOR3(300.0f, 0.0f, 0.0f));
    std::vector<DS_Particle> particles(3);
    for (DS_Particle& p : particles) p.Construct(arc);
    // A change is due once 0.1 s have passed since the last one. 0.15 brings one, 0.2 comes only
    // 0.05 later and brings none, and 0.3 is 0.15 later and brings the next.
    const struct {
        float t;
        bool newArc;
    } frames[] = {{0.05f, false}, {0.08f, false}, {0.15f, true}, {0.2f, false}, {0.3f, true}};
    for (const auto& f : frames) {
        arc.TimeStep(f.t);
        // Has to be a copy taken before PerFrame, because that call replaces the current path.
        const std::vector<ArcSegment> before = arc.CurrentArc();
        arc.PerFrame(nullptr);
        EXPECT_EQ(arc.NewArc(), f.newArc) << f.t;
        if (f.newArc) {
            EXPECT_EQ(arc.PreviousArc()[1].centre, before[1].centre) << "the old path becomes the previous one";
            // The wait restarts at the time of the change itself, which is why 0.2 in the table
            // brings no new arc.
            EXPECT_FLOAT_EQ(arc.LastArcChange(), arc.SimulationTime());
        }
    }
}

TEST_F(StaticsMotion, AGlowsBlendColourFadesWithItsObject) {
    // The colour is a COLORREF with red in the lowest byte, so 0xFF9900 has red 0, green 0x99 and
    // blue 0xFF. Only alpha takes fade times strength, as in 0.25 · 0.5 = 0.125.
    const struct {
        unsigned long colour;
        float fade, strength;
        float r, g, b, a;
    } cases[] = {
        {0xFF9900, 0.0f, 1.0f, 0.0f, 0x99 / 255.0f, 1.0f, 0.0f},
        {0xFF9900, 1.0f, 1.0f, 0.0f, 0x99 / 255.0f, 1.0f, 1.0f},
        {0x0000FF, 0.5f, 2.0f, 1.0f, 0.0f, 0.0f, 1.0f},
        {0x336699, 0.25f, 0.5f, 0x99 / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f, 0.125f},
    };
    for (const auto& c : cases) {
        const auto colour = DS_GlowEffectCtrl::BlendColour(c.colour, c.fade, c.strength);
        EXPECT_FLOAT_EQ(colour[0], c.r);
        EXPECT_FLOAT_EQ(colour[1], c.g);
        EXPECT_FLOAT_EQ(colour[2], c.b);
        EXPECT_FLOAT_EQ(colour[3], c.a);
    }
}

TEST_F(StaticsMotion, AnExplosionRepeatsItsNoiseOffsetsOnEveryRunUnlessItVaries) {
    // Takes four steps and stores both components of each offset, eight values in all.
    // NoiseOffsetStep has to come first, since it prepares the offset that is read.
    const auto offsets = [](DS_ExplosionConstructor& explosion) {
        std::vector<float> values;
        for (int i = 0; i < 4; ++i) {
            explosion.NoiseOffsetStep();
            values.push_back(explosion.NextOffset()[0]);
            values.push_back(explosion.NextOffset()[1]);
        }
        return values;
    };
    DS_ExplosionConstructor first;
    first.Seed().Set(77);
    const std::vector<float> run = offsets(first);
    // Sets the step count back to 0, from where the same seed must yield the same offsets again.
    first.ResetTimeline();
    EXPECT_EQ(first.StepsTaken(), 0u);
    std::srand(12345);  // whatever happened to the generator in between
    EXPECT_EQ(offsets(first), run) << "after a restart";
    DS_ExplosionConstructor second;
    second.Seed().Set(77);
    EXPECT_EQ(offsets(second), run) << "another run";
    // Moves in twos, so the first component of each step is compared with that of the step before.
    for (size_t i = 2; i < run.size(); i += 2) EXPECT_NE(run[i], run[i - 2]) << "the offsets move on";
    DS_ExplosionConstructor other;
    other.Seed().Set(78);
    EXPECT_NE(offsets(other), run);
    DS_ExplosionConstructor varying;
    varying.Seed().Set(77);
    // With variation on, the same seed 77 no longer gives the same sequence.
    varying.Variation().Set(1);
    std::srand(999);
    EXPECT_NE(offsets(varying), run);
    for (float v : run) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
    // The offsets are the platform generator's numbers for the seed...
    std::srand(77);
    // The two components of the first step are the seed's first two numbers, in that order, scaled
    // to 0 to 1.
    EXPECT_FLOAT_EQ(run[0], static_cast<float>(std::rand()) / 32767.0f);
    EXPECT_FLOAT_EQ(run[1], static_cast<float>(std::rand()) / 32767.0f);
    // ...yet replaying them leaves every other object's sequence where it was.
    std::srand(5);
    const int expected = std::rand();
    std::srand(5);
    // Created after the seeding, so neither the construction nor the four steps may use up a
    // number of the shared sequence. Otherwise the final rand would return a later one.
    DS_ExplosionConstructor replay;
    replay.Seed().Set(77);
    offsets(replay);
    EXPECT_EQ(std::rand(), expected);
}

TEST_F(StaticsMotion, NewObjectsTakeTheirPlaceDefaultsOnceAndStoredOnesKeepTheirs) {
    DS_StaticTextConstructor placedText;
    placedText.Position().Set(D3DXVECTOR3(10.0f, 20.0f, 0.0f));
    placedText.PrepareEffect();
    EXPECT_EQ(placedText.Position().Value(), D3DXVECTOR3(10.0f, 20.0f, 0.0f)) << "tag 1: stored place kept";
    DS_StaticTextConstructor newText;
    // The lowest part of the tag tells whether the defaults were taken. PrepareEffect turns 0x100
    // into 0x101 and leaves the higher part alone.
    newText.SetTag(0x100);
    newText.Position().Set(D3DXVECTOR3(10.0f, 20.0f, 0.0f));
    newText.PrepareEffect();
    // The default place is the centre of the 800 x 600 picture and overwrites the place set just
    // before.
    EXPECT_EQ(newText.Position().Value(), D3DXVECTOR3(400.0f, 300.0f, 0.0f));
    EXPECT_EQ(newText.Tag(), 0x101);
    newText.Position().Set(D3DXVECTOR3(1.0f, 2.0f, 0.0f));
    newText.PrepareEffect();
    EXPECT_EQ(newText.Position().Value(), D3DXVECTOR3(1.0f, 2.0f, 0.0f)) << "only once";

    DS_DischargeFXConstructor arc;
    arc.SetTag(0);
    arc.PrepareEffect();
    // The arc's default runs between points 100 pixels in from opposite corners: 800 - 100 = 700
    // and 600 - 100 = 500.
    EXPECT_EQ(arc.Start().Value(), D3DXVECTOR3(100.0f, 100.0f, 0.0f));
    EXPECT_EQ(arc.End().Value(), D3DXVECTOR3(700.0f, 500.0f, 0.0f));
}

TEST_F(StaticsMotion, AnArcFollowsItsCountAndAHugeCountAllocatesNoPath) {
    DS_DischargeFXConstructor arc;
    arc.Count().Set(3);
    std::vector<DS_Particle> particles(3);
    for (DS_Particle& p : particles) p.Construct(arc);
    EXPECT_EQ(arc.CurrentArc().size(), 3u);
    arc.Count().Set(6);
    particles.resize(6);
    // Only the three added particles are constructed. That alone must lengthen both paths to 6, as
    // no frame has run yet.
    for (size_t k = 3; k < 6; ++k) particles[k].Construct(arc);
    EXPECT_EQ(arc.CurrentArc().size(), 6u);
    EXPECT_EQ(arc.PreviousArc().size(), 6u);
    // A damaged count for which no particles are made: the paths keep their length.
    arc.Count().Set(0xFFFFFFF0u);
    // One second is well past the change interval, so PerFrame has to build a new arc while the
    // count is huge. It works with the 6 segments at hand instead of allocating by the count.
    arc.TimeStep(1.0f);
    arc.PerFrame(nullptr);
    EXPECT_TRUE(arc.NewArc());
    EXPECT_EQ(arc.CurrentArc().size(), 6u);
}

TEST_F(StaticsMotion, AStaticTextsFormatFollowsItsAlignments) {
    // Horizontal 1 and 2 give DT_CENTER (1) and DT_RIGHT (2), vertical 1 and 2 give DT_VCENTER (4)
    // and DT_BOTTOM (8), so {1, 2} is 1 + 8 = 9. A value outside 0 to 2 adds nothing for its own
    // axis and leaves the other one in force.
    const struct {
        int horizontal, vertical;
        DWORD format;
    } cases[] = {
        {0, 0, 0},
        {1, 2, 9},
        {1, 2, DT_CENTER | DT_BOTTOM},
        {2, 1, DT_RIGHT | DT_VCENTER},
        {3, 3, 0},
        {-1, 1, DT_VCENTER},
        {2, 0, DT_RIGHT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DS_StaticTextConstructor::FormatFor(c.horizontal, c.vertical), c.format)
            << c.horizontal << ", " << c.vertical;
    }
}

TEST_F(StaticsMotion, AStaticTextsSpriteCoversItsBoxCentredOnThePosition) {
    DS_StaticTextConstructor text;
    text.Position().Set(D3DXVECTOR3(400.0f, 300.0f, 0.0f));
    text.BoxWidth().Set(300);
    text.BoxHeight().Set(100);
    DS_Particle p;
    p.Construct(text);
    text.UpdateParticle(p);
    // The up vector points towards larger y, so the top left corner is found by subtracting both
    // axes.
    const D3DXVECTOR3 topLeft = p.centre - p.right * p.halfWidth - p.up * p.halfHeight;
    const D3DXVECTOR3 bottomRight = p.centre + p.right * p.halfWidth + p.up * p.halfHeight;
    // 400 - 150 and 300 - 50. Sprite edges on whole pixels let the text's box map onto the screen
    // without a shift.
    EXPECT_EQ(topLeft, D3DXVECTOR3(250.0f, 250.0f, 0.0f));
    EXPECT_EQ(bottomRight, D3DXVECTOR3(550.0f, 350.0f, 0.0f));
}

}  // namespace
