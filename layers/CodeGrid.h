#pragma once
#include <cstdint>
#include <vector>

// What a new CodeGrid is made from; the layer copies its corrected parameters in here.
struct CodeGridSettings {
    uint32_t cellSize = 16;
    uint32_t density = 20;
    uint32_t spinnerCount = 10;
    int32_t flashes = 0;
    int32_t startMode = 0;
    uint32_t glyphCount = 1;
};

// The glyph rain, simulated on a grid of square cells laid over a W × H picture. Drops run down
// the columns writing random glyphs (or erasing, for three drops in four); a freshly written
// glyph is bright for a frame or two, glyphs pushed out of a scrolling column fade, spinner cells
// keep changing their glyph and flashes light up random glyphs for a while. Every random choice
// comes from rand(), so a seeded run repeats exactly.
//
// A cell is 32 bits: glyph in bits 0–7 (0 empty, 1 to glyph count), a signed counter in bits
// 8–15 (positive: bright for that many more frames, negative: fading), dirty in bit 16 (the
// counter or spinner still needs attention), spinner in bit 17.
class CodeGrid {
public:
    // Brightness class of a drawn glyph.
    enum class GlyphState { kFading = 0, kNormal = 1, kBright = 2 };

    struct Glyph {
        uint32_t column;
        uint32_t row;
        uint8_t glyph;
        GlyphState state;
    };

    struct Column {
        int32_t length = 0;  // glyphs still to write; 0 or less: the drop erases
        int32_t delay = 0;   // steps to wait before the next write
        int32_t row = 0;     // where the next glyph goes; −1: the column scrolls
    };

    static constexpr uint32_t kGlyphMask = 0xFFu;
    static constexpr uint32_t kCounterShift = 8;
    static constexpr uint32_t kDirtyBit = 1u << 16;
    static constexpr uint32_t kSpinnerBit = 1u << 17;

    CodeGrid(const CodeGridSettings& settings, int32_t width, int32_t height);

    uint32_t Columns() const { return columns_; }
    uint32_t Rows() const { return rows_; }
    uint32_t Capacity() const { return columns_ * rows_; }
    uint32_t GlyphCount() const { return glyphCount_; }

    // One simulation step: the columns advance, then flashes and new drops.
    void Step();

    // Walks the cells row by row and hands every cell with a glyph to `draw` (at most `capacity`
    // of them), then moves that cell's counter and spinner on. Returns the number handed over.
    template <class Draw>
    uint32_t Walk(uint32_t capacity, Draw&& draw) {
        uint32_t found = 0;
        for (uint32_t index = 0; index < cells_.size() && found < capacity; ++index) {
            uint32_t& cell = cells_[index];
            if ((cell & kGlyphMask) == 0) continue;
            draw(Glyph{index % columns_, index / columns_, static_cast<uint8_t>(cell & kGlyphMask), StateOf(cell)});
            ++found;
            Age(cell);
        }
        previousFound_ = found;
        return found;
    }

    // Cell access for inspection.
    uint32_t Cell(uint32_t column, uint32_t row) const { return cells_[row * columns_ + column]; }
    static uint8_t GlyphOf(uint32_t cell) { return static_cast<uint8_t>(cell & kGlyphMask); }
    static int8_t CounterOf(uint32_t cell) { return static_cast<int8_t>((cell >> kCounterShift) & 0xFFu); }
    static GlyphState StateOf(uint32_t cell);
    const Column& ColumnState(uint32_t column) const { return columnStates_[column]; }
    // For tests that set a scene up by hand.
    void SetCell(uint32_t column, uint32_t row, uint32_t cell) { cells_[row * columns_ + column] = cell; }
    void SetColumnState(uint32_t column, const Column& state) { columnStates_[column] = state; }

    // How often (one in how many steps on average) an idle column starts a drop.
    static int32_t DensityGate(uint32_t density);

private:
    void StepColumn(uint32_t column);
    void WriteGlyph(uint32_t column, int32_t row, uint8_t glyph);
    void Flash();
    void StartDrop(uint32_t column);
    void MarkSpinners();
    void Age(uint32_t& cell);
    static void SetCounter(uint32_t& cell, int32_t counter);

    uint32_t columns_;
    uint32_t rows_;
    std::vector<uint32_t> cells_;
    std::vector<Column> columnStates_;
    bool scrollStart_;
    bool writeStart_;
    bool flashes_;
    uint32_t density_;
    uint32_t spinnerCount_;
    uint32_t glyphCount_;
    uint32_t previousFound_ = 0;
};
