#pragma once
#include <windows.h>
#include <d3dx9math.h>

#include "params/MediaParamT.h"

// An angle in degrees and the two axes it turns: the unit x and y vectors rotated about z.
// Stream form: the unsigned 32-bit angle.
class MediaDirection : public MediaParamT<unsigned int> {
public:
    MediaDirection() = default;
    explicit MediaDirection(unsigned int degrees) : MediaParamT<unsigned int>(degrees) {}

    // (cos a, sin a, 0, 0) and (−sin a, cos a, 0, 0) for the current angle a. They are computed
    // from the value itself, so a value stored by a reader is never paired with stale axes.
    D3DXVECTOR4 FirstAxis() const;
    D3DXVECTOR4 SecondAxis() const;
};
