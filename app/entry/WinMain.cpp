/*
 * Starts GDI+, then creates the saver and initialises it; success leads into Run, whose result
 * becomes the exit code, failure into a message box.
 */
#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <new>

#include "app/VazodScreensaver.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // GDI+ stays up for the whole process; it goes with it.
    Gdiplus::GdiplusStartupInput gdiplusInput;
    ULONG_PTR gdiplusToken = 0;
    Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr);

    auto saver = std::make_unique<CVazodScreensaver>();
    const HRESULT started = saver->Initialize(instance);
    if (FAILED(started)) {
        wchar_t text[512];
        // The capacity passed is 512, counted in wide characters, not the array's 1024 bytes.
        saver->LookUpErrorText(started, text, static_cast<UINT>(std::size(text)));
        MessageBoxW(saver->MainWindow(), text, saver->Title(), MB_OK | MB_ICONERROR);
        return 0;
    }
    return static_cast<int>(saver->Run());
}
