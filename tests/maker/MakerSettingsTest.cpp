// What the editor keeps in the registry: its own subkey beside the saver's, defaults for values
// that are missing, of the wrong type or out of range, and the recent files in order.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "maker/MakerSettings.h"

namespace {

constexpr const wchar_t* kSaverKey = L"Software\\Corvantis\\Glimmerwick Maker\\Screensaver";

class MakerSettingsTest : public testing::Test {
protected:
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, maker::kMakerKey); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, maker::kMakerKey); }

    static void Write(const wchar_t* name, DWORD type, const void* data, DWORD size) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, maker::kMakerKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(key);
    }
    static void WriteDword(const wchar_t* name, DWORD value) { Write(name, REG_DWORD, &value, sizeof value); }
};

TEST_F(MakerSettingsTest, OddValuesGiveTheDefaults) {
    const maker::WindowLayout defaults;
    WriteDword(L"WindowLeft", 100);
    WriteDword(L"WindowTop", 100);
    WriteDword(L"WindowWidth", 50);  // too small to use
    WriteDword(L"WindowHeight", 600);
    WriteDword(L"Maximized", 7);
    WriteDword(L"WindowDpi", 5000);  // no monitor has it
    Write(L"StoryboardWidth", REG_SZ, L"300", 8);  // a string, not a number
    WriteDword(L"PanelWidth", 0xFFFFFFFF);
    // Not closed by its two zeros, and one entry too long for a path.
    const std::wstring recent = L"C:\\a.json" + std::wstring(1, L'\0') + std::wstring(5000, L'x');
    Write(L"RecentFiles", REG_MULTI_SZ, recent.data(), static_cast<DWORD>(recent.size() * sizeof(wchar_t)));
    maker::MakerSettings settings;
    settings.Load();
    EXPECT_EQ(settings.Layout().frame.right - settings.Layout().frame.left, 0);
    EXPECT_EQ(settings.Layout().maximized, defaults.maximized);
    EXPECT_EQ(settings.Layout().frameDpi, 96u) << "a frame kept without a DPI was kept in 96-DPI pixels";
    EXPECT_EQ(settings.Layout().storyboardWidth, defaults.storyboardWidth);
    EXPECT_EQ(settings.Layout().panelWidth, defaults.panelWidth);
    ASSERT_EQ(settings.Recent().size(), 1u);
    EXPECT_EQ(settings.Recent()[0], std::filesystem::path(L"C:\\a.json"));
}

TEST_F(MakerSettingsTest, LayoutAndRecentFilesComeBackInTheirOwnSubkey) {
    HKEY saver = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, kSaverKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &saver, nullptr);
    const DWORD volume = 42;
    RegSetValueExW(saver, L"MakerSettingsTestProbe", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&volume), sizeof volume);
    {
        maker::MakerSettings settings;
        settings.Layout().frame = RECT{20, 30, 1020, 730};
        settings.Layout().maximized = true;
        settings.Layout().frameDpi = 144;
        settings.Layout().storyboardWidth = 280;
        settings.SaveLayout();
        for (int i = 0; i < 12; ++i) settings.AddRecent(L"C:\\scenes\\s" + std::to_wstring(i) + L".json");
        settings.AddRecent(L"c:\\SCENES\\s3.json");  // the same file again: moved first, not doubled
        settings.SaveRecent();
    }
    maker::MakerSettings settings;
    settings.Load();
    EXPECT_EQ(settings.Layout().frame.left, 20);
    EXPECT_EQ(settings.Layout().frame.bottom, 730);
    EXPECT_TRUE(settings.Layout().maximized);
    EXPECT_EQ(settings.Layout().frameDpi, 144u);
    EXPECT_EQ(settings.Layout().storyboardWidth, 280);
    ASSERT_EQ(settings.Recent().size(), maker::MakerSettings::kRecentCount);
    EXPECT_EQ(settings.Recent()[0], std::filesystem::path(L"c:\\SCENES\\s3.json"));
    EXPECT_EQ(settings.Recent()[1], std::filesystem::path(L"C:\\scenes\\s11.json"));
    // The saver's values are left as they were, and nothing of the editor's is among them.
    DWORD stored = 0, size = sizeof stored;
    EXPECT_EQ(RegQueryValueExW(saver, L"MakerSettingsTestProbe", nullptr, nullptr, reinterpret_cast<BYTE*>(&stored), &size), ERROR_SUCCESS);
    EXPECT_EQ(stored, 42u);
    EXPECT_NE(RegQueryValueExW(saver, L"RecentFiles", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    RegDeleteValueW(saver, L"MakerSettingsTestProbe");
    RegCloseKey(saver);
}

}  // namespace
