// Fish, birds and ghosts: their stored forms (every version, and records written out field by
// field), wandering, turning at the sides, bouncing at the top and bottom, brisk birds and
// ghosts that reappear elsewhere and follow the fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "document/ClassHeader.h"
#include "document/ReaderRegistry.h"
#include "document/StreamWriter.h"
#include "particles/BirdConstructor.h"
#include "particles/FishConstructor.h"
#include "particles/GhostConstructor.h"
#include "scene/LayerMetrics.h"
#include "tests/support/RoundTrip.h"

namespace {

class SwimmersOnPicture : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = CurrentLayerMetrics();
        CurrentLayerMetrics().pictureWidth = 1000;
        CurrentLayerMetrics().pictureHeight = 500;
        std::srand(21);
    }
    void TearDown() override { CurrentLayerMetrics() = saved_; }

    // A particle of `system` (sprite 20 × 20 without a picture) put at (x, y) with velocity
    // (vx, vy), facing its way.
    static DS_Particle Swimmer(DS_FishConstructor& system, float x, float y, float vx, float vy) {
        DS_Particle p{};
        p.Construct(system);
        p.centre = D3DXVECTOR3(x, y, 0.0f);
        DS_FishConstructor::VelocityX(p) = vx;
        DS_FishConstructor::VelocityY(p) = vy;
        p.halfWidth = vx < 0.0f ? -10.0f : 10.0f;
        p.halfHeight = 10.0f;
        return p;
    }
    LayerMetrics saved_;
};

using SwimmerStorage = SwimmersOnPicture;
using SwimmerMotion = SwimmersOnPicture;

template <class T>
std::unique_ptr<T> ReadAs(const gwtest::Bytes& bytes) {
    std::unique_ptr<DS_ABObj_Constructor> read;
    EXPECT_TRUE(gwtest::ReadExactly(bytes, [](DS_IOF_Virtual& s) { return ReadConstructor(s); }, read));
    auto* typed = dynamic_cast<T*>(read.get());
    if (!typed) return nullptr;
    read.release();
    return std::unique_ptr<T>(typed);
}

// The sprite part every record ends with: 9 sprites of 33 pixels.
void WriteSpritePart(DS_IOF_W& w) {
    DS_FishConstructor values;
    values.Count().Set(9);
    values.SpriteSize().Set(33);
    gw::WriteSection(static_cast<const DS_BaseSpriteProp&>(values), w);
}

// A fish record laid out field by field: class tag, version 1, Vx, Vy, the sprite part.
void WriteFishRecord(DS_IOF_W& w, float vx, float vy) {
    WriteClassHeader(w, L"DS_FishConstructor", 1);
    w.WriteFloat(vx);
    w.WriteFloat(vy);
    WriteSpritePart(w);
}

TEST_F(SwimmerStorage, RecordsLaidOutFieldByFieldReadIntoTheirValues) {
    struct Case {
        const wchar_t* outer;  // null: a bare fish record
        int32_t version;
    };
    const Case cases[] = {{nullptr, 1}, {L"DS_BirdConstructor", 1}, {L"DS_GhostConstructor", 2}};
    for (const Case& c : cases) {
        DS_IOF_W w;
        if (c.outer) WriteClassHeader(w, c.outer, c.version);
        WriteFishRecord(w, 12.5f, 7.25f);
        auto fish = ReadAs<DS_FishConstructor>(w.TakeBytes());
        ASSERT_TRUE(fish) << (c.outer ? "nested" : "fish");
        EXPECT_EQ(fish->MaxSpeedX(), 12.5f);
        EXPECT_EQ(fish->MaxSpeedY(), 7.25f);
        EXPECT_EQ(fish->Count().Value(), 9u);
        EXPECT_EQ(fish->SpriteSize().Value(), 33u);
        if (c.outer) {
            const bool outerClass = c.version == 2 ? dynamic_cast<DS_GhostConstructor*>(fish.get()) != nullptr
                                                   : dynamic_cast<DS_BirdConstructor*>(fish.get()) != nullptr;
            EXPECT_TRUE(outerClass) << "read as the outer class";
        }
    }
}

