/*
 * Keeps the point a distortion works about, in picture pixels, and converts it to picture units
 * for the effect. The tag's low byte records whether the default centre has been settled.
 */
#include "effects/CentralBased.h"

#include "scene/LayerMetrics.h"

namespace {

D3DXVECTOR3 PictureMiddle() {
    const LayerMetrics& metrics = CurrentLayerMetrics();
    return D3DXVECTOR3(static_cast<float>(metrics.pictureWidth) * 0.5f, static_cast<float>(metrics.pictureHeight) * 0.5f,
                       0.0f);
}

}  // namespace

DS_CentralBased::DS_CentralBased() : centre_(PictureMiddle()) {}

DS_CentralBased::DS_CentralBased(const DS_CentralBased& other)
    : DS_FX_Constructor(other), centre_(other.centre_.Value()) {}

DS_CentralBased::~DS_CentralBased() = default;

void DS_CentralBased::Prepare(IDirect3DTexture9* mask) {
    // The middle is taken again because the picture may have another size now than at
    // construction. Marking the tag makes later calls leave a changed centre alone.
    if ((Tag() & 0xFF) == 0) {
        centre_.Set(PictureMiddle());
        SetTag((Tag() & ~0xFF) | 1);
    }
    DS_FX_Constructor::Prepare(mask);
}

void DS_CentralBased::CentreOnPicture(UINT width, UINT height, float out[2]) const {
    const D3DXVECTOR3& c = centre_.Value();
    // A centre x of 200 on a picture 800 wide gives 0.25.
    out[0] = width ? c.x / static_cast<float>(width) : 0.0f;
    out[1] = height ? c.y / static_cast<float>(height) : 0.0f;
}
