/*
 * Keeps a direction in degrees together with the vector derived from it. The binding calls
 * UpdateVector when the direction parameter is set, so the two stay in step.
 */
#include "effects/DirectionBased.h"

#include "platform/Math3D.h"

DS_DirectionBased::DS_DirectionBased() {
    bindings_.Bind(direction_, &DS_DirectionBased::UpdateVector);
    UpdateVector();
}

DS_DirectionBased::DS_DirectionBased(const DS_DirectionBased& other)
    : DS_FX_Constructor(other), displacement_(other.displacement_), direction_(other.direction_.Value()) {
    // The bindings refer to this object's own parameter, so a copy binds afresh instead of taking
    // over the other's.
    bindings_.Bind(direction_, &DS_DirectionBased::UpdateVector);
    UpdateVector();
}

DS_DirectionBased::~DS_DirectionBased() { bindings_.Clear(); }

D3DXVECTOR4 DS_DirectionBased::VectorFor(unsigned int direction) {
    // The direction is measured the other way round than the rotation turns: y grows down.
    D3DXMATRIX m;
    // For 90 the rotation is 270 degrees, giving (0, −1), which is up the screen; 450 wraps to the
    // same result.
    MatrixRotationZ(&m, (360.0f - static_cast<float>(direction % 360u)) * 3.1415927f / 180.0f);
    const D3DXVECTOR4 along(1, 0, 0, 0);
    D3DXVECTOR4 v;
    Vec4Transform(&v, &along, &m);
    return v;
}

void DS_DirectionBased::UpdateVector() { vector_ = VectorFor(direction_.Value()); }