TEST_F(SwimmerStorage, EveryClassRoundTripsAtNonDefaultValues) {
    auto read = [](DS_IOF_Virtual& s) { return ReadConstructor(s); };
    DS_FishConstructor fish;
    fish.SetMaxSpeed(3.0f, 4.0f);
    fish.Count().Set(12);
    EXPECT_TRUE(gwtest::RoundTrips(fish, read));
    DS_BirdConstructor bird;
    bird.SetMaxSpeed(120.0f, 30.0f);
    EXPECT_TRUE(gwtest::RoundTrips(bird, read));
    DS_GhostConstructor ghost;
    ghost.SetMaxSpeed(5.0f, 6.0f);
    ghost.Timeline().FadeInParam().Set(75);
    EXPECT_TRUE(gwtest::RoundTrips(ghost, read));
}

TEST_F(SwimmerStorage, OldGhostsReadIntoWhatANewDocumentWouldHold) {
    // Version 1 had no timeline of its own: the reader gives it the 1.5 s fade cycle.
    DS_GhostConstructor stored;
    stored.SetMaxSpeed(30.0f, 20.0f);
    DS_IOF_W w;
    WriteClassHeader(w, L"DS_GhostConstructor", 1);
    gw::WriteSection(static_cast<const DS_FishConstructor&>(stored), w);
    auto old = ReadAs<DS_GhostConstructor>(w.TakeBytes());
    ASSERT_TRUE(old);

    DS_GhostConstructor fresh;
    fresh.SetMaxSpeed(30.0f, 20.0f);
    DS_TimeLineControl& timeline = fresh.Timeline();
    timeline.ModeParam().Set(DS_TimeLineControl::kRandomCycle);
    timeline.VisibleMinParam().Set(0);
    timeline.VisibleMaxParam().Set(0);
    timeline.InvisibleMinParam().Set(0);
    timeline.InvisibleMaxParam().Set(0);
    timeline.FadeInParam().Set(150);
    timeline.FadeOutParam().Set(150);
    EXPECT_EQ(gwtest::WriteBytes(*old), gwtest::WriteBytes(fresh));
    EXPECT_EQ(old->Timeline().Mode(), DS_TimeLineControl::kRandomCycle);
    EXPECT_FLOAT_EQ(old->Timeline().FadeOutSeconds(), 1.5f);

    // A version-2 record keeps the timeline it stored.
    auto current = ReadAs<DS_GhostConstructor>(gwtest::WriteBytes(stored));
    ASSERT_TRUE(current);
    EXPECT_EQ(current->Timeline().Mode(), DS_TimeLineControl::kAlwaysVisible);
    EXPECT_EQ(gwtest::WriteBytes(*current), gwtest::WriteBytes(stored));
}

TEST_F(SwimmerStorage, FamilyDefaults) {
    DS_FishConstructor fish;
    EXPECT_EQ(fish.MaxSpeedX(), 80.0f);
    EXPECT_EQ(fish.MaxSpeedY(), 50.0f);
    EXPECT_EQ(fish.Picture().Key(), (LinkKey{L"common_res.dll", 216}));
    DS_BirdConstructor bird;
    EXPECT_EQ(bird.MaxSpeedX(), 80.0f);
    EXPECT_EQ(bird.Picture().Key(), (LinkKey{L"common_res.dll", 217}));
    DS_GhostConstructor ghost;
    EXPECT_EQ(ghost.MaxSpeedX(), 50.0f);
    EXPECT_EQ(ghost.MaxSpeedY(), 50.0f);
    EXPECT_EQ(ghost.BlinkRate(), 0.66f);
    EXPECT_EQ(ghost.Transparency().Value(), 50);
    EXPECT_EQ(ghost.Transparency().Output(), 127);
    EXPECT_EQ(ghost.SizeMinimum(), 1.0f);
    EXPECT_EQ(ghost.SizeMaximum(), 1.0f);
    EXPECT_EQ(ghost.Timeline().SpeedMode(), 1);
    EXPECT_EQ(ghost.Timeline().Reserved(0), 1);
    EXPECT_EQ(ghost.Timeline().Reserved(1), 2);
    EXPECT_EQ(ghost.Timeline().Reserved(2), 0);
    EXPECT_EQ(ghost.Picture().Key(), (LinkKey{L"common_res.dll", 218}));
    // A clone (the render object's) keeps the speeds and the timeline's values.
    ghost.SetMaxSpeed(7.0f, 8.0f);
    std::unique_ptr<DS_ParticleSystemCtrl> clone = ghost.CloneSystem();
    auto* copy = dynamic_cast<DS_GhostConstructor*>(clone.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->MaxSpeedX(), 7.0f);
    EXPECT_EQ(copy->MaxSpeedY(), 8.0f);
    EXPECT_EQ(copy->Timeline().Reserved(1), 2);
}

