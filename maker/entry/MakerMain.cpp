// GlimmerwickMaker.exe [SCENE.json | FOLDER]: the scene editor. A description is opened; a
// folder becomes a new scene with one slide per picture, in name order.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <filesystem>
#include <string>

#include "app/SettingsStore.h"
#include "app/VazodScreensaver.h"
#include "maker/MakerWindow.h"

namespace {

std::filesystem::path ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::filesystem::current_path();
        if (length < path.size()) {
            path.resize(length);
            return std::filesystem::path(path).parent_path();
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
    // The picture decoder (thumbnails) and the common dialogs need COM on this thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    int exitCode = 1;
    // The preview places pictures (stretched, fitted or filled) and sets its volume as the
    // installed screen saver will: from the saver's own settings.
    gwsettings::SetKeyPath(CVazodScreensaver::kRegistryKeyPath);
    {
        maker::MakerWindow window(ProgramFolder());
        if (window.Create(show)) {
            int count = 0;
            LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
            if (arguments && count >= 2 && arguments[1][0] != L'\0') window.OpenArgument(arguments[1]);
            if (arguments) LocalFree(arguments);
            exitCode = window.Run();
        }
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return exitCode;
}
