#include "maker/SaverInstall.h"

#include <windows.h>
#include <shlobj.h>

#include <cwctype>
#include <fstream>
#include <iterator>

#include "tools/PackError.h"
#include "tools/ScreenSaverStamp.h"
#include "tools/WideText.h"

namespace maker {
namespace fs = std::filesystem;

namespace {

std::string Utf8(const fs::path& path) { return gwpack::Utf8FromWide(path.wstring()); }

std::vector<char> BytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

fs::path UserSaverFolder() {
    PWSTR local = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local)) || !local) {
        if (local) CoTaskMemFree(local);
        throw gwpack::PackError("the folder for this user's programs is not known");
    }
    const fs::path folder = fs::path(local) / L"Programs" / L"Glimmerwick";
    CoTaskMemFree(local);
    std::error_code error;
    fs::create_directories(folder, error);
    if (!fs::is_directory(folder)) throw gwpack::PackError(Utf8(folder) + ": cannot be made: " + error.message());
    return folder;
}

std::wstring SaverFileName(const std::wstring& sceneName) {
    std::wstring name;
    for (wchar_t c : sceneName) {
        if (std::iswalnum(c) || c == L' ' || c == L'-' || c == L'_' || c == L'.') name += c;
    }
    // No leading or trailing dots or spaces (Windows drops them), no hidden extension.
    while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
    while (!name.empty() && (name.front() == L'.' || name.front() == L' ')) name.erase(0, 1);
    if (name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".scr") == 0) name.resize(name.size() - 4);
    if (name.empty()) name = L"My screen saver";
    return name.substr(0, 100) + L".scr";
}

void SelectScreenSaver(const fs::path& saver) {
    std::wstring named = fs::absolute(saver).wstring();
    // The system's own Install writes the short form when there is one; either is read back.
    std::wstring shortName(MAX_PATH * 2, L'\0');
    const DWORD length = GetShortPathNameW(named.c_str(), shortName.data(), static_cast<DWORD>(shortName.size()));
    if (length > 0 && length < shortName.size()) named.assign(shortName.c_str(), length);
    HKEY desktop = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &desktop, nullptr) !=
        ERROR_SUCCESS) {
        throw gwpack::PackError("the screen saver setting cannot be opened");
    }
    const LSTATUS written = RegSetValueExW(desktop, L"SCRNSAVE.EXE", 0, REG_SZ, reinterpret_cast<const BYTE*>(named.c_str()),
                                           static_cast<DWORD>((named.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(desktop);
    if (written != ERROR_SUCCESS) throw gwpack::PackError("the screen saver setting cannot be written");
    // "ScreenSaveActive" = 1, written and announced by the system itself.
    SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
}

fs::path InstallScreenSaver(const fs::path& player, const fs::path& commonModule, const std::vector<uint8_t>& document,
                            const fs::path& folder, const std::wstring& fileName) {
    const fs::path saver = folder / fileName;
    gwpack::StampScreenSaver(player, saver, document);
    const fs::path common = folder / L"common_res.dll";
    std::error_code error;
    if (!fs::exists(common, error) || BytesOf(common) != BytesOf(commonModule)) {
        if (!fs::copy_file(commonModule, common, fs::copy_options::overwrite_existing, error)) {
            throw gwpack::PackError(Utf8(common) + ": cannot be written: " + error.message());
        }
    }
    SelectScreenSaver(saver);
    return saver;
}

}  // namespace maker
