#pragma once
// Pictures as cameras, phones and paint programs make them, turned into pictures the player
// shows as they were meant: upright (the orientation tag is applied to the texels, since the
// player's decoder ignores it), no larger than a 3840 × 2160 monitor needs (scaled down to fit,
// keeping their proportions, by area averaging: AreaScaling.h), and in a form every decoder the
// player meets reads (8 bits per channel, RGB). A picture that needs none of this keeps its bytes
// exactly, so documents packed before stay the same bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace gwpack {

struct PictureIntake {
    static constexpr uint32_t kMostWidth = 3840;
    static constexpr uint32_t kMostHeight = 2160;
    // What a re-encoded JPEG keeps: high enough that a scaled photo shows no blocks.
    static constexpr float kJpegQuality = 0.92f;

    std::vector<uint8_t> bytes;  // what to embed
    std::string change;          // what was done to it, in words; empty when the bytes are kept
    std::string refusal;         // why it cannot be used; empty when it can
};

// The picture to embed for the bytes of a picture file. DDS files are checked and kept as they
// are (their levels are made for the player already).
PictureIntake TakePicture(std::vector<uint8_t> bytes);

}  // namespace gwpack
