/*
 * Translates between an item's stored field values and pixels on the picture, in both directions.
 * PlacesOf matches the tables' field names to the slots given and copies what it needs into
 * ItemPlace. Read then turns the copied values into geometry, and Write turns changed geometry
 * into new field values, which ObjectWithValues can apply to a copy of the object.
 * PlaceFieldCount, FieldFitsPlace, Read and Write all rely on the same order of fields for each
 * shape, so a change to one of them must be made in the others.
 */
#include "maker/PreviewPlaces.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tools/PlainWords.h"

namespace maker {

namespace {

using gw::PlaceShape;
using gwpack::FieldKind;

// Both limits are exact as doubles, so a value clamped to them converts to an integer without
// overflowing.
constexpr double kInt32Low = std::numeric_limits<int32_t>::min();
constexpr double kInt32High = std::numeric_limits<int32_t>::max();

// Anything that is not a number reads as 0, so Read gives a place even for a value that is null or
// of another form.
double Number(const Json& value) { return value.is_number() ? value.get<double>() : 0.0; }

// A short array reads as if padded with zeros: element 1 of [5] is 0.
double Element(const Json& value, size_t index) {
    return value.is_array() && index < value.size() ? Number(value[index]) : 0.0;
}

double Member(const Json& value, const char* name) {
    return value.is_object() && value.contains(name) ? Number(value[name]) : 0.0;
}

// A whole pixel within [low, high].
Json WholeWithin(double value, double low, double high) {
    // Rounds before clamping, so the result cannot be rounded past a whole-number limit. With
    // limits 0 and 100, 100.4 gives 100 and 250 gives 100. The low limit must not exceed the high
    // one.
    const double whole = std::clamp(std::round(value), low, high);
    return Json(static_cast<int64_t>(whole));
}

// A coordinate of a point or corner: integers for integer points, whole pixels as numbers for
// float vectors (what a person types).
Json Coordinate(double value, FieldKind kind) {
    if (kind == FieldKind::Point) return WholeWithin(value, kInt32Low, kInt32High);
    // The rounded value stays a floating-point number in the JSON.
    return Json(std::round(value));
}

PicturePoint PointOf(const Json& value) { return {Element(value, 0), Element(value, 1)}; }

// Replaces only the first two elements, so a vector's third one survives a drag on the flat
// picture.
Json WithPoint(Json value, PicturePoint point, FieldKind kind) {
    // A value that is no array starts empty and is padded below: two elements for an integer
    // point, three for a vector.
    if (!value.is_array()) value = Json::array();
    while (value.size() < (kind == FieldKind::Point ? 2u : 3u)) value.push_back(0.0);
    value[0] = Coordinate(point.x, kind);
    value[1] = Coordinate(point.y, kind);
    return value;
}

// Swaps crossed edges, as when a left edge is dragged past the right one: left 50 and right 30
// become 30 and 50.
PictureRect Ordered(PictureRect rect) {
    if (rect.left > rect.right) std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
    return rect;
}

}  // namespace

// The shapes under default keep everything in a single field. PlacesOf uses the count to refuse a
// place with fields lacking.
size_t PlaceFieldCount(PlaceShape shape) {
    switch (shape) {
        case PlaceShape::Shares: return 4;
        case PlaceShape::Box: return 3;
        default: return 1;
    }
}

// The index is a position in the table's field names. Shares run left, right, top, bottom, and a
// box runs centre, width, height.
bool FieldFitsPlace(PlaceShape shape, size_t index, FieldKind kind) {
    const bool point = kind == FieldKind::Point || kind == FieldKind::Vector;
    switch (shape) {
        case PlaceShape::Point: return index == 0 && point;
        case PlaceShape::RectangleCentre:
        case PlaceShape::Rectangle: return index == 0 && kind == FieldKind::Rectangle;
        case PlaceShape::Shares: return index < 4 && kind == FieldKind::Number;
        // Reads as: the first field must be a point or a vector, and the second and third must be
        // integers.
        case PlaceShape::Box: return index == 0 ? point : index < 3 && kind == FieldKind::Integer;
        case PlaceShape::Corners: return index == 0 && kind == FieldKind::Quad;
    }
    return false;
}

std::vector<ItemPlace> PlacesOf(const std::string& className, const std::vector<FieldSlot>& slots) {
    // The classes that declare the slots, each once and in the order first met, for the table
    // lookup.
    std::vector<std::string> declaring;
    for (const FieldSlot& slot : slots) {
        if (std::find(declaring.begin(), declaring.end(), slot.declaredBy) == declaring.end()) {
            declaring.push_back(slot.declaredBy);
        }
    }
    std::vector<ItemPlace> places;
    for (const gw::PlaceWords& words : gwpack::PlacesFor(className, declaring)) {
        ItemPlace place{words.shape, words.label ? words.label : "", {}};
        const size_t count = PlaceFieldCount(words.shape);
        // Stops at a null name or at the first slot that is absent or unfit. The place is then
        // short of fields and is dropped below.
        for (size_t i = 0; i < count && words.fields[i]; ++i) {
            const FieldSlot* slot = SceneModel::Find(slots, words.fields[i]);
            if (!slot || !FieldFitsPlace(words.shape, i, slot->kind)) break;
            place.fields.push_back({slot->name, slot->kind, slot->low, slot->high, slot->value ? slot->value() : Json()});
        }
        // Only complete places get through, which is why Read and Write can index the fields
        // without checking.
        if (place.fields.size() == count) places.push_back(std::move(place));
    }
    return places;
}

// The picture's size matters only for shares, since the other shapes already hold pixels.
PlaceGeometry ItemPlace::Read(double W, double H) const {
    PlaceGeometry geometry;
    const Json& first = fields.at(0).value;
    switch (shape) {
        case PlaceShape::Point: geometry.points = {PointOf(first)}; break;
        case PlaceShape::RectangleCentre: geometry.points = {{Member(first, "ExtraX"), Member(first, "ExtraY")}}; break;
        case PlaceShape::Rectangle:
            geometry.isRect = true;
            geometry.rect = Ordered({Member(first, "Left"), Member(first, "Top"), Member(first, "Right"), Member(first, "Bottom")});
            break;
        case PlaceShape::Shares:
            geometry.isRect = true;
            // The fields run left, right, top, bottom but the rectangle left, top, right, bottom,
            // hence the indices 0, 2, 1, 3. A left share of 0.25 on a picture 800 wide is 200.
            geometry.rect = Ordered({Number(fields[0].value) * W, Number(fields[2].value) * H, Number(fields[1].value) * W,
                                     Number(fields[3].value) * H});
            break;
        case PlaceShape::Box: {
            geometry.isRect = true;
            const PicturePoint centre = PointOf(first);
            // A centre at 100 with a width of 50 spans 75 to 125.
            const double halfWidth = Number(fields[1].value) * 0.5, halfHeight = Number(fields[2].value) * 0.5;
            geometry.rect = {centre.x - halfWidth, centre.y - halfHeight, centre.x + halfWidth, centre.y + halfHeight};
            break;
        }
        case PlaceShape::Corners:
            for (size_t i = 0; i < 4; ++i) {
                // There are four points whatever is stored, with absent corners at 0, 0, so a
                // point's index stays its corner's index.
                geometry.points.push_back(first.is_array() && i < first.size() ? PointOf(first[i]) : PicturePoint{});
            }
            break;
    }
    return geometry;
}

std::vector<FieldValue> ItemPlace::Write(const PlaceGeometry& geometry, double W, double H) const {
    std::vector<FieldValue> values;
    const PlaceField& first = fields.at(0);
    // A drag may have crossed the edges, so they are put in order before any field is written.
    const PictureRect rect = Ordered(geometry.rect);
    switch (shape) {
        case PlaceShape::Point:
            if (!geometry.points.empty()) values.push_back({first.name, WithPoint(first.value, geometry.points[0], first.kind)});
            break;
        case PlaceShape::RectangleCentre: {
            if (geometry.points.empty()) break;
            // Starts from the stored object so that the rectangle's own sides are kept while its
            // centre moves.
            Json value = first.value.is_object() ? first.value : Json::object();
            value["ExtraX"] = WholeWithin(geometry.points[0].x, kInt32Low, kInt32High);
            value["ExtraY"] = WholeWithin(geometry.points[0].y, kInt32Low, kInt32High);
            values.push_back({first.name, value});
            break;
        }
        case PlaceShape::Rectangle: {
            // Starts from the stored object too, which keeps the two extra members.
            Json value = first.value.is_object() ? first.value : Json::object();
            value["Left"] = WholeWithin(rect.left, kInt32Low, kInt32High);
            value["Right"] = WholeWithin(rect.right, kInt32Low, kInt32High);
            value["Top"] = WholeWithin(rect.top, kInt32Low, kInt32High);
            value["Bottom"] = WholeWithin(rect.bottom, kInt32Low, kInt32High);
            values.push_back({first.name, value});
            break;
        }
        case PlaceShape::Shares: {
            // Whole picture pixels as shares of the picture, which is what the object keeps.
            auto share = [](double pixels, double size) {
                // Rounds to a pixel before dividing: 200.4 of 800 becomes 200 / 800 = 0.25. A
                // picture without size gives 0 instead of a division by zero.
                return size > 0 ? std::clamp(std::round(pixels) / size, 0.0, 1.0) : 0.0;
            };
            values.push_back({fields[0].name, Json(share(rect.left, W))});
            values.push_back({fields[1].name, Json(share(rect.right, W))});
            values.push_back({fields[2].name, Json(share(rect.top, H))});
            values.push_back({fields[3].name, Json(share(rect.bottom, H))});
            break;
        }
        case PlaceShape::Box: {
            // The centre is worked out from the rounded size: left 75 and right 125.4 give a width
            // of 50 and a centre of 100.
            const double width = std::round(rect.right - rect.left), height = std::round(rect.bottom - rect.top);
            const PicturePoint centre{rect.left + width * 0.5, rect.top + height * 0.5};
            values.push_back({first.name, WithPoint(first.value, centre, first.kind)});
            values.push_back({fields[1].name, WholeWithin(width, static_cast<double>(fields[1].low), static_cast<double>(fields[1].high))});
            values.push_back({fields[2].name, WholeWithin(height, static_cast<double>(fields[2].low), static_cast<double>(fields[2].high))});
            break;
        }
        case PlaceShape::Corners: {
            Json value = first.value.is_array() ? first.value : Json::array();
            while (value.size() < 4) value.push_back(Json::array({0.0, 0.0, 0.0}));
            // Corners for which the geometry has no point keep their stored value, and each corner
            // written keeps its third element.
            for (size_t i = 0; i < 4 && i < geometry.points.size(); ++i) value[i] = WithPoint(value[i], geometry.points[i], first.kind);
            values.push_back({first.name, value});
            break;
        }
    }
    return values;
}

std::unique_ptr<DS_ABObj_Constructor> ObjectWithValues(SceneModel& model, const DS_ABObj_Constructor& object,
                                                       const std::vector<FieldValue>& values) {
    auto copy = CopyThroughStream<DS_ABObj_Constructor>(object);
    // The slots are taken from the copy, not from the object passed in, so applying a value
    // changes the copy.
    const std::vector<FieldSlot> slots = gwpack::FieldSlotsOf<DS_ABObj_Constructor>(*copy);
    gwpack::PackContext context = model.Context();
    for (const FieldValue& value : values) {
        // A value whose field the object lacks is passed over.
        if (const FieldSlot* slot = SceneModel::Find(slots, value.field)) slot->apply(value.value, context);
    }
    return copy;
}

}  // namespace maker
