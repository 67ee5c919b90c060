// "Install" under Wine: the saver written into the user's programs folder with the common
// resources beside it, and the screen saver setting read back from the registry as the system
// reads it (the earlier setting is put back afterwards).
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

#include "maker/SaverInstall.h"
#include "tests/e2e/RunningProgram.h"
#include "tools/DocumentInput.h"
#include "tools/ScreenSaverStamp.h"

namespace {

namespace fs = std::filesystem;

// Gives nullopt when the value cannot be read, so a setting that does not exist stays distinct
// from an empty one, and PutBack can restore either state.
std::optional<std::wstring> DesktopValue(const wchar_t* name) {
    wchar_t value[1024] = {};
    // The size is in bytes, as RegGetValueW counts it. One character of the zeroed array is held
    // back, so a text of up to 1023 characters still ends in a zero.
    DWORD size = sizeof value - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(value);
}

void PutBack(const wchar_t* name, const std::optional<std::wstring>& value) {
    HKEY desktop = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, KEY_SET_VALUE, &desktop) != ERROR_SUCCESS) return;
    // A setting that was not there before is deleted rather than written as an empty text.
    if (value) {
        // The byte count takes in the closing zero: "1" is stored as (1 + 1) * 2 = 4 bytes.
        RegSetValueExW(desktop, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value->c_str()),
                       static_cast<DWORD>((value->size() + 1) * sizeof(wchar_t)));
    } else {
        RegDeleteValueW(desktop, name);
    }
    RegCloseKey(desktop);
}

TEST(SaverInstall, FileNamesComeFromTheSceneName) {
    const struct {
        const wchar_t* scene;
        const wchar_t* file;
    } cases[] = {
        {L"Holiday 2026", L"Holiday 2026.scr"},
        {L"", L"My screen saver.scr"},
        {L"..\\..\\Windows\\evil", L"Windowsevil.scr"},
        {L"a:b*c?d\"e<f>g|h", L"abcdefgh.scr"},
        {L" .hidden. ", L"hidden.scr"},
        {L"Garden.scr", L"Garden.scr"},
        {L"...", L"My screen saver.scr"},
    };
    // Path separators and reserved characters drop out, and dots and blanks go from both ends, so
    // no scene name leads out of the folder. If nothing is left, the default name stands in, and
    // an ending already there is not doubled.
    for (const auto& c : cases) EXPECT_EQ(maker::SaverFileName(c.scene), c.file);
}

TEST(SaverInstall, TheSaverIsPutInTheUsersProgramsAndChosen) {
    const fs::path build(e2e::BuildFolder());
    // Both settings have to be read before the install, which changes them.
    const std::optional<std::wstring> savedName = DesktopValue(L"SCRNSAVE.EXE");
    const std::optional<std::wstring> savedActive = DesktopValue(L"ScreenSaveActive");

    const fs::path folder = maker::UserSaverFolder();
    EXPECT_EQ(folder.filename(), L"Glimmerwick");
    EXPECT_EQ(folder.parent_path().filename(), L"Programs");
    const std::vector<uint8_t> document = gwpack::DocumentBytesOf(build / L"Glimmerwick.scr");
    const fs::path saver =
        maker::InstallScreenSaver(build / L"Glimmerwick.scr", build / L"common_res.dll", document, folder, L"Installed test.scr");

    EXPECT_EQ(saver, folder / L"Installed test.scr");
    EXPECT_EQ(gwpack::ReadDocumentResource(saver), document);
    EXPECT_TRUE(fs::exists(folder / L"common_res.dll"));
    const auto named = DesktopValue(L"SCRNSAVE.EXE");
    ASSERT_TRUE(named);
    wchar_t longName[1024] = {};
    // The registry may hold the short 8.3 form of the path, so it is lengthened before the
    // comparison.
    GetLongPathNameW(named->c_str(), longName, 1023);
    EXPECT_TRUE(fs::equivalent(fs::path(longName), saver)) << "SCRNSAVE.EXE names another file";
    EXPECT_EQ(DesktopValue(L"ScreenSaveActive").value_or(L""), L"1");
    BOOL active = FALSE;
    SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
    EXPECT_TRUE(active);

    // Installed again (a newer version of the scene): written over in place, still chosen.
    maker::InstallScreenSaver(build / L"Glimmerwick.scr", build / L"common_res.dll", document, folder, L"Installed test.scr");
    EXPECT_EQ(gwpack::ReadDocumentResource(saver), document);

    // With an error code a failed delete does not throw, so the two settings below are still put
    // back.
    std::error_code ignored;
    fs::remove(saver, ignored);
    PutBack(L"SCRNSAVE.EXE", savedName);
    PutBack(L"ScreenSaveActive", savedActive);
}

}  // namespace
