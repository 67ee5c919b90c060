#include <windows.h>

#include <memory>
#include <new>

#include "app/VazodScreensaver.h"

// GDI+ is not started: nothing in the program draws with it, and loading it cost every start
// before the loading square.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    auto saver = std::make_unique<CVazodScreensaver>();
    const HRESULT started = saver->Initialize(instance);
    if (FAILED(started)) {
        wchar_t text[512];
        saver->LookUpErrorText(started, text, static_cast<UINT>(std::size(text)));
        MessageBoxW(saver->MainWindow(), text, saver->Title(), MB_OK | MB_ICONERROR);
        return 0;
    }
    return static_cast<int>(saver->Run());
}
