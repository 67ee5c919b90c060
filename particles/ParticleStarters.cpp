/*
 * Lists the values a new object of each class starts with, as pairs of property name and JSON
 * text. Each class has its own constant table, and kClasses ties the tables to class names for
 * ParticleClassStarters to hand out. The values are JSON inside C++ strings, so a text value
 * carries its own escaped quotes while a number stands bare. A property that a table leaves out is
 * not set from here.
 */
#include "particles/ParticleStarters.h"

namespace gw {
namespace {

// Marks entries such as sizes, positions and Vx; counts, colours and area bounds go without. It
// applies to an entry as a whole, so Placement, Quad and Font carry it once for their entire JSON
// value.
constexpr StarterScale P = StarterScale::Picture;

// Soft flakes drifting down and weaving a little: the flow's own defaults stand still.
constexpr StarterValue kFlow[] = {
    {"Name", "\"Snow\""},          {"Count", "80"},         {"SpriteSize", "18", P},  {"Blend", "1"},
    {"Colour", "\"#F0F4FF\""},     {"Direction", "265"},    {"FlowSpeed", "40", P},   {"WaveAmplitude", "20", P},
    {"WanderFrequency", "1"},      {"SizeMin", "0.4"},      {"SizeMax", "1.0"},       {"Picture", "{\"Common\": 202}"},
};

// Compared with the snow above, over five times the count and fifty times the flow speed.
constexpr StarterValue kRain[] = {
    {"Name", "\"Rain\""}, {"Count", "420"}, {"SpriteSize", "56", P}, {"FlowSpeed", "2000", P},
    {"Colour", "\"#DDE6FF\""}, {"Picture", "{\"Common\": 201}"},
};

// The area runs from 0.04 to 0.62, which keeps the birds high and leaves the lowest 38 percent
// free.
constexpr StarterValue kBird[] = {
    {"Name", "\"Birds\""}, {"Count", "9"},       {"SpriteSize", "80", P}, {"Vx", "120", P},       {"Vy", "30", P},
    {"SizeMin", "0.5"},    {"SizeMax", "1.0"},   {"AreaTop", "0.04"},     {"AreaBottom", "0.62"},
};

// Slower than the birds and spread deeper, over 74 percent of the height.
constexpr StarterValue kFish[] = {
    {"Name", "\"Fish\""}, {"Count", "14"},      {"SpriteSize", "72", P}, {"Vx", "70", P},        {"Vy", "18", P},
    {"SizeMin", "0.6"},   {"SizeMax", "1.0"},   {"AreaTop", "0.08"},     {"AreaBottom", "0.82"},
};

constexpr StarterValue kGhost[] = {
    {"Name", "\"Ghosts\""}, {"Count", "5"},     {"SpriteSize", "90", P}, {"Vx", "30", P},       {"Vy", "20", P},
    {"SizeMin", "0.6"},     {"SizeMax", "1.0"}, {"AreaTop", "0.3"},      {"AreaBottom", "0.9"},
};

// Few but very large sprites: 14 of 420 add up to 5880, several times the picture's width, so they
// overlap into a bank. The blink range of 0.2 to 0.7 stops short of both ends, so no patch goes
// out fully.
constexpr StarterValue kFog[] = {
    {"Name", "\"Fog\""},     {"Count", "14"},       {"SpriteSize", "420", P}, {"Vx", "24", P},
    {"Vy", "6", P},          {"Colour", "\"#B8B8D0\""}, {"BlinkRate", "0.2"},  {"BlinkMin", "0.2"},
    {"BlinkMax", "0.7"},     {"AreaTop", "0.55"},   {"AreaBottom", "1.0"},
};

// BlinkMin stays at 0.3, so a shaft dims without vanishing.
constexpr StarterValue kGodRay[] = {
    {"Name", "\"Light shafts\""}, {"Count", "7"},         {"SpriteSize", "110", P}, {"RayAngle", "76"},
    {"Blend", "1"},               {"Transparency", "65"}, {"Colour", "\"#C8F0FF\""}, {"BlinkRate", "0.15"},
    {"BlinkMin", "0.3"},          {"BlinkMax", "0.9"},
};

// Many sprites in the bottom quarter only, 0.75 to 1.0, so that they close up into a strip of
// turf.
constexpr StarterValue kGrass[] = {
    {"Name", "\"Grass\""}, {"Count", "300"},    {"SpriteSize", "96", P}, {"SwayAmplitude", "8"},
    {"SizeMin", "0.5"},    {"SizeMax", "1.0"},  {"AreaTop", "0.75"},     {"AreaBottom", "1.0"},
};

// Flashes in the upper sky, one every second or two: the class's own timeline hides the whole
// object half of the time and waits up to five seconds between flashes.
constexpr StarterValue kLighting[] = {
    {"Name", "\"Lightning flashes\""}, {"Count", "3"},          {"SpriteSize", "300", P},
    {"Colour", "\"#E0E8FF\""},         {"AreaTop", "0.0"},      {"AreaBottom", "0.6"},
    {"Timeline.Mode", "0"},             {"Timeline.InvisibleMin", "40"}, {"Timeline.InvisibleMax", "250"},
};

// The blink range is the full 0 to 1 here, unlike the fog's: a sparkle is meant to go out
// completely between flashes.
constexpr StarterValue kSparkle[] = {
    {"Name", "\"Sparkles\""}, {"Count", "60"},    {"SpriteSize", "26", P}, {"Blend", "1"},
    {"Colour", "\"#FFF0A0\""}, {"BlinkRate", "0.7"}, {"BlinkMin", "0.0"},   {"BlinkMax", "1.0"},
    {"AreaTop", "0.3"},       {"AreaBottom", "0.85"},
};

// Static objects stand in the middle of the picture, where they are seen and then dragged.
constexpr StarterValue kDischarge[] = {
    {"Name", "\"Spark\""}, {"Picture", "{\"Common\": 212}"}, {"Blend", "1"}, {"Colour", "\"#C8DCFF\""},
    {"SpriteSize", "160", P}, {"Placement", "{\"ExtraX\": 512, \"ExtraY\": 300}", P},
};

// The ends lie 300 apart, centred on x 512. Ten sprites of 44 make 440, so evenly spread they
// overlap and read as one arc; a longer arc needs more or larger sprites.
constexpr StarterValue kDischargeFX[] = {
    {"Name", "\"Glowing arc\""}, {"Count", "10"}, {"SpriteSize", "44", P},
    {"Start", "[362, 330, 0]", P}, {"End", "[662, 310, 0]", P}, {"GlowStrength", "140"},
};

// The position is the middle of the glowing arc above, (512, 320). The seed is a fixed number, so
// each new fireball starts from the same one.
constexpr StarterValue kExplosion[] = {
    {"Name", "\"Fireball\""}, {"Position", "[512, 320, 0]", P}, {"SpriteSize", "250", P}, {"Seed", "7"},
};

// Y grows downwards, so 520 puts the plant low in the picture, while the star below sits high at
// 160.
constexpr StarterValue kFlower[] = {
    {"Name", "\"Swaying plant\""}, {"Picture", "{\"Common\": 230}"}, {"SpriteSize", "220", P},
    {"SwayAmplitude", "6"},        {"Placement", "{\"ExtraX\": 512, \"ExtraY\": 520}", P},
};

constexpr StarterValue kStatObj[] = {
    {"Name", "\"Star\""}, {"Picture", "{\"Common\": 214}"}, {"Blend", "1"}, {"Colour", "\"#FFF0C0\""},
    {"SpriteSize", "96", P}, {"Rotation", "20"}, {"Placement", "{\"ExtraX\": 512, \"ExtraY\": 160}", P},
};

// The start at y -10 lies above the top edge, so the bolt seems to come from outside the picture.
// Fade times add up to 70, under the shortest visible time of 90; keep it so when changing either,
// or a short strike has no room for both fades.
constexpr StarterValue kLightningGN[] = {
    {"Name", "\"Lightning bolt\""}, {"Start", "[560, -10, 0]", P}, {"End", "[470, 380, 0]", P},
    {"CoreWidth", "5", P},          {"Passes", "6"},              {"Jaggedness", "45"},
    {"Seed", "7"},                  {"BranchLength", "55"},       {"BranchAngle", "28"},
    {"Taper", "60"},                {"Branches", "4"},            {"SecondBranches", "3"},
    {"ThirdBranches", "2"},         {"Flicker", "30"},            {"GlowWidth", "34", P},
    {"Variation", "1"},             {"BlendMode", "3"},           {"Colour", "\"#FFFFFF\""},
    {"SecondColour", "\"#7088FF\""}, {"SecondTransparency", "25"},
    // Strikes that come and go, each with a new shape.
    {"Timeline.Mode", "1"},         {"Timeline.VisibleMin", "90"},  {"Timeline.VisibleMax", "160"},
    {"Timeline.InvisibleMin", "40"}, {"Timeline.InvisibleMax", "160"}, {"Timeline.FadeIn", "10"},
    {"Timeline.FadeOut", "60"},
};

// This class takes Pictures, a JSON array, where the sprite systems above take a single Picture
// object. The picture is the snow's, set apart by its colour.
constexpr StarterValue kOriginGN[] = {
    {"Name", "\"Fireflies\""}, {"Pictures", "[{\"Common\": 202}]"}, {"Colour", "\"#FFE680\""},
    {"Lifetime", "90"},        {"EmissionRate", "12"},              {"ParticleSize", "34", P},
    {"Direction", "80"},       {"Speed", "22"},                     {"Position", "[512, 480, 0]", P},
};

// Corners go bottom left, top left, bottom right, top right, here 300 wide and 240 high. Listing
// them around the edge instead would cross the quad.
constexpr StarterValue kPlant[] = {
    {"Name", "\"Fern\""}, {"Frequency", "14"}, {"WindMagnitude", "30"}, {"BendMagnitude", "8"},
    {"Quad", "[[362, 640, 0], [362, 400, 0], [662, 640, 0], [662, 400, 0]]", P},
};

// Same corner order as the fern: a square of 200 centred on (512, 500).
constexpr StarterValue kSingleRect[] = {
    {"Name", "\"Picture\""}, {"Pictures", "[{\"Common\": 230}]"}, {"Colour", "\"#D8F0D8\""},
    {"Quad", "[[412, 600, 0], [412, 400, 0], [612, 600, 0], [612, 400, 0]]", P},
};

// Direction 90 is straight up, against the snow's 265, which is 5 short of straight down.
constexpr StarterValue kSmoke[] = {
    {"Name", "\"Smoke\""}, {"Position", "[512, 560, 0]", P}, {"Drift", "58"}, {"ParticleSize", "90", P},
    {"Lifetime", "110"},   {"EmissionRate", "5"},            {"Direction", "90"}, {"Speed", "40"},
    {"Colour", "\"#B8B8C4\""}, {"Transparency", "15"},
};

// Falls 110 over a run of 360, from upper left to lower right.
constexpr StarterValue kString[] = {
    {"Name", "\"Shooting star\""}, {"Pictures", "[{\"Common\": 235}]"}, {"Colour", "\"#FFF4C8\""},
    {"Transparency", "10"},        {"Start", "[340, 60, 0]", P},        {"End", "[700, 170, 0]", P},
};

// A height of 64 in a box of 110 leaves room for one line; two would need at least 128.
constexpr StarterValue kText[] = {
    {"Name", "\"Text\""}, {"Text", "\"Hello\""},
    {"Font", "{\"Height\": 64, \"Weight\": 700, \"Italic\": 0, \"Face\": \"Georgia\"}", P},
    {"HorizontalAlignment", "1"}, {"VerticalAlignment", "1"}, {"Colour", "\"#FFF0C8\""},
    {"Position", "[512, 96, 0]", P}, {"BoxWidth", "820", P}, {"BoxHeight", "110", P},
};

// A table takes effect only through its row here. Some names are easily confused:
// DS_LightingConstructor is the sky flashes and DS_LightningGN the bolt, and
// DS_DischargeConstructor is a single spark where DS_DischargeFXConstructor is the arc.
constexpr ClassStarters kClasses[] = {
    {"DS_FlowConstructor", kFlow},
    {"DS_RainConstructor", kRain},
    {"DS_BirdConstructor", kBird},
    {"DS_FishConstructor", kFish},
    {"DS_GhostConstructor", kGhost},
    {"DS_FogConstructor", kFog},
    {"DS_GodRayConstructor", kGodRay},
    {"DS_GrassConstructor", kGrass},
    {"DS_LightingConstructor", kLighting},
    {"DS_SparkleConstructor", kSparkle},
    {"DS_DischargeConstructor", kDischarge},
    {"DS_DischargeFXConstructor", kDischargeFX},
    {"DS_ExplosionConstructor", kExplosion},
    {"DS_FlowerConstructor", kFlower},
    {"DS_StatObjConstructor", kStatObj},
    {"DS_LightningGN", kLightningGN},
    {"DS_ParticleOriginGenerator", kOriginGN},
    {"DS_Plant", kPlant},
    {"DS_SingleRectGN", kSingleRect},
    {"DS_Smoke", kSmoke},
    {"DS_StringGenerator", kString},
    {"DS_StaticTextConstructor", kText},
};

}  // namespace

// The span views a constant with static storage, so it stays valid for the whole run and the
// caller frees nothing.
std::span<const ClassStarters> ParticleClassStarters() { return kClasses; }

}  // namespace gw