TEST_F(SwimmerMotion, FishTurnOnlyOutsideTheSidesAndBounceAtTopAndBottom) {
    // Area 1000 × 500, sprites 20 × 20, frames of 0.1 s at real time.
    struct Case {
        const char* what;
        float x, y, vx, vy;
        float expectedX, expectedY, expectedVx, expectedVy;
        bool facesLeft;
    };
    const Case cases[] = {
        {"inside", 500, 250, 50, 20, 505, 252, 50, 20, false},
        {"leaving left, still in view", 5, 250, -100, 0, -5, 250, -100, 0, true},
        {"wholly left of the area: turns, not moved back", -5, 250, -100, 0, -15, 250, 100, 0, false},
        {"wholly right of the area", 1005, 250, 100, 0, 1015, 250, -100, 0, true},
        {"right side, still in view", 995, 250, 100, 0, 1005, 250, 100, 0, false},
        {"touching the top moving up", 500, 12, 0, -50, 500, 7, 0, 50, false},
        {"touching the bottom moving down", 500, 488, 0, 50, 500, 493, 0, -50, false},
        {"touching the bottom moving up", 500, 495, 0, -20, 500, 493, 0, -20, false},
    };
    for (const Case& c : cases) {
        DS_FishConstructor fish;
        fish.SpriteSize().Set(20);
        DS_Particle p = Swimmer(fish, c.x, c.y, c.vx, c.vy);
        fish.TimeStep(0.1f);
        fish.UpdateParticle(p);
        EXPECT_NEAR(p.centre.x, c.expectedX, 1e-3f) << c.what;
        EXPECT_NEAR(p.centre.y, c.expectedY, 1e-3f) << c.what;
        EXPECT_EQ(DS_FishConstructor::VelocityX(p), c.expectedVx) << c.what;
        EXPECT_EQ(DS_FishConstructor::VelocityY(p), c.expectedVy) << c.what;
        EXPECT_EQ(p.halfWidth < 0.0f, c.facesLeft) << c.what;
    }
}

TEST_F(SwimmerMotion, NewFishFaceTheWayTheySwim) {
    DS_FishConstructor fish;
    fish.SpriteSize().Set(20);
    fish.SetMaxSpeed(80.0f, 50.0f);
    int left = 0;
    for (int i = 0; i < 200; ++i) {
        DS_Particle p{};
        p.Construct(fish);
        const float vx = DS_FishConstructor::VelocityX(p);
        EXPECT_EQ(p.halfWidth < 0.0f, vx < 0.0f);
        EXPECT_LE(std::fabs(vx), 80.0f);
        EXPECT_LE(std::fabs(DS_FishConstructor::VelocityY(p)), 50.0f);
        EXPECT_EQ(p.reserved[0], 0.0f);
        EXPECT_EQ(p.wander, 0.0f);
        EXPECT_GE(p.centre.x, 0.0f);
        EXPECT_LE(p.centre.x, 1000.0f);
        EXPECT_GE(p.centre.y, 0.0f);
        EXPECT_LE(p.centre.y, 500.0f);
        left += vx < 0.0f ? 1 : 0;
    }
    EXPECT_GT(left, 60);
    EXPECT_LT(left, 140);
}

