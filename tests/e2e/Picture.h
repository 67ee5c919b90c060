#pragma once
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <optional>

namespace e2e {

// Pixels, 0x00RRGGBB row by row: taken from the screen as another program drew it (read
// through the screen's device context; under Wine's X11 driver that is what the X server shows,
// Direct3D frames included) or decoded from a picture file's bytes.
class Picture {
public:
    Picture() = default;
    static Picture OfScreenRect(const RECT& rect);
    // The client area of a window.
    static Picture OfClientArea(HWND window);
    // What `paint` draws with GDI on a black picture of this size.
    static Picture Painted(int width, int height, const std::function<void(HDC)>& paint);
    // PNG, JPEG, BMP or GIF bytes; empty when they do not decode.
    static Picture Decode(const std::vector<uint8_t>& bytes);

    bool empty() const { return pixels_.empty(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    uint32_t Pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

    // Writes the picture as an 8-bit PNG.
    bool SavePng(const std::wstring& path) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
};

// The smallest rectangle holding every pixel that matches; nothing when none does.
template <typename Predicate>
std::optional<RECT> BoundsWhere(const Picture& picture, Predicate matches) {
    RECT bounds{picture.Width(), picture.Height(), -1, -1};
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            if (!matches(picture.Pixel(x, y))) continue;
            bounds.left = std::min<LONG>(bounds.left, x);
            bounds.top = std::min<LONG>(bounds.top, y);
            bounds.right = std::max<LONG>(bounds.right, x + 1);
            bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
        }
    if (bounds.right < 0) return std::nullopt;
    return bounds;
}

// How many pixels inside `area` match.
template <typename Predicate>
size_t CountWhere(const Picture& picture, const RECT& area, Predicate matches) {
    size_t count = 0;
    for (int y = std::max<LONG>(area.top, 0); y < std::min<LONG>(area.bottom, picture.Height()); ++y)
        for (int x = std::max<LONG>(area.left, 0); x < std::min<LONG>(area.right, picture.Width()); ++x)
            if (matches(picture.Pixel(x, y))) ++count;
    return count;
}

inline RECT WholeOf(const Picture& picture) { return RECT{0, 0, picture.Width(), picture.Height()}; }

inline int Red(uint32_t c) { return (c >> 16) & 0xff; }
inline int Green(uint32_t c) { return (c >> 8) & 0xff; }
inline int Blue(uint32_t c) { return c & 0xff; }

// Artefact file name with the test's name in it: build/test-artefacts/e2e-<test>-<what>.png.
std::wstring ArtefactFor(const std::string& what);

}  // namespace e2e
