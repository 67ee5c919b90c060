/*
 * Checks how per-screen settings travel between adapter records and the registry: a full round
 * trip, the rules for rejecting stored values, and the smaller write made for a fallback mode.
 * Each test works in a scratch key that the fixture creates beforehand and deletes afterwards. The
 * sample screens and adapters are linked crosswise, so code that confuses a screen's position with
 * an adapter's ordinal reads or writes the wrong subkey and fails.
 */
#include <gtest/gtest.h>

#include "host/ScreenSettings.h"
#include "host/ScreenSettingsKey.h"
#include "tests/support/FakeDirect3DHost.h"

#include <string>
#include <vector>

namespace {

using gwtest::ScreenTable;

// A settings key of the test's own under HKEY_CURRENT_USER, removed again afterwards.
class ScreenSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process ID keeps test programs running at the same time apart. The delete before
        // opening clears leftovers from an earlier run that ended before TearDown and happened to
        // have the same ID.
        path_ = L"Software\\GlimmerwickTests\\ScreenSettings" + std::to_wstring(GetCurrentProcessId());
        RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
        key_ = std::make_unique<ScreenSettingsKey>(HKEY_CURRENT_USER, path_);
        ASSERT_TRUE(key_->IsOpen());
    }
    void TearDown() override {
        // The handle is closed before its key is deleted. RegDeleteKeyW refuses a key that still
        // has subkeys, so the shared parent goes only when no other test process is using it.
        key_.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\GlimmerwickTests");
    }

    HKEY key() const { return key_->Handle(); }
    ScreenSettingsKey Subkey(const std::wstring& name) const { return ScreenSettingsKey(key(), name); }

    // Two screens on adapters 1 and 0, a third screen without an adapter.
    static ScreenTable Screens() {
        ScreenTable table;
        // The third value is the adapter's ordinal, with -1 for none.
        table.screens = {{nullptr, nullptr, 1, {}}, {nullptr, nullptr, 0, {}}, {nullptr, nullptr, -1, {}}};
        return table;
    }
    static AdapterList Adapters() {
        AdapterList list;
        for (unsigned i = 0; i < 2; ++i) {
            AdapterRecord& a = list.Records().emplace_back();
            // Both identifiers are fixed and differ in the first field and the last byte. Separate
            // calls to Adapters() therefore agree with each other, while a mix-up of the two
            // adapters is noticed.
            a.identifier.DeviceIdentifier = GUID{0x1000u + i, 2, 3, {4, 5, 6, 7, 8, 9, 10, static_cast<unsigned char>(i)}};
        }
        // The reverse of the links in Screens(): adapter 1 belongs to the first screen and adapter
        // 0 to the second, so adapter 0's settings live under "Screen 2".
        list[1].screenIndex = 0;
        list[0].screenIndex = 1;
        return list;
    }

    std::wstring path_;
    std::unique_ptr<ScreenSettingsKey> key_;
};

// Each adapter gets a different flag, so values landing on the wrong record show up as a failure
// on both.
TEST_F(ScreenSettingsTest, WrittenSettingsReadBack) {
    ScreenTable screens = Screens();
    AdapterList written = Adapters();
    written[1].leaveBlack = true;
    written[0].disableHardware = true;
    written[0].chosenWidth = 1024;
    written[0].chosenHeight = 768;
    written[0].chosenFormat = D3DFMT_R5G6B5;
    WriteScreenSettings(key(), screens, written, 1);

    // A fresh list, so whatever is found in it after the read came from the registry.
    AdapterList read = Adapters();
    DWORD allScreensSame = 0;
    ReadScreenSettings(key(), screens, read, allScreensSame);
    EXPECT_EQ(1u, allScreensSame);
    EXPECT_TRUE(read[1].leaveBlack);
    EXPECT_FALSE(read[1].disableHardware);
    EXPECT_FALSE(read[0].leaveBlack);
    EXPECT_TRUE(read[0].disableHardware);
    EXPECT_EQ(1024u, read[0].chosenWidth);
    EXPECT_EQ(768u, read[0].chosenHeight);
    EXPECT_EQ(D3DFMT_R5G6B5, read[0].chosenFormat);

    // Screen N is the screen's position + 1, whatever the adapter's ordinal.
    EXPECT_EQ(1u, Subkey(L"Screen 1").ReadDword(L"Leave Black").value_or(99));
    EXPECT_EQ(1024u, Subkey(L"Screen 2").ReadDword(L"Width").value_or(99));
    // Asserted before it is dereferenced, since the value may be absent.
    auto id = Subkey(L"Screen 2").ReadBinary(L"Adapter ID", 16);
    ASSERT_TRUE(id);
    EXPECT_EQ(0, memcmp(id->data(), &written[0].identifier.DeviceIdentifier, 16));
    // Opened with the plain API because ScreenSettingsKey creates a missing key, as SetUp relies
    // on, and would hide the absence being tested.
    HKEY third = nullptr;
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExW(key(), L"Screen 3", 0, KEY_READ, &third)) << "no adapter, no subkey";
}

