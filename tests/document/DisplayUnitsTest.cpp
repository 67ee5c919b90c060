// Stored units as a person sees and types them: seconds for hundredths and milliseconds,
// "#RRGGBB" for 0x00BBGGRR colours.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "document/DisplayUnits.h"

namespace {

using gw::Unit;

// Each row pairs a stored number with the exact text expected, so a stray trailing zero fails: 250
// hundredths must read "2.5", not "2.50", and 100 must read "1".
TEST(DisplayUnits, StoredValuesAreShownInTheUnitsPeopleUse) {
    struct Case {
        Unit unit;
        double stored;
        const char* shown;
    };
    // The 0.6f row passes a float widened to double, about 0.60000002, so the text must be
    // shortened to float precision. 0x00332211 holds blue 33, green 22 and red 11, hence
    // "#112233".
    const Case cases[] = {
        {Unit::Hundredths, 250, "2.5"},     {Unit::Hundredths, 100, "1"},      {Unit::Hundredths, 5, "0.05"},
        {Unit::Hundredths, 0, "0"},         {Unit::Milliseconds, 1500, "1.5"}, {Unit::Milliseconds, 40, "0.04"},
        {Unit::Seconds, 10, "10"},          {Unit::Pixels, 640, "640"},        {Unit::Degrees, 270, "270"},
        {Unit::FloatSeconds, 0.25, "0.25"}, {Unit::None, 0.6f, "0.6"},         {Unit::Colour, 0x00332211, "#112233"},
        {Unit::Colour, 0x00FFFFFF, "#FFFFFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gw::FormatForDisplay(c.unit, c.stored), c.shown) << c.stored;
    }
}

TEST(DisplayUnits, TypedValuesAreStoredBackRoundedToTheStoredStep) {
    struct Case {
        Unit unit;
        const char* typed;
        std::optional<double> stored;
    };
    // 1.234 seconds is 123.4 hundredths and rounds down to 123; 1.235 is 123.5 and goes up to 124.
    // A comma serves as the decimal point and blanks around the number are ignored, but leftover
    // letters, infinity, or five or seven colour digits give no value.
    const Case cases[] = {
        {Unit::Hundredths, "2.5", 250},      {Unit::Hundredths, " 2,5 ", 250}, {Unit::Hundredths, "1.234", 123},
        {Unit::Hundredths, "1.235", 124},    {Unit::Milliseconds, "1.5", 1500}, {Unit::Seconds, "12", 12},
        {Unit::Seconds, "2.6", 3},           {Unit::Pixels, "-20", -20},        {Unit::None, "0.75", 0.75},
        {Unit::Hundredths, "", std::nullopt}, {Unit::Hundredths, "two", std::nullopt},
        {Unit::Hundredths, "2s", std::nullopt}, {Unit::Pixels, "inf", std::nullopt},
        {Unit::Colour, "#112233", 0x00332211}, {Unit::Colour, "aabbcc", 0x00CCBBAA},
        {Unit::Colour, "#12345", std::nullopt}, {Unit::Colour, "#GG0000", std::nullopt},
        {Unit::Colour, "#1122334", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gw::ParseDisplayed(c.unit, c.typed), c.stored) << c.typed;
    }
}

// Whatever an editor shows, typed back unchanged, gives the stored value again.
TEST(DisplayUnits, ShowingAndTypingBackKeepsEveryStoredValue) {
    for (Unit unit : {Unit::Hundredths, Unit::Milliseconds, Unit::Seconds, Unit::Pixels}) {
        // A step of 7 shares no factor with 10, so the last digits of the stored values run
        // through all ten possibilities.
        for (double stored = 0; stored <= 200000; stored += 7) {
            const std::string shown = gw::FormatForDisplay(unit, stored);
            ASSERT_EQ(gw::ParseDisplayed(unit, shown), stored) << shown;
        }
    }
    // A round trip cannot notice red and blue swapped in both directions; the colour rows of the
    // two tables above pin the byte order.
    for (uint32_t colour : {0x000000u, 0x00010203u, 0x00FF8000u, 0x00FFFFFFu}) {
        EXPECT_EQ(gw::ParseColour(gw::ColourText(colour)), colour);
    }
}

// EXPECT_STREQ compares the characters and fails on null, so a unit without a name must give an
// empty string.
TEST(DisplayUnits, UnitsAreNamedAsShownAndAsStored) {
    EXPECT_STREQ(gw::DisplayUnitName(Unit::Hundredths), "seconds");
    EXPECT_STREQ(gw::DisplayUnitName(Unit::Milliseconds), "seconds");
    EXPECT_STREQ(gw::DisplayUnitName(Unit::Percent), "percent");
    EXPECT_STREQ(gw::DisplayUnitName(Unit::Colour), "");
    EXPECT_STREQ(gw::StoredUnitName(Unit::Hundredths), "hundredths of a second");
    EXPECT_STREQ(gw::StoredUnitName(Unit::Milliseconds), "milliseconds");
    EXPECT_STREQ(gw::StoredUnitName(Unit::Seconds), "whole seconds");
    EXPECT_STREQ(gw::StoredUnitName(Unit::None), "");
}

}  // namespace
