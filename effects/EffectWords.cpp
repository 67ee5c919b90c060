/*
 * Holds the words a person reads for the screen effects: a title and description per class, a
 * label, unit and help text per field, and the places an effect has on the picture. It is constant
 * data without logic. Small tables of choices, fields and places come first, and the class table
 * at the end ties them to class names. The names that begin the field rows are the ones the
 * classes pass to their Fields visitors, and those of the class rows are their kClassName texts,
 * so a renamed field or class must be renamed here too. Callers reach everything through the one
 * function at the bottom.
 */
#include "effects/EffectWords.h"

namespace gw {
namespace {

using U = Unit;
using F = ClassFamily;

// Each choice pairs a stored number with its text. The text can be reworded freely, but the number
// has to stay the value that the effect itself distinguishes.
constexpr ChoiceWords kLightKind[] = {{0, "Swelling glow"}, {1, "Blinking"}, {2, "Flickering"}};
constexpr ChoiceWords kMoveMotion[] = {{0, "Smooth to and fro"}, {1, "Restless"}};
// DS_ExpandFX treats 0 as the triangle wave, hence an even pace, and every other value as the
// sine. A stored 2 therefore moves exactly like 1 although the list has no entry for it.
constexpr ChoiceWords kExpandMotion[] = {{0, "Even pace"}, {1, "Easing in and out"}};
// Here 1 is the special value and everything else is smooth, the reverse of the rule for the
// expanding effect. A stored 2 counts as 0, not as 1.
constexpr ChoiceWords kBendMotion[] = {{0, "Smooth"}, {1, "Restless"}};

// The fields of the common base, in the order its Fields visits them; derived classes list just
// their own. Scale 50 is called normal because 50 × 0.02 = 1; the shaders get 1 ÷ scale, so 100
// gives 0.5 and the pattern is drawn twice as large. Technique is worded as 0 against any other
// value because TechniqueName picks "Main" for 0 alone and "MainFX" for the rest. The empty braces
// in a row skip the choices and the part labels to reach the short hint at its end.
constexpr FieldWords kEffect[] = {
    {"Speed", "Speed", U::None, "How fast the effect moves; what is normal depends on the effect (often 50).", {}, {}, "usually 50"},
    {"Technique", "Drawn over objects", U::None,
     "0: the effect changes the background picture only; any other value: also the objects drawn before it."},
    {"Mask", "Mask", U::None, "An optional picture: where it is red the picture stays as it is, elsewhere the effect shows."},
    {"MaskName", "Mask name", U::None, "The mask picture's name, kept with the effect."},
    {"MaskFlag", "Mask mark", U::None, "Kept with the effect for other programs; it changes nothing you see."},
    {"Effect", "Effect file", U::None, "The effect file that draws the effect."},
    {"Scale", "Scale", U::None, "How large the effect's pattern is drawn: 50 is normal, higher values zoom in.", {}, {}, "50 is normal"},
    {"Region", "Region", U::Pixels, "The four corners of the part of the picture the effect covers, where it uses one."},
    {"Reserved", "Spare value", U::None, "Kept with the effect for other programs; it changes nothing you see."},
};

// These rows serve DS_PatternBrush; the row of DS_PatternBrushC in the class table has no field
// words of its own.
constexpr FieldWords kPatternBrush[] = {
    {"Pattern", "Pattern", U::None, "The picture laid over the scene as repeating tiles, like leaded glass."},
    {"VerticalMirror", "Mirror top to bottom", U::Switch, "Any value but 0: the tiles are mirrored top to bottom."},
    {"HorizontalMirror", "Mirror left to right", U::Switch, "Any value but 0: the tiles are mirrored left to right."},
    {"Rotation", "Rotation", U::Degrees, "How far the pattern is turned."},
    {"PatternScale", "Tile size", U::Percent, "The size of one tile compared with the pattern picture's own size."},
    {"OffsetX", "Shift sideways", U::Percent, "Moves the tiles sideways, in hundredths of a tile."},
    {"OffsetY", "Shift up or down", U::Percent, "Moves the tiles up or down, in hundredths of a tile."},
};

// Labels for the last two values of the copy's rectangle, which the starter values call ExtraX and
// ExtraY. The order matters: the sideways shift comes first.
constexpr const char* kShift[] = {"Shift X", "Shift Y"};

// The rectangle carries both the source and the shift. The starter's Left 352, Right 672, Top 200
// and Bottom 440 select a part 320 wide and 240 high, and its ExtraX 200 and ExtraY 0 shift the
// copy sideways only.
constexpr FieldWords kBackgroundCopy[] = {
    {"Rectangle", "Copy", U::Pixels, "The part of the picture to copy, and how far to shift the copy (a description's last two values).", {}, kShift},
    {"VerticalWrap", "Wrap top to bottom", U::Switch, "Any value but 0: what is shifted out at one side comes in at the other, top to bottom."},
    {"HorizontalWrap", "Wrap left to right", U::Switch, "Any value but 0: what is shifted out at one side comes in at the other, left to right."},
};

// Field names are unique only within a class: Amplitude, Wavelength and Direction come back in
// other tables with other labels and help, so these rows can't simply be shared.
constexpr FieldWords kWaves[] = {
    {"Amplitude", "Wave height", U::None, "How far the waves move the picture: 50 is a gentle swell."},
    {"Wavelength", "Wave length", U::None, "How far apart the waves are: higher values give longer waves."},
    {"Direction", "Direction", U::Degrees, "Which way the waves roll: 0 to the right, 90 up."},
    {"Longitudinal", "Push along", U::None, "0: waves push the picture sideways to their path; any other value: along it."},
};

constexpr FieldWords kUnderwater[] = {
    {"Amplitude", "Wobble", U::None, "How far the water moves the picture: 50 is gentle."},
    {"Wavelength", "Wobble size", U::None, "How large the wobbles are: higher values give broader ones."},
};

// Mode is the one field here with a fixed set of values; its choices repeat what the help text
// says, so a change to one needs the same change in the other.
constexpr FieldWords kLight[] = {
    {"Intensity", "Brightness", U::Percent, "How bright the light gets."},
    {"Mode", "Light", U::None, "0: a smooth glow that swells and fades; 1: blinking on and off; 2: flickering.", kLightKind},
};

constexpr FieldWords kWater[] = {
    {"Refraction", "Refraction", U::None, "How strongly the water bends the picture beneath it."},
    {"BumpStrength", "Ripple strength", U::None, "How strongly the ripples show."},
    {"SecondWaveAmplitude", "Second waves", U::None, "The height of a second set of waves crossing the first."},
    {"Wavelength", "Wave length", U::None, "How far apart the waves are: higher values give longer waves."},
    {"Direction", "Direction", U::Degrees, "Which way the waves run."},
    {"Shadows", "Shadows", U::Percent, "How dark the troughs of the waves get."},
    {"LightHeight", "Light height", U::None, "How high the light stands above the water, which moves its reflection."},
    {"Colour", "Water colour", U::Colour, "The colour the water is tinted with; white leaves the picture's own colours."},
    {"BumpPicture", "Ripple picture", U::None, "The picture that shapes the ripples."},
};

// The angles follow DS_DirectionBased::VectorFor, which returns (cos d, −sin d) with y running
// down the screen. So 90 gives (0, −1), which is up, and 270 gives (0, 1), the downward direction
// the waterfall's starter uses.
constexpr FieldWords kDirection[] = {
    {"Displacement", "Distance", U::None, "How far the picture is moved along the direction."},
    {"Direction", "Direction", U::Degrees, "Which way the picture is moved: 0 to the right, 90 up."},
};

constexpr FieldWords kCentre[] = {
    {"Centre", "Centre", U::Pixels, "The point the effect works around, in pixels of the picture."},
};

// Only the fields the class adds are worded here. The main distance and the direction, which the
// starter values set as Displacement and Direction, have their words under DS_DirectionBased.
constexpr FieldWords kMove[] = {
    {"MotionMode", "Motion", U::None, "0: a smooth to and fro; 1: a restless, irregular motion.", kMoveMotion},
    {"SecondDisplacement", "Second distance", U::None, "How far the picture also moves across the direction."},
};

// Expansion and Contraction are the two ends of one swing: ComputeAmount gives +A at d = 1 and −B
// at d = −1. With Contraction 0 the picture only grows and returns to its normal size.
constexpr FieldWords kExpand[] = {
    {"Expansion", "Grow", U::None, "How far the picture swells out from the centre."},
    {"Contraction", "Shrink", U::None, "How far the picture draws in towards the centre."},
    {"MotionMode", "Motion", U::None, "0: at an even pace in and out; any other value: easing in and out smoothly.", kExpandMotion},
};

// Outward is labelled as a direction but is a yes-or-no value, not an angle like the Direction
// fields elsewhere: 0 runs inwards and 1, like any other value, outwards.
constexpr FieldWords kRadial[] = {
    {"Amplitude", "Ripple height", U::None, "How far the ripples move the picture."},
    {"Wavelength", "Ripple spacing", U::None, "How far apart the ripples are: higher values give wider rings."},
    {"Zoom", "Zoom", U::None, "How much the picture is enlarged behind the ripples, so that no edge shows."},
    {"Outward", "Direction", U::None, "0: ripples run in towards the centre; any other value: out from it."},
};

constexpr FieldWords kRotation[] = {
    {"EllipseRatio", "Oval path", U::None, "0 turns the picture on a circle; higher values on a flatter oval."},
    {"Tilt", "Tilt", U::Degrees, "The slant of the oval path."},
    {"Reverse", "Reverse", U::Switch, "Any value but 0: the picture turns the other way."},
};

// MotionMode has the same name as in the drifting and expanding effects, but each has its own
// choices, since the meaning of the numbers differs between classes.
constexpr FieldWords kBend[] = {
    {"FirstSwing", "Swing", U::None, "How far the picture swings to and fro about the centre."},
    {"SecondSwing", "Second swing", U::None, "A second, slower swing added to the first."},
    {"Bend", "Bend", U::None, "How strongly the picture is bent about the centre."},
    {"MotionMode", "Motion", U::None, "1: the swinging is made restless by noise; any other value: smooth.", kBendMotion},
};

// Displacement and Direction are missing here although the starter values set them for this class;
// their words are in the table for DS_DirectionBased.
constexpr FieldWords kWaterfall[] = {
    {"Transparency", "Transparency", U::Percent, "How much of the picture shows through the falling water: 0 solid."},
    {"WaveCount", "Streams", U::None, "How many bands of falling water there are."},
    {"NoiseAmplitude", "Roughness", U::None, "How much the falling water churns; 0 turns it off."},
    {"Spare", "Spare value", U::None, "Kept with the effect for other programs; it changes nothing you see."},
    {"Threshold", "Foam", U::None, "How much of the falling water turns to white foam."},
    {"NoisePicture", "Churn picture", U::None, "The picture that shapes the water's churning."},
    {"BaseColour", "Water colour", U::Colour, "The colour of the falling water."},
    {"Hide", "Hide", U::Switch, "Any value but 0: the waterfall is not drawn."},
};

// Tiling 50 means two patterns because the grid's u runs from 0 to 1 ÷ tiling: 50 × 0.01 = 0.5,
// and 1 ÷ 0.5 = 2. A stored 0 is raised to 0.01, which gives 100 narrow flames. The default
// colours are stored as 0x00BBGGRR, so 0x00FFFF is yellow and 0x0000FF red.
constexpr FieldWords kFire[] = {
    {"FirstColour", "Flame tips colour", U::Colour, "The colour at one end of the flames (yellow by default)."},
    {"SecondColour", "Flame base colour", U::Colour, "The colour at the other end of the flames (red by default)."},
    {"Unused", "Spare value", U::None, "Kept with the effect for other programs; it changes nothing you see."},
    {"Pattern", "Flame shape", U::None, "The picture that shapes the flames."},
    {"Noise", "Flicker picture", U::None, "The picture that makes the flames flicker."},
    {"Density", "Density", U::None, "How thick the flames are: 100 is normal.", {}, {}, "100 is normal"},
    {"Brightness", "Brightness", U::None, "How bright the flames are."},
    {"Tiling", "Flame width", U::Percent, "How wide each flame is: 100 is one flame pattern across the region, 50 two."},
};

// Places on the picture. Only the effects that draw over their region show it; the others cover
// the whole picture whatever the region says.
constexpr PlaceWords kCopyPlaces[] = {{PlaceShape::Rectangle, "Copy", {"Rectangle"}}};
constexpr PlaceWords kCentrePlaces[] = {{PlaceShape::Point, "Centre", {"Centre"}}};
// The bending effect has two places, its centre point and its region, so the centre is named again
// here beside the region.
constexpr PlaceWords kBendPlaces[] = {{PlaceShape::Point, "Centre", {"Centre"}}, {PlaceShape::Corners, "Region", {"Region"}}};
// Region is a field of the common base, not of the classes that use this place. Its four corners
// are not in circular order: the starters give bottom left, top left, bottom right, top right.
constexpr PlaceWords kRegionPlaces[] = {{PlaceShape::Corners, "Region", {"Region"}}};

// A row holds the class name, family, title, description, picture file, field words and places;
// places left off the end are empty. Shared rows describe base classes and have no picture file,
// while each ScreenEffects row names one and has a matching row in the starter values. A new
// effect therefore needs an entry in both tables. The tables used here must be declared above this
// one.
constexpr ClassWords kClasses[] = {
    {"DS_FX_Constructor", F::Shared, "Screen effect", "What every screen effect has: its file, speed, scale, mask and region.",
     "", kEffect},
    {"DS_PatternBrush", F::ScreenEffects, "Pattern glass", "The scene seen through a pattern of tiles, like leaded glass.",
     "effects-brushes.png", kPatternBrush},
    {"DS_PatternBrushC", F::ScreenEffects, "Pattern glass (copy)", "The same as pattern glass, for scenes made with it.",
     "effects-brushes.png", {}},
    {"DS_BackgroundCopy", F::ScreenEffects, "Picture copy", "A part of the picture copied to another place, like a second window.",
     "effects-brushes.png", kBackgroundCopy, kCopyPlaces},
    {"DS_WavesFX", F::ScreenEffects, "Waves", "A swell rolling across the whole picture.", "effects-waves.png", kWaves},
    {"DS_UnderwaterFX", F::ScreenEffects, "Underwater", "The picture wobbles softly, as if seen through water.",
     "effects-underwater.png", kUnderwater},
    {"DS_LightFX", F::ScreenEffects, "Light", "The picture brightens and dims: a glow, a blink or a flicker.",
     "effects-water.png", kLight},
    {"DS_WaterFX", F::ScreenEffects, "Water", "Rippling, shining water over the picture.", "effects-water.png", kWater},
    {"DS_DirectionBased", F::Shared, "Direction", "Which way and how far an effect moves the picture.", "", kDirection},
    {"DS_CentralBased", F::Shared, "Centre", "The point an effect works around.", "", kCentre, kCentrePlaces},
    {"DS_MoveFX", F::ScreenEffects, "Drift", "The picture sways to and fro in one direction.", "distortions-ripples.png", kMove},
    {"DS_ExpandFX", F::ScreenEffects, "Breathe", "The picture swells and shrinks about a point.", "distortions-ripples.png",
     kExpand},
    {"DS_RadialWaveFX", F::ScreenEffects, "Ripples", "Rings of ripples running out from a point, or in towards it.",
     "distortions-ripples.png", kRadial},
    {"DS_RotationFX", F::ScreenEffects, "Turn", "The picture turns about a point, on a circle or an oval.",
     "distortions-ripples.png", kRotation},
    {"DS_BendFX", F::ScreenEffects, "Bend", "The picture bends and swings about a point, like a reed.",
     "distortions-ripples.png", kBend, kBendPlaces},
    {"DS_WaterfallFX", F::ScreenEffects, "Waterfall", "Bands of falling water over a part of the picture.",
     "distortions-campfire.png", kWaterfall, kRegionPlaces},
    {"DS_FireFX", F::ScreenEffects, "Fire", "Flames burning over a part of the picture.", "distortions-campfire.png", kFire, kRegionPlaces},
};

}  // namespace

// The span only views the table and copies nothing. The table is a compile-time constant with
// static storage, so the view stays valid for the whole run and can be taken even while other
// globals are still being initialised.
std::span<const ClassWords> EffectClassWords() { return kClasses; }

}  // namespace gw