// The stored identifier decides whether the hardware flag, size and format apply to this adapter.
// Leave Black is honoured in every case, as it concerns the screen rather than the adapter's
// modes.
TEST_F(ScreenSettingsTest, AnotherAdaptersIdentifierKeepsOnlyLeaveBlack) {
    struct Case {
        const char* name;
        std::vector<uint8_t> storedId;  // empty: no value
        bool modeApplies;
    };
    const GUID own = Adapters()[0].identifier.DeviceIdentifier;
    const GUID other{0xdeadbeef, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    // Copies the GUID's 16 bytes as they lie in memory, the same form WrittenSettingsReadBack
    // finds in the registry.
    auto bytes = [](const GUID& g) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&g);
        return std::vector<uint8_t>(p, p + sizeof(g));
    };
    // A missing identifier lets the mode apply, but one of 8 bytes instead of 16 counts as a
    // mismatch, not as missing.
    const std::vector<Case> cases = {
        {"own identifier", bytes(own), true},
        {"no identifier stored", {}, true},
        {"all-zero identifier", std::vector<uint8_t>(16, 0), true},
        {"another adapter's identifier", bytes(other), false},
        {"a truncated identifier is not trusted", std::vector<uint8_t>(8, 0), false},
    };
    for (const Case& c : cases) {
        // Starts each case from an empty subkey. Otherwise the case without an identifier would
        // still find the one written by the case before it.
        RegDeleteTreeW(key(), L"Screen 2");
        ScreenSettingsKey sub(key(), L"Screen 2");
        if (!c.storedId.empty())
            sub.WriteBinary(L"Adapter ID", c.storedId.data(), static_cast<DWORD>(c.storedId.size()));
        sub.WriteDword(L"Leave Black", 1);
        sub.WriteDword(L"Disable Hardware", 1);
        sub.WriteDword(L"Width", 800);
        sub.WriteDword(L"Height", 600);
        sub.WriteDword(L"Format", D3DFMT_X8R8G8B8);

        ScreenTable screens = Screens();
        AdapterList read = Adapters();
        DWORD allScreensSame = 0;
        ReadScreenSettings(key(), screens, read, allScreensSame);
        EXPECT_TRUE(read[0].leaveBlack) << c.name;
        EXPECT_EQ(c.modeApplies, read[0].disableHardware) << c.name;
        // A rejected mode leaves 0 by 0 and D3DFMT_UNKNOWN, meaning nothing chosen, rather than a
        // mixture of stored and default values.
        EXPECT_EQ(c.modeApplies ? 800u : 0u, read[0].chosenWidth) << c.name;
        EXPECT_EQ(c.modeApplies ? 600u : 0u, read[0].chosenHeight) << c.name;
        EXPECT_EQ(c.modeApplies ? D3DFMT_X8R8G8B8 : D3DFMT_UNKNOWN, read[0].chosenFormat) << c.name;
    }
}

