#pragma once
// The orientation tag cameras and phones write (EXIF tag 274): how the stored rows and columns
// must be turned to show the picture upright. Read from the bytes themselves (a JPEG's APP1
// "Exif" segment, a TIFF file's first directory, a PNG's eXIf chunk), so that it does not depend
// on the imaging component's metadata readers.

#include <cstddef>
#include <cstdint>

namespace gwpack {

// 1 upright; 2 mirrored left to right; 3 turned half round; 4 mirrored top to bottom;
// 5 mirrored along the main diagonal; 6 to be turned a quarter clockwise; 7 mirrored along the
// other diagonal; 8 to be turned a quarter anticlockwise. Pictures without the tag, and tags
// outside 1 to 8, count as upright.
int PictureOrientation(const uint8_t* bytes, size_t size);

// Whether showing a picture of this orientation upright exchanges its width and height.
inline bool OrientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// The stored position (x, y) of the texel shown at (column, row) of the upright picture, for a
// stored picture of width × height texels.
struct StoredTexel {
    uint32_t x;
    uint32_t y;
};
StoredTexel StoredTexelOf(int orientation, uint32_t column, uint32_t row, uint32_t width, uint32_t height);

}  // namespace gwpack
