#include "layers/CodeGrid.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Flash picks are drawn from (columns ÷ 2) × this, then divided by it again.
constexpr int32_t kFlashDivisor = 10;

}  // namespace

CodeGrid::CodeGrid(const CodeGridSettings& settings, int32_t width, int32_t height) {
    const uint32_t cell = std::max<uint32_t>(settings.cellSize, 1);
    columns_ = static_cast<uint32_t>(std::max(width, 0)) / cell + 1;
    rows_ = static_cast<uint32_t>(std::max(height, 0)) / cell + 1;
    cells_.assign(static_cast<size_t>(columns_) * rows_, 0u);
    columnStates_.assign(columns_, Column{});
    scrollStart_ = settings.startMode != 1;
    writeStart_ = settings.startMode != 0;
    flashes_ = settings.flashes != 0;
    density_ = settings.density;
    spinnerCount_ = settings.spinnerCount;
    // A glyph lives in 8 bits; a strip of more glyphs than that shows its first 255.
    glyphCount_ = std::clamp<uint32_t>(settings.glyphCount, 1, kGlyphMask);
    MarkSpinners();
}

CodeGrid::GlyphState CodeGrid::StateOf(uint32_t cell) {
    const int8_t counter = CounterOf(cell);
    if (counter > 0 || (cell & kSpinnerBit)) return GlyphState::kBright;
    return counter == 0 ? GlyphState::kNormal : GlyphState::kFading;
}

int32_t CodeGrid::DensityGate(uint32_t density) {
    if (density < 10) return 85;
    if (density < 15) return 60;
    if (density < 20) return 45;
    if (density < 25) return 25;
    if (density < 30) return 20;
    if (density < 35) return 15;
    if (density < 45) return 10;
    if (density < 50) return 8;
    if (density < 55) return 7;
    if (density <= 64) return 5;
    if (density < 80) return 3;
    if (density < 90) return 2;
    return 1;
}

void CodeGrid::SetCounter(uint32_t& cell, int32_t counter) {
    cell = (cell & ~(0xFFu << kCounterShift)) | ((static_cast<uint32_t>(counter) & 0xFFu) << kCounterShift);
}

void CodeGrid::MarkSpinners() {
    // "Spinner count" counts one more than the cells it marks; 0 marks none, like 1.
    // Eight random picks per cell leave a cell unmarked once in three thousand: a count beyond
    // that marks them all at once, so that a stored count in the billions cannot stall the
    // layer in billions of draws.
    if (spinnerCount_ > 1 && spinnerCount_ - 1 >= uint64_t{8} * cells_.size()) {
        for (uint32_t& cell : cells_) cell |= kSpinnerBit;
        return;
    }
    for (uint32_t i = 1; i < spinnerCount_; ++i) {
        const uint32_t column = static_cast<uint32_t>(std::rand()) % columns_;
        const uint32_t row = static_cast<uint32_t>(std::rand()) % rows_;
        cells_[row * columns_ + column] |= kSpinnerBit;
    }
}

void CodeGrid::Step() {
    for (uint32_t c = 0; c < columns_; ++c) StepColumn(c);
    if (flashes_) Flash();
    for (uint32_t c = 0; c < columns_; ++c) {
        if (columnStates_[c].length <= 0) StartDrop(c);
    }
    if (std::rand() % 500 == 0) {
        for (uint32_t& cell : cells_) cell &= ~kSpinnerBit;
        MarkSpinners();
    }
}

void CodeGrid::StepColumn(uint32_t column) {
    Column& state = columnStates_[column];
    if (state.delay > 0) {
        --state.delay;
    } else {
        if (state.length <= 0) {
            WriteGlyph(column, state.row, 0);
        } else {
            // A full screen of glyphs writes blanks until the rain thins out.
            const uint8_t glyph = previousFound_ >= Capacity()
                                      ? 0
                                      : static_cast<uint8_t>(static_cast<uint32_t>(std::rand()) % glyphCount_ + 1);
            WriteGlyph(column, state.row, glyph);
            --state.length;
        }
        if (state.row >= 0) ++state.row;
    }
    if (std::rand() % 10 == 0) state.delay = std::rand() % 5 + std::rand() % 5;
}

void CodeGrid::WriteGlyph(uint32_t column, int32_t row, uint8_t glyph) {
    if (row >= 0 && static_cast<uint32_t>(row) >= rows_) return;
    const bool scrolling = row < 0;
    if (scrolling) {
        for (uint32_t k = rows_ - 1; k >= 1; --k) {
            uint32_t& cell = cells_[k * columns_ + column];
            const uint32_t above = cells_[(k - 1) * columns_ + column];
            if ((cell & kGlyphMask) != 0 && (above & kGlyphMask) == 0) {
                SetCounter(cell, -1);  // pushed out by a gap: it fades away
            } else {
                const uint32_t moved = kGlyphMask | (0xFFu << kCounterShift);
                cell = (cell & ~moved) | (above & moved);
            }
            cell |= kDirtyBit;
        }
        row = 0;
    }
    uint32_t& target = cells_[static_cast<uint32_t>(row) * columns_ + column];
    target = (target & ~kGlyphMask) | glyph | kDirtyBit;
    if (glyph != 0) SetCounter(target, scrolling ? 0 : (std::rand() & 1) + 1);
}

void CodeGrid::Flash() {
    const int32_t range = static_cast<int32_t>(columns_ / 2) * kFlashDivisor;
    if (range <= 0) return;  // a single column has no room for flashes
    const int32_t n = (std::rand() % range) / kFlashDivisor - 1;
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t column = static_cast<uint32_t>(std::rand()) % columns_;
        const uint32_t row = static_cast<uint32_t>(std::rand()) % rows_;
        uint32_t& cell = cells_[row * columns_ + column];
        if ((cell & kGlyphMask) != 0 && CounterOf(cell) == 0) {
            SetCounter(cell, std::rand() % 20);
            cell |= kDirtyBit;
        }
    }
}

void CodeGrid::StartDrop(uint32_t column) {
    if (std::rand() % DensityGate(density_) != 0) return;
    Column& state = columnStates_[column];
    state.length = std::rand() % static_cast<int32_t>(rows_) + 3;
    state.delay = std::rand() % 5 + std::rand() % 5;
    if (std::rand() % 4 != 0) state.length = 0;  // three drops in four erase
    bool writes = writeStart_;
    if (scrollStart_ && writeStart_) writes = (std::rand() & 1) == 1;
    if (writes) {
        // Written drops start in the upper half; a grid of one row has only row 0.
        const int32_t half = static_cast<int32_t>(rows_ / 2);
        state.row = half > 0 ? std::rand() % half : 0;
    } else {
        state.row = -1;
    }
}

void CodeGrid::Age(uint32_t& cell) {
    if ((cell & kDirtyBit) == 0) return;
    cell &= ~kDirtyBit;
    const int8_t counter = CounterOf(cell);
    if (counter > 0) {
        SetCounter(cell, counter - 1);
        cell |= kDirtyBit;
    } else if (counter < 0) {
        SetCounter(cell, counter + 1);
        if (counter == -1) cell &= ~kGlyphMask;
        cell |= kDirtyBit;
    }
    if ((cell & kSpinnerBit) && (cell & kGlyphMask) != 0) {
        cell = (cell & ~kGlyphMask) | (static_cast<uint32_t>(std::rand()) % glyphCount_);
        cell |= kDirtyBit;
    }
}
