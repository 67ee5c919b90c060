/*
 * Turns stored numbers into the text a person reads, and typed text back into stored numbers. Both
 * directions share the factor from StoredPerShown: formatting divides by it and parsing multiplies
 * by it, so changing it moves both together. Colours skip the factor and go through ColourText and
 * ParseColour, which exchange the red and blue bytes. No state is kept between calls, and text
 * that cannot be read gives nullopt.
 */
#include "document/DisplayUnits.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace gw {
namespace {

// Stored units per displayed unit.
double StoredPerShown(Unit unit) {
    switch (unit) {
        case Unit::Hundredths: return 100.0;
        case Unit::Milliseconds: return 1000.0;
        default: return 1.0;
    }
}

// Units stored as whole numbers: a typed fraction is rounded to the nearest stored step.
bool WholeStored(Unit unit) {
    // Units left out keep their fraction: a typed 2.5 stays 2.5 for FloatSeconds but becomes 3 for
    // Seconds.
    return unit == Unit::Hundredths || unit == Unit::Milliseconds || unit == Unit::Seconds;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

const char* DisplayUnitName(Unit unit) {
    switch (unit) {
        case Unit::Hundredths:
        case Unit::Seconds:
        case Unit::FloatSeconds:
        case Unit::Milliseconds: return "seconds";
        case Unit::Pixels: return "pixels";
        case Unit::Degrees: return "degrees";
        case Unit::Percent: return "percent";
        case Unit::PixelsPerSecond: return "pixels per second";
        case Unit::PerSecond: return "per second";
        case Unit::None:
        case Unit::Switch:
        case Unit::Colour: break;
    }
    return "";
}

const char* StoredUnitName(Unit unit) {
    switch (unit) {
        case Unit::Hundredths: return "hundredths of a second";
        case Unit::Milliseconds: return "milliseconds";
        case Unit::Seconds: return "whole seconds";
        case Unit::Colour: return "";
        default: return DisplayUnitName(unit);
    }
}

std::string FormatForDisplay(Unit unit, double stored) {
    if (unit == Unit::Colour) return ColourText(static_cast<uint32_t>(stored));
    const double shown = stored / StoredPerShown(unit);
    // As few digits as say the value exactly (2.5, not 2.500000), seven at most, as a float holds.
    char text[40];
    // From ten million up the exponent form appears ("1e+07"), which strtod in ParseDisplayed also
    // accepts.
    std::snprintf(text, sizeof text, "%.7g", shown);
    return text;
}

std::optional<double> ParseDisplayed(Unit unit, std::string_view text) {
    text = Trimmed(text);
    if (unit == Unit::Colour) {
        const std::optional<uint32_t> colour = ParseColour(text);
        if (!colour) return std::nullopt;
        return static_cast<double>(*colour);
    }
    // Without the empty test, strtod would stop at the end of an empty text and it would pass as
    // 0.
    if (text.empty() || text.size() > 32) return std::nullopt;
    // A comma is a decimal point to most people outside English-speaking countries.
    std::string number(text);
    // Commas never group thousands: "1,234" reads as 1.234, and "1,234.5" is refused for its
    // second point.
    for (char& c : number) {
        if (c == ',') c = '.';
    }
    char* end = nullptr;
    const double shown = std::strtod(number.c_str(), &end);
    // Trailing text such as "5 s" stops strtod early, while "inf", "nan" and overflowing numbers
    // fail the finite test.
    if (end != number.c_str() + number.size() || !std::isfinite(shown)) return std::nullopt;
    double stored = shown * StoredPerShown(unit);
    // Rounding also removes binary error: 0.29 seconds times 100 falls just below 29.
    if (WholeStored(unit)) stored = std::round(stored);
    return stored;
}

std::string ColourText(uint32_t bbggrr) {
    // Room for '#', six digits and the terminator; the masks hold each byte to two digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", static_cast<unsigned>(bbggrr & 0xFF),
                  static_cast<unsigned>((bbggrr >> 8) & 0xFF), static_cast<unsigned>((bbggrr >> 16) & 0xFF));
    return text;
}

std::optional<uint32_t> ParseColour(std::string_view text) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6) return std::nullopt;
    uint32_t rgb = 0;
    for (char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0) return std::nullopt;
        // "112233" gathers as 0x112233 with red on top, and the return swaps the ends to give
        // 0x332211.
        rgb = (rgb << 4) | static_cast<uint32_t>(digit);
    }
    // #RRGGBB → 0x00BBGGRR
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

}  // namespace gw
