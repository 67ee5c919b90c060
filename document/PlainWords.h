#pragma once
// What a person reads about a class and its fields: a label, a one-line help text and the unit of
// a number, and for a class its family and a one-line description. The words live in one table
// per subsystem folder, beside the classes (layers/LayerWords.cpp, particles/ParticleWords.cpp,
// ...), keyed by class name and field name as the classes' Fields(v) lists name them; they never
// list a class's fields a second time in any other sense (the tests check each table against the
// lists: every field has its words, no words name a field that does not exist).
//
// A class's table covers the fields its own list declares. It may also give a base class's field
// other words where the base's general ones would mislead (the lookup tries the described class
// first, then the class that declares the field).

#include <cstdint>
#include <span>

#include "document/DisplayUnits.h"

namespace gw {

// The families of the "Add" list and the reference, in plain words.
enum class ClassFamily : uint8_t {
    SlideShow,             // the show itself and its slides
    Layers,                // a slide's background: the kinds of layer
    WeatherAndFlows,
    SwimmersAndFliers,
    Atmosphere,
    StaticObjectsAndGlow,
    Generators,
    Text,
    ScreenEffects,
    Objects3D,
    Sound,
    Parts,                 // held by a field of another class (timeline, camera, edge, audio file)
    Shared,                // a base class: the fields it gives every class of a family
};

// "Weather and flows", ...
const char* FamilyName(ClassFamily family);

// One of the few stored values a field means something by, and what it means.
struct ChoiceWords {
    int64_t value;
    const char* label;  // a few words, as the editor's drop-down lists it
};

struct FieldWords {
    const char* field;  // as the class's field list names it
    const char* label;  // a few words, capitalised like a sentence
    Unit unit;          // the stored unit of a number (DisplayUnits.h), Unit::None for the rest
    const char* help;   // one sentence
    // For a number that selects one of a few behaviours: every value it is meant to take, in the
    // order the editor offers them. Empty for the rest.
    std::span<const ChoiceWords> choices = {};
    // For a rectangle: what its fifth and sixth values mean for this field ("Centre X",
    // "Centre Y"). Empty where the field does not use them: they are kept but not shown.
    std::span<const char* const> extraMembers = {};
    // For a number without a unit: what its values mean, in a few words ("50 is normal"), shown
    // beside it where a unit would be.
    const char* scale = nullptr;
};

// A place on the picture made of one or more of a class's fields, which the editor lets people
// point at and drag on its preview as well as type. Every coordinate is in pixels of the layer's
// picture, except where the shape says otherwise.
enum class PlaceShape : uint8_t {
    Point,            // fields[0]: a point [x, y] or vector [x, y, z] field
    RectangleCentre,  // fields[0]: a rectangle field whose last two values are a centre point
    Rectangle,        // fields[0]: a rectangle field's four edges
    Shares,           // fields[0..3]: left, right, top and bottom as shares (0 to 1) of the picture
    Box,              // fields[0]: the box's centre (point or vector), fields[1]: width, fields[2]: height
    Corners,          // fields[0]: four corners [[x, y, z], ...]
};

struct PlaceWords {
    PlaceShape shape;
    const char* label;  // what the preview writes beside its handles: "Start", "Text box"
    const char* fields[4] = {};  // as the field lists name them
};

struct ClassWords {
    const char* className;
    ClassFamily family;
    const char* label;        // what the class is called in the editor
    const char* description;  // one sentence
    const char* gallery;      // file name of the family's picture in docs/gallery/, or empty
    std::span<const FieldWords> fields;
    // The places of the class's fields; a class that names its own replaces those of its bases.
    std::span<const PlaceWords> places = {};
};

}  // namespace gw
