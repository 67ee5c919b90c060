#pragma once
// Stored units and what a person sees instead: hundredths of a second and milliseconds shown as
// seconds, 0x00BBGGRR colours shown as "#RRGGBB", and plain units (pixels, degrees, percent)
// shown with their name. Format and parse are each other's inverse for every stored value a
// unit can show, so that an editor can show a field and store what was typed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gw {

enum class Unit : uint8_t {
    None,             // a count, a switch, a text, a choice of numbered modes
    Hundredths,       // stored hundredths of a second, shown as seconds (timelines)
    Seconds,          // stored whole seconds (slides)
    FloatSeconds,     // stored seconds with a fraction
    Milliseconds,     // stored milliseconds, shown as seconds (edge controls)
    Pixels,
    Degrees,
    Percent,
    PixelsPerSecond,
    PerSecond,        // events, frames or blinks per second
    Colour,           // stored 0x00BBGGRR, shown "#RRGGBB"
    Switch,           // 0 for off, 1 for on: shown as a check box
};

// The unit as shown beside a value ("seconds"), empty where the value says it itself.
const char* DisplayUnitName(Unit unit);
// The unit as a description stores it ("hundredths of a second"), empty where there is none.
const char* StoredUnitName(Unit unit);

// The stored value as shown: 250 hundredths → "2.5", 0x00332211 → "#112233", 40 pixels → "40".
std::string FormatForDisplay(Unit unit, double stored);
// What a person typed, back to the stored value (seconds → hundredths, rounded to the nearest);
// nothing when the text is not a number (or not a colour for Unit::Colour).
std::optional<double> ParseDisplayed(Unit unit, std::string_view text);

// 0x00BBGGRR ↔ "#RRGGBB" (parsing also takes "RRGGBB", either case).
std::string ColourText(uint32_t bbggrr);
std::optional<uint32_t> ParseColour(std::string_view text);

}  // namespace gw
