#include "effects/EffectStarters.h"

namespace gw {
namespace {

constexpr StarterScale P = StarterScale::Picture;

// Effects that work about a centre take the middle of the picture by themselves; those drawn over
// a region get one in the lower middle of the picture.

// A copy of the middle of the picture, slid sideways over it.
constexpr StarterValue kBackgroundCopy[] = {
    {"Name", "\"Copy\""},
    {"Rectangle", "{\"Left\": 352, \"Right\": 672, \"Top\": 200, \"Bottom\": 440, \"ExtraX\": 200, \"ExtraY\": 0}", P},
};

constexpr StarterValue kBend[] = {
    {"Name", "\"Bend\""}, {"Effect", "{\"Common\": 105}"}, {"Technique", "1"}, {"FirstSwing", "30"},
    {"SecondSwing", "10"}, {"Bend", "10"},                  {"Speed", "50"},
};

constexpr StarterValue kExpand[] = {
    {"Name", "\"Breathing\""}, {"Expansion", "40"}, {"MotionMode", "1"}, {"Speed", "30"},
};

constexpr StarterValue kFire[] = {
    {"Name", "\"Fire\""}, {"Brightness", "20"},
    {"Region", "[[392, 640, 0], [392, 400, 0], [632, 640, 0], [632, 400, 0]]", P},
};

// The glow swells and fades over some six seconds; at the class's own speed it takes half a
// minute, too slow to be seen changing.
constexpr StarterValue kLight[] = {
    {"Name", "\"Glow\""}, {"Intensity", "30"}, {"Mode", "0"}, {"Speed", "250"}, {"Technique", "1"},
};

constexpr StarterValue kMove[] = {
    {"Name", "\"Sway\""}, {"Displacement", "300"}, {"SecondDisplacement", "100"}, {"Direction", "0"}, {"Speed", "40"},
};

// Round panes with darker rims, like old crown glass; the common pictures hold no lattice.
constexpr StarterValue kPattern[] = {
    {"Name", "\"Glass panes\""}, {"Pattern", "{\"Common\": 58}"}, {"PatternScale", "30"},
};

constexpr StarterValue kRadialWave[] = {
    {"Name", "\"Ripples\""}, {"Amplitude", "70"}, {"Wavelength", "120"}, {"Zoom", "0"}, {"Outward", "1"}, {"Speed", "30"},
};

// A slow turn: the picture circles gently about its middle.
constexpr StarterValue kRotation[] = {
    {"Name", "\"Turning\""}, {"Effect", "{\"Common\": 104}"}, {"EllipseRatio", "1000"}, {"Speed", "4"},
};

constexpr StarterValue kUnderwater[] = {
    {"Name", "\"Wobble\""}, {"Amplitude", "90"}, {"Wavelength", "30"},
};

constexpr StarterValue kWater[] = {
    {"Name", "\"Water\""}, {"Technique", "1"}, {"BumpStrength", "25"}, {"SecondWaveAmplitude", "30"},
    {"LightHeight", "6"}, {"Shadows", "15"}, {"Colour", "\"#E8F0FF\""}, {"Direction", "90"},
};

// Bands of water sliding down a strip in the middle of the picture.
constexpr StarterValue kWaterfall[] = {
    {"Name", "\"Waterfall\""},   {"Effect", "{\"Common\": 106}"},  {"NoisePicture", "{\"Common\": 8}"},
    {"NoiseAmplitude", "60"},    {"WaveCount", "4"},               {"Transparency", "40"},
    {"Threshold", "300"},        {"BaseColour", "\"#DCEBFF\""},    {"Displacement", "80"},
    {"Direction", "270"},        {"Speed", "30"},
    {"Region", "[[432, 640, 0], [432, 120, 0], [592, 640, 0], [592, 120, 0]]", P},
};

constexpr StarterValue kWaves[] = {
    {"Name", "\"Swell\""}, {"Amplitude", "50"}, {"Wavelength", "90"}, {"Direction", "80"}, {"Speed", "60"},
};

constexpr ClassStarters kClasses[] = {
    {"DS_BackgroundCopy", kBackgroundCopy},
    {"DS_BendFX", kBend},
    {"DS_ExpandFX", kExpand},
    {"DS_FireFX", kFire},
    {"DS_LightFX", kLight},
    {"DS_MoveFX", kMove},
    {"DS_PatternBrush", kPattern},
    {"DS_PatternBrushC", kPattern},
    {"DS_RadialWaveFX", kRadialWave},
    {"DS_RotationFX", kRotation},
    {"DS_UnderwaterFX", kUnderwater},
    {"DS_WaterFX", kWater},
    {"DS_WaterfallFX", kWaterfall},
    {"DS_WavesFX", kWaves},
};

}  // namespace

std::span<const ClassStarters> EffectClassStarters() { return kClasses; }

}  // namespace gw
