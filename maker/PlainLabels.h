#pragma once
// What the editor shows for a class or a field: the plain words of the word tables beside the
// classes (tools/PlainWords.h), with the stored name only where a table has nothing, and the
// unit a person reads and types instead of the stored one.

#include <string>
#include <vector>

#include "document/DisplayUnits.h"
#include "tools/FieldSlots.h"

namespace maker {

struct ShownField {
    std::wstring label;  // "Fade in"; inside a member section "Times: Fade in"
    std::wstring unit;   // "seconds", empty where the value says it itself
    std::wstring help;   // one sentence, empty when no table has words for the field
    std::wstring scale;  // for a number without a unit, what its values mean ("50 is normal")
    // A rectangle's fifth and sixth values as the field means them; empty when it does not.
    std::vector<std::wstring> extraMembers;
    gw::Unit stored = gw::Unit::None;
};

// The words of a slot of an item of `describedClass` (the item's own class, which may give a
// base class's field other words).
ShownField ShownFieldOf(const gwpack::FieldSlot& slot, const std::string& describedClass);

// A class's label ("Falling rain"), or its stored name when no table has one.
std::wstring ClassLabel(const std::wstring& className);
// Its one-line description, or empty.
std::wstring ClassDescription(const std::wstring& className);

// Whether a number of this stored unit is shown in another unit than it is stored in, so that
// the panel converts both ways (hundredths and milliseconds shown as seconds, colours as #RRGGBB).
bool ShownInOtherUnit(gw::Unit unit);

}  // namespace maker
