#pragma once
#include <windows.h>

#include <functional>

#include "tests/e2e/Picture.h"
#include "tests/e2e/RunningProgram.h"

namespace e2e {

// True when nearly all of the area shows something other than black: a scene is drawn there
// (and the slide's fade from black is over).
bool MostlyDrawn(const Picture& shot, const RECT& area, double share = 0.9);

// Takes pictures of a screen area until one satisfies `shows`; returns it, or the last one
// taken when the program ended or the limit passed first (check it again).
Picture WaitForScreen(const RunningProgram& program, const std::function<RECT()>& area,
                      const std::function<bool(const Picture&)>& shows, DWORD limitMs = kWindowLimitMs);

// The same for a window's client area.
Picture WaitForClientArea(const RunningProgram& program, HWND window,
                          const std::function<bool(const Picture&)>& shows, DWORD limitMs = kWindowLimitMs);

// A picture of the client area a moment (momentMs) from now in which `moved` holds: what changed
// since an earlier picture. Where frames take longer than the moment (32-bit Wine under the
// emulator draws one every few seconds) pictures are taken on until one satisfies it, for up to
// the moment stretched by GW_TEST_LIMIT_SCALE; without the scale the one picture after the
// moment decides. Returns the last picture taken (check it again).
Picture ClientAreaAMomentLater(const RunningProgram& program, HWND window, DWORD momentMs,
                               const std::function<bool(const Picture&)>& moved);

}  // namespace e2e
