/*
 * Looks up plain words for classes and fields and returns them as wide strings for display, with
 * the stored name as the fallback for a label. ShownFieldOf splits a dotted slot name at its last
 * dot: the part after it is looked up as a field, and the parts before it become a prefix through
 * SectionLabel. Text from the tables passes through Wide.
 */
#include "maker/PlainLabels.h"

#include "tools/PlainWords.h"
#include "tools/WideText.h"

namespace maker {
namespace {

// Null gives an empty string. Text that fails to convert is widened byte by byte, so the caller
// still gets something to show instead of the conversion's exception.
std::wstring Wide(const char* text) {
    if (!text) return L"";
    try {
        return gwpack::WideFromUtf8(text);
    } catch (...) {
        const std::string narrow(text);
        return std::wstring(narrow.begin(), narrow.end());
    }
}

// A member section's own words: the field that holds it, looked up in the item's class, then in
// every table (section fields such as "Timeline" mean the same wherever they appear).
std::wstring SectionLabel(const std::string& section, const std::string& describedClass) {
    if (const gw::FieldWords* words = gwpack::FieldWordsFor(describedClass, describedClass, section)) return Wide(words->label);
    for (const auto& table : gwpack::WordTables()) {
        for (const gw::ClassWords& words : table) {
            for (const gw::FieldWords& field : words.fields) {
                if (section == field.field) return Wide(field.label);
            }
        }
    }
    return Wide(section.c_str());
}

}  // namespace

ShownField ShownFieldOf(const gwpack::FieldSlot& slot, const std::string& describedClass) {
    ShownField shown;
    const size_t dot = slot.name.rfind('.');
    const std::string leaf = dot == std::string::npos ? slot.name : slot.name.substr(dot + 1);
    // A section's fields are declared by the section's class; the item's class can only speak
    // for its own level.
    const std::string described = dot == std::string::npos ? describedClass : slot.declaredBy;
    const gw::FieldWords* words = gwpack::FieldWordsFor(described, slot.declaredBy, leaf);
    shown.label = words ? Wide(words->label) : Wide(leaf.c_str());
    if (dot != std::string::npos) {
        std::wstring prefix;
        size_t start = 0;
        // For "A.B.C" the last dot is at 3: the loop takes "A", then "B", and stops at start = 4,
        // with the labels of both joined by a space.
        while (start < dot) {
            const size_t next = slot.name.find('.', start);
            const std::string part = slot.name.substr(start, next - start);
            prefix += (prefix.empty() ? L"" : L" ") + SectionLabel(part, describedClass);
            start = next + 1;
        }
        shown.label = prefix + L": " + shown.label;
    }
    // Without words the help, unit and scale stay empty and stored stays None.
    if (words) {
        shown.help = Wide(words->help);
        shown.stored = words->unit;
        shown.unit = Wide(gw::DisplayUnitName(words->unit));
        shown.scale = Wide(words->scale);
        for (const char* member : words->extraMembers) shown.extraMembers.push_back(Wide(member));
    }
    return shown;
}

std::wstring ClassLabel(const std::wstring& className) {
    const gw::ClassWords* words = gwpack::ClassWordsFor(gwpack::Utf8FromWide(className));
    return words ? Wide(words->label) : className;
}

std::wstring ClassDescription(const std::wstring& className) {
    const gw::ClassWords* words = gwpack::ClassWordsFor(gwpack::Utf8FromWide(className));
    return words ? Wide(words->description) : L"";
}

bool ShownInOtherUnit(gw::Unit unit) {
    return unit == gw::Unit::Hundredths || unit == gw::Unit::Milliseconds || unit == gw::Unit::Colour;
}

}  // namespace maker
