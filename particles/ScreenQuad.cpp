/*
 * Builds and scales quads whose positions and texture coordinates share one corner order; changing
 * it in only one of the two places would show pictures flipped or twisted.
 */
#include "particles/ScreenQuad.h"

ScreenQuad::ScreenQuad() {
    corners[0].u = 0.0f; corners[0].v = 1.0f;
    corners[1].u = 0.0f; corners[1].v = 0.0f;
    corners[2].u = 1.0f; corners[2].v = 1.0f;
    corners[3].u = 1.0f; corners[3].v = 0.0f;
}

ScreenQuad ScreenQuad::FromRect(float left, float top, float right, float bottom) {
    ScreenQuad quad;
    quad.corners[0].x = left;  quad.corners[0].y = bottom;
    quad.corners[1].x = left;  quad.corners[1].y = top;
    quad.corners[2].x = right; quad.corners[2].y = bottom;
    quad.corners[3].x = right; quad.corners[3].y = top;
    return quad;
}

// Scales about the origin, so a left edge at 10 moves to 20 when sx is 2.
void ScreenQuad::Scale(float sx, float sy) {
    for (auto& corner : corners) {
        corner.x *= sx;
        corner.y *= sy;
    }
}
