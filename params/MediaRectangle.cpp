/*
 * Tests a point against four inclusive edges; if left exceeds right, nothing is inside.
 */
#include "params/MediaRectangle.h"

bool MediaRectangle::Contains(float x, float y) const {
    return static_cast<float>(left.Value()) <= x && x <= static_cast<float>(right.Value()) &&
           static_cast<float>(top.Value()) <= y && y <= static_cast<float>(bottom.Value());
}