TEST_F(ScreenSettingsTest, MalformedValuesKeepTheDefaults) {
    struct Case {
        const char* name;
        const wchar_t* value;
        DWORD type;
        std::vector<uint8_t> data;
    };
    // Each row breaks the type, the size or both. The four-byte text and binary rows have the size
    // of a DWORD, so only the type gives them away. The bytes 0x20, 0x03 are 0x0320, or 800, in
    // little-endian order, so a reader that ignored the length would get a believable width.
    const std::vector<Case> cases = {
        {"text instead of a number", L"Width", REG_SZ, {'9', 0, 0, 0}},
        {"a number of two bytes", L"Width", REG_DWORD, {0x20, 0x03}},
        {"a 64-bit number", L"Width", REG_QWORD, {0x20, 0x03, 0, 0, 0, 0, 0, 0}},
        {"binary flag", L"Leave Black", REG_BINARY, {1, 0, 0, 0}},
        {"empty flag", L"Disable Hardware", REG_DWORD, {}},
    };
    for (const Case& c : cases) {
        RegDeleteTreeW(key(), L"Screen 2");
        ScreenSettingsKey sub(key(), L"Screen 2");
        // Written through the raw API, since WriteDword cannot produce a value of the wrong type
        // or size.
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(sub.Handle(), c.value, 0, c.type, c.data.data(),
                                                static_cast<DWORD>(c.data.size())))
            << c.name;
        ScreenTable screens = Screens();
        AdapterList read = Adapters();
        read[0].chosenWidth = 7;  // a value already there must survive
        DWORD allScreensSame = 5;
        ReadScreenSettings(key(), screens, read, allScreensSame);
        EXPECT_EQ(7u, read[0].chosenWidth) << c.name;
        EXPECT_FALSE(read[0].leaveBlack) << c.name;
        EXPECT_FALSE(read[0].disableHardware) << c.name;
        EXPECT_EQ(5u, allScreensSame) << c.name << ": absent value leaves the caller's default";
    }
    // An empty name opens the test's key itself, where AllScreensSame is stored beside the screen
    // subkeys.
    ScreenSettingsKey root(key(), L"");
    // One character and its terminator take 4 bytes, again the size of a DWORD. Misread as a
    // number it would be 49, the code of '1', instead of the 0 expected below.
    RegSetValueExW(root.Handle(), L"AllScreensSame", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"1"), 4);
    ScreenTable screens = Screens();
    AdapterList read = Adapters();
    DWORD allScreensSame = 0;
    ReadScreenSettings(key(), screens, read, allScreensSame);
    EXPECT_EQ(0u, allScreensSame);
}

TEST_F(ScreenSettingsTest, FallbackModeIsWrittenUnderTheScreensSubkey) {
    AdapterList adapters = Adapters();
    AdapterRecord& adapter = adapters[0];  // screen index 1
    adapter.chosenWidth = 800;
    adapter.chosenHeight = 600;
    adapter.chosenFormat = D3DFMT_X8R8G8B8;
    adapter.leaveBlack = true;  // not part of what a fallback writes
    // This function takes a path instead of an open handle. The path ends in a backslash, and the
    // results are looked up below in the fixture's key under HKEY_CURRENT_USER.
    WriteFallbackMode(path_ + L"\\", adapter);

    ScreenSettingsKey sub = Subkey(L"Screen 2");
    EXPECT_EQ(800u, sub.ReadDword(L"Width").value_or(0));
    EXPECT_EQ(600u, sub.ReadDword(L"Height").value_or(0));
    EXPECT_EQ(static_cast<DWORD>(D3DFMT_X8R8G8B8), sub.ReadDword(L"Format").value_or(0));
    // Tests that the value is absent, not that it is 0: a stored 0 would fail here too.
    EXPECT_FALSE(sub.ReadDword(L"Leave Black"));
    // The identifier is written along with the mode, so a later read can tell that the mode
    // belongs to this adapter.
    auto id = sub.ReadBinary(L"Adapter ID", 16);
    ASSERT_TRUE(id);
    EXPECT_EQ(0, memcmp(id->data(), &adapter.identifier.DeviceIdentifier, 16));
}

}  // namespace
