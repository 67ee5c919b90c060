#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace gwpack {

struct PictureSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// Decodes the first frame of a picture file (PNG, JPEG, BMP, GIF, TIFF, DDS, ICO) with the
// Windows imaging component: its size, or nothing when the bytes are not a picture it can read
// completely, so that the packer refuses a picture the player would show as a blank.
std::optional<PictureSize> ReadablePicture(const std::vector<uint8_t>& bytes);
// The size a picture's header states when it is larger than the player shows (the player's
// limit, PictureDecoder::SizeHoldable: it would show the default texture instead); nothing for
// any other bytes. Only the header is read.
std::optional<PictureSize> OversizedPicture(const std::vector<uint8_t>& bytes);

}  // namespace gwpack
