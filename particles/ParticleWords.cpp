/*
 * Holds constant tables that put readable names, units and explanations to the classes and fields
 * of particle systems, static objects, text and generators. The tables build on each other from
 * the inside out: choice lists and component names are used by field rows, field rows and place
 * rows by the class entries in kClasses, and a caller reaches the whole set through
 * ParticleClassWords. Links between them are plain strings, so a mistyped class, field or place
 * name still compiles. Everything is constexpr with static storage, so there is no set-up step and
 * no state that changes.
 */
#include "particles/ParticleWords.h"

namespace gw {
namespace {

using U = Unit;
using F = ClassFamily;

// Labels for the values 0 to 3 of the Orientation field. The same four meanings are spelled out in
// that field's sentence in kFlow, so a change to one has to be made in the other too.
constexpr ChoiceWords kTurning[] = {
    {0, "Stay upright"}, {1, "Point where they travel"}, {2, "Face left or right"}, {3, "Flip as they rise or fall"}};
// Used by VerticalAlignment in kText; the numbers count downwards, so 0 is the top and 2 the
// bottom.
constexpr ChoiceWords kVerticalAlignment[] = {{0, "Top"}, {1, "Middle"}, {2, "Bottom"}};
constexpr ChoiceWords kHorizontalAlignment[] = {{0, "Left"}, {1, "Centre"}, {2, "Right"}};
constexpr ChoiceWords kBlending[] = {{0, "Drawn over the picture"}, {1, "Blends with the picture"}};

// The first string of a row is the field's key, the second its label. Angles run anticlockwise
// from the right, so 45 would be up and to the right, and the 270 that DS_RainConstructor sets
// means straight down. That class also sets WaveAmplitude to 0, which by the words here keeps its
// drops on a straight path.
constexpr FieldWords kFlow[] = {
    {"Direction", "Direction", U::Degrees, "Where the sprites travel: 0 to the right, 90 up, 180 to the left, 270 down."},
    {"WaveAmplitude", "Wander", U::None, "How far the sprites weave from side to side as they travel; 0 keeps them straight."},
    {"WanderFrequency", "Wander changes", U::PerSecond, "How often each sprite changes the way it weaves."},
    {"FlowSpeed", "Speed", U::PixelsPerSecond, "How fast the sprites travel."},
    {"Orientation", "Turning", U::None,
     "0: sprites stay upright; 1: they point where they travel; 2: they face left or right as they move; 3: they flip as they rise or fall.",
     kTurning},
    {"EdgeTop", "Top edge", U::None, "What sprites do at the top of the area."},
    {"EdgeBottom", "Bottom edge", U::None, "What sprites do at the bottom of the area."},
    {"EdgeLeft", "Left edge", U::None, "What sprites do at the left of the area."},
    {"EdgeRight", "Right edge", U::None, "What sprites do at the right of the area."},
};

// Rows belong to one class, so a key may carry other words elsewhere: kFog has the same two keys
// but speaks of drifting fog instead of swimming or flying sprites.
constexpr FieldWords kFish[] = {
    {"Vx", "Sideways speed", U::PixelsPerSecond, "The fastest a sprite swims or flies sideways."},
    {"Vy", "Up and down speed", U::PixelsPerSecond, "The fastest a sprite swims or flies up or down."},
};

constexpr FieldWords kFog[] = {
    {"Vx", "Sideways drift", U::PixelsPerSecond, "The fastest a patch of fog drifts sideways."},
    {"Vy", "Up and down drift", U::PixelsPerSecond, "The fastest a patch of fog drifts up or down."},
};

// The key SwayAmplitude appears again in kFlower, where it is the lean of a whole picture and not
// of single blades.
constexpr FieldWords kGrass[] = {
    {"SwayAmplitude", "Sway", U::Degrees, "How far the blades lean as the wind passes over them."},
};

constexpr FieldWords kGodRay[] = {
    {"RayAngle", "Ray slant", U::Degrees, "The slant of the light shafts."},
};

// Names for the last two values of Placement, in the order x, then y. The bounding box values
// before them get no names of their own.
constexpr const char* kCentre[] = {"Centre X", "Centre Y"};

// Placement packs the box and the centre into one field. The empty braces fill the slot for a
// choice list, so that kCentre lands in the slot after it, the one for component names.
constexpr FieldWords kStatObj[] = {
    {"Placement", "Placement", U::Pixels, "Where the picture stands: its bounding box, and its centre (a description's last two values).", {}, kCentre},
    {"Rotation", "Rotation", U::Degrees, "How far the picture is turned."},
};

constexpr FieldWords kFlower[] = {
    {"SwayAmplitude", "Sway", U::Degrees, "How far the picture leans to each side as it sways."},
};

constexpr FieldWords kFxParticles[] = {
    {"Effect", "Effect", U::None, "The effect file that draws the object."},
};

constexpr FieldWords kGlow[] = {
    {"GlowColour", "Glow colour", U::Colour, "The colour of the glow around the object."},
    {"GlowStrength", "Glow strength", U::Percent, "How bright the glow is: 100 is full."},
};

// Rows with a short hint such as "50 is normal" need both empty braces before it: the first stands
// for the choice list, the second for the component names. Leaving one out would put the hint into
// the wrong slot.
constexpr FieldWords kDischargeFx[] = {
    {"Start", "Start point", U::Pixels, "Where the spark begins, in pixels of the picture."},
    {"End", "End point", U::Pixels, "Where the spark ends, in pixels of the picture."},
    {"Jitter", "Jaggedness", U::None, "How far the spark zigzags away from a straight line: 50 is normal.", {}, {}, "50 is normal"},
    {"PictureChoice", "Spark picture", U::None, "0 and 1 choose between the two built-in spark pictures."},
    {"FlickerTime", "Flicker", U::None, "How quickly the pieces of the spark change their look: higher values flicker faster."},
    {"MorphSpeed", "Change speed", U::None, "How fast the spark moves to its next shape: 50 is normal.", {}, {}, "50 is normal"},
};

// Position, BoxWidth and BoxHeight are also the names that kTextPlaces uses for the text box, so
// renaming a key here means renaming it there.
constexpr FieldWords kStatBaseFx[] = {
    {"Position", "Position", U::Pixels, "Where the object stands, in pixels of the picture."},
    {"BoxHeight", "Box height", U::Pixels, "The height of the box the text is laid out in."},
    {"BoxWidth", "Box width", U::Pixels, "The width of the box the text is laid out in."},
};

// Seed and Variation work as a pair: with Variation at 0 the pattern follows Seed and can be
// repeated, and with any other value Seed no longer decides it.
constexpr FieldWords kExplosion[] = {
    {"NoiseContrast", "Contrast", U::None, "The contrast of the cloud's churning pattern."},
    {"NoiseDetail", "Detail", U::None, "How much fine detail the cloud has."},
    {"NoiseThreshold", "Fullness", U::None, "How much of the ball the cloud fills."},
    {"DriftDirection", "Drift direction", U::Degrees, "Which way the cloud's pattern drifts."},
    {"DriftSpeed", "Drift speed", U::None, "How fast the cloud's pattern drifts: 50 is normal.", {}, {}, "50 is normal"},
    {"Seed", "Pattern number", U::None, "Picks one repeatable pattern of changes; each number gives another."},
    {"Variation", "Always new", U::Switch, "Any value but 0: the pattern never repeats, instead of following the pattern number."},
    {"SecondColour", "Second colour", U::Colour, "The colour of the cloud's outer parts."},
};

// Font is one field made of several parts: height, weight, italic and name. The position and size
// of the text box are not among these rows; their words are in kStatBaseFx.
constexpr FieldWords kText[] = {
    {"VerticalAlignment", "Vertical alignment", U::None, "0: top of the box; 1: middle; 2: bottom.", kVerticalAlignment},
    {"HorizontalAlignment", "Horizontal alignment", U::None, "0: left; 1: centre; 2: right.", kHorizontalAlignment},
    {"Text", "Text", U::None, "The words shown, for example a caption or a greeting."},
    {"Font", "Font", U::None, "The font: its height, its weight (400 normal, 700 bold), italic (1) or not (0), and its name."},
};

// Both transparency fields count the opposite way to an alpha value: 0 is solid, and higher
// numbers let more of the picture beneath show through.
constexpr FieldWords kTexGenerator[] = {
    {"Pictures", "Pictures", U::None, "The pictures the object is drawn with; the first one is the main picture."},
    {"Effect", "Effect", U::None, "An optional effect file that draws the object."},
    {"Colour", "Colour", U::Colour, "The object's main colour."},
    {"Transparency", "Transparency", U::Percent, "The transparency of the main colour: 0 is solid."},
    {"SecondColour", "Second colour", U::Colour, "The second colour, used by lightning for its glow."},
    {"SecondTransparency", "Second transparency", U::Percent, "The transparency of the second colour: 0 is solid."},
    {"BlendMode", "Blend mode", U::None, "1 or 2: the object blends with the picture beneath it; other values: it is drawn over it.", kBlending},
    {"FlipVertical", "Flip upside down", U::Switch, "Any value but 0: the pictures are drawn upside down."},
    {"FlipHorizontal", "Mirror", U::Switch, "Any value but 0: the pictures are drawn mirrored left to right."},
};

constexpr FieldWords kStaticGenerator[] = {
    {"Position", "Position", U::Pixels, "Where the object stands, in pixels of the picture."},
};

// DS_Plant writes a complete DS_SingleRectGN section after its own four fields, so the corners of
// a plant are described here and not repeated in kPlant.
constexpr FieldWords kSingleRect[] = {
    {"Quad", "Corners", U::Pixels, "The four corners the picture is stretched between, in pixels of the picture."},
};

constexpr FieldWords kPlant[] = {
    {"Speed", "Speed", U::None, "How fast the plant moves: 100 is normal.", {}, {}, "100 is normal"},
    {"Frequency", "Sway rate", U::None, "How quickly the plant sways to and fro."},
    {"WindMagnitude", "Wind", U::None, "How strongly the wind moves the plant."},
    {"BendMagnitude", "Bend", U::None, "How far the plant bends."},
};

// Lifetime has no unit because it is not counted in seconds: 25 is one second, so 50 is two. Speed
// is normal at 50 here, but at 100 in kPlant.
constexpr FieldWords kOrigin[] = {
    {"Lifetime", "Lifetime", U::None, "How long each particle lives: 25 is one second."},
    {"EmissionRate", "Particles", U::PerSecond, "How many new particles come out each second."},
    {"ParticleSize", "Particle size", U::Pixels, "The size of one particle."},
    {"Direction", "Direction", U::Degrees, "Where the particles fly: 0 to the right, 90 up."},
    {"Speed", "Speed", U::None, "How fast everything moves: 50 is normal.", {}, {}, "50 is normal"},
    {"Position", "Position", U::Pixels, "Where the particles come from, in pixels of the picture."},
};

// Drift is centred on 50 and not on 0: 50 is still air, 30 blows the smoke left and 70 blows it
// right.
constexpr FieldWords kSmoke[] = {
    {"Drift", "Drift", U::None, "The wind on the smoke: 50 is still air, lower values blow it left, higher values right."},
    {"Lifetime", "Lifetime", U::None, "How long each puff lives: 25 is one second."},
    {"EmissionRate", "Puffs", U::PerSecond, "How many new puffs rise each second."},
    {"ParticleSize", "Puff size", U::Pixels, "The size of one puff."},
    {"Direction", "Direction", U::Degrees, "Where the smoke rises: 90 is straight up."},
    {"Speed", "Speed", U::None, "How fast the smoke moves: 50 is normal.", {}, {}, "50 is normal"},
    {"Position", "Position", U::Pixels, "Where the smoke comes from, in pixels of the picture."},
};

constexpr FieldWords kString[] = {
    {"Start", "Start point", U::Pixels, "Where the line begins, in pixels of the picture."},
    {"End", "End point", U::Pixels, "Where the line ends, in pixels of the picture."},
};

// BranchAngle has no unit although it is an angle, because 100 stands for a right angle and not
// for 100 degrees. The three branch counts are nested: 3 Branches with 2 SecondBranches each make
// 3 × 2 = 6 side branches, and ThirdBranches then applies to each of those six. Variation
// overrides Seed, as in kExplosion.
constexpr FieldWords kLightning[] = {
    {"CoreWidth", "Bolt width", U::Pixels, "The width of the bright core of the bolt."},
    {"Passes", "Detail", U::None, "How many times the bolt is broken into smaller zigzags; branches get one less."},
    {"Jaggedness", "Jaggedness", U::None, "How far the bolt zigzags away from a straight line."},
    {"Seed", "Bolt number", U::None, "Picks one repeatable bolt shape; each number gives another."},
    {"BranchLength", "Branch length", U::Percent, "How long branches are, compared with the rest of the bolt."},
    {"BranchAngle", "Branch angle", U::None, "How far branches turn off the bolt: 100 is a right angle."},
    {"Taper", "Taper", U::Percent, "How much thinner the bolt is at its start."},
    {"Branches", "Branches", U::None, "How many branches leave the main bolt."},
    {"SecondBranches", "Side branches", U::None, "How many branches leave each branch."},
    {"ThirdBranches", "Small branches", U::None, "How many branches leave each side branch."},
    {"Flicker", "Flicker", U::Percent, "How strongly the bolt flickers while it is visible."},
    {"GlowWidth", "Glow width", U::Pixels, "The width of the glow around the bolt."},
    {"Variation", "Always new", U::Switch, "Any value but 0: every strike has a new shape, instead of the bolt number's."},
};

// Places on the picture. A static object's edges follow its centre, size and turn, so only the
// centre is dragged; a stretched picture's position is not drawn, only its corners.
constexpr PlaceWords kStatObjPlaces[] = {{PlaceShape::RectangleCentre, "Centre", {"Placement"}}};
// Shared by DS_DischargeFXConstructor and DS_StringGenerator, whose field tables both have the
// keys Start and End.
constexpr PlaceWords kTwoPoints[] = {{PlaceShape::Point, "Start", {"Start"}}, {PlaceShape::Point, "End", {"End"}}};
// Shared by four classes, each with a Position row in its own field table. A class given these
// places without such a key would name a field that its table does not describe.
constexpr PlaceWords kPositionPlaces[] = {{PlaceShape::Point, "Position", {"Position"}}};
// The box is named as position, width, height, while kStatBaseFx lists the height before the
// width; the two orders are independent.
constexpr PlaceWords kTextPlaces[] = {{PlaceShape::Box, "Text box", {"Position", "BoxWidth", "BoxHeight"}}};
constexpr PlaceWords kQuadPlaces[] = {{PlaceShape::Corners, "Corners", {"Quad"}}};

// Each entry gives the class name, family, label, sentence, picture file, field table and, where
// something can be placed on the picture, a place table. The class name has to equal the class's
// kClassName, as with DS_Plant. An empty field table does not mean that a class has no settings:
// DS_RainConstructor adds none of its own and stores a DS_FlowConstructor section, whose words
// stand under that class. Several entries share a picture file, so replacing one file changes what
// is named for all of them.
constexpr ClassWords kClasses[] = {
    // Weather and flows.
    {"DS_FlowConstructor", F::WeatherAndFlows, "Flow",
     "Sprites that drift across the picture in one direction: leaves, snow, petals, fireflies.", "flows.png", kFlow},
    {"DS_RainConstructor", F::WeatherAndFlows, "Rain", "Streaks of rain falling across the picture.", "rain.png", {}},
    // Swimmers and fliers.
    {"DS_FishConstructor", F::SwimmersAndFliers, "Fish",
     "Sprites that swim about the area, turning round at its sides.", "swimmers-reef.png", kFish},
    {"DS_BirdConstructor", F::SwimmersAndFliers, "Birds", "Sprites that fly briskly about the area.",
     "swimmers-birds.png", {}},
    {"DS_GhostConstructor", F::SwimmersAndFliers, "Ghosts",
     "Sprites that drift about and come back somewhere else each time they fade in.", "atmosphere-moor.png", {}},
    // Atmosphere.
    {"DS_FogConstructor", F::Atmosphere, "Fog", "Soft patches of fog that drift, turn and breathe.",
     "atmosphere-moor.png", kFog},
    {"DS_LightingConstructor", F::Atmosphere, "Flashes", "Flashes of light at random places and random moments.",
     "atmosphere-moor.png", {}},
    {"DS_GrassConstructor", F::Atmosphere, "Grass", "Blades of grass along the bottom, swaying in the wind.",
     "atmosphere-meadow.png", kGrass},
    {"DS_SparkleConstructor", F::Atmosphere, "Sparkles", "Points of light that twinkle and grow as they brighten.",
     "atmosphere-meadow.png", {}},
    {"DS_GodRayConstructor", F::Atmosphere, "Light rays", "Slanted shafts of light that drift slowly sideways.",
     "swimmers-reef.png", kGodRay},
    // Static objects and glow.
    {"DS_StatObjConstructor", F::StaticObjectsAndGlow, "Picture object", "A picture standing at one place, turned as you like.",
     "statics.png", kStatObj, kStatObjPlaces},
    {"DS_FlowerConstructor", F::StaticObjectsAndGlow, "Swaying picture", "A picture that sways gently, like a flower in the wind.",
     "statics.png", kFlower},
    {"DS_DischargeConstructor", F::StaticObjectsAndGlow, "Flicker picture",
     "A picture that jumps between the frames of its strip at random, like a spark.", "statics.png", {}},
    {"DS_FXParticleSystemCtrl", F::Shared, "Effect sprites", "Sprites drawn through an effect file.", "", kFxParticles},
    {"DS_GlowEffectCtrl", F::Shared, "Glow", "A glow around an object.", "", kGlow},
    {"DS_DischargeFXConstructor", F::StaticObjectsAndGlow, "Electric spark",
     "A glowing electric arc between two points.", "statics.png", kDischargeFx, kTwoPoints},
    {"DS_StatBaseFXCtrl", F::Shared, "Position", "Where an effect object stands.", "", kStatBaseFx, kPositionPlaces},
    {"DS_ExplosionConstructor", F::StaticObjectsAndGlow, "Fireball", "A ball of fiery, churning cloud.", "statics.png",
     kExplosion},
    // Text.
    {"DS_StaticTextConstructor", F::Text, "Text", "Words on the picture: a caption, a title or a greeting.",
     "statics.png", kText, kTextPlaces},
    // Generators.
    {"DS_TexParticleGenerator", F::Shared, "Pictures and colours", "The pictures and colours a generator draws with.",
     "", kTexGenerator},
    {"DS_StaticGenerator", F::Shared, "Position", "Where a generator stands.", "", kStaticGenerator, kPositionPlaces},
    {"DS_SingleRectGN", F::Generators, "Stretched picture", "A picture stretched between four corners you choose.",
     "generators-garden.png", kSingleRect, kQuadPlaces},
    {"DS_Plant", F::Generators, "Plant", "A plant that bends and sways in the wind.", "generators-garden.png", kPlant},
    {"DS_ParticleOriginGenerator", F::Generators, "Fountain",
     "Particles that stream out of one point, like a fountain or sparks.", "generators-garden.png", kOrigin, kPositionPlaces},
    {"DS_Smoke", F::Generators, "Smoke", "Puffs of smoke rising from one point and drifting in the wind.",
     "generators-storm.png", kSmoke, kPositionPlaces},
    {"DS_StringGenerator", F::Generators, "Line", "A picture drawn as a line between two points.",
     "generators-garden.png", kString, kTwoPoints},
    {"DS_LightningGN", F::Generators, "Lightning", "Branching lightning bolts between two points.",
     "generators-storm.png", kLightning},
};

}  // namespace

// The span only views kClasses and owns nothing. It stays valid for the whole run because the
// array has static storage, and callers can read the entries but not change them.
std::span<const ClassWords> ParticleClassWords() { return kClasses; }

}  // namespace gw
