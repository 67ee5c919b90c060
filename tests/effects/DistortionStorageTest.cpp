// Stored forms of the directional and central distortions and the waterfall: one record of each
// class (and of each older version) spelled out by hand from the stream layout, and round trips
// at values other than the defaults.
#include <gtest/gtest.h>

#include <memory>

#include "document/LinkKey.h"
#include "effects/BendFX.h"
#include "effects/ExpandFX.h"
#include "effects/MoveFX.h"
#include "effects/RadialWaveFX.h"
#include "effects/RotationFX.h"
#include "effects/WaterfallFX.h"
#include "tests/effects/EffectRecords.h"

namespace {

using effecttest::EffectBaseRecord;
using effecttest::HandBytes;
using effecttest::kReadConstructor;
using effecttest::ReadAs;

// Builds the nested part shared by the move and waterfall records. The stream runs from the most
// derived class to its base, so this class's header and two raw values come before the effect base
// record, and a class's own fields go in front of all this.
HandBytes DirectionBase(uint32_t displacement, uint32_t direction) {
    HandBytes b;
    b.Header(L"DS_DirectionBased", 1).U32(displacement).U32(direction);
    return b.Append(EffectBaseRecord());
}

// The counterpart for the expand, radial wave, rotation and bend records. The centre is stored as
// three floats, unlike the whole-number parameters, so it is compared without any scaling.
HandBytes CentralBase(float x, float y, float z) {
    HandBytes b;
    b.Header(L"DS_CentralBased", 1).F32(x).F32(y).F32(z);
    return b.Append(EffectBaseRecord());
}

// Checks the values that EffectBaseRecord() puts at the very end of a record. Because that part
// comes last, a reader that takes one field too many or too few in a derived class arrives here
// misaligned, so this also guards the length of everything before it. The numbers must be kept in
// step with EffectBaseRecord().
template <class T>
void ExpectBase(T& effect) {
    EXPECT_EQ(effect.Speed().Value(), 12u);
    EXPECT_EQ(effect.TechniqueSwitch().Value(), 1);
    EXPECT_EQ(effect.EffectLink().Key(), (LinkKey{L"x.dll", 5}));
    EXPECT_EQ(effect.ReservedParam().Value(), 9);
    EXPECT_FLOAT_EQ(effect.Region().corners[2].Value().x, 300.0f);
    EXPECT_EQ(effect.Name(), L"effect");
}

TEST(DistortionStorage, MoveRecordsOfBothVersionsByHand) {
    HandBytes current;
    // Motion mode comes first, then the raw second displacement. Both displacements scale by
    // 0.0002: 75 gives 0.015, and 200 from the base gives 0.04.
    current.Header(L"DS_MoveFX", 2).U32(1).U32(75).Append(DirectionBase(200, 90));
    auto move = ReadAs<DS_MoveFX>(current);
    // A failed read must end the test here, since the lines below dereference the result.
    ASSERT_TRUE(move);
    EXPECT_EQ(move->MotionMode().Value(), 1);
    EXPECT_FLOAT_EQ(move->SecondDisplacement().Output(), 0.015f);
    EXPECT_FLOAT_EQ(move->Displacement().Output(), 0.04f);
    EXPECT_EQ(move->Direction().Value(), 90u);
    ExpectBase(*move);
    // The clone the render object uses points up the screen.
    auto clone = move->Clone();
    // Screen y grows downwards, so direction 90 is (0, -1).
    EXPECT_NEAR(static_cast<DS_MoveFX&>(*clone).DirectionVector().y, -1.0f, 1e-5f);
    EXPECT_TRUE(gwtest::RoundTrips(*move, kReadConstructor));

    // Version 1: no second displacement; it takes the first's value, factor and offset.
    HandBytes first;
    // Only the motion mode stands before the base in this version. The displacement to copy lies
    // in the base, so the second one can be filled in only after the base has been read.
    first.Header(L"DS_MoveFX", 1).U32(0).Append(DirectionBase(200, 180));
    auto old = ReadAs<DS_MoveFX>(first);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->SecondDisplacement().Value(), 200u);
    // Equal raw values alone would not be enough: a different factor or offset would still give
    // another output, so output and factor are compared as well.
    EXPECT_FLOAT_EQ(old->SecondDisplacement().Output(), old->Displacement().Output());
    EXPECT_FLOAT_EQ(old->SecondDisplacement().Scale(), old->Displacement().Scale());
    EXPECT_EQ(old->Direction().Value(), 180u);
    EXPECT_TRUE(gwtest::RoundTrips(*old, kReadConstructor));
}

