/*
 * Finds the DPI to lay windows out for, and makes the fonts and sizes that go with it. The newer
 * user32 functions are looked up once into a shared table, and each helper falls back to an older
 * call, or does nothing, where its entry is null. DPI values read from the system or given to
 * UiMetrics pass through Sane before they are used for scaling. UiMetrics::SetDpi then rebuilds
 * the three fonts and measures the text height from the message font.
 */
#include "maker/UiMetrics.h"

#include <set>
#include <string>

namespace maker {
namespace {

// The DPI functions of Windows 10 (1607 and later), where the system has them.
struct DpiFunctions {
    // A pointer stays null where user32.dll does not export the function, so each one is tested
    // before it is called.
    UINT(WINAPI* dpiForWindow)(HWND) = nullptr;
    UINT(WINAPI* dpiForSystem)() = nullptr;
    BOOL(WINAPI* parametersForDpi)(UINT, UINT, PVOID, UINT, UINT) = nullptr;
    BOOL(WINAPI* adjustForDpi)(LPRECT, DWORD, BOOL, DWORD, UINT) = nullptr;
    BOOL(WINAPI* nonClientScaling)(HWND) = nullptr;

    DpiFunctions() {
        // GetModuleHandleW takes no reference on the module, so there is nothing to free
        // afterwards.
        HMODULE user = GetModuleHandleW(L"user32.dll");
        if (!user) return;
        Load(user, "GetDpiForWindow", dpiForWindow);
        Load(user, "GetDpiForSystem", dpiForSystem);
        Load(user, "SystemParametersInfoForDpi", parametersForDpi);
        Load(user, "AdjustWindowRectExForDpi", adjustForDpi);
        Load(user, "EnableNonClientDpiScaling", nonClientScaling);
    }

    template <class Function>
    static void Load(HMODULE module, const char* name, Function& function) {
        function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }
};

// The table is built on the first call and shared from then on.
const DpiFunctions& Functions() {
    static const DpiFunctions functions;
    return functions;
}

// Values outside 48 to 960 are replaced by 96, not clamped: 0 and 1000 both become 96. The result
// is never 0, so UiMetrics::Unscale can divide by it.
UINT Sane(UINT dpi) { return dpi >= 48 && dpi <= 960 ? dpi : kDesignDpi; }

}  // namespace

UINT SystemDpi() {
    if (Functions().dpiForSystem) return Sane(Functions().dpiForSystem());
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : static_cast<int>(kDesignDpi);
    if (screen) ReleaseDC(nullptr, screen);
    return Sane(static_cast<UINT>(dpi));
}

UINT WindowDpi(HWND window) {
    if (window && Functions().dpiForWindow) {
        // GetDpiForWindow returns 0 for an invalid window; the system's DPI is used then.
        if (const UINT dpi = Functions().dpiForWindow(window)) return Sane(dpi);
    }
    return SystemDpi();
}

void EnableNonClientScaling(HWND window) {
    if (Functions().nonClientScaling) Functions().nonClientScaling(window);
}

// The client rectangle grows outwards, so its left and top usually turn negative and the size is
// the difference of the edges: -8, -31, 808, 608 gives 816 by 639.
SIZE FrameSizeFor(SIZE client, DWORD style, DWORD exStyle, bool menu, UINT dpi) {
    RECT frame{0, 0, client.cx, client.cy};
    if (Functions().adjustForDpi) {
        Functions().adjustForDpi(&frame, style, menu, exStyle, dpi);
    } else {
        // The frame at the system's DPI: the only one an older system draws.
        AdjustWindowRectEx(&frame, style, menu, exStyle);
    }
    return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

UiMetrics::UiMetrics(UINT dpi) { SetDpi(dpi); }

void UiMetrics::SetDpi(UINT dpi) {
    dpi_ = Sane(dpi);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!Functions().parametersForDpi || !Functions().parametersForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi_)) {
        // The system's metrics are for the system's DPI: the font is scaled from there.
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        // A height of -12 at a system DPI of 96 becomes -18 at 144. A height of 0 stays 0 and is
        // handled below.
        metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi_), static_cast<int>(SystemDpi()));
    }
    LOGFONTW font = metrics.lfMessageFont;
    // With no height given, 8 points are used: at 96 DPI, 8 × 96 ÷ 72 rounds to 11. The minus sign
    // asks for a character height rather than a cell height.
    if (font.lfHeight == 0) font.lfHeight = -MulDiv(8, static_cast<int>(dpi_), 72);
    message_.Reset(CreateFontIndirectW(&font));
    font.lfWeight = FW_BOLD;
    bold_.Reset(CreateFontIndirectW(&font));
    // The title font builds on the bold one, so the weight must already be set: -12 becomes -16,
    // still bold.
    font.lfHeight = font.lfHeight * 4 / 3;
    title_.Reset(CreateFontIndirectW(&font));

    // An estimate that stands only if the font cannot be measured.
    textHeight_ = Scale(13);
    if (HDC screen = GetDC(nullptr)) {
        HGDIOBJ old = SelectObject(screen, message_.Get());
        TEXTMETRICW text{};
        if (GetTextMetricsW(screen, &text) && text.tmHeight > 0) textHeight_ = text.tmHeight;
        // The font must not stay selected in the screen's DC, because GDI does not delete a font
        // that is in use there.
        SelectObject(screen, old);
        ReleaseDC(nullptr, screen);
    }
}

// Reaches direct children only; controls nested inside a child window are not visited.
void SetFontOfChildren(HWND parent, HFONT font) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
}

void RegisterWindowClass(const wchar_t* name, WNDPROC proc, HBRUSH background, HICON icon) {
    static std::set<std::wstring> registered;
    // The first call for a name decides its procedure, background and icon; a later call with
    // other values changes nothing.
    if (!registered.insert(name).second) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = icon;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

}  // namespace maker
