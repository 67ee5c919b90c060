#pragma once
// Matrix and vector operations of the scene, in Direct3D's row-vector convention (a point is a
// row vector multiplied on the left, v' = v × M, so A × B applies A first). Angles are in
// radians. Every operation writes its result only after reading all inputs, so the output may
// alias any input; each returns its output pointer, like the utility library's counterparts.
//
// The D3DXMATRIX/D3DXVECTOR types are used for their layout only: their multiplying operators
// call into the utility library, which the program does not link; use these functions instead.
#include <windows.h>
#include <d3dx9math.h>

#include <cmath>

D3DXMATRIX* MatrixIdentity(D3DXMATRIX* out);
// out = a × b.
D3DXMATRIX* MatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
// The inverse of m. The determinant is stored when `determinant` is not null. A singular matrix
// (determinant 0) has no inverse: the result is null and `out` is left unchanged.
D3DXMATRIX* MatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);
D3DXMATRIX* MatrixScaling(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* MatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* MatrixRotationX(D3DXMATRIX* out, float angle);
D3DXMATRIX* MatrixRotationY(D3DXMATRIX* out, float angle);
D3DXMATRIX* MatrixRotationZ(D3DXMATRIX* out, float angle);

// Left-handed view matrix looking from `eye` at `at`, with `up` giving the vertical.
D3DXMATRIX* MatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                           const D3DXVECTOR3* up);
// Orthographic projections of the box [left, right] × [bottom, top] × [zNear, zFar] onto
// x, y in [-1, 1] and z in [0, 1], left- and right-handed.
D3DXMATRIX* MatrixOrthoOffCenterLH(D3DXMATRIX* out, float left, float right, float bottom,
                                   float top, float zNear, float zFar);
D3DXMATRIX* MatrixOrthoOffCenterRH(D3DXMATRIX* out, float left, float right, float bottom,
                                   float top, float zNear, float zFar);
// Left-handed perspective projection: vertical field of view in radians, aspect = width ÷ height.
D3DXMATRIX* MatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear,
                                   float zFar);

// (x, y, z, 1) × m, divided by the resulting w.
D3DXVECTOR3* Vec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// (x, y, z, 0) × m: a direction, unaffected by translation.
D3DXVECTOR3* Vec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
D3DXVECTOR4* Vec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m);
// v scaled to length 1; the zero vector stays zero (no division by zero).
// Inline: the water surface normalises two vectors for each of its ten thousand vertices every
// frame. The length is taken in double so that very short vectors do not underflow to zero length.
inline D3DXVECTOR3* Vec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
    const double x = v->x, y = v->y, z = v->z;
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0) {
        out->x = out->y = out->z = 0.0f;
        return out;
    }
    out->x = static_cast<float>(x / length);
    out->y = static_cast<float>(y / length);
    out->z = static_cast<float>(z / length);
    return out;
}