TEST(DistortionStorage, ExpandRecordByHand) {
    HandBytes record;
    // Expansion and contraction share the factor 0.005: 20 gives 0.1 and 60 gives 0.3. The
    // distinct numbers would expose a swap of the two.
    record.Header(L"DS_ExpandFX", 1).U32(20).U32(60).U32(1).Append(CentralBase(120.5f, 80.0f, 2.0f));
    auto expand = ReadAs<DS_ExpandFX>(record);
    ASSERT_TRUE(expand);
    EXPECT_FLOAT_EQ(expand->Expansion().Output(), 0.1f);
    EXPECT_FLOAT_EQ(expand->Contraction().Output(), 0.3f);
    EXPECT_EQ(expand->MotionMode().Value(), 1);
    // The fractional 120.5 would be lost if the centre were read as a whole number.
    EXPECT_FLOAT_EQ(expand->Centre().Value().x, 120.5f);
    EXPECT_FLOAT_EQ(expand->Centre().Value().y, 80.0f);
    EXPECT_FLOAT_EQ(expand->Centre().Value().z, 2.0f);
    ExpectBase(*expand);
    EXPECT_TRUE(gwtest::RoundTrips(*expand, kReadConstructor));
}

TEST(DistortionStorage, RadialWaveRecordsOfBothVersionsByHand) {
    HandBytes current;
    // Two of these parameters carry an offset besides their factor: wavelength 200 × 0.0001 +
    // 0.001 = 0.021, and zoom 10 + 25 = 35. Amplitude is a plain 100 × 0.00025 = 0.025.
    current.Header(L"DS_RadialWaveFX", 2).U32(100).U32(200).U32(10).U32(1).Append(CentralBase(1, 2, 3));
    auto wave = ReadAs<DS_RadialWaveFX>(current);
    ASSERT_TRUE(wave);
    EXPECT_FLOAT_EQ(wave->Amplitude().Output(), 0.025f);
    EXPECT_FLOAT_EQ(wave->Wavelength().Output(), 0.021f);
    EXPECT_FLOAT_EQ(wave->Zoom().Output(), 35.0f);
    EXPECT_EQ(wave->Outward().Value(), 1);
    EXPECT_FLOAT_EQ(wave->Centre().Value().y, 2.0f);
    ExpectBase(*wave);
    EXPECT_TRUE(gwtest::RoundTrips(*wave, kReadConstructor));

    // Version 1 held only the base: the wave keeps its defaults.
    HandBytes first;
    // The base header follows the class header directly, so reading even one wave field here would
    // eat into the base. The centre's x of 5 below shows that the base was found in its place.
    first.Header(L"DS_RadialWaveFX", 1).Append(CentralBase(5, 6, 0));
    auto old = ReadAs<DS_RadialWaveFX>(first);
    ASSERT_TRUE(old);
    EXPECT_FLOAT_EQ(old->Amplitude().Output(), 0.0125f);
    EXPECT_FLOAT_EQ(old->Wavelength().Output(), 0.006f);
    EXPECT_FLOAT_EQ(old->Zoom().Output(), 75.0f);
    EXPECT_FLOAT_EQ(old->Centre().Value().x, 5.0f);
    EXPECT_TRUE(gwtest::RoundTrips(*old, kReadConstructor));
}

TEST(DistortionStorage, RotationRecordByHand) {
    HandBytes record;
    // The ellipse ratio is stored in thousandths, so 500 gives 0.5, while the tilt stays a whole
    // number of degrees.
    record.Header(L"DS_RotationFX", 1).U32(500).U32(30).U32(1).Append(CentralBase(400, 300, 0));
    auto rotation = ReadAs<DS_RotationFX>(record);
    ASSERT_TRUE(rotation);
    EXPECT_FLOAT_EQ(rotation->EllipseRatio().Output(), 0.5f);
    EXPECT_EQ(rotation->Tilt().Value(), 30u);
    EXPECT_EQ(rotation->Reverse().Value(), 1);
    ExpectBase(*rotation);
    EXPECT_TRUE(gwtest::RoundTrips(*rotation, kReadConstructor));
}

TEST(DistortionStorage, BendRecordByHand) {
    HandBytes record;
    // Both swings use the factor 0.002 (100 gives 0.2, 50 gives 0.1); the third value has its own
    // scaling, and 25 comes out as 0.5.
    record.Header(L"DS_BendFX", 1).U32(100).U32(50).U32(25).U32(1).Append(CentralBase(10, 20, 0));
    auto bend = ReadAs<DS_BendFX>(record);
    ASSERT_TRUE(bend);
    EXPECT_FLOAT_EQ(bend->FirstSwing().Output(), 0.2f);
    EXPECT_FLOAT_EQ(bend->SecondSwing().Output(), 0.1f);
    EXPECT_FLOAT_EQ(bend->Bend().Output(), 0.5f);
    EXPECT_EQ(bend->MotionMode().Value(), 1);
    ExpectBase(*bend);
    EXPECT_TRUE(gwtest::RoundTrips(*bend, kReadConstructor));
}

