/*
 * Supplies the editor-facing wording for the 3D objects: a label, a unit and a help sentence for
 * each listed field, gathered by class. The class table points at the field tables above it, and
 * one accessor hands that table out as a view. Everything is constant data, so no call order
 * matters.
 */
#include "objects3d/Object3DWords.h"

namespace gw {
namespace {

using U = Unit;
using F = ClassFamily;

// These keys repeat the names DS_3D_Obj_Ctrl::Fields passes to its visitor; rename a field in both
// places.
constexpr FieldWords kObject3D[] = {
    {"Count", "How many", U::None, "The number of objects (butterflies, clocks)."},
    {"Size", "Size", U::None, "How big the objects are drawn; for butterflies 100 is their own size."},
    {"Picture", "Picture", U::None, "The picture painted on the object (the wings of a butterfly, the face of a clock)."},
    {"Mesh", "Shape", U::None, "The 3D shape file (.x) of the object."},
};

constexpr FieldWords kButterfly[] = {
    {"BodyPicture", "Body picture", U::None, "The picture painted on the butterfly's body."},
    {"BodyMesh", "Body shape", U::None, "The 3D shape file (.x) of the butterfly's body."},
    {"ValueA", "Spare value A", U::None, "Kept with the object for other programs; it changes nothing you see."},
    {"ValueB", "Spare value B", U::None, "Kept with the object for other programs; it changes nothing you see."},
    {"WingScale", "Wing size", U::None, "The size of the wings compared with the body: 1 is their own size."},
};

// Labels for ExtraX and ExtraY, in that order. With edges 764 to 964 and 40 to 240, the centre is
// 864, 140.
constexpr const char* kCentre[] = {"Centre X", "Centre Y"};

// The empty braces hold the place before the labels, so that kCentre lands in the right member.
constexpr FieldWords kClock[] = {
    {"ClockRectangle", "Clock place", U::Pixels, "The square the clock stands in, and its centre (a description's last two values).", {}, kCentre},
    {"HandPicture", "Hands picture", U::None, "The picture painted on the clock's hands."},
};

// Size is in pixels here but has no unit in the shared table. Direction 290 lies 20 degrees past
// straight down, towards the right.
constexpr FieldWords kArray[] = {
    {"NameCopy", "Name", U::None, "The name of the falling objects, kept with them."},
    {"Count", "How many", U::None, "The number of falling objects."},
    {"MeshFile", "Shape", U::None, "The 3D shape file (.x) of one object, for example a leaf."},
    {"TextureFile", "Picture", U::None, "The picture painted on the objects."},
    {"Size", "Size", U::Pixels, "How wide each object is."},
    {"Speed", "Speed", U::None, "How fast the objects travel."},
    {"Sway", "Sway", U::None, "How far the objects swing from side to side as they fall."},
    {"TurnRate", "Turning", U::None, "How often the objects change their sideways drift."},
    {"Spin", "Tumble", U::None, "How fast the objects tumble as they travel."},
    {"Direction", "Direction", U::Degrees, "Which way the objects travel: 0 to the right, 270 down."},
};

// The clock is drawn about its rectangle's centre; the edges only answer where it is clicked.
constexpr PlaceWords kClockPlaces[] = {{PlaceShape::RectangleCentre, "Clock", {"ClockRectangle"}}};

// The first string of the butterfly and clock rows equals that class's kClassName. Only the clock
// row also supplies places.
constexpr ClassWords kClasses[] = {
    {"DS_3D_Obj_Ctrl", F::Shared, "3D object", "How many 3D objects, their size, picture and shape.", "", kObject3D},
    {"DS_ButterflyConstructor", F::Objects3D, "Butterflies", "Butterflies that flutter about the area.", "objects3d.png",
     kButterfly},
    {"DS_ClockConstructor", F::Objects3D, "Clock", "A clock showing the time of day.", "objects3d.png", kClock, kClockPlaces},
    {"DS_3D_in_2D_array_Constructor", F::Objects3D, "Falling objects",
     "3D objects such as leaves that drift and tumble across the picture.", "objects3d.png", kArray},
};

}  // namespace

// The view stays valid for the whole run because the table has static storage, and its length
// follows the table.
std::span<const ClassWords> Object3DClassWords() { return kClasses; }

}  // namespace gw
