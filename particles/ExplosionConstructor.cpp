/*
 * Runs a one-sprite effect whose look follows the timeline. UpdateParticle sizes, places and fades
 * the quad, while PerFrame turns the same timeline state, the accumulated drift and two noise
 * offsets into effect parameters. PrepareEffect has to run first, because it takes the two
 * textures and draws the first upcoming offset. After that PerFrame moves the upcoming offset into
 * the current one when a new simulation second begins. An invisible timeline clears the offsets
 * and the drift clock.
 */
#include "particles/ExplosionConstructor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/DocResManager.h"
#include "document/ReaderRegistry.h"
#include "platform/Effect.h"
#include "scene/AnimationState.h"

GW_REGISTER_CONSTRUCTOR(DS_ExplosionConstructor);

namespace {

// Null without a current resource manager. The callers keep the result in a ComPtr, which adds its
// own reference.
IDirect3DTexture9* CurrentFrameOf(const DS_ImageFileLink& link) {
    DS_DocResManager* manager = CurrentResManager();
    return manager ? manager->TextureSetFor(link.Key()).CurrentFrame() : nullptr;
}

// Both 0 and 1 can come out, since the platform's rand() runs from 0 to 32767.
float Random01() { return static_cast<float>(std::rand()) / 32767.0f; }

// The platform generator's sequence for a seed (the same numbers as srand(seed) and rand()),
// computed on its own so that replaying it does not restart every other object's sequence.
class SeededSequence {
public:
    explicit SeededSequence(uint32_t seed) : state_(seed) {}
    int Next() {
        // The unsigned state wraps modulo 2^32, as the generator requires. From seed 0 the first
        // state is 2531011, and its bits 16 to 30 give 38.
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }
    float Next01() { return static_cast<float>(Next()) / 32767.0f; }

private:
    uint32_t state_;
};

// A COLORREF keeps red in its lowest byte, so 0x1040C0 becomes about {0.753, 0.251, 0.063}.
std::array<float, 3> ColourVector(unsigned long colorref) {
    return {static_cast<float>(colorref & 0xFF) / 255.0f, static_cast<float>((colorref >> 8) & 0xFF) / 255.0f,
            static_cast<float>((colorref >> 16) & 0xFF) / 255.0f};
}

}  // namespace

DS_ExplosionConstructor::DS_ExplosionConstructor() {
    SpriteSize().Store(250);
    Speed().Store(100);
    SetDefaultEffect(kEffectId);
    SetDefaultPicture(kGradientPictureId);
    OverlayPicture().Assign(LinkKey{kCommonModule, kNoisePictureId});
}

DS_ExplosionConstructor::DS_ExplosionConstructor(const DS_ExplosionConstructor& other)
    : DS_StatBaseFXCtrl(other),
      noiseA_(other.noiseA_),
      noiseB_(other.noiseB_),
      noiseC_(other.noiseC_),
      driftDirection_(other.driftDirection_.Value()),
      driftSpeed_(other.driftSpeed_),
      seed_(other.seed_.Value()),
      variation_(other.variation_.Value()),
      secondColour_(other.secondColour_.Value()),
      gradient_(other.gradient_),
      noise_(other.noise_),
      current_(other.current_),
      next_(other.next_),
      lastSecond_(other.lastSecond_),
      steps_(other.steps_) {}

DS_ExplosionConstructor::~DS_ExplosionConstructor() = default;

void DS_ExplosionConstructor::PrepareEffect() {
    DS_StatBaseFXCtrl::PrepareEffect();
    gradient_ = CurrentFrameOf(Picture());
    noise_ = CurrentFrameOf(OverlayPicture());
    // Only next_ is filled here, so a fresh object keeps (0, 0) as its current offset until the
    // first second has passed.
    NoiseOffsetStep();
}

void DS_ExplosionConstructor::NoiseOffsetStep() {
    if (variation_.Value() != 0) {
        next_ = {Random01(), Random01()};
    } else {
        SeededSequence sequence(seed_.Value());
        // Skips one value per step taken, not a pair, so neighbouring offsets share a value: with
        // the sequence v0, v1, v2, step 0 gives (v0, v1) and step 1 gives (v1, v2). The replay
        // starts from the seed each time, so its cost grows with steps_.
        for (uint32_t i = 0; i < steps_; ++i) sequence.Next();
        const float x = sequence.Next01();
        const float y = sequence.Next01();
        next_ = {x, y};
    }
    // Counted on the random branch too, so clearing the variation flag continues the seeded
    // sequence at the current step.
    ++steps_;
}

