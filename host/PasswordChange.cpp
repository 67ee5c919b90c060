#include "host/PasswordChange.h"

#include "host/LoadedLibrary.h"

void ChangeScreenSaverPassword(HWND owner) {
    // The provider exists only on systems with screen-saver passwords; it is loaded by name so
    // the program starts everywhere else.
    const LoadedLibrary provider(L"MPR.DLL");
    using ChangePasswordFunction = DWORD(WINAPI*)(LPCSTR provider, HWND owner, DWORD reserved1, LPVOID reserved2);
    if (const auto change = provider.Find<ChangePasswordFunction>("PwdChangePasswordA")) {
        change("SCRSAVE", owner, 0, nullptr);
    }
}
