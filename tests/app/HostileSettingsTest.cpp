// Every registry value the saver reads, stored in a form it does not expect, while the saver
// starts, loads its scene and plays: each gives its default or a clamped value, and the saver
// writes nothing back (only a confirmed dialog writes).
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/SettingsStore.h"
#include "app/VazodScreensaver.h"
#include "document/DocResManager.h"
#include "document/StreamWriter.h"
#include "layers/Light2D.h"
#include "scene/SlideContainer.h"
#include "scene/SlideShow.h"
#include "scene/SlideShowDocument.h"
#include "tests/app/AppTestSupport.h"

namespace {

// The application in its test window, its scene one plain slide.
class SettingsApp : public CVazodScreensaver {
public:
    HRESULT Start() { return InitializeWithCommandLine(GetModuleHandleW(nullptr), L"Glimmerwick.scr /t"); }
    using CD3DScreensaver::DrawAllUnits;
    using CD3DScreensaver::ResetAppClock;
    using CD3DScreensaver::SetUpDrawUnits;
    using CD3DScreensaver::ShutDown;

protected:
    // The document comes from the saver's own writers, so the loader gets bytes in the format it
    // reads. The static builds them on the first call and keeps them for the process, so later
    // cases reuse them although each creates a new app.
    SceneDocument ReadSceneDocument() override {
        static const std::vector<uint8_t> document = [] {
            DS_SlideShow_Light show;
            auto slide = std::make_shared<DS_SlideContainer>();
            slide->SetLayer(std::make_shared<DS_2D_Light>());
            show.Slides().push_back(slide);
            DS_DocResManager resources(nullptr);
            DS_IOF_W writer;
            // The order is part of the format: version string, slide show, then the resource
            // manager as the last section.
            writer.WriteString(L"QRT v 4.0.0");
            show.Write(writer);
            resources.Write(writer);
            return writer.TakeBytes();
        }();
        return LoadSceneDocument(document.data(), document.size());
    }
};

// Every value under the settings key and its subkeys: (path, name) -> (type, bytes).
using Snapshot = std::map<std::pair<std::wstring, std::wstring>, std::pair<DWORD, std::vector<uint8_t>>>;

// Collects the values of this key first, then recurses into its subkeys. Paths are relative to the
// starting key: its own values have an empty path, those under Screen 1 have \Screen 1. Names must
// fit in 255 characters plus the terminator, as any result but success ends the enumeration.
void TakeSnapshot(HKEY key, const std::wstring& path, Snapshot& snapshot) {
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256, type = 0, size = 0;
        // With no data buffer this call reports just the name, type and size, so that the vector
        // can be sized before the bytes are fetched.
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        std::vector<uint8_t> bytes(size);
        // The first call replaced the buffer size with the length of the name found, so it has to
        // be set back or the second call would see too small a buffer.
        nameLength = 256;
        RegEnumValueW(key, i, name, &nameLength, nullptr, &type, bytes.data(), &size);
        snapshot[{path, name}] = {type, bytes};
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256;
        if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        HKEY sub = nullptr;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
        TakeSnapshot(sub, path + L"\\" + name, snapshot);
        RegCloseKey(sub);
    }
}

Snapshot SettingsSnapshot() {
    Snapshot snapshot;
    HKEY key = nullptr;
    // A key that cannot be opened gives an empty snapshot, so a saver that creates the key and
    // writes a value still shows up as a difference.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, CVazodScreensaver::kRegistryKeyPath, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        TakeSnapshot(key, L"", snapshot);
        RegCloseKey(key);
    }
    return snapshot;
}

// The values the saver reads, as (subkey, name).
const std::vector<std::pair<std::wstring, std::wstring>> kReadValues = {
    {L"", L"\"PicPos\""},          {L"", L"\"SoundVolume\""},     {L"", L"\"SoundBalance\""},
    {L"", L"\"MuteSound\""},       {L"", L"AllScreensSame"},      {L"Screen 1", L"Leave Black"},
    {L"Screen 1", L"Disable Hardware"}, {L"Screen 1", L"Width"}, {L"Screen 1", L"Height"},
    {L"Screen 1", L"Format"},      {L"Screen 1", L"Adapter ID"},
};

