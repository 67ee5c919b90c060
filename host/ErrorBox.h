#pragma once
#include <windows.h>

// The box that shows the error text in error mode and drifts across the screen so that it does
// not burn in. Coordinates are the window's client coordinates; speeds are pixels per second.
class ErrorBox {
public:
    static constexpr float kWidth = 300.0f;
    static constexpr float kHeight = 150.0f;

    float x = 0, y = 0, width = 0, height = 0;
    float speedX = 0, speedY = 0;

    // Not placed yet: the first frame in error mode places it.
    bool IsPlaced() const { return width != 0; }

    // The preview window is too small for a moving box: the box fills it and stays.
    void CoverArea(const RECT& area);
    // A 300 × 150 box in the middle of the area, drifting one tenth of the area's width and one
    // twentieth of its height per second.
    void CentreInArea(const RECT& area);
    // One step of dt seconds, turning back before an edge would be crossed. Returns true when
    // the box's whole-pixel left or top changed, with the rectangle it had before in previous.
    bool Step(const RECT& area, float dt, RECT& previous);

    // The box in whole pixels (truncated).
    RECT Rect() const;

    // Paints the box with the text centred in it and the rest of the screen black. screenArea is
    // the whole monitor in the window's client coordinates.
    void Paint(HDC dc, const RECT& screenArea, const wchar_t* text) const;
};
