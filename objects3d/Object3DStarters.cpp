#include "objects3d/Object3DStarters.h"

namespace gw {
namespace {

constexpr StarterScale P = StarterScale::Picture;

// Falling objects need a shape and a picture of their own: the common butterfly wing, tumbling
// down like petals, named by module and id so that nothing has to be chosen first.
constexpr StarterValue kArray[] = {
    {"Name", "\"Petals\""},  {"Count", "24"},  {"Size", "56", P}, {"Speed", "45"}, {"Sway", "40"},
    {"TurnRate", "20"},      {"Spin", "60"},   {"Direction", "290"},
    {"MeshFile", "{\"Module\": \"common_res.dll\", \"Id\": 69}"},
    {"TextureFile", "{\"Module\": \"common_res.dll\", \"Id\": 73}"},
};

constexpr StarterValue kButterfly[] = {
    {"Name", "\"Butterflies\""}, {"Count", "6"},       {"Size", "110", P}, {"Picture", "{\"Common\": 73}"},
    {"AreaLeft", "0.1"},         {"AreaRight", "0.9"}, {"AreaTop", "0.2"}, {"AreaBottom", "0.75"},
};

// In the upper right corner, out of the way of the picture's middle.
constexpr StarterValue kClock[] = {
    {"Name", "\"Clock\""}, {"Size", "200", P},
    {"ClockRectangle", "{\"Left\": 764, \"Right\": 964, \"Top\": 40, \"Bottom\": 240, \"ExtraX\": 864, \"ExtraY\": 140}", P},
};

constexpr ClassStarters kClasses[] = {
    {"DS_3D_in_2D_array_Constructor", kArray},
    {"DS_ButterflyConstructor", kButterfly},
    {"DS_ClockConstructor", kClock},
};

}  // namespace

std::span<const ClassStarters> Object3DClassStarters() { return kClasses; }

}  // namespace gw
