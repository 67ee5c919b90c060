#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "layers/CodeGrid.h"

namespace {

constexpr uint32_t kDirty = CodeGrid::kDirtyBit;

void WalkAll(CodeGrid& grid) {
    grid.Walk(grid.Capacity(), [](const CodeGrid::Glyph&) {});
}

// Two columns by three rows, scrolling drops, density 100, no spinners, six glyphs, seed 7. The
// expectation was worked out by hand from the generator's first 32 values (checked first, so a
// different generator says so instead of failing obscurely):
//  step 1: both columns start at row 0 and write a blank there (dirty); column 0 starts a drop
//          of length 7040 % 3 + 3 = 5, delay 15521 % 5 + 6516 % 5 = 2, kept (30152 % 4 = 0);
//          column 1 one of length 4, delay 4 + 3 = 7, an eraser (28409 % 4 = 1), so length 0;
//  step 2: delays 1 and 6; column 1 is idle again: length 63 % 3 + 3 = 3, delay 4 + 2, kept;
//  step 3: delays 0 and 5;
//  step 4: column 0 writes glyph 22374 % 6 + 1 = 1 at the top with counter 0, the column
//          scrolls (every cell dirty), length 4; column 1 delay 4;
//  step 5: the walk after step 4 settled the top glyph; column 0 writes glyph 14140 % 6 + 1 = 5,
//          the 1 moves down a row, length 3; column 1 delay 3.
TEST(CodeGrid, SeededRunMatchesHandCheckedSteps) {
    std::srand(7);
    const int expectedRandoms[] = {61, 17422, 15215, 7040, 15521, 6516, 30152, 11794, 27727, 20344, 4818, 28409};
    for (int value : expectedRandoms) ASSERT_EQ(std::rand(), value) << "not the generator the case was worked for";

    std::srand(7);
    CodeGrid grid(CodeGridSettings{16, 100, 1, 0, 0, 6}, 16, 32);
    ASSERT_EQ(grid.Columns(), 2u);
    ASSERT_EQ(grid.Rows(), 3u);

    struct Expected {
        std::vector<uint32_t> cells;  // row-major
        CodeGrid::Column column0, column1;
    };
    const Expected steps[] = {
        {{kDirty, kDirty, 0, 0, 0, 0}, {5, 2, -1}, {0, 7, -1}},
        {{kDirty, kDirty, 0, 0, 0, 0}, {5, 1, -1}, {3, 6, -1}},
        {{kDirty, kDirty, 0, 0, 0, 0}, {5, 0, -1}, {3, 5, -1}},
        {{kDirty | 1, kDirty, kDirty, 0, kDirty, 0}, {4, 0, -1}, {3, 4, -1}},
        {{kDirty | 5, kDirty, kDirty | 1, 0, kDirty, 0}, {3, 0, -1}, {3, 3, -1}},
    };
    int n = 0;
    for (const Expected& e : steps) {
        SCOPED_TRACE(testing::Message() << "step " << ++n);
        grid.Step();
        for (uint32_t i = 0; i < e.cells.size(); ++i) {
            EXPECT_EQ(grid.Cell(i % 2, i / 2), e.cells[i]) << "cell " << i % 2 << ", " << i / 2;
        }
        for (uint32_t c = 0; c < 2; ++c) {
            const CodeGrid::Column& want = c == 0 ? e.column0 : e.column1;
            EXPECT_EQ(grid.ColumnState(c).length, want.length) << "column " << c;
            EXPECT_EQ(grid.ColumnState(c).delay, want.delay) << "column " << c;
            EXPECT_EQ(grid.ColumnState(c).row, want.row) << "column " << c;
        }
        WalkAll(grid);
    }
}

TEST(CodeGrid, DensityGates) {
    const std::pair<uint32_t, int32_t> cases[] = {
        {0, 85},  {9, 85},  {10, 60}, {15, 45}, {20, 25}, {25, 20}, {30, 15}, {35, 10}, {45, 8},
        {50, 7},  {55, 5},  {64, 5},  {65, 3},  {79, 3},  {80, 2},  {89, 2},  {90, 1},  {100, 1},
    };
    for (const auto& [density, gate] : cases) EXPECT_EQ(CodeGrid::DensityGate(density), gate) << density;
}

TEST(CodeGrid, SizeFollowsPictureAndCell) {
    struct Case {
        int32_t width, height;
        uint32_t cell, columns, rows;
    };
    const Case cases[] = {
        {2000, 1200, 16, 126, 76},  // capacity 9576
        {0, 0, 16, 1, 1},
        {-5, 10, 0, 1, 11},         // a cell of 0 counts as 1; a negative size as none
    };
    for (const Case& c : cases) {
        CodeGrid grid(CodeGridSettings{c.cell, 20, 1, 0, 0, 34}, c.width, c.height);
        EXPECT_EQ(grid.Columns(), c.columns);
        EXPECT_EQ(grid.Rows(), c.rows);
        EXPECT_EQ(grid.Capacity(), c.columns * c.rows);
    }
}

// Glyph states as the walk reports them and how a walk ages the cell.
TEST(CodeGrid, WalkReportsStatesAndAgesCells) {
    struct Case {
        const char* name;
        uint32_t cell;
        CodeGrid::GlyphState state;
        uint32_t after;
    };
    const auto counter = [](int8_t c) { return static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8; };
    const Case cases[] = {
        {"written head", 3 | counter(2) | kDirty, CodeGrid::GlyphState::kBright, 3 | counter(1) | kDirty},
        {"head's last bright frame", 3 | counter(1) | kDirty, CodeGrid::GlyphState::kBright, 3 | kDirty},
        {"settling trail", 3 | kDirty, CodeGrid::GlyphState::kNormal, 3},
        {"settled trail", 3, CodeGrid::GlyphState::kNormal, 3},
        {"fading", 3 | counter(-2) | kDirty, CodeGrid::GlyphState::kFading, 3 | counter(-1) | kDirty},
        {"vanishing", 3 | counter(-1) | kDirty, CodeGrid::GlyphState::kFading, kDirty},
        {"undirty counter is kept", 3 | counter(4), CodeGrid::GlyphState::kBright, 3 | counter(4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodeGrid grid(CodeGridSettings{16, 1, 1, 0, 0, 6}, 16, 16);
        grid.SetCell(1, 0, c.cell);
        std::vector<CodeGrid::Glyph> seen;
        grid.Walk(grid.Capacity(), [&](const CodeGrid::Glyph& g) { seen.push_back(g); });
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].column, 1u);
        EXPECT_EQ(seen[0].row, 0u);
        EXPECT_EQ(seen[0].glyph, 3);
        EXPECT_EQ(seen[0].state, c.state);
        EXPECT_EQ(grid.Cell(1, 0), c.after);
    }
}

TEST(CodeGrid, WrittenHeadsAreBrightOnceOrTwiceThenTrail) {
    std::srand(3);
    CodeGrid grid(CodeGridSettings{16, 100, 1, 0, 1, 6}, 160, 160);
    int heads = 0;
    for (int step = 0; step < 40; ++step) {
        grid.Step();
        for (uint32_t r = 0; r < grid.Rows(); ++r) {
            for (uint32_t c = 0; c < grid.Columns(); ++c) {
                const uint32_t cell = grid.Cell(c, r);
                if (CodeGrid::GlyphOf(cell) == 0) continue;
                const int8_t counter = CodeGrid::CounterOf(cell);
                EXPECT_GE(counter, 0) << "written drops never fade";
                EXPECT_LE(counter, 2);
                heads += counter > 0 ? 1 : 0;
            }
        }
        WalkAll(grid);
    }
    EXPECT_GT(heads, 0);
}

TEST(CodeGrid, TinyGridsAndNoSpinnersRunSafely) {
    // One column (no room for flashes), one row (no upper half), spinner count 0.
    const int32_t sizes[][2] = {{0, 0}, {0, 160}, {160, 0}, {16, 16}};
    for (const auto& size : sizes) {
        CodeGrid grid(CodeGridSettings{16, 100, 0, 1, 2, 6}, size[0], size[1]);
        for (int step = 0; step < 200; ++step) {
            grid.Step();
            WalkAll(grid);
        }
        for (uint32_t r = 0; r < grid.Rows(); ++r)
            for (uint32_t c = 0; c < grid.Columns(); ++c) EXPECT_LE(CodeGrid::GlyphOf(grid.Cell(c, r)), 6);
    }
}

TEST(CodeGrid, SpinnerCountMarksOneCellFewer) {
    std::srand(1);
    CodeGrid grid(CodeGridSettings{16, 1, 5, 0, 1, 6}, 64, 64);
    uint32_t spinners = 0;
    for (uint32_t r = 0; r < grid.Rows(); ++r)
        for (uint32_t c = 0; c < grid.Columns(); ++c) spinners += (grid.Cell(c, r) & CodeGrid::kSpinnerBit) ? 1 : 0;
    EXPECT_GE(spinners, 1u);
    EXPECT_LE(spinners, 4u);  // spinner count − 1 picks, repeats allowed
}

// Counts far beyond the cells (a damaged or absurd stored count) mark every cell without
// drawing a pick for each.
TEST(CodeGrid, HugeSpinnerCountsMarkEveryCell) {
    for (uint32_t count : {4000000000u, 0xFFFFFFFFu, 8u * 25u + 1u}) {
        std::srand(1);
        CodeGrid grid(CodeGridSettings{16, 1, count, 0, 1, 6}, 64, 64);
        ASSERT_EQ(grid.Columns() * grid.Rows(), 25u);
        for (uint32_t r = 0; r < grid.Rows(); ++r)
            for (uint32_t c = 0; c < grid.Columns(); ++c)
                EXPECT_TRUE(grid.Cell(c, r) & CodeGrid::kSpinnerBit) << count << ": " << c << "," << r;
    }
}

}  // namespace

namespace {

TEST(CodeGrid, SpinnerCellsStayBrightAndDirtyWhileTheyChange) {
    std::srand(9);
    CodeGrid grid(CodeGridSettings{16, 1, 1, 0, 1, 6}, 16, 16);
    grid.SetCell(0, 0, 4 | CodeGrid::kSpinnerBit | kDirty);
    for (int frame = 0; frame < 20 && CodeGrid::GlyphOf(grid.Cell(0, 0)) != 0; ++frame) {
        std::vector<CodeGrid::Glyph> seen;
        grid.Walk(grid.Capacity(), [&](const CodeGrid::Glyph& g) { seen.push_back(g); });
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].state, CodeGrid::GlyphState::kBright);
        const uint32_t cell = grid.Cell(0, 0);
        EXPECT_TRUE(cell & CodeGrid::kSpinnerBit);
        EXPECT_TRUE(cell & kDirty);
        EXPECT_LT(CodeGrid::GlyphOf(cell), 6);  // rand() mod g: 0 (blank) to g − 1
    }
}

}  // namespace
