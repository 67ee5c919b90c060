#pragma once
// The plain words of every class (document/PlainWords.h), gathered from the tables beside the
// classes, for the class reference and the editor.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/PlainWords.h"

namespace gwpack {

// Every table, one per subsystem folder.
std::vector<std::span<const gw::ClassWords>> WordTables();

// The words of a class, or null.
const gw::ClassWords* ClassWordsFor(std::string_view className);

// The words of a field of `describedClass` that the list of `declaringClass` (the class itself or
// one of its bases) declares: the described class's own words for it first, then the declaring
// class's. Null when neither has any.
const gw::FieldWords* FieldWordsFor(std::string_view describedClass, std::string_view declaringClass,
                                    std::string_view field);

// The named values of a field as an editor shows it ("Timeline.Mode" inside a member section, or
// a base's hidden field as "Base.Name": the words are under the last part); empty when it has none.
std::span<const gw::ChoiceWords> FieldChoicesFor(std::string_view describedClass, std::string_view declaringClass,
                                                 std::string_view shownName);

// The places on the picture of an object of `describedClass` whose fields are declared by
// `declaringClasses` (nearest first, as the field lists walk them): the places of the first of
// the class and those classes that names any, so that a class's own replace its bases'.
std::span<const gw::PlaceWords> PlacesFor(std::string_view describedClass,
                                          std::span<const std::string> declaringClasses);

}  // namespace gwpack
