/*
 * Keeps the position and drift of the error box and draws it. A caller places the box once, then
 * alternates Step and Paint, using the rectangle Step hands back to know what the box covered
 * before.
 */
#include "host/ErrorBox.h"

void ErrorBox::CoverArea(const RECT& area) {
    x = 0;
    y = 0;
    width = static_cast<float>(area.right - area.left);
    height = static_cast<float>(area.bottom - area.top);
    speedX = 0;
    speedY = 0;
}

// An area of 1920 by 1080 at the origin gives x 810, y 465 and speeds of 192 and 54.
void ErrorBox::CentreInArea(const RECT& area) {
    width = kWidth;
    height = kHeight;
    x = (static_cast<float>(area.left + area.right) - kWidth) / 2.0f;
    y = (static_cast<float>(area.top + area.bottom) - kHeight) / 2.0f;
    speedX = static_cast<float>(area.right - area.left) / 10.0f;
    speedY = static_cast<float>(area.bottom - area.top) / 20.0f;
}

bool ErrorBox::Step(const RECT& area, float dt, RECT& previous) {
    previous = Rect();
    const float nextX = x + dt * speedX;
    // The test looks ahead, but the move below uses the turned speed. With right edge 1920, x 1619
    // and a step of 3, 1622 + 300 is too far, so x becomes 1616.
    if (nextX + width > static_cast<float>(area.right) || nextX < static_cast<float>(area.left)) speedX = -speedX;
    const float nextY = y + dt * speedY;
    if (nextY + height > static_cast<float>(area.bottom) || nextY < static_cast<float>(area.top)) speedY = -speedY;
    x += dt * speedX;
    y += dt * speedY;
    const RECT now = Rect();
    return now.left != previous.left || now.top != previous.top;
}

RECT ErrorBox::Rect() const {
    return RECT{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + width), static_cast<LONG>(y + height)};
}

void ErrorBox::Paint(HDC dc, const RECT& screenArea, const wchar_t* text) const {
    RECT box = Rect();
    FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));

    RECT textRect = box;
    // DT_CALCRECT only measures. DrawText centres vertically for single lines only, so wrapped
    // text needs its height first.
    DrawTextW(dc, text, -1, &textRect, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
    const LONG textHeight = textRect.bottom - textRect.top;
    textRect = box;
    textRect.top = (box.top + box.bottom - textHeight) / 2;
    DrawTextW(dc, text, -1, &textRect, DT_WORDBREAK | DT_CENTER);

    // Black around the box without painting over it, so the box does not flicker.
    ExcludeClipRect(dc, box.left, box.top, box.right, box.bottom);
    FillRect(dc, &screenArea, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}
