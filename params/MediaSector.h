#pragma once
#include <windows.h>
#include <d3dx9math.h>

#include "params/MediaParamT.h"

// A direction in degrees (the parameter's own value) and a spread in degrees around it.
// Stream form: direction, then spread, both unsigned 32-bit.
class MediaSector : public MediaParamT<unsigned int> {
public:
    MediaSector() = default;
    explicit MediaSector(unsigned int direction, unsigned int spread = 0)
        : MediaParamT<unsigned int>(direction), spread(spread) {}

    unsigned int Direction() const { return Value(); }
    unsigned int Spread() const { return spread.Value(); }

    // A unit vector in the z = 0 plane whose angle is (360 − (direction + u)) degrees, u drawn
    // with RandomRange(−spread, spread): angles grow clockwise on a y-down picture.
    D3DXVECTOR3 RandomDirection() const;

    void Read(DS_IOF_Virtual& stream) {
        MediaParamT<unsigned int>::Read(stream);
        spread.Read(stream);
    }
    void Write(DS_IOF_Virtual& stream) const {
        MediaParamT<unsigned int>::Write(stream);
        spread.Write(stream);
    }

    MediaParamT<unsigned int> spread;
};
