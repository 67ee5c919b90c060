/*
 * Checks how the picture position and the sound settings travel between the registry and the
 * values the program uses: defaults, clamping, value names and value types. Each test makes a
 * FreshSettingsKey before it touches a setting, then puts values in raw or through the store's own
 * writers. Reads are checked through the settings' accessors, and the registry itself through
 * StoredValue, so that a value corrected on use can be told from one rewritten in place.
 */
#include <gtest/gtest.h>

#include "app/SettingsStore.h"
#include "sound/SoundSystem.h"
#include "tests/app/AppTestSupport.h"

namespace {

using gwtest::FreshSettingsKey;
using gwtest::StoredValue;
using gwtest::StoreRawValue;

TEST(SettingsStore, FreshUserGetsFillFullVolumeAndSound) {
    FreshSettingsKey fresh;
    EXPECT_EQ(gwsettings::PicturePositionSetting(), gwsettings::kFill);
    gwsettings::SoundSettings sound;
    sound.Read();
    EXPECT_EQ(sound.Volume(), 100u);
    EXPECT_EQ(sound.Balance(), 50u);
    EXPECT_FALSE(sound.Muted());
    // Reading creates the key but writes no value.
    EXPECT_FALSE(StoredValue(gwsettings::kPicturePositionName).has_value());
    // An empty optional means that the value is absent, which a stored 0 would not be.
    EXPECT_FALSE(StoredValue(gwsettings::kSoundVolumeName).has_value());
}

// One row holds the raw DWORDs put in the registry, what the accessors must make of them, and the
// primary volume that follows.
struct StoredSoundCase {
    const char* what;
    DWORD volume, balance, mute;
    uint32_t usedVolume, usedBalance;
    bool muted;
    LONG primaryVolume;
};

class StoredSoundValues : public ::testing::TestWithParam<StoredSoundCase> {};

TEST_P(StoredSoundValues, AreClampedWhenUsedAndLeftAsStored) {
    const StoredSoundCase& c = GetParam();
    FreshSettingsKey fresh;
    StoreRawValue(gwsettings::kSoundVolumeName, c.volume);
    StoreRawValue(gwsettings::kSoundBalanceName, c.balance);
    StoreRawValue(gwsettings::kMuteSoundName, c.mute);
    gwsettings::SoundSettings sound;
    sound.Read();
    // The limit has to work on unsigned values: 0xFFFFFFFF must come out as 100, where a signed
    // reading would see -1, below the range instead of above it.
    EXPECT_EQ(sound.Volume(), c.usedVolume);
    EXPECT_EQ(sound.Balance(), c.usedBalance);
    EXPECT_EQ(sound.Muted(), c.muted);
    // The unmuted rows fit (volume - 100) * 50: 70 gives -1500, 0 gives -5000 and 100 gives 0.
    // Muting gives -10000 at volume 30 as at 100, lower than volume 0 reaches.
    EXPECT_EQ(PrimaryVolumeFor(sound.Volume(), sound.Muted()), c.primaryVolume);
    // Nothing is rewritten by using the values.
    EXPECT_EQ(StoredValue(gwsettings::kSoundVolumeName), c.volume);
    EXPECT_EQ(StoredValue(gwsettings::kMuteSoundName), c.mute);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredSoundValues,
    ::testing::Values(StoredSoundCase{"in range", 70, 20, 0, 70, 20, false, -1500},
                      StoredSoundCase{"silent", 0, 50, 0, 0, 50, false, -5000},
                      StoredSoundCase{"too loud", 250, 50, 0, 100, 50, false, 0},
                      StoredSoundCase{"huge", 0xFFFFFFFFu, 900, 0, 100, 100, false, 0},
                      StoredSoundCase{"muted", 100, 50, 1, 100, 50, true, -10000},
                      StoredSoundCase{"muted by any non-zero", 30, 50, 7, 30, 50, true, -10000}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores in these names, so "too loud"
        // becomes too_loud. Two descriptions that differ only in punctuation would collide. The
        // cast is there because isalnum is undefined for a negative char.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// Values above 2 are used as 2. 0x80000000 is in the table because it would be negative as a
// signed number and miss an upper limit.
struct PicturePositionCase {
    DWORD stored;
    uint32_t used;
};

class StoredPicturePosition : public ::testing::TestWithParam<PicturePositionCase> {};

TEST_P(StoredPicturePosition, IsReadOnceAndClamped) {
    FreshSettingsKey fresh;
    StoreRawValue(gwsettings::kPicturePositionName, GetParam().stored);
    EXPECT_EQ(gwsettings::PicturePositionSetting(), GetParam().used);
    // Kept for the process: a later change in the registry is not seen.
    StoreRawValue(gwsettings::kPicturePositionName, 1);
    // In the row that stores 7, the registry now holds 1 but the setting still gives the 2 of its
    // first read.
    EXPECT_EQ(gwsettings::PicturePositionSetting(), GetParam().used);
    // Shows that the second write did arrive, so the unchanged setting comes from the kept value
    // and not from a failed write.
    EXPECT_EQ(StoredValue(gwsettings::kPicturePositionName), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredPicturePosition,
                         ::testing::Values(PicturePositionCase{0, 0}, PicturePositionCase{1, 1},
                                           PicturePositionCase{2, 2}, PicturePositionCase{7, 2},
                                           PicturePositionCase{0x80000000u, 2}));

TEST(SettingsStore, NamesWithoutTheirQuotesAreNotRead) {
    FreshSettingsKey fresh;
    // The quotation marks are part of the real value names. Volume 10 and mute 1 differ from the
    // defaults, so reading either of these bare names would show.
    StoreRawValue(L"PicPos", 0);
    StoreRawValue(L"SoundVolume", 10);
    StoreRawValue(L"MuteSound", 1);
    EXPECT_EQ(gwsettings::PicturePositionSetting(), gwsettings::kFill);
    gwsettings::SoundSettings sound;
    sound.Read();
    EXPECT_EQ(sound.Volume(), 100u);
    EXPECT_FALSE(sound.Muted());
}

TEST(SettingsStore, ValuesOfAnotherTypeKeepTheDefault) {
    FreshSettingsKey fresh;
    {
        // The inner scope ends this key object before the settings are read.
        gwsettings::SettingsKey key;
        ASSERT_TRUE(key);
        // Converting this text to a number would give a volume of 40 instead of the default 100.
        const wchar_t text[] = L"40";
        RegSetValueExW(key.Get(), gwsettings::kSoundVolumeName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       sizeof(text));
        // Two bytes are too few for a DWORD; read as a little-endian number they would give 1,
        // which is kFit.
        const BYTE shortValue[2] = {1, 0};
        RegSetValueExW(key.Get(), gwsettings::kPicturePositionName, 0, REG_BINARY, shortValue, sizeof(shortValue));
    }
    gwsettings::SoundSettings sound;
    sound.Read();
    EXPECT_EQ(sound.Volume(), 100u);
    EXPECT_EQ(gwsettings::PicturePositionSetting(), gwsettings::kFill);
}

TEST(SettingsStore, ConfirmedValuesAreStoredAsDwordsWithTheirQuotes) {
    FreshSettingsKey fresh;
    gwsettings::StorePicturePosition(gwsettings::kFit);
    gwsettings::SoundSettings sound;
    sound.volume = 30;
    sound.balance = 50;
    sound.mute = 1;
    sound.Write();
    // The names are spelled out here instead of taken from the constants, so a change to a
    // constant that would lose users' stored values fails this test.
    EXPECT_EQ(StoredValue(L"\"PicPos\""), 1u);
    EXPECT_EQ(StoredValue(L"\"SoundVolume\""), 30u);
    EXPECT_EQ(StoredValue(L"\"SoundBalance\""), 50u);
    EXPECT_EQ(StoredValue(L"\"MuteSound\""), 1u);
    EXPECT_EQ(gwsettings::PicturePositionSetting(), gwsettings::kFit);
}

}  // namespace
