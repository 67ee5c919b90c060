#pragma once
// Where the layer's picture lies in the preview pane: the player places it (stretched, fitted
// with bars, filled, zoomed and panned by the camera) through one picture-to-clip matrix, and the
// pane shows the back buffer pixel for pixel. Turns picture pixels into pane pixels and back.

#include <windows.h>
#include <d3dx9math.h>

#include <optional>

namespace maker {

struct PicturePoint {
    double x = 0.0;
    double y = 0.0;
};

class PictureMapping {
public:
    // pictureToClip: row vectors, as the scene view composes it; the pane is clientWidth ×
    // clientHeight pixels; the picture pictureWidth × pictureHeight.
    PictureMapping(const D3DXMATRIX& pictureToClip, double clientWidth, double clientHeight, double pictureWidth,
                   double pictureHeight);

    // A picture point in pane pixels; nullopt where the projection has no finite answer.
    std::optional<PicturePoint> ToClient(PicturePoint picture) const;
    // The picture point drawn at pane pixel (x, y); nullopt when the mapping cannot be inverted.
    std::optional<PicturePoint> ToPicture(PicturePoint client) const;

    double PictureWidth() const { return pictureWidth_; }
    double PictureHeight() const { return pictureHeight_; }

private:
    // (x, y, 1) of the picture to (clip x, clip y, clip w): the third row of the matrix drops out,
    // since every picture point has z = 0.
    double forward_[3][3];
    double inverse_[3][3];
    bool invertible_ = false;
    double clientWidth_;
    double clientHeight_;
    double pictureWidth_;
    double pictureHeight_;
};

}  // namespace maker
