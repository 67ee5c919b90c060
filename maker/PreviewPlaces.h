#pragma once
// The places of an item that can be pointed at on the preview (its points and rectangles), found
// through the plain-word tables beside the classes, read from the item's field slots as picture
// pixels and written back as the values a description would hold. Knows no window.

#include <string>
#include <vector>

#include "document/PlainWords.h"
#include "maker/PictureMapping.h"
#include "maker/SceneModel.h"

namespace maker {

// A field's new value, as a description writes it.
struct FieldValue {
    std::string field;
    Json value;
};

// In picture pixels. Rectangles keep left <= right and top <= bottom when read.
struct PictureRect {
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
};

// Where a place is on the picture: a rectangle (rectangles, shares and boxes) or points (one
// for a point or a centre, four for corners in the player's corner order).
struct PlaceGeometry {
    bool isRect = false;
    PictureRect rect;
    std::vector<PicturePoint> points;
};

// The slot facts a place needs, copied: slots point into objects that an edit may replace.
struct PlaceField {
    std::string name;
    gwpack::FieldKind kind = gwpack::FieldKind::Values;
    int64_t low = 0;
    int64_t high = 0;
    Json value;
};

struct ItemPlace {
    gw::PlaceShape shape = gw::PlaceShape::Point;
    std::string label;
    std::vector<PlaceField> fields;  // in the order the place's words name them

    PlaceGeometry Read(double pictureWidth, double pictureHeight) const;
    // The values that put the place at `geometry`, each within its field's range (integers
    // rounded, shares between 0 and 1, sizes not negative).
    std::vector<FieldValue> Write(const PlaceGeometry& geometry, double pictureWidth, double pictureHeight) const;
};

// The places of an item of `className` with these slots; a place whose fields are not there (or
// not of the kind its shape needs) is left out.
std::vector<ItemPlace> PlacesOf(const std::string& className, const std::vector<FieldSlot>& slots);

// Whether a slot of this kind can stand as the fields[index] of a place of this shape.
bool FieldFitsPlace(gw::PlaceShape shape, size_t index, gwpack::FieldKind kind);
// How many fields a place of this shape names.
size_t PlaceFieldCount(gw::PlaceShape shape);

// A copy of an object (through its stored form, keeping its identity, so that what it shares with
// the playing one stays shared) with the values applied: the preview shows it while a drag goes on.
std::unique_ptr<DS_ABObj_Constructor> ObjectWithValues(SceneModel& model, const DS_ABObj_Constructor& object,
                                                       const std::vector<FieldValue>& values);

}  // namespace maker
