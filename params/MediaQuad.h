#pragma once
#include <windows.h>
#include <d3dx9math.h>

#include <array>
#include <cstddef>

#include "params/MediaParamT.h"

// Four corners of a region, each a point in 3D, all at the origin until set. Stream form: twelve floats, corner 1 x, y, z,
// corner 2 x, y, z, and so on.
class MediaQuad : public MediaParam {
public:
    static constexpr std::size_t kCorners = 4;

    MediaQuad() = default;

    void Read(DS_IOF_Virtual& stream) {
        for (auto& corner : corners) corner.Read(stream);
    }
    void Write(DS_IOF_Virtual& stream) const {
        for (const auto& corner : corners) corner.Write(stream);
    }

    std::array<MediaParamTB<D3DXVECTOR3>, kCorners> corners;
};
