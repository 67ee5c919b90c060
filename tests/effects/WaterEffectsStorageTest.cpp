// Stored forms of the wave, underwater, light and water effects: one record of each spelled out
// by hand from the stream layout, and round trips at values other than the defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "document/LinkKey.h"
#include "document/ReaderRegistry.h"
#include "effects/LightFX.h"
#include "effects/UnderwaterFX.h"
#include "effects/WaterFX.h"
#include "effects/WavesFX.h"
#include "tests/effects/HandBytes.h"
#include "tests/support/RoundTrip.h"

namespace {

using effecttest::HandBytes;

// An effect base (version 3) with speed 12, technique 0, a null key, effect ("x.dll", 5).
HandBytes EffectBase() {
    // The tail shared by the four hand-written records, which append it after their own fields.
    // The leading 12 comes back as Speed() and the link as EffectLink(), as the tests below check.
    HandBytes b;
    b.Header(L"DS_FX_Constructor", 3).U32(12).U32(0).Str(L"{00000000-0000-0000-0000-000000000000}").Str(L"").Byte(1);
    b.Link(L"x.dll", 5).U32(50);
    for (int i = 0; i < 12; ++i) b.F32(0.0f);
    b.U32(0);
    // The object's own base record goes last; its text is what Name() returns in
    // WavesRecordByHand.
    return b.Append(HandBytes().Header(L"DS_ABObj_Constructor", 1).Str(L"water"));
}

// Reads one record through the general reader and hands it over as a T. The result is null when
// nothing was read or when the reader made another type, so callers assert on it before use. The
// read itself is checked with EXPECT because gtest's fatal assertions cannot stand in a function
// that returns a value.
template <class T>
std::unique_ptr<T> ReadAs(const HandBytes& record) {
    std::unique_ptr<DS_ABObj_Constructor> read;
    EXPECT_TRUE(gwtest::ReadExactly(record.Bytes(), [](DS_IOF_Virtual& s) { return ReadConstructor(s); }, read));
    auto* typed = dynamic_cast<T*>(read.get());
    if (!typed) return nullptr;
    // Ownership moves only once the cast has succeeded; on a mismatch the early return leaves it
    // with read, which deletes the object.
    read.release();
    return std::unique_ptr<T>(typed);
}

const auto kReadConstructor = [](DS_IOF_Virtual& s) { return ReadConstructor(s); };

TEST(WaterEffectsStorage, WavesRecordByHand) {
    HandBytes record;
    // Stored order: amplitude, wavelength, direction, longitudinal. Whole numbers are scaled on
    // output: 80 gives 80 / 4000 = 0.02, and 10 gives 10 / 2000 + 0.001 = 0.006.
    record.Header(L"DS_WavesFX", 1).U32(80).U32(10).U32(90).U32(1).Append(EffectBase());
    auto waves = ReadAs<DS_WavesFX>(record);
    ASSERT_TRUE(waves);
    EXPECT_FLOAT_EQ(waves->Amplitude().Output(), 0.02f);
    EXPECT_FLOAT_EQ(waves->Wavelength().Output(), 0.006f);
    EXPECT_EQ(waves->Direction().Value(), 90u);
    EXPECT_EQ(waves->Longitudinal().Value(), 1);
    EXPECT_EQ(waves->Speed().Value(), 12u);
    EXPECT_EQ(waves->Name(), L"water");
    // The vectors follow the stored direction in the clone the render object uses.
    auto clone = waves->Clone();
    auto& copy = static_cast<DS_WavesFX&>(*clone);
    // With longitudinal at 1 the displacement runs along the direction, so 90 degrees gives (0,
    // 1); a transverse wave would give (1, 0). The tolerance is there because the float cosine of
    // 90 degrees is not exactly 0.
    EXPECT_NEAR(copy.DisplacementVector().x, 0.0f, 1e-5f);
    EXPECT_NEAR(copy.DisplacementVector().y, 1.0f, 1e-5f);
    EXPECT_TRUE(gwtest::RoundTrips(*waves, kReadConstructor));
}

TEST(WaterEffectsStorage, UnderwaterRecordByHand) {
    HandBytes record;
    // Amplitude, then wavelength, on scales of their own: 100 / 8000 = 0.0125 and 25 / 500 + 0.001
    // = 0.051.
    record.Header(L"DS_UnderwaterFX", 1).U32(100).U32(25).Append(EffectBase());
    auto underwater = ReadAs<DS_UnderwaterFX>(record);
    ASSERT_TRUE(underwater);
    EXPECT_FLOAT_EQ(underwater->Amplitude().Output(), 0.0125f);
    EXPECT_FLOAT_EQ(underwater->Wavelength().Output(), 0.051f);
    // The link must come from the record: a newly constructed underwater effect points at
    // ("common_res.dll", 88) instead.
    EXPECT_EQ(underwater->EffectLink().Key(), (LinkKey{L"x.dll", 5}));
    EXPECT_TRUE(gwtest::RoundTrips(*underwater, kReadConstructor));
}

TEST(WaterEffectsStorage, LightRecordByHand) {
    HandBytes record;
    // Intensity in percent, then the mode, which is written as a signed number unlike the fields
    // around it.
    record.Header(L"DS_LightFX", 1).U32(70).I32(2).Append(EffectBase());
    auto light = ReadAs<DS_LightFX>(record);
    ASSERT_TRUE(light);
    EXPECT_FLOAT_EQ(light->Intensity().Output(), 0.7f);
    EXPECT_EQ(light->Mode().Value(), 2);
    EXPECT_TRUE(gwtest::RoundTrips(*light, kReadConstructor));
}

TEST(WaterEffectsStorage, WaterRecordByHand) {
    HandBytes record;
    // Stored order: refraction, bump strength, second wave amplitude, wavelength, direction,
    // shadows, light height, colour. Each number differs from the others, so two swapped fields
    // would show.
    record.Header(L"DS_WaterFX", 1).U32(30).U32(40).U32(8).U32(60).U32(180).U32(25).U32(15).I32(0x00336699);
    record.Link(L"common_res.dll", 91).Append(EffectBase());
    auto water = ReadAs<DS_WaterFX>(record);
    ASSERT_TRUE(water);
    EXPECT_FLOAT_EQ(water->Refraction().Output(), 0.003f);
    EXPECT_FLOAT_EQ(water->BumpStrength().Output(), 0.04f);
    EXPECT_FLOAT_EQ(water->SecondWaveAmplitude().Output(), 0.002f);
    EXPECT_FLOAT_EQ(water->Wavelength().Output(), 0.031f);
    EXPECT_EQ(water->Direction().Value(), 180u);
    EXPECT_FLOAT_EQ(water->Shadows().Output(), 0.25f);
    EXPECT_FLOAT_EQ(water->LightHeight().Output(), 1.5f);
    // The colour is laid out as 0x00BBGGRR, so the lowest byte of 0x00336699 is red.
    EXPECT_EQ(water->Colour().Red(), 0x99);
    EXPECT_EQ(water->Colour().Blue(), 0x33);
    EXPECT_EQ(water->BumpPicture().Key(), (LinkKey{L"common_res.dll", 91}));
    EXPECT_TRUE(gwtest::RoundTrips(*water, kReadConstructor));
}

TEST(WaterEffectsStorage, DefaultsAndRoundTripsAtOtherValues) {
    DS_WavesFX waves;
    EXPECT_EQ(waves.EffectLink().Key(), (LinkKey{L"common_res.dll", 77}));
    EXPECT_EQ(waves.Speed().Value(), 25u);
    EXPECT_EQ(waves.Timeline().Reserved(1), 1);
    DS_UnderwaterFX underwater;
    EXPECT_EQ(underwater.EffectLink().Key(), (LinkKey{L"common_res.dll", 88}));
    EXPECT_FLOAT_EQ(underwater.Amplitude().Output(), 0.00625f);
    EXPECT_FLOAT_EQ(underwater.Wavelength().Output(), 0.101f);
    DS_LightFX light;
    EXPECT_EQ(light.EffectLink().Key(), (LinkKey{L"common_res.dll", 76}));
    EXPECT_EQ(light.Speed().Value(), 40u);
    EXPECT_FLOAT_EQ(light.Intensity().Output(), 0.4f);
    DS_WaterFX water;
    EXPECT_EQ(water.EffectLink().Key(), (LinkKey{L"common_res.dll", 90}));
    EXPECT_EQ(water.BumpPicture().Key(), (LinkKey{L"common_res.dll", 89}));
    EXPECT_FLOAT_EQ(water.Speed().Output(), 1.0f);
    EXPECT_FLOAT_EQ(water.ScaleParam().Output(), 0.6f);
    EXPECT_EQ(water.Direction().Value(), 40u);
    EXPECT_EQ(water.Colour().Value(), 0xFFFFFFu);

    // Changed values matter here because a field that was never stored could still come back equal
    // to its default.
    waves.Direction().Set(135);
    waves.Amplitude().Set(7);
    underwater.Wavelength().Set(3);
    light.Mode().Set(1);
    // Three different channel bytes, so that an exchange of red and blue could not go unnoticed.
    water.Colour().Set(0x00204080);
    water.LightHeight().Set(33);
    water.BumpPicture().Assign(LinkKey{L"common_res.dll", 5});
    EXPECT_TRUE(gwtest::RoundTrips(waves, kReadConstructor));
    EXPECT_TRUE(gwtest::RoundTrips(underwater, kReadConstructor));
    EXPECT_TRUE(gwtest::RoundTrips(light, kReadConstructor));
    EXPECT_TRUE(gwtest::RoundTrips(water, kReadConstructor));
}

}  // namespace
