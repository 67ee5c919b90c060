#pragma once
#include "params/MediaParamT.h"

// A rectangle in layer pixels plus two further integers whose meaning belongs to the owner (a
// centre, a shift). Stream form: left, right, top, bottom, then the two further values, each a
// signed 32-bit integer.
class MediaRectangle : public MediaParam {
public:
    MediaRectangle() = default;
    MediaRectangle(int left, int right, int top, int bottom, int extraX = 0, int extraY = 0)
        : left(left), right(right), top(top), bottom(bottom), extraX(extraX), extraY(extraY) {}

    // Whether a point already mapped into layer coordinates lies inside; every edge is inside.
    // The further integers take no part.
    bool Contains(float x, float y) const;

    void Read(DS_IOF_Virtual& stream) {
        left.Read(stream);
        right.Read(stream);
        top.Read(stream);
        bottom.Read(stream);
        extraX.Read(stream);
        extraY.Read(stream);
    }
    void Write(DS_IOF_Virtual& stream) const {
        left.Write(stream);
        right.Write(stream);
        top.Write(stream);
        bottom.Write(stream);
        extraX.Write(stream);
        extraY.Write(stream);
    }

    MediaParamT<int> left, right, top, bottom;
    MediaParamTB<int> extraX, extraY;
};
