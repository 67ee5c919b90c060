/*
 * Checks how display modes are collected, chosen and stepped down, using hand-made lists and no
 * Direct3D object. Mode lists are passed around by index: the automatic, start and fallback
 * choices all answer with a position in the list they were given. The cases therefore depend on
 * the order in which their modes are written. Most tests are tables whose failure message carries
 * the case name, and the last one feeds each fallback result back in as the next starting point.
 */
#include <gtest/gtest.h>

#include "host/AdapterModes.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// The refresh rate comes before the format in D3DDISPLAYMODE, so the last two arguments change
// places in the braces.
D3DDISPLAYMODE DM(UINT w, UINT h, D3DFORMAT f = D3DFMT_X8R8G8B8, UINT refresh = 60) { return {w, h, refresh, f}; }
ModeRecord MR(UINT w, UINT h, D3DFORMAT f = D3DFMT_X8R8G8B8) { return {w, h, f, 0, D3DFMT_UNKNOWN}; }

// Turns a list into one string, so that a single comparison covers length, order and all four
// fields, and a failure prints both lists. A mode of 800 x 600 in X8R8G8B8 at rate 0 becomes
// "800x600/22@0 ".
std::string Describe(const std::vector<D3DDISPLAYMODE>& modes) {
    std::string text;
    for (const D3DDISPLAYMODE& m : modes)
        text += std::to_string(m.Width) + "x" + std::to_string(m.Height) + "/" + std::to_string(m.Format) + "@" +
                std::to_string(m.RefreshRate) + " ";
    return text;
}

struct CollectCase {
    const char* name;
    std::vector<D3DDISPLAYMODE> enumerated;
    std::vector<D3DDISPLAYMODE> expected;
};

// Width and height are each held to their own minimum, not the area: 600 x 800 is dropped for its
// width although it has more pixels than 640 x 400, which stays. Inputs carry a real refresh rate,
// but the expected modes have rate 0 even where nothing was merged.
TEST(AdapterModes, CollectKeepsLargeEnoughDistinctModesSorted) {
    const D3DFORMAT X = D3DFMT_X8R8G8B8, A = D3DFMT_A8R8G8B8, R = D3DFMT_R5G6B5;
    const std::vector<CollectCase> cases = {
        {"modes under 640 x 400 are dropped",
         {DM(320, 240), DM(639, 480), DM(640, 399), DM(640, 400), DM(512, 384)},
         {DM(640, 400, X, 0)}},
        {"only small modes leave nothing", {DM(320, 200), DM(600, 800)}, {}},
        {"refresh-rate duplicates merge into one mode with rate 0",
         {DM(800, 600, X, 60), DM(800, 600, X, 75), DM(800, 600, X, 85)},
         {DM(800, 600, X, 0)}},
        {"sorted by width, then height, then format descending",
         {DM(1024, 768, R), DM(800, 600), DM(1024, 768, A), DM(1024, 600), DM(1024, 768, X)},
         {DM(800, 600, X, 0), DM(1024, 600, X, 0), DM(1024, 768, R, 0), DM(1024, 768, X, 0), DM(1024, 768, A, 0)}},
    };
    // Format values: R5G6B5 = 23, X8R8G8B8 = 22, A8R8G8B8 = 21.
    for (const CollectCase& c : cases) {
        EXPECT_EQ(Describe(c.expected), Describe(CollectModes(c.enumerated))) << c.name;
    }
}

// The 200 widths run from 640 to 839 and all differ, so no merging shortens the list and the limit
// alone does.
TEST(AdapterModes, CollectKeepsNoMoreThanTheLimit) {
    std::vector<D3DDISPLAYMODE> many;
    for (UINT i = 0; i < 200; ++i) many.push_back(DM(640 + i, 480));
    std::vector<D3DDISPLAYMODE> kept = CollectModes(many);
    // Fatal on purpose: front() and back() below are undefined on an empty vector.
    ASSERT_EQ(kMaxModesPerKind, kept.size());
    EXPECT_EQ(640u, kept.front().Width);
    EXPECT_EQ(640u + kMaxModesPerKind - 1, kept.back().Width);
}

struct AutomaticCase {
    const char* name;
    D3DDEVTYPE type;
    std::vector<ModeRecord> modes;
    UINT expected;
};

// For hardware the desktop size decides and depth breaks the tie: index 1 fits 1280 x 1024 in 16
// bits, index 2 fits it in 32, so 2 wins. Software ignores the desktop and looks for the lowest
// height. With three modes 480 high, index 1 replaces index 0, and being 16-bit it then holds its
// place against index 2.
TEST(AdapterModes, AutomaticModeFollowsTheDeviceType) {
    const D3DDISPLAYMODE desktop = DM(1280, 1024);
    const D3DFORMAT R = D3DFMT_R5G6B5, A = D3DFMT_A8R8G8B8, X1 = D3DFMT_X1R5G5B5;
    const std::vector<AutomaticCase> cases = {
        {"hardware: desktop size, its 32-bit mode preferred",
         D3DDEVTYPE_HAL,
         {MR(640, 480), MR(1280, 1024, R), MR(1280, 1024), MR(1600, 1200)},
         2},
        {"hardware: desktop size in A8R8G8B8 counts as 32-bit", D3DDEVTYPE_HAL, {MR(1280, 1024, R), MR(1280, 1024, A)}, 1},
        {"hardware: desktop size only in 16 bits", D3DDEVTYPE_HAL, {MR(640, 480), MR(1280, 1024, R)}, 1},
        {"hardware: no desktop-size mode stays on mode 0", D3DDEVTYPE_HAL, {MR(800, 600), MR(1024, 768)}, 0},
        {"software: lowest height that is not 400",
         D3DDEVTYPE_SW,
         {MR(640, 400), MR(640, 480), MR(800, 600), MR(1024, 768)},
         1},
        {"software: on equal height the later mode wins until a 16-bit one is found",
         D3DDEVTYPE_SW,
         {MR(640, 480), MR(640, 480, R), MR(640, 480, X1), MR(800, 600)},
         1},
        {"software: only 400-line modes stays on mode 0", D3DDEVTYPE_SW, {MR(640, 400), MR(720, 400)}, 0},
    };
    for (const AutomaticCase& c : cases) {
        DeviceKindRecord kind;
        kind.deviceType = c.type;
        kind.modes = c.modes;
        EXPECT_EQ(c.expected, ChooseAutomaticMode(kind, desktop)) << c.name;
    }
}