TEST_F(SwimmerMotion, WanderDecisionsComeOncePerSecondOfObjectTimeAndKeepTheFacing) {
    // At speed value 100 the simulation runs twice as fast; decisions still follow object time.
    DS_FishConstructor fish;
    fish.SpriteSize().Set(20);
    fish.Speed().Set(100);
    fish.SetMaxSpeed(80.0f, 50.0f);
    std::vector<DS_Particle> school;
    std::vector<float> before;
    for (int i = 0; i < 200; ++i) {
        school.push_back(Swimmer(fish, 500.0f, 250.0f, i % 2 ? 40.0f : -40.0f, 10.0f));
    }
    for (const DS_Particle& p : school) before.push_back(DS_FishConstructor::VelocityX(p));
    std::vector<float> decisions;
    for (int frame = 1; frame <= 14; ++frame) {
        fish.TimeStep(0.25f * static_cast<float>(frame));
        for (DS_Particle& p : school) {
            const float last = p.lastWanderChange;
            fish.UpdateParticle(p);
            p.centre = D3DXVECTOR3(500.0f, 250.0f, 0.0f);  // the decisions are what is looked at
            if (p.lastWanderChange != last) decisions.push_back(p.lastWanderChange);
        }
    }
    // Frames at 1.25 and 2.5 s of object time (the first more than a second after the last;
    // 2.25 is exactly one second after 1.25).
    ASSERT_EQ(decisions.size(), 2 * school.size());
    for (float t : decisions) EXPECT_TRUE(t == 1.25f || t == 2.5f) << t;
    int changed = 0;
    for (size_t i = 0; i < school.size(); ++i) {
        const float vx = DS_FishConstructor::VelocityX(school[i]);
        EXPECT_EQ(vx < 0.0f, before[i] < 0.0f) << "the facing is kept";
        EXPECT_EQ(school[i].halfWidth < 0.0f, before[i] < 0.0f);
        changed += vx != before[i] ? 1 : 0;
    }
    // Each decision changes the speed for about half of them: after two, about three in four.
    EXPECT_GT(changed, 120);
    EXPECT_LT(changed, 180);
}

TEST_F(SwimmerMotion, BirdsAreKeptBrisk) {
    // Vx 80, Vy 50: nothing below 56 across or 35 up or down.
    struct Case {
        float vx, vy;
        float minVx, maxVx;  // range of the new vx
        float expectedVy;
    };
    const Case cases[] = {
        {70.0f, 10.0f, 70.0f, 70.0f, 39.285713f},  // 35 + 10 × 0.3 ÷ 0.7
        {-70.0f, 45.0f, -70.0f, -70.0f, 45.0f},
        {20.0f, -10.0f, 56.0f, 80.0f, -39.285713f},  // sped up the way it flies
        {-20.0f, 0.0f, -80.0f, -56.0f, 35.0f},
        {60.0f, -50.0f, 60.0f, 60.0f, -50.0f},
    };
    for (const Case& c : cases) {
        DS_BirdConstructor bird;
        bird.SpriteSize().Set(20);
        DS_Particle p = Swimmer(bird, 500.0f, 250.0f, c.vx, c.vy);
        bird.TimeStep(0.0f);  // no motion, no wander decision: only the brisk rule acts
        bird.UpdateParticle(p);
        const float vx = DS_FishConstructor::VelocityX(p);
        EXPECT_GE(vx, c.minVx - 1e-4f) << c.vx;
        EXPECT_LE(vx, c.maxVx + 1e-4f) << c.vx;
        EXPECT_NEAR(DS_FishConstructor::VelocityY(p), c.expectedVy, 1e-4f) << c.vy;
    }
}

TEST_F(SwimmerMotion, BirdsStayWithinTheirAreaForMinutes) {
    // Turning at the sides and bouncing at the top and bottom, with wander decisions every
    // second: no bird may drift off (one sped up towards the edge it just bounced from would
    // sink through it frame after frame).
    DS_BirdConstructor bird;
    bird.SpriteSize().Set(20);
    bird.SetMaxSpeed(80.0f, 50.0f);
    std::vector<DS_Particle> flock(100);
    for (DS_Particle& p : flock) p.Construct(bird);
    float worstBelow = 0.0f, worstAbove = 0.0f, worstSide = 0.0f;
    for (int frame = 1; frame <= 30 * 180; ++frame) {
        bird.TimeStep(static_cast<float>(frame) / 30.0f);
        for (DS_Particle& p : flock) {
            bird.UpdateParticle(p);
            worstBelow = std::max(worstBelow, p.centre.y - 500.0f);
            worstAbove = std::max(worstAbove, -p.centre.y);
            worstSide = std::max({worstSide, -p.centre.x, p.centre.x - 1000.0f});
        }
    }
    // A bird may cross an edge by one frame's flight (its half size, plus under 3 pixels).
    EXPECT_LT(worstBelow, 13.0f);
    EXPECT_LT(worstAbove, 13.0f);
    // At the sides it leaves the area wholly before turning.
    EXPECT_LT(worstSide, 13.0f);
}

