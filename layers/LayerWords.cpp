/*
 * Holds the constant tables of plain words for the background layers: a label, a unit and an
 * explanation for each listed field. Numbered choices come first, field tables refer to them, and
 * one class table at the end refers to the field tables, so an array must be declared before the
 * one that uses it. Callers get the class table through the span from LayerClassWords; nothing
 * changes at run time and no setup call is needed.
 */
#include "layers/LayerWords.h"

namespace gw {
namespace {

using U = Unit;
using F = ClassFamily;

// The numbers are the stored values and must agree with those spelled out in the BackgroundMode
// text of kMatrix. DS_MatrixCodeLight starts with 0, which reads "Your picture" here.
constexpr ChoiceWords kBehindRain[] = {{0, "Your picture"}, {1, "Black, lit by the picture"}, {2, "Nothing"}};
// DS_MatrixCodeLight starts with 2 in this field, so a new rain layer reads "Some of each".
constexpr ChoiceWords kDropStart[] = {{0, "Whole columns scroll"}, {1, "Drops write downwards"}, {2, "Some of each"}};
// Lists only 0 and 1, while the OuterMode text gives the gradient to any value but 1: a stored 5
// means the gradient yet matches no entry here.
constexpr ChoiceWords kOutsideBall[] = {{0, "A gradient of the two colours"}, {1, "The outside picture"}};
constexpr ChoiceWords kLensMotion[] = {{0, "Still"}, {1, "Scroll one way"}, {2, "Scroll the other way"}, {3, "The lens swings"}};
// As with OuterMode, 1 is the special case: the SceneMode text treats a stored 2 like 0, the
// picture only.
constexpr ChoiceWords kWaterScene[] = {{0, "The picture only"}, {1, "The picture and the slide's objects"}};

// The first string of an entry is the key and equals the name DS_2D_Light::Fields gives that
// member, so change both together; the second is the label people read.
constexpr FieldWords kPicture[] = {
    {"Picture", "Picture", U::None, "The background picture of the slide: a photo or any picture file."},
    {"Camera", "Camera", U::None, "An optional slow zoom and pan over the picture."},
};

// The keys follow the names and order in DS_MatrixCodeLight::Fields. That class stores the picture
// and camera in its nested DS_2D_Light section, so their words are in kPicture and not here. A
// choice table goes in as the fifth value.
constexpr FieldWords kMatrix[] = {
    {"CellSize", "Glyph size", U::Pixels, "The size of one falling glyph, in pixels of the picture."},
    {"Density", "Rain density", U::None, "How often new glyph columns start falling, from 1 (rarely) to 100 (all the time)."},
    {"SpinnerCount", "Changing glyphs", U::None, "How many glyphs keep changing where they stand."},
    {"Flashes", "Flashes", U::Switch, "Any value but 0: glyphs here and there light up for a moment."},
    {"BackgroundMode", "Behind the rain", U::None,
     "0: your picture; 1: black, with the glyphs as bright as the picture beneath them; 2: nothing.", kBehindRain},
    {"StartMode", "How drops start", U::None,
     "0: whole columns scroll down; 1: drops write downwards from the upper half; 2: some of each.", kDropStart},
    {"TrailColour", "Glyph colour", U::Colour, "The colour of the ordinary glyphs."},
    {"HeadColour", "Bright glyph colour", U::Colour, "The colour of the leading, flashing and changing glyphs."},
    {"Transparency", "Transparency", U::Percent, "How much of the picture shows through the glyphs: 0 solid, 100 invisible."},
    {"GlyphPicture", "Glyph picture", U::None, "The strip of glyphs the rain is made of."},
};

// FireOn counts any value but 0 as on, HeatOn only 1: a stored 2 lights the flames but leaves the
// shimmer off. FlameHeight works in half percents, so 20 lowers the flames by a tenth of the
// picture's height.
constexpr FieldWords kFlame[] = {
    {"FireOn", "Flames", U::Switch, "Any value but 0: flames burn along the bottom of the picture."},
    {"HeatOn", "Heat shimmer", U::None, "1: the air above the fire shimmers; any other value: it does not."},
    {"FlameHeight", "Flames lower", U::None, "Moves the bottom of the flames down, by half a percent of the picture's height each."},
    {"HeatBump", "Shimmer pattern", U::None, "The picture that shapes the heat shimmer."},
    {"HeatEffect", "Shimmer effect", U::None, "The effect file that draws the heat shimmer."},
    {"HeatSpeed", "Shimmer speed", U::None, "How fast the shimmer moves: 50 is normal.", {}, {}, "50 is normal"},
    {"HeatStrength", "Shimmer strength", U::None, "How strongly the shimmer bends the picture."},
    {"HeatBumpScale", "Shimmer size", U::None, "The size of the shimmer's ripples."},
    {"Fire", "Fire", U::None, "The colours, pictures and speed of the flames."},
};

// MotionSpeed is normal at 0, but HeatSpeed in kFlame at 50, so their short notes are not
// interchangeable. The two empty braces skip the fifth and sixth values so that the note lands in
// the seventh.
constexpr FieldWords kGlassBall[] = {
    {"Shading1", "Shading 1", U::None, "The first picture laid over the ball to round it."},
    {"Shading2", "Shading 2", U::None, "The second picture laid over the ball to round it."},
    {"Highlight", "Highlight", U::None, "The picture of the shine on the glass."},
    {"OuterPicture", "Outside picture", U::None, "The picture around the ball when the outside shows a picture."},
    {"MotionSpeed", "Motion speed", U::None, "How fast the scene in the ball moves: 0 is normal, 50 twice as fast.", {}, {}, "0 is normal"},
    {"BallOffset", "Ball offset", U::Pixels, "Moves the ball away from the middle of the screen."},
    {"BallSize", "Ball size", U::Percent, "The size of the ball."},
    {"LensDepth", "Lens strength", U::Percent, "How strongly the glass bends the picture inside it."},
    {"ShowShading1", "Show shading 1", U::Switch, "Any value but 0: the first shading is drawn."},
    {"ShowShading2", "Show shading 2", U::Switch, "Any value but 0: the second shading is drawn."},
    {"ShowHighlight", "Show highlight", U::Switch, "Any value but 0: the shine is drawn."},
    {"OuterMode", "Outside the ball", U::None, "1: the outside picture; any other value: a gradient of the two colours below.", kOutsideBall},
    {"MotionMode", "Motion", U::None, "0: still; 1 and 2: the scene scrolls sideways, one way or the other; 3: the lens swings.", kLensMotion},
    {"TopColour", "Gradient top", U::Colour, "The colour at the top of the gradient around the ball."},
    {"BottomColour", "Gradient bottom", U::Colour, "The colour at the bottom of the gradient around the ball."},
};

// DropRate reads as drops per minute: 30 leaves 60 / 30 = 2 seconds between drops, 60 leaves 1
// second. WaveSpeed uses the same scale as the glass ball's MotionSpeed, with 0 as normal.
constexpr FieldWords kWaterRings[] = {
    {"WaveSpeed", "Wave speed", U::None, "How fast the rings spread: 0 is normal, 50 twice as fast.", {}, {}, "0 is normal"},
    {"GridAspect", "Grid shape", U::None, "Stretches the water's grid across the picture."},
    {"GridDensity", "Grid detail", U::None, "How fine the water's grid is: higher values give smoother rings but cost speed."},
    {"DropStrength", "Drop strength", U::None, "How deep each drop pushes the water."},
    {"Damping", "Calming", U::None, "How quickly the rings die down: higher values let them run longer."},
    {"RefractionDepth", "Refraction", U::None, "How strongly the rings bend the picture under the water."},
    {"DropRate", "Drops", U::None, "How many drops fall: 30 gives one every two seconds, 60 one a second."},
    {"SpecularLevel", "Shine", U::Percent, "How bright the light's reflection on the rings is."},
    {"SpecularPower", "Shine sharpness", U::None, "How small and sharp the light's reflection on the rings is."},
    {"SceneMode", "Scene mode", U::None, "1: the water shows the slide's objects too; any other value: the picture only.", kWaterScene},
};

// GradientStrength, NormalAmplitude and BumpMapFlag change nothing visible, and their texts have
// to say so. ReflectionSize explains its values 0 to 3 in the text alone and has no choice table.
constexpr FieldWords kLake[] = {
    {"BumpTiling", "Ripple size", U::None, "How often the ripple pattern repeats across the lake: 100 once; higher values give finer ripples."},
    {"RippleSpeed", "Ripple speed", U::None, "How fast the ripples move: 50 is normal.", {}, {}, "50 is normal"},
    {"Horizon", "Lake height", U::None, "Where the shore line lies: 0 halfway down the picture, higher values lower."},
    {"GradientStrength", "Gradient strength", U::None, "Kept with the layer for other programs; it changes nothing you see."},
    {"TintOpacity", "Tint strength", U::None, "How strongly the water is tinted with the tint colour near the shore."},
    {"TintFade", "Tint fade", U::Percent, "How much of the tint fades away towards the bottom of the picture."},
    {"NormalAmplitude", "Ripple depth", U::None, "Kept with the layer for other programs; it changes nothing you see."},
    {"HorizonBand", "Shore band", U::None, "The height of the tinted band just above the shore line."},
    {"ReflectionSize", "Reflection detail", U::None, "The sharpness of the mirror image: 0 coarse, 1 normal, 2 and 3 finer."},
    {"TintColour", "Tint colour", U::Colour, "The colour of the water's tint."},
    {"BumpMap", "Ripple picture", U::None, "A picture of the ripples' shape (a normal map)."},
    {"BumpMapName", "Ripple picture name", U::None, "The ripple picture's name, kept with the layer."},
    {"BumpMapFlag", "Ripple picture mark", U::None, "Kept with the layer for other programs; it changes nothing you see."},
};

constexpr FieldWords kUnderwater[] = {
    {"Underwater", "Underwater", U::None, "The wobble of the picture, as seen through water."},
};

// The first string is the class key and has to match the class's own name letter for letter, as
// "DS_MatrixCodeLight" matches kClassName in its header; odd spellings such as "FakeUndervater"
// therefore stay. The last value must be the field table of that same class.
constexpr ClassWords kClasses[] = {
    {"DS_2D_Light", F::Layers, "Picture", "Your picture as the background, with an optional slow zoom and pan.",
     "layers-2d.png", kPicture},
    {"DS_MatrixCodeLight", F::Layers, "Falling code", "Columns of glowing glyphs raining down over the picture.",
     "layers-matrix-code.png", kMatrix},
    {"DS_FlameLight", F::Layers, "Flames", "Flames burning along the bottom of the picture, with heat shimmer above.",
     "layers-flames.png", kFlame},
    {"DS_GlassBallLight", F::Layers, "Glass ball", "The picture seen through a glass ball in the middle of the screen.",
     "layers-glass-ball.png", kGlassBall},
    {"DS_WaterRingLight", F::Layers, "Water rings", "Drops falling on the picture as on a pond, sending out rings.",
     "layers-water-rings.png", kWaterRings},
    {"FakeLake2D", F::Layers, "Lake", "The lower part of the picture becomes a lake that mirrors the rest.",
     "layers-lake.png", kLake},
    {"FakeUndervater", F::Layers, "Underwater", "The picture sways gently, as if seen from under water.",
     "layers-underwater.png", kUnderwater},
};

}  // namespace

// The span refers to the constant array without copying it; the array lives as long as the
// program, so callers may keep the span.
std::span<const ClassWords> LayerClassWords() { return kClasses; }

}  // namespace gw
