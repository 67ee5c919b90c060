#pragma once
// The editor's windows at the DPI of the monitor they are on: layout sizes are written in
// 96-DPI design units and scaled here, the message fonts are made for the window's DPI, and the
// window classes are registered once. The DPI functions of Windows 10 are looked up at run time,
// so that the editor still runs on Windows 7 (there at the system's DPI).

#include <windows.h>

#include "maker/MediaFacts.h"

namespace maker {

inline constexpr UINT kDesignDpi = 96;

// The DPI a window is shown at: its monitor's where Windows knows per-monitor DPI, else the
// system's.
UINT WindowDpi(HWND window);
// The system's DPI (the primary monitor's as the session started).
UINT SystemDpi();
// Lets a per-monitor (version 1) window scale its frame and menu bar; call it on WM_NCCREATE of a
// top-level window. Version 2 does this by itself, older systems have no such thing.
void EnableNonClientScaling(HWND window);
// The outer size of a window whose client area is `client`, at `dpi`.
SIZE FrameSizeFor(SIZE client, DWORD style, DWORD exStyle, bool menu, UINT dpi);

// Sizes and fonts for one DPI.
class UiMetrics {
public:
    explicit UiMetrics(UINT dpi = kDesignDpi);
    UiMetrics(const UiMetrics&) = delete;
    UiMetrics& operator=(const UiMetrics&) = delete;

    // New fonts for another DPI (the old ones are deleted: controls that use them must be given
    // the new ones).
    void SetDpi(UINT dpi);
    UINT Dpi() const { return dpi_; }
    // Design units (pixels at 96 DPI) as pixels at this DPI, and back.
    int Scale(int design) const { return MulDiv(design, static_cast<int>(dpi_), static_cast<int>(kDesignDpi)); }
    int Unscale(int pixels) const { return MulDiv(pixels, static_cast<int>(kDesignDpi), static_cast<int>(dpi_)); }

    // The system's message font at this DPI, its bold form, and a larger bold one for titles.
    HFONT MessageFont() const { return static_cast<HFONT>(message_.Get()); }
    HFONT BoldFont() const { return static_cast<HFONT>(bold_.Get()); }
    HFONT TitleFont() const { return static_cast<HFONT>(title_.Get()); }
    // The height of a line of the message font, in pixels: boxes and rows are sized from it.
    int TextHeight() const { return textHeight_; }
    // The height of a one-line edit, drop-down or push button holding the message font.
    int ControlHeight() const { return textHeight_ + Scale(9); }

private:
    UINT dpi_ = kDesignDpi;
    GdiObject message_;
    GdiObject bold_;
    GdiObject title_;
    int textHeight_ = 13;
};

// Gives every child of `parent` the font (WM_SETFONT), as after a DPI change.
void SetFontOfChildren(HWND parent, HFONT font);

// Registers a window class once per process (later calls do nothing).
void RegisterWindowClass(const wchar_t* name, WNDPROC proc, HBRUSH background, HICON icon = nullptr);

// The object a window was created for (the creation parameter), kept in its user data: on
// WM_NCCREATE it is stored and its `handle` member set to the window.
template <class Owner>
Owner* WindowOwner(HWND window, UINT message, LPARAM lParam, HWND Owner::*handle) {
    if (message == WM_NCCREATE) {
        auto* owner = static_cast<Owner*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
        if (owner) owner->*handle = window;
    }
    return reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace maker
