/*
 * Converts points between the picture and the preview pane with a 3x3 projective matrix and its
 * inverse, dividing by w at the end. The constructor prepares both matrices once, and the two
 * query methods read them without changing anything. A mapping without an inverse can still answer
 * ToClient, while ToPicture then gives nullopt.
 */
#include "maker/PictureMapping.h"

#include <cmath>

namespace maker {

PictureMapping::PictureMapping(const D3DXMATRIX& m, double clientWidth, double clientHeight, double pictureWidth,
                               double pictureHeight)
    : forward_{{m._11, m._21, m._41}, {m._12, m._22, m._42}, {m._14, m._24, m._44}},
      inverse_{},
      clientWidth_(clientWidth),
      clientHeight_(clientHeight),
      pictureWidth_(pictureWidth),
      pictureHeight_(pictureHeight) {
    const auto& a = forward_;
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    // Leaves inverse_ zero and invertible_ false, the flag ToPicture tests before it divides by
    // the pane size.
    if (!std::isfinite(det) || std::fabs(det) < 1e-12 || clientWidth <= 0 || clientHeight <= 0) return;
    // The adjugate over the determinant.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The cyclic indices give each cofactor its sign and do the transposing, so no
            // separate sign table is needed.
            const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            inverse_[r][c] = (a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1]) / det;
        }
    }
    invertible_ = true;
}

std::optional<PicturePoint> PictureMapping::ToClient(PicturePoint picture) const {
    const auto& a = forward_;
    const double cx = a[0][0] * picture.x + a[0][1] * picture.y + a[0][2];
    const double cy = a[1][0] * picture.x + a[1][1] * picture.y + a[1][2];
    const double cw = a[2][0] * picture.x + a[2][1] * picture.y + a[2][2];
    // Written as a negated test so that a NaN w is refused too.
    if (!(std::fabs(cw) > 1e-12)) return std::nullopt;
    // Clip space to the viewport: -1..1 across the back buffer, y up.
    const PicturePoint client{(cx / cw + 1.0) * 0.5 * clientWidth_, (1.0 - cy / cw) * 0.5 * clientHeight_};
    if (!std::isfinite(client.x) || !std::isfinite(client.y)) return std::nullopt;
    return client;
}

std::optional<PicturePoint> PictureMapping::ToPicture(PicturePoint client) const {
    if (!invertible_) return std::nullopt;
    // Undoes the viewport step of ToClient: in a pane 800 wide, x = 600 gives 0.5.
    const double nx = client.x / clientWidth_ * 2.0 - 1.0;
    const double ny = 1.0 - client.y / clientHeight_ * 2.0;
    const auto& b = inverse_;
    const double x = b[0][0] * nx + b[0][1] * ny + b[0][2];
    const double y = b[1][0] * nx + b[1][1] * ny + b[1][2];
    const double w = b[2][0] * nx + b[2][1] * ny + b[2][2];
    if (!(std::fabs(w) > 1e-12)) return std::nullopt;
    const PicturePoint picture{x / w, y / w};
    if (!std::isfinite(picture.x) || !std::isfinite(picture.y)) return std::nullopt;
    return picture;
}

}  // namespace maker