void DS_ExplosionConstructor::ResetOffsets() {
    current_ = {0.0f, 0.0f};
    next_ = {0.0f, 0.0f};
    lastSecond_ = 0;
    steps_ = 0;
}

void DS_ExplosionConstructor::ResetTimeline() {
    DS_StatBaseFXCtrl::ResetTimeline();
    ResetOffsets();
}

void DS_ExplosionConstructor::UpdateParticle(DS_Particle& p) {
    const DS_TimeLineControl& timeline = Timeline();
    const VisibilityKind state = timeline.VisibilityState();
    if (state == VisibilityKind::Invisible) {
        ResetOffsets();
        driftSpeed_.ResetClock();
        // Zero half sizes collapse the quad, so nothing shows; the early return also leaves the
        // drift unadvanced.
        p.halfWidth = 0.0f;
        p.halfHeight = 0.0f;
        return;
    }
    driftSpeed_.Advance(FrameArea().simulationTime);
    const float f = timeline.Visibility();
    const bool fadingIn = state == VisibilityKind::FadingIn;
    // With f = 0.2 this is 0.4, so the default size of 250 gives a half size of 50.
    const float a = fadingIn ? 0.25f + 0.75f * f : 1.0f;
    const auto half = static_cast<float>(SpriteSize().Value() / 2);
    p.centre = Position().Value();
    p.halfWidth = half * a;
    p.halfHeight = half * a;
    // Full opacity is reached at f = 0.2, long before full size. Outside the fade-in this method
    // leaves the multiplier as it was.
    if (fadingIn) p.alphaMultiplier = std::min(5.0f * f, 1.0f);
    p.SetColour(*this);
}

DS_ExplosionConstructor::EffectValues DS_ExplosionConstructor::CurrentValues() {
    const DS_TimeLineControl& timeline = Timeline();
    const VisibilityKind state = timeline.VisibilityState();
    const float f = timeline.Visibility();
    const D3DXVECTOR4 axis = driftDirection_.FirstAxis();
    const float T = driftSpeed_.Accumulated();
    const float dx = -axis.x * T, dy = axis.y * T;
    const float now = SimulationTime();
    // Starts again from 0 at the same whole seconds where PerFrame swaps the offsets; at 3.25 s
    // time is {0.25, 0.75}.
    const float frac = now - std::floor(now);
    // Stays 0 until the fade-out; there f = 0.75 gives phase3rd = {0.25, 0.75}.
    const float p = state == VisibilityKind::FadingOut ? 1.0f - f : 0.0f;
    EffectValues values;
    values.colour1 = ColourVector(Colour().Value());
    values.colour2 = ColourVector(secondColour_.Value());
    values.noiseShift = {current_[0] + dx, current_[1] + dy, next_[0] + dx, next_[1] + dy};
    values.noiseParams = {noiseA_.Output(), noiseB_.Output(), noiseC_.Output()};
    values.time = {frac, 1.0f - frac};
    values.phase3rd = {p, 1.0f - p};
    // Goes from 2 at f = 0 to 0 at f = 1, which meets the constant used after the fade-in without
    // a jump.
    values.phase1st = state == VisibilityKind::FadingIn ? 2.0f * (1.0f - f) : 0.0f;
    return values;
}

void DS_ExplosionConstructor::PerFrame(DS_ABRender*) {
    const auto second = static_cast<int32_t>(std::floor(SimulationTime()));
    // A gap of several seconds still takes a single step: going from second 2 to 5 swaps once and
    // stores 5.
    if (second > lastSecond_) {
        // Must come before the step, which overwrites next_.
        current_ = next_;
        NoiseOffsetStep();
        lastSecond_ = second;
    }
    Effect* effect = LoadedEffect();
    if (!effect) return;
    const EffectValues values = CurrentValues();
    effect->SetTechnique("Main");
    effect->SetTexture("GradientTex", gradient_.Get());
    effect->SetTexture("NoiseTex", noise_.Get());
    effect->SetFloatArray("color1", values.colour1.data(), 3);
    effect->SetFloatArray("color2", values.colour2.data(), 3);
    effect->SetFloatArray("noise_shift", values.noiseShift.data(), 4);
    effect->SetFloatArray("noise_params", values.noiseParams.data(), 3);
    effect->SetFloatArray("time", values.time.data(), 2);
    effect->SetFloatArray("phase_3rd", values.phase3rd.data(), 2);
    effect->SetFloat("phase_1st", values.phase1st);
}
