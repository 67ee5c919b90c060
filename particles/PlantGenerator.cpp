/*
 * Draws a picture on a single quad through an effect that receives a clock and three sway settings
 * with every draw. Update only advances the clock and Render only reads it, so drawing twice
 * without an Update sends the same time.
 */
#include "particles/PlantGenerator.h"

#include "document/ReaderRegistry.h"
#include "particles/ParticlesObj.h"
#include "platform/Effect.h"

GW_REGISTER_CONSTRUCTOR(DS_Plant);

DS_Plant::DS_Plant() {
    SetDefaultPictures({kPictureId});
    SetDefaultEffect(kEffectId);
}

DS_Plant::DS_Plant(const DS_Plant& other) = default;
DS_Plant::~DS_Plant() = default;

float DS_Plant::ColourAlpha() const {
    const DS_TimeLineControl& timeline = Timeline();
    // In mode 1 a visibility of 0.4 is sent as alpha 0.4; in other modes the visibility has no
    // influence here.
    return timeline.SpeedMode() == 1 ? timeline.Visibility() : 1.0f;
}

void DS_Plant::Update(float t, DS_ParticlesObj&) { speed_.Advance(t); }

void DS_Plant::Render(DS_ABRender& layer, DS_ParticlesObj& object) {
    Effect* effect = GeneratorEffect();
    // Without its effect the plant still stands, unmoved.
    if (!effect) {
        DrawBlock(layer, object, 0, PictureFrame(0), nullptr);
        return;
    }
    const float colour[4] = {1.0f, 1.0f, 1.0f, ColourAlpha()};
    effect->SetFloatArray("color", colour, 4);
    effect->SetTechnique("Main");
    effect->SetTexture("Texture", PictureFrame(0));
    effect->SetFloat("Time", speed_.Accumulated());
    effect->SetFloat("Frequency", frequency_.Output());
    effect->SetFloat("WMagnitude", wind_.Output());
    effect->SetFloat("BMagnitude", bend_.Output());
    DrawBlock(layer, object, 0, PictureFrame(0), effect);
}
