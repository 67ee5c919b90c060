/*
 * Builds and combines 4×4 matrices and applies them to vectors, with translation in the fourth
 * row. The builders start from Identity or Zero and overwrite just the elements that differ.
 * Functions that read through pointers first copy their inputs or collect the result in a local,
 * which is what lets the output be one of the inputs.
 */
#include "platform/Math3D.h"

#include <cmath>

namespace {

// The default constructor of D3DXMATRIX leaves the elements unset, so each one is written here.
D3DXMATRIX Zero() {
    D3DXMATRIX m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] = 0.0f;
    return m;
}

D3DXMATRIX Identity() {
    D3DXMATRIX m = Zero();
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return D3DXVECTOR3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

D3DXVECTOR3 Normalized(const D3DXVECTOR3& v) {
    D3DXVECTOR3 result(0.0f, 0.0f, 0.0f);
    Vec3Normalize(&result, &v);
    return result;
}

}  // namespace

D3DXMATRIX* MatrixIdentity(D3DXMATRIX* out) {
    *out = Identity();
    return out;
}

D3DXMATRIX* MatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
    // Writing straight into `out` would destroy elements that later sums still need when it is
    // also `a` or `b`.
    D3DXMATRIX product;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            product.m[r][c] = a->m[r][0] * b->m[0][c] + a->m[r][1] * b->m[1][c] +
                              a->m[r][2] * b->m[2][c] + a->m[r][3] * b->m[3][c];
    *out = product;
    return out;
}

