/*
 * Maps each class family to the fixed English heading shown for it, as string literals that
 * callers need not free.
 */
#include "document/PlainWords.h"

namespace gw {

const char* FamilyName(ClassFamily family) {
    switch (family) {
        case ClassFamily::SlideShow: return "Slide show";
        case ClassFamily::Layers: return "Backgrounds";
        case ClassFamily::WeatherAndFlows: return "Weather and flows";
        case ClassFamily::SwimmersAndFliers: return "Swimmers and fliers";
        case ClassFamily::Atmosphere: return "Atmosphere";
        case ClassFamily::StaticObjectsAndGlow: return "Static objects and glow";
        case ClassFamily::Generators: return "Generators";
        case ClassFamily::Text: return "Text";
        case ClassFamily::ScreenEffects: return "Screen effects";
        case ClassFamily::Objects3D: return "3D objects";
        case ClassFamily::Sound: return "Sound";
        case ClassFamily::Parts: return "Parts of objects";
        case ClassFamily::Shared: return "Shared settings";
    }
    // Reached only by a value outside the enumerators, such as one cast from 200; the caller then
    // gets an empty string, not null.
    return "";
}

}  // namespace gw
