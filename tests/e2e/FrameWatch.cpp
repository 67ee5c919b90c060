/*
 * Polls pictures of the screen until a program under test shows what a test expects.
 * WaitForClientArea hands WaitForScreen a callback for the window's rectangle, which the loop
 * calls anew for each picture, so a moved window is still followed. ClientAreaAMomentLater sleeps
 * first and then looks for a change. Both loops also stop when time runs out or the program ends.
 */
#include "tests/e2e/FrameWatch.h"

namespace e2e {

bool MostlyDrawn(const Picture& shot, const RECT& area, double share) {
    const double pixels = static_cast<double>(area.right - area.left) * (area.bottom - area.top);
    if (shot.empty() || pixels <= 0) return false;
    const size_t drawn = CountWhere(shot, area, [](uint32_t c) { return Red(c) + Green(c) + Blue(c) > 24; });
    return static_cast<double>(drawn) >= pixels * share;
}

Picture WaitForScreen(const RunningProgram& program, const std::function<RECT()>& area,
                      const std::function<bool(const Picture&)>& shows, DWORD limitMs) {
    Picture shot;
    const ULONGLONG start = GetTickCount64();
    while (GetTickCount64() - start < limitMs && program.Running()) {
        shot = Picture::OfScreenRect(area());
        if (shows(shot)) break;
        Sleep(20);
    }
    return shot;
}

Picture WaitForClientArea(const RunningProgram& program, HWND window,
                          const std::function<bool(const Picture&)>& shows, DWORD limitMs) {
    return WaitForScreen(
        program,
        [window] {
            RECT client{};
            GetClientRect(window, &client);
            POINT topLeft{0, 0};
            ClientToScreen(window, &topLeft);
            // GetClientRect reports left and top as 0, so right and bottom are the width and
            // height to add.
            return RECT{topLeft.x, topLeft.y, topLeft.x + client.right, topLeft.y + client.bottom};
        },
        shows, limitMs);
}

Picture ClientAreaAMomentLater(const RunningProgram& program, HWND window, DWORD momentMs,
                               const std::function<bool(const Picture&)>& moved) {
    Sleep(momentMs);
    // Zero without a scale; elapsed time is then never below it, so no second picture is taken.
    const DWORD stretch = gwtest::ScaledLimitMs(momentMs) - momentMs;
    const ULONGLONG start = GetTickCount64();
    Picture shot = Picture::OfClientArea(window);
    while (!moved(shot) && GetTickCount64() - start < stretch && program.Running()) {
        Sleep(20);
        shot = Picture::OfClientArea(window);
    }
    return shot;
}

}  // namespace e2e