D3DXMATRIX* MatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
    // Cofactor expansion in double precision: the 2×2 minors of the top and bottom row pairs
    // give both the determinant and the adjugate without cancellation-prone float sums.
    double a[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) a[r][c] = m->m[r][c];
    // s0 to s5 are the 2×2 minors of rows 0 and 1 for the column pairs 01, 02, 03, 12, 13, 23; c0
    // to c5 are those of rows 2 and 3 in the same order.
    const double s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    const double s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    const double s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    const double s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    const double s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    const double s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    const double c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    const double c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    const double c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    const double c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    const double c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    const double c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    // Each top minor meets the bottom minor of the two other columns, so the indices add up to 5.
    // For a scaling by 2, 3, 4 only s0 × c5 = 6 × 4 = 24 remains, and inv[0][0] becomes 3 × 4 / 24
    // = 0.5.
    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Stored before the test, so it is set for a singular matrix too. Success shows in the
    // returned pointer, not here: a scaling by 1e-20 on each axis has determinant 1e-60, which
    // becomes 0 as a float although the inverse is found.
    if (determinant) *determinant = static_cast<float>(det);
    // Infinite or NaN elements end here as well, with `out` untouched.
    if (det == 0.0 || !std::isfinite(det)) return nullptr;
    const double k = 1.0 / det;
    double inv[4][4];
    inv[0][0] = (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * k;
    inv[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * k;
    inv[0][2] = (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * k;
    inv[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * k;
    inv[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * k;
    inv[1][1] = (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * k;
    inv[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * k;
    inv[1][3] = (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * k;
    inv[2][0] = (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * k;
    inv[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * k;
    inv[2][2] = (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * k;
    inv[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * k;
    inv[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * k;
    inv[3][1] = (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * k;
    inv[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * k;
    inv[3][3] = (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * k;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out->m[r][c] = static_cast<float>(inv[r][c]);
    return out;
}

D3DXMATRIX* MatrixScaling(D3DXMATRIX* out, float x, float y, float z) {
    *out = Identity();
    out->_11 = x;
    out->_22 = y;
    out->_33 = z;
    return out;
}

D3DXMATRIX* MatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
    *out = Identity();
    out->_41 = x;
    out->_42 = y;
    out->_43 = z;
    return out;
}

// A positive angle turns +y towards +z: at 90° the row vector (0, 1, 0) picks out the second row,
// (0, c, s) = (0, 0, 1).
D3DXMATRIX* MatrixRotationX(D3DXMATRIX* out, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    *out = Identity();
    out->_22 = c;
    out->_23 = s;
    out->_32 = -s;
    out->_33 = c;
    return out;
}

// The minus sign sits in the first row here, unlike in the X and Z rotations, because a positive
// angle turns +z towards +x: at 90° (0, 0, 1) becomes (s, 0, c) = (1, 0, 0).
D3DXMATRIX* MatrixRotationY(D3DXMATRIX* out, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    *out = Identity();
    out->_11 = c;
    out->_13 = -s;
    out->_31 = s;
    out->_33 = c;
    return out;
}

// A positive angle turns +x towards +y: at 90° (1, 0, 0) becomes (c, s, 0) = (0, 1, 0).
D3DXMATRIX* MatrixRotationZ(D3DXMATRIX* out, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    *out = Identity();
    out->_11 = c;
    out->_12 = s;
    out->_21 = -s;
    out->_22 = c;
    return out;
}

D3DXMATRIX* MatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                           const D3DXVECTOR3* up) {
    const D3DXVECTOR3 e = *eye;
    const D3DXVECTOR3 z = Normalized(D3DXVECTOR3(at->x - e.x, at->y - e.y, at->z - e.z));
    // `up` need be neither unit length nor perpendicular to z, but it must not be parallel to z:
    // the cross product would be zero, and with it x and y. The same happens when `eye` equals
    // `at`.
    const D3DXVECTOR3 x = Normalized(Cross(*up, z));
    // Already unit length, since z and x are perpendicular unit vectors.
    const D3DXVECTOR3 y = Cross(z, x);
    D3DXMATRIX view = Identity();
    view._11 = x.x; view._12 = y.x; view._13 = z.x;
    view._21 = x.y; view._22 = y.y; view._23 = z.y;
    view._31 = x.z; view._32 = y.z; view._33 = z.z;
    // The axes stand in the columns, so the last row moves the eye to the origin. With the eye at
    // (0, 0, -5) looking at the origin, _43 is 5 and the origin gets depth 5.
    view._41 = -Dot(x, e);
    view._42 = -Dot(y, e);
    view._43 = -Dot(z, e);
    *out = view;
    return out;
}

D3DXMATRIX* MatrixOrthoOffCenterLH(D3DXMATRIX* out, float left, float right, float bottom,
                                   float top, float zNear, float zFar) {
    *out = Identity();
    // Opposite limits must differ, as their differences are divisors, but they may be swapped:
    // left 0, right 800, bottom 600, top 0 maps x = 0 to -1 and 800 to 1, and y = 0 to 1 and 600
    // to -1.
    out->_11 = 2.0f / (right - left);
    out->_22 = 2.0f / (top - bottom);
    out->_33 = 1.0f / (zFar - zNear);
    out->_41 = (left + right) / (left - right);
    out->_42 = (top + bottom) / (bottom - top);
    out->_43 = zNear / (zNear - zFar);
    return out;
}

D3DXMATRIX* MatrixOrthoOffCenterRH(D3DXMATRIX* out, float left, float right, float bottom,
                                   float top, float zNear, float zFar) {
    *out = Identity();
    out->_11 = 2.0f / (right - left);
    out->_22 = 2.0f / (top - bottom);
    // The one difference from the left-handed form: visible points have negative z. With zNear 1
    // and zFar 101, z = -1 gives 0 and z = -101 gives 1.
    out->_33 = 1.0f / (zNear - zFar);
    out->_41 = (left + right) / (left - right);
    out->_42 = (top + bottom) / (bottom - top);
    out->_43 = zNear / (zNear - zFar);
    return out;
}

D3DXMATRIX* MatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear,
                                   float zFar) {
    const float yScale = 1.0f / std::tan(fovY / 2.0f);
    *out = Zero();
    out->_11 = yScale / aspect;
    out->_22 = yScale;
    // Depth is (z × _33 + _43) / z. With zNear 1 and zFar 101 these are 1.01 and -1.01, so z = 1
    // gives 0 and z = 101 gives 1. zNear must be above 0: at 0 every depth would come out as 1.
    out->_33 = zFar / (zFar - zNear);
    // Copies the view depth into w, so that the later division by w shrinks distant points; _44
    // stays 0 for this.
    out->_34 = 1.0f;
    out->_43 = -zNear * zFar / (zFar - zNear);
    return out;
}

D3DXVECTOR3* Vec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    const float x = v->x, y = v->y, z = v->z;
    // Stays 1 for matrices whose fourth column is 0, 0, 0, 1, such as the view and orthographic
    // ones. The caller must keep out points where it is 0, for a perspective matrix those at view
    // depth 0.
    const float w = x * m->_14 + y * m->_24 + z * m->_34 + m->_44;
    out->x = (x * m->_11 + y * m->_21 + z * m->_31 + m->_41) / w;
    out->y = (x * m->_12 + y * m->_22 + z * m->_32 + m->_42) / w;
    out->z = (x * m->_13 + y * m->_23 + z * m->_33 + m->_43) / w;
    return out;
}

// The result is not normalised: a scaling by 2 doubles the length.
D3DXVECTOR3* Vec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    const float x = v->x, y = v->y, z = v->z;
    out->x = x * m->_11 + y * m->_21 + z * m->_31;
    out->y = x * m->_12 + y * m->_22 + z * m->_32;
    out->z = x * m->_13 + y * m->_23 + z * m->_33;
    return out;
}

D3DXVECTOR4* Vec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
    const float x = v->x, y = v->y, z = v->z, w = v->w;
    out->x = x * m->_11 + y * m->_21 + z * m->_31 + w * m->_41;
    out->y = x * m->_12 + y * m->_22 + z * m->_32 + w * m->_42;
    out->z = x * m->_13 + y * m->_23 + z * m->_33 + w * m->_43;
    out->w = x * m->_14 + y * m->_24 + z * m->_34 + w * m->_44;
    return out;
}

