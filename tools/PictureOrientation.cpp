/*
 * Finds the orientation tag in raw picture bytes and maps upright positions back to stored ones.
 * PictureOrientation picks a reader by signature; the JPEG and PNG readers walk segments or chunks
 * to an embedded TIFF block, and TiffView reads the tag from it. Whatever is malformed, cut short
 * or without the tag gives 1.
 */
#include "tools/PictureOrientation.h"

#include <cstring>

namespace gwpack {
namespace {

constexpr uint16_t kOrientationTag = 274;

// A TIFF structure (the body of an EXIF block): byte order, first directory, its entries.
class TiffView {
public:
    // Keeps only a pointer, so the bytes must outlive the view. Offsets count from the start of
    // this block, not of the file.
    TiffView(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

    int Orientation() const {
        if (size_ < 8) return 1;
        // The byte order must be settled before the first U16 or U32, since both depend on it.
        if (std::memcmp(bytes_, "II", 2) == 0) {
            little_ = true;
        } else if (std::memcmp(bytes_, "MM", 2) == 0) {
            little_ = false;
        } else {
            return 1;
        }
        if (U16(2) != 42) return 1;
        const uint32_t directory = U32(4);
        // Compared by subtraction, after the first test has ruled out a negative result, so a huge
        // offset cannot wrap round.
        if (directory > size_ || size_ - directory < 2) return 1;
        const uint32_t entries = U16(directory);
        for (uint32_t i = 0; i < entries; ++i) {
            // Computed in 64 bits: a 32-bit offset plus 65535 entries of 12 bytes could overflow
            // 32.
            const uint64_t at = uint64_t{directory} + 2 + uint64_t{i} * 12;
            if (at + 12 > size_) return 1;
            const auto entry = static_cast<size_t>(at);
            if (U16(entry) != kOrientationTag) continue;
            const uint16_t type = U16(entry + 2);
            // SHORT as written by cameras; LONG from a few converters.
            const uint32_t value = type == 3 ? U16(entry + 8) : type == 4 ? U32(entry + 8) : 0;
            return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        }
        return 1;
    }

private:
    // Does no bounds check; callers make sure the bytes exist.
    uint32_t U16(size_t at) const {
        return little_ ? bytes_[at] | (bytes_[at + 1] << 8) : (bytes_[at] << 8) | bytes_[at + 1];
    }
    uint32_t U32(size_t at) const {
        const uint32_t a = U16(at), b = U16(at + 2);
        return little_ ? a | (b << 16) : (a << 16) | b;
    }

    const uint8_t* bytes_;
    size_t size_;
    mutable bool little_ = true;
};

int JpegOrientation(const uint8_t* bytes, size_t size) {
    size_t at = 2;  // after SOI
    while (at + 4 <= size) {
        if (bytes[at] != 0xFF) return 1;
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // Start of scan or end of image: metadata comes before.
        if (marker == 0xDA || marker == 0xD9) return 1;
        // The length counts its own two bytes but not the marker: at 2 with length 16, the body
        // has 14 bytes and the next marker is at 20.
        const size_t length = (bytes[at + 2] << 8) | bytes[at + 3];
        if (length < 2 || at + 2 + length > size) return 1;
        const uint8_t* body = bytes + at + 4;
        const size_t bodySize = length - 2;
        if (marker == 0xE1 && bodySize >= 6 && std::memcmp(body, "Exif\0\0", 6) == 0) {
            return TiffView(body + 6, bodySize - 6).Orientation();
        }
        at += 2 + length;
    }
    return 1;
}

int PngOrientation(const uint8_t* bytes, size_t size) {
    size_t at = 8;
    while (at + 12 <= size) {
        const uint32_t length = (uint32_t{bytes[at]} << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
        // Each chunk has 12 bytes besides its data, and the loop condition keeps this subtraction
        // from going below zero. IHDR at 8 with 13 data bytes leads to 33.
        if (length > size - at - 12) return 1;
        const uint8_t* type = bytes + at + 4;
        if (std::memcmp(type, "eXIf", 4) == 0) return TiffView(bytes + at + 8, length).Orientation();
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) return 1;
        at += 12 + length;
    }
    return 1;
}

}  // namespace

int PictureOrientation(const uint8_t* bytes, size_t size) {
    if (!bytes) return 1;
    if (size >= 4 && bytes[0] == 0xFF && bytes[1] == 0xD8) return JpegOrientation(bytes, size);
    if (size >= 8 && std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0) return PngOrientation(bytes, size);
    if (size >= 8 && (std::memcmp(bytes, "II*\0", 4) == 0 || std::memcmp(bytes, "MM\0*", 4) == 0)) {
        return TiffView(bytes, size).Orientation();
    }
    return 1;
}

// Column and row must lie inside the upright picture, or the unsigned subtractions wrap. Stored 4
// x 3 with orientation 6 is shown as 3 x 4: (0, 0) comes from (0, 2), the stored bottom left
// corner.
StoredTexel StoredTexelOf(int orientation, uint32_t column, uint32_t row, uint32_t width, uint32_t height) {
    switch (orientation) {
        case 2: return {width - 1 - column, row};
        case 3: return {width - 1 - column, height - 1 - row};
        case 4: return {column, height - 1 - row};
        case 5: return {row, column};
        case 6: return {row, height - 1 - column};
        case 7: return {width - 1 - row, height - 1 - column};
        case 8: return {width - 1 - row, column};
        default: return {column, row};
    }
}

}  // namespace gwpack
