#include "layers/LayerStarters.h"

namespace gw {
namespace {

constexpr StarterScale P = StarterScale::Picture;

// Every background keeps the slide's picture (the Maker carries it over); these are what the
// background adds to it.
constexpr StarterValue kPicture[] = {
    {"Camera.Motion", "1"}, {"Camera.Zoom", "110"}, {"Camera.PanSpeed", "30"},
};

constexpr StarterValue kFlames[] = {
    {"FlameHeight", "40"}, {"HeatStrength", "60"},
};

constexpr StarterValue kGlassBall[] = {
    {"TopColour", "\"#4A2A18\""}, {"BottomColour", "\"#120804\""}, {"BallSize", "90"}, {"LensDepth", "40"},
    {"ShowHighlight", "1"},       {"MotionMode", "3"},             {"MotionSpeed", "50"},
};

// Green glyphs with bright heads: the layer's own colours are black, which shows nothing.
constexpr StarterValue kMatrixCode[] = {
    {"CellSize", "16", P}, {"Density", "45"}, {"SpinnerCount", "40"}, {"TrailColour", "\"#20C850\""},
    {"HeadColour", "\"#E8FFE8\""}, {"Transparency", "10"},
};

constexpr StarterValue kWaterRings[] = {
    {"SceneMode", "1"}, {"DropRate", "150"}, {"DropStrength", "200"}, {"RefractionDepth", "60"}, {"SpecularLevel", "90"},
};

constexpr StarterValue kLake[] = {
    {"Horizon", "45"},   {"RippleSpeed", "30"}, {"TintColour", "\"#204060\""},
    {"TintOpacity", "50"},           {"TintFade", "70"},  {"HorizonBand", "6"},  {"ReflectionSize", "2"},
};

constexpr StarterValue kUnderwater[] = {
    {"Underwater.Amplitude", "90"}, {"Underwater.Wavelength", "40"}, {"Underwater.Speed", "20"},
};

constexpr ClassStarters kClasses[] = {
    {"DS_2D_Light", kPicture},
    {"DS_FlameLight", kFlames},
    {"DS_GlassBallLight", kGlassBall},
    {"DS_MatrixCodeLight", kMatrixCode},
    {"DS_WaterRingLight", kWaterRings},
    {"FakeLake2D", kLake},
    {"FakeUndervater", kUnderwater},
};

}  // namespace

std::span<const ClassStarters> LayerClassStarters() { return kClasses; }

}  // namespace gw
