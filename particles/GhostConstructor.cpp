/*
 * Makes the fish swimmers appear and vanish with the object's timeline. Movement is left to the
 * fish class; on top of it each update places the sprite anew while the object is invisible and
 * copies the fade factor into its alpha. A reader of its own replaces the timeline of objects
 * stored before version 2.
 */
#include "particles/GhostConstructor.h"

#include "document/ReaderRegistry.h"
#include "params/RandomNoise.h"

namespace {

// Reads both stored versions; a version-1 ghost gets the timeline it played with.
class GhostReader : public IOF_Virtual_Reader {
public:
    std::unique_ptr<DS_ABObj_Constructor> Create(DS_IOF_Virtual& stream, int32_t version) const override {
        auto ghost = std::make_unique<DS_GhostConstructor>();
        gw::ReadBody(*ghost, stream, version);
        // The upgrade follows the read, so nothing read from the stream can replace the cycle it
        // sets.
        if (version < 2) ghost->UpgradeOldTimeline();
        return ghost;
    }
};

}  // namespace

GW_REGISTER_READER_FACTORY(GhostReader, DS_GhostConstructor::kClassName);

DS_GhostConstructor::DS_GhostConstructor() {
    SetMaxSpeed(50.0f, 50.0f);
    // The blink rate is kept for the stored form; a ghost's alpha follows the fade instead.
    SetBlink(0.66f, BlinkMinimum(), BlinkMaximum());
    Transparency().Set(50);
    SetSizeRange(1.0f, 1.0f);
    Timeline().SetReserved(1, 2, 0);
    Timeline().SpeedModeParam().Set(1);
    SetDefaultPicture(kPictureId);
}

DS_GhostConstructor::DS_GhostConstructor(const DS_GhostConstructor& other) = default;

DS_GhostConstructor::~DS_GhostConstructor() = default;

void DS_GhostConstructor::UpgradeOldTimeline() {
    DS_TimeLineControl& timeline = Timeline();
    timeline.ModeParam().Set(DS_TimeLineControl::kRandomCycle);
    // With all four pauses at 0, only the two fades of 1.5 seconds remain, a cycle of 3 seconds.
    timeline.VisibleMinParam().Set(0);
    timeline.VisibleMaxParam().Set(0);
    timeline.InvisibleMinParam().Set(0);
    timeline.InvisibleMaxParam().Set(0);
    timeline.FadeInParam().Set(150);
    timeline.FadeOutParam().Set(150);
}

void DS_GhostConstructor::InitParticle(DS_Particle& p) {
    DS_FishConstructor::InitParticle(p);
    p.alphaMultiplier = RandomRange(0.0f, 1.0f);
}

void DS_GhostConstructor::UpdateParticle(DS_Particle& p) {
    DS_FishConstructor::UpdateParticle(p);
    const DS_TimeLineControl& timeline = Timeline();
    if (timeline.VisibilityState() == VisibilityKind::Invisible) InitParticle(p);
    // This has to follow InitParticle, which leaves a random alpha multiplier behind.
    p.alphaMultiplier = timeline.Visibility();
    p.SetColour(*this);
}