TEST(DistortionStorage, WaterfallRecordByHand) {
    HandBytes record;
    // Transparency counts down from opaque: 30 gives 1 - 0.30 = 0.7. The noise amplitude is 150 ×
    // 0.0001 = 0.015.
    record.Header(L"DS_WaterfallFX", 1).U32(30).U32(4).U32(150).U32(7).U32(200);
    // The noise picture's link sits between the plain numbers, so its path and number must be
    // consumed whole before the colour can be read.
    record.Link(L"common_res.dll", 8).U32(0x00C08040).U32(1).Append(DirectionBase(50, 270));
    auto waterfall = ReadAs<DS_WaterfallFX>(record);
    ASSERT_TRUE(waterfall);
    EXPECT_FLOAT_EQ(waterfall->Transparency().Output(), 0.7f);
    EXPECT_EQ(waterfall->WaveCount().Value(), 4u);
    EXPECT_FLOAT_EQ(waterfall->NoiseAmplitude().Output(), 0.015f);
    EXPECT_FLOAT_EQ(waterfall->Spare().Output(), 7.0f);
    EXPECT_FLOAT_EQ(waterfall->Threshold().Output(), 0.8f);
    EXPECT_EQ(waterfall->NoisePicture().Key(), (LinkKey{L"common_res.dll", 8}));
    // The colour keeps red in its lowest byte: 0x00C08040 splits into blue C0, green 80 and red
    // 40.
    EXPECT_EQ(waterfall->BaseColour().Red(), 0x40);
    EXPECT_EQ(waterfall->BaseColour().Blue(), 0xC0);
    EXPECT_EQ(waterfall->Hide().Value(), 1);
    // The base stores only the raw displacement; the derived class decides its factor. Here 50 ×
    // 0.004 = 0.2, whereas the move effect would make 0.01 of the same 50.
    EXPECT_FLOAT_EQ(waterfall->Displacement().Output(), 0.2f);
    EXPECT_EQ(waterfall->Direction().Value(), 270u);
    ExpectBase(*waterfall);
    EXPECT_TRUE(gwtest::RoundTrips(*waterfall, kReadConstructor));
}

TEST(DistortionStorage, DefaultsAndRoundTripsAtOtherValues) {
    // Defaults are checked on untouched objects, so these expectations must stay ahead of the
    // setters further down.
    DS_MoveFX move;
    EXPECT_EQ(move.EffectLink().Key(), (LinkKey{L"common_res.dll", 91}));
    EXPECT_FLOAT_EQ(move.Displacement().Output(), 0.01f);
    EXPECT_FLOAT_EQ(move.Speed().Output(), 1.0f);
    EXPECT_EQ(move.Timeline().Reserved(0), 1);
    DS_ExpandFX expand;
    EXPECT_EQ(expand.EffectLink().Key(), (LinkKey{L"common_res.dll", 102}));
    EXPECT_FLOAT_EQ(expand.Expansion().Output(), 0.25f);
    DS_RadialWaveFX wave;
    EXPECT_EQ(wave.EffectLink().Key(), (LinkKey{L"common_res.dll", 103}));
    EXPECT_FLOAT_EQ(wave.Speed().Output(), 50.0f);
    DS_RotationFX rotation;
    EXPECT_TRUE(rotation.EffectLink().Path().empty());
    EXPECT_EQ(rotation.Timeline().SpeedMode(), 2);
    EXPECT_EQ(rotation.Timeline().Reserved(1), 6);
    // The speed factor differs by class: a raw 100 means 0.5 per second here, but 2 per second for
    // the bend with its 0.02.
    EXPECT_FLOAT_EQ(rotation.Speed().Scale(), 0.005f);
    DS_BendFX bend;
    EXPECT_TRUE(bend.EffectLink().Path().empty());
    EXPECT_FLOAT_EQ(bend.Speed().Scale(), 0.02f);
    DS_WaterfallFX waterfall;
    EXPECT_TRUE(waterfall.EffectLink().Path().empty());
    EXPECT_FLOAT_EQ(waterfall.Displacement().Scale(), 0.004f);
    EXPECT_FLOAT_EQ(waterfall.Transparency().Output(), 1.0f);
    EXPECT_FLOAT_EQ(waterfall.Threshold().Output(), 1.0f);

    // Each value set from here on differs from its default; otherwise a field dropped in writing
    // or reading would go unnoticed, because a new object would already hold the expected value.
    move.Direction().Set(45);
    move.SecondDisplacement().Set(33);
    expand.Centre().Set(D3DXVECTOR3(1, 2, 3));
    expand.MotionMode().Set(1);
    wave.Outward().Set(1);
    wave.Zoom().Set(3);
    rotation.Tilt().Set(15);
    // Rotation is given a link while the bend keeps its empty one, so both kinds of link pass
    // through the round trip.
    rotation.EffectLink().Assign(LinkKey{L"common_res.dll", 104});
    bend.Bend().Set(9);
    waterfall.WaveCount().Set(3);
    waterfall.BaseColour().Set(0x00112233);
    waterfall.NoisePicture().Assign(LinkKey{L"C:\\noise.png", 77});
    EXPECT_TRUE(gwtest::RoundTrips(move, kReadConstructor));
    EXPECT_TRUE(gwtest::RoundTrips(expand, kReadConstructor));
    EXPECT_TRUE(gwtest::RoundTrips(wave, kReadConstructor));
    EXPECT_TRUE(gwtest::RoundTrips(rotation, kReadConstructor));
    EXPECT_TRUE(gwtest::RoundTrips(bend, kReadConstructor));
    EXPECT_TRUE(gwtest::RoundTrips(waterfall, kReadConstructor));
}

}  // namespace