// Width, height and format must all match for the chosen mode to count. 640 x 480 is offered at
// index 0, but in X8R8G8B8, so asking for it in A8R8G8B8 gives the automatic answer, index 3,
// which has the desktop's size.
TEST(AdapterModes, StartModeIsTheChosenOneWhenOfferedElseAutomatic) {
    DeviceKindRecord kind;
    kind.deviceType = D3DDEVTYPE_HAL;
    kind.modes = {MR(640, 480), MR(1024, 768, D3DFMT_R5G6B5), MR(1024, 768), MR(1280, 1024)};
    AdapterRecord adapter;
    adapter.desktopMode = DM(1280, 1024);

    struct Case {
        const char* name;
        UINT width, height;
        D3DFORMAT format;
        UINT expected;
    };
    const Case cases[] = {
        {"automatic", 0, 0, D3DFMT_UNKNOWN, 3},
        {"chosen 1024 x 768 in 32 bits", 1024, 768, D3DFMT_X8R8G8B8, 2},
        {"chosen 1024 x 768 in 16 bits", 1024, 768, D3DFMT_R5G6B5, 1},
        {"chosen mode no longer offered falls back to automatic", 1920, 1080, D3DFMT_X8R8G8B8, 3},
        {"chosen size in a format not offered falls back to automatic", 640, 480, D3DFMT_A8R8G8B8, 3},
    };
    for (const Case& c : cases) {
        // The adapter is shared by all cases, so the three fields are overwritten together; one
        // left out would keep the previous case's value.
        adapter.chosenWidth = c.width;
        adapter.chosenHeight = c.height;
        adapter.chosenFormat = c.format;
        EXPECT_EQ(c.expected, ChooseStartMode(kind, adapter)) << c.name;
    }
}

// "Lower" means the same size in 16 bits, or else the largest area below the current one. From
// 1280 x 1024, the 16-bit 1024 x 768 (786432 pixels) beats the 32-bit 800 x 600 (480000). Areas
// must be strictly smaller, so 600 x 800 is not below 800 x 600.
TEST(AdapterModes, FindLowerModeTriesSameSizeLowerDepthThenSmallerAreas) {
    const D3DFORMAT R = D3DFMT_R5G6B5;
    struct Case {
        const char* name;
        std::vector<ModeRecord> modes;
        UINT current;
        std::optional<UINT> expected;
    };
    const std::vector<Case> cases = {
        {"same size in 16 bits comes first", {MR(800, 600), MR(1024, 768, R), MR(1024, 768)}, 2, 1u},
        {"from 16 bits the largest smaller area follows",
         {MR(640, 480), MR(800, 600), MR(1024, 768, R), MR(1024, 768)},
         2,
         1u},
        {"a larger area beats depth", {MR(640, 480), MR(800, 600, R), MR(1024, 768, R)}, 2, 1u},
        {"the largest smaller area wins whatever its depth",
         {MR(640, 480), MR(800, 600), MR(1024, 768, R), MR(1280, 1024)},
         3,
         2u},
        {"equal area: the 32-bit one", {MR(800, 600, R), MR(800, 600), MR(1280, 1024)}, 2, 1u},
        {"a mode of the same area but another shape is not lower", {MR(600, 800), MR(800, 600)}, 1, std::nullopt},
        {"the smallest mode has nothing below", {MR(640, 480), MR(800, 600)}, 0, std::nullopt},
        {"an index past the list has nothing below", {MR(640, 480)}, 5, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, FindLowerMode(c.modes, c.current)) << c.name;
    }
}

// Follows the fallback from the largest mode to the end, as repeated device failures would. 1280 x
// 1024 has no 16-bit entry, so the walk goes straight from index 6 to 5, and from there alternates
// between 32 and 16 bits.
TEST(AdapterModes, RepeatedFallbackEndsAfterVisitingEachModeAtMostOnce) {
    const D3DFORMAT R = D3DFMT_R5G6B5;
    std::vector<ModeRecord> modes = {MR(640, 480, R), MR(640, 480), MR(800, 600, R), MR(800, 600),
                                     MR(1024, 768, R), MR(1024, 768), MR(1280, 1024)};
    std::vector<UINT> visited{6};
    UINT current = 6;
    while (std::optional<UINT> lower = FindLowerMode(modes, current)) {
        current = *lower;
        visited.push_back(current);
        // Keeps a faulty step from looping forever: with seven modes, an eighth visit means some
        // mode came up twice, and the test ends there.
        ASSERT_LE(visited.size(), modes.size());
    }
        // Each size is tried in 32 bits, then in 16 bits, largest first.
    EXPECT_EQ((std::vector<UINT>{6, 5, 4, 3, 2, 1, 0}), visited);
}

}  // namespace
