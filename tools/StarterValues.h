#pragma once
// The starter values of every class (document/StarterValues.h), gathered from the tables beside
// the classes, and given to a new item's fields for the picture of its slide.

#include <span>
#include <string_view>
#include <vector>

#include "document/StarterValues.h"
#include "tools/FieldSlots.h"

namespace gwpack {

// Every table, one per subsystem folder.
std::vector<std::span<const gw::ClassStarters>> StarterTables();

// The starter values of a class, or null when it has none.
const gw::ClassStarters* StartersFor(std::string_view className);

// The size of the picture starter places and sizes are scaled to.
struct PictureExtent {
    double width = gw::kStarterPictureWidth;
    double height = gw::kStarterPictureHeight;
};

// A starter value as a description writes it, placed for a picture of `picture`'s size. Throws
// PackError when the table's text is not JSON.
Json StarterJson(const gw::StarterValue& value, PictureExtent picture);

// Gives the item whose fields are `slots` the starter values of its class, placed for `picture`,
// through the packer's own conversions. PackError (at the field) when an entry names no field or
// the field refuses the value; the tests keep every table clear of both.
void ApplyStarterValues(std::string_view className, const std::vector<FieldSlot>& slots, PictureExtent picture,
                        PackContext& context);

}  // namespace gwpack
