/*
 * Turns the picture about a centre by building a 2 × 2 matrix from an angle, an axes ratio and a
 * tilt. FrameMove stores the angle, and ComputeValues reads it when Draw asks for the shader
 * values, so a change of the reverse flag shows only after the next FrameMove.
 */
#include "effects/RotationFX.h"

#include "document/ReaderRegistry.h"
#include "platform/Effect.h"
#include "platform/Math3D.h"
#include "scene/ABRender.h"

GW_REGISTER_CONSTRUCTOR(DS_RotationFX);

DS_RotationFX::DS_RotationFX() {
    Speed() = MediaSpeedParam(0, 0.005f, 0.0f);
    Timeline().SetReserved(1, 6, 0);
    Timeline().SpeedModeParam().Store(2);
}

// The angle is copied too, so a copy stands at the same turn before its own first FrameMove.
DS_RotationFX::DS_RotationFX(const DS_RotationFX& other)
    : DS_CentralBased(other),
      ratio_(other.ratio_),
      tilt_(other.tilt_.Value()),
      reverse_(other.reverse_.Value()),
      angle_(other.angle_) {}

DS_RotationFX::~DS_RotationFX() = default;

void DS_RotationFX::FrameMove(float t) {
    // The base call comes first because it moves the clock that the angle is read from.
    DS_FX_Constructor::FrameMove(t);
    angle_ = reverse_.Value() != 0 ? -Clock() : Clock();
}

DS_RotationFX::Values DS_RotationFX::ComputeValues(UINT pictureWidth, UINT pictureHeight, float fade) const {
    Values v{};
    // A ratio of 0 (the default) would divide by zero and squash the picture to a line: it
    // turns on a circle instead.
    float r = ratio_.Output();
    if (r == 0.0f) r = 1.0f;
    // Whole turns are dropped while the tilt is still an integer: 725 becomes 5 degrees.
    const float theta = static_cast<float>(tilt_.Value() % 360u) * 3.1415927f / 180.0f;
    D3DXMATRIX m1, tiltBack, tilt, left, m;
    MatrixRotationZ(&m1, angle_);
    // Multiplying one sine term and dividing the other keeps the determinant at 1, so the ellipse
    // path does not change the picture's area.
    m1._12 *= r;
    m1._21 /= r;
    MatrixRotationZ(&tiltBack, -theta);
    MatrixRotationZ(&tilt, theta);
    // The squeezed rotation is wrapped between a turn by -theta and one by theta, which tilts the
    // ellipse's axes. With a ratio of 1 the two turns cancel and the tilt has no effect.
    MatrixMultiply(&left, &tiltBack, &m1);
    MatrixMultiply(&m, &left, &tilt);
    v.coordTransform[0] = m._11;
    v.coordTransform[1] = m._12;
    v.coordTransform[2] = m._21;
    v.coordTransform[3] = m._22;
    float centre[2];
    CentreOnPicture(pictureWidth, pictureHeight, centre);
    // Negated, so that adding it to a position puts the centre at the origin.
    v.offset[0] = -centre[0];
    v.offset[1] = -centre[1];
    v.mixColor[0] = v.mixColor[1] = v.mixColor[2] = 1.0f;
    v.mixColor[3] = Timeline().SpeedMode() == 1 ? fade : 1.0f;
    return v;
}

void DS_RotationFX::Draw(DS_ABRender& layer) {
    Effect* effect = LoadedEffect();
    if (!effect) return;
    const Values v = ComputeValues(layer.GetPictureWidth(), layer.GetPictureHeight(), Timeline().Visibility());
    effect->SetFloatArray("coord_transf", v.coordTransform, 4);
    effect->SetFloatArray("offset", v.offset, 2);
    effect->SetFloatArray("mix_color", v.mixColor, 4);
    DrawStandardPass(layer);
}
