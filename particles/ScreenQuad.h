#pragma once
#include <array>

// Four corners of an axis-free quad, each x, y, rhw, u, v. The corner order is fixed across
// the whole program: 0 lower-left, 1 upper-left, 2 lower-right, 3 upper-right, so that the
// corners drawn as a two-triangle strip in order cover the quad once.
struct ScreenQuad {
    struct Corner {
        float x = 0.0f, y = 0.0f, rhw = 1.0f, u = 0.0f, v = 0.0f;
    };

    // Positions 0, rhw 1 and texture coordinates that show a texture upright (v grows down).
    ScreenQuad();
    // The axis-aligned quad from (left, top) to (right, bottom) with the default texture
    // coordinates.
    static ScreenQuad FromRect(float left, float top, float right, float bottom);

    float Left() const { return corners[1].x; }
    float Top() const { return corners[1].y; }
    float Right() const { return corners[2].x; }
    float Bottom() const { return corners[2].y; }
    float Width() const { return Right() - Left(); }
    float Height() const { return Bottom() - Top(); }

    // Every x multiplied by sx and every y by sy (a quad of one surface scaled to another).
    void Scale(float sx, float sy);

    std::array<Corner, 4> corners;
};