// Type and bytes are independent here, so a form can carry a length that does not belong to its
// type, such as a REG_DWORD of two bytes.
struct StoredForm {
    const char* name;
    DWORD type;
    std::vector<uint8_t> bytes;
    bool missing = false;
};

class HostileSettings : public testing::TestWithParam<StoredForm> {};

TEST_P(HostileSettings, GiveDefaultsOrClampedValuesAndAreNotRewritten) {
    const StoredForm& form = GetParam();
    gwtest::FreshSettingsKey fresh;
    if (!form.missing) {
        for (const auto& [subkey, name] : kReadValues) {
            HKEY key = nullptr;
            // No separator is added, so the values land below the settings key only if
            // kRegistryKeyPath itself ends in a backslash.
            const std::wstring path = std::wstring(CVazodScreensaver::kRegistryKeyPath) + subkey;
            ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                      nullptr),
                      ERROR_SUCCESS);
            // The registry stores the length it is given without checking it against the type,
            // which is what lets the short and empty REG_DWORD forms through.
            RegSetValueExW(key, name.c_str(), 0, form.type, form.bytes.data(), static_cast<DWORD>(form.bytes.size()));
            RegCloseKey(key);
        }
    }
    // Taken after the values are planted and before the app is constructed. The app lives in the
    // inner block, so the second snapshot also covers whatever its constructor, shutdown and
    // destructor write.
    const Snapshot before = SettingsSnapshot();
    {
        SettingsApp app;
        ASSERT_EQ(app.Start(), S_OK);
        app.ResetAppClock();
        app.SetUpDrawUnits();
        for (int frame = 0; frame < 4; ++frame) app.DrawAllUnits();
        EXPECT_FALSE(app.InErrorMode()) << std::hex << app.ErrorCode();
        // What the saver uses is a default or a value inside its range.
        EXPECT_LE(gwsettings::PicturePositionSetting(), gwsettings::kFill);
        const gwsettings::SoundSettings& sound = gwsettings::ProcessSoundSettings();
        EXPECT_LE(sound.Volume(), 100u);
        EXPECT_LE(sound.Balance(), 100u);
        app.ShutDown();
        MSG message;
        // A WM_QUIT left in this thread's queue would be met by the next case, which runs on the
        // same thread.
        while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
    const Snapshot after = SettingsSnapshot();
    EXPECT_EQ(after, before) << "the saver rewrote its settings without a confirmed dialog";
}

// The bytes are little-endian: LowestInt is 0x80000000, or -2147483648 when read as signed, and
// Huge is 4294967295 or -1. Text and BinaryOfFourBytes have the four bytes of a DWORD, so only a
// check of the type tells them from a real one.
INSTANTIATE_TEST_SUITE_P(
    Forms, HostileSettings,
    testing::Values(StoredForm{"Missing", REG_DWORD, {}, true},
                    StoredForm{"Text", REG_SZ, {'7', 0, 0, 0}},
                    StoredForm{"TwoBytes", REG_DWORD, {0x02, 0x00}},
                    StoredForm{"NoBytes", REG_DWORD, {}},
                    StoredForm{"SixtyFourBits", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}},
                    StoredForm{"BinaryOfFourBytes", REG_BINARY, {1, 0, 0, 0}},
                    StoredForm{"Huge", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}},
                    StoredForm{"LowestInt", REG_DWORD, {0x00, 0x00, 0x00, 0x80}},
                    StoredForm{"JustOutOfRange", REG_DWORD, {101, 0, 0, 0}},
                    StoredForm{"SixteenBytesOfBinary", REG_BINARY, std::vector<uint8_t>(16, 0xAB)}),
    [](const testing::TestParamInfo<StoredForm>& info) { return info.param.name; });

}  // namespace