TEST_F(SwimmerMotion, GhostsReappearElsewhereWhileInvisibleAndFollowTheFade) {
    // Timeline: no fades, visible for no time, invisible for 3 s. Frames of 0.1 s: 0.1 enters
    // the fade-in, 0.2 the visible state, 0.3 the fade-out, 0.4 the invisible state (to 3.4).
    DS_GhostConstructor ghost;
    ghost.SpriteSize().Set(20);
    DS_TimeLineControl& timeline = ghost.Timeline();
    timeline.ModeParam().Set(DS_TimeLineControl::kRandomCycle);
    timeline.FadeInParam().Set(0);
    timeline.FadeOutParam().Set(0);
    timeline.VisibleMinParam().Set(0);
    timeline.VisibleMaxParam().Set(0);
    timeline.InvisibleMinParam().Set(300);
    timeline.InvisibleMaxParam().Set(300);
    std::vector<DS_Particle> ghosts(20);
    for (DS_Particle& p : ghosts) {
        p.Construct(ghost);
        EXPECT_GE(p.alphaMultiplier, 0.0f);
        EXPECT_LE(p.alphaMultiplier, 1.0f);
    }
    auto frame = [&](float t) {
        ghost.TimeStep(timeline.Advance(t));
        for (DS_Particle& p : ghosts) ghost.UpdateParticle(p);
    };
    frame(0.1f);
    frame(0.2f);
    ASSERT_EQ(timeline.VisibilityState(), VisibilityKind::Visible);
    for (const DS_Particle& p : ghosts) {
        EXPECT_EQ(p.alphaMultiplier, 1.0f);
        EXPECT_EQ(p.colour >> 24, 127u);  // transparency 50
    }
    frame(0.3f);
    frame(0.4f);
    ASSERT_EQ(timeline.VisibilityState(), VisibilityKind::Invisible);
    // The next visible phase lasts 10 s.
    timeline.VisibleMinParam().Set(1000);
    timeline.VisibleMaxParam().Set(1000);
    for (int f = 5; f <= 8; ++f) {
        std::vector<D3DXVECTOR3> before;
        for (const DS_Particle& p : ghosts) before.push_back(p.centre);
        frame(0.1f * static_cast<float>(f));
        ASSERT_EQ(timeline.VisibilityState(), VisibilityKind::Invisible);
        int moved = 0;
        for (size_t i = 0; i < ghosts.size(); ++i) {
            const D3DXVECTOR3 step = ghosts[i].centre - before[i];
            // Far more than one frame's glide of at most 50 × 0.1 pixels per axis.
            moved += std::fabs(step.x) > 5.01f || std::fabs(step.y) > 5.01f ? 1 : 0;
            EXPECT_EQ(ghosts[i].alphaMultiplier, 0.0f);
            EXPECT_EQ(ghosts[i].colour >> 24, 0u);
        }
        EXPECT_GT(moved, 10) << "frame " << f;
    }
    // Visible again: the ghosts glide on from where they reappeared.
    frame(3.5f);
    frame(3.6f);
    frame(3.7f);
    ASSERT_EQ(timeline.VisibilityState(), VisibilityKind::Visible);
    std::vector<D3DXVECTOR3> before;
    for (const DS_Particle& p : ghosts) before.push_back(p.centre);
    frame(3.75f);
    for (size_t i = 0; i < ghosts.size(); ++i) {
        EXPECT_LE(std::fabs(ghosts[i].centre.x - before[i].x), 2.5f + 1e-3f);
        EXPECT_LE(std::fabs(ghosts[i].centre.y - before[i].y), 2.5f + 1e-3f);
        EXPECT_EQ(ghosts[i].alphaMultiplier, 1.0f);
    }
}

}  // namespace
