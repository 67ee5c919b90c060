// Stored forms of the screen effects: records spelled out by hand from the stream layout, every
// stored version of the effect base, and round trips of every class.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>

#include "document/LinkKey.h"
#include "document/ReaderRegistry.h"
#include "effects/BackgroundCopy.h"
#include "effects/PatternBrush.h"
#include "tests/effects/HandBytes.h"
#include "tests/support/RoundTrip.h"

namespace {

using effecttest::HandBytes;

const wchar_t kKeyText[] = L"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
const GUID kKey = {0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};

// The object constructor base as version 1 stores it: the name alone.
HandBytes ConstructorBase() { return HandBytes().Header(L"DS_ABObj_Constructor", 1).Str(L"fx"); }

// An effect base record of the given version: speed 33, technique 1, the key, name "mask",
// flag 0, effect link ("common_res.dll", 77); version 2 adds scale 80, version 3 the region
// (corners 1..12) and reserved 5.
HandBytes EffectBase(int32_t version) {
    HandBytes b;
    b.Header(L"DS_FX_Constructor", version).U32(33).U32(1).Str(kKeyText).Str(L"mask").Byte(0);
    b.Link(L"common_res.dll", 77);
    if (version >= 2) b.U32(80);
    if (version >= 3) {
        for (int i = 1; i <= 12; ++i) b.F32(static_cast<float>(i));
        b.U32(5);
    }
    return b.Append(ConstructorBase());
}

HandBytes PatternRecord(int32_t effectVersion) {
    HandBytes b;
    b.Header(L"DS_PatternBrush", 1).Link(L"tiles.png", 1234).U32(1).U32(0).U32(90).U32(150).U32(25).U32(75);
    return b.Append(EffectBase(effectVersion));
}

// Our writer puts down the same bytes as the hand record up to the object constructor base,
// which it writes in its own current version (with the timeline).
template <class T>
void ExpectWrittenLikeByHand(const T& object, const HandBytes& record) {
    const gwtest::Bytes written = gwtest::WriteBytes(object);
    const size_t own = record.Bytes().size() - ConstructorBase().Bytes().size();
    ASSERT_GE(written.size(), own);
    EXPECT_TRUE(std::equal(record.Bytes().begin(), record.Bytes().begin() + static_cast<std::ptrdiff_t>(own),
                           written.begin()));
}

template <class T>
std::unique_ptr<T> ReadAs(const gwtest::Bytes& bytes) {
    std::unique_ptr<DS_ABObj_Constructor> read;
    EXPECT_TRUE(gwtest::ReadExactly(bytes, [](DS_IOF_Virtual& s) { return ReadConstructor(s); }, read));
    auto* typed = dynamic_cast<T*>(read.get());
    if (!typed) return nullptr;
    read.release();
    return std::unique_ptr<T>(typed);
}

// What the effect base's versions carry; fields of later versions keep their defaults.
TEST(EffectStorage, EveryStoredVersionOfTheEffectBaseReadsItsFieldsInOrder) {
    for (int32_t version = 1; version <= 3; ++version) {
        SCOPED_TRACE(testing::Message() << "effect base version " << version);
        auto brush = ReadAs<DS_PatternBrush>(PatternRecord(version).Bytes());
        ASSERT_TRUE(brush);
        EXPECT_EQ(brush->Speed().Value(), 33u);
        EXPECT_FLOAT_EQ(brush->Speed().Output(), 33 * 0.02f);  // the pattern brush's factor stays
        EXPECT_EQ(brush->TechniqueSwitch().Value(), 1);
        EXPECT_TRUE(brush->Key() == EffectMaskKey(kKey));
        EXPECT_EQ(brush->MaskName(), L"mask");
        EXPECT_EQ(brush->MaskFlag(), 0);
        EXPECT_EQ(brush->EffectLink().Key(), (LinkKey{L"common_res.dll", 77}));
        EXPECT_EQ(brush->ScaleParam().Value(), version >= 2 ? 80u : 50u);
        EXPECT_FLOAT_EQ(brush->ScaleParam().Output(), version >= 2 ? 1.6f : 1.0f);
        const D3DXVECTOR3 corner3 = brush->Region().corners[2].Value();
        EXPECT_EQ(corner3.x, version >= 3 ? 7.0f : 0.0f);
        EXPECT_EQ(corner3.z, version >= 3 ? 9.0f : 0.0f);
        EXPECT_EQ(brush->ReservedParam().Value(), version >= 3 ? 5 : 0);
        EXPECT_EQ(brush->Name(), L"fx");
        // The pattern brush's own fields.
        EXPECT_EQ(brush->Pattern().Key(), (LinkKey{L"tiles.png", 1234}));
        EXPECT_EQ(brush->VerticalMirror().Value(), 1);
        EXPECT_EQ(brush->HorizontalMirror().Value(), 0);
        EXPECT_EQ(brush->Rotation().Value(), 90u);
        EXPECT_FLOAT_EQ(brush->PatternScale().Output(), 1.5f);
        EXPECT_FLOAT_EQ(brush->OffsetX().Output(), -0.25f);
        EXPECT_FLOAT_EQ(brush->OffsetY().Output(), 0.75f);
        // Written back, every version becomes the current one and reads back the same.
        EXPECT_TRUE(gwtest::RoundTrips(*brush, [](DS_IOF_Virtual& s) { return ReadConstructor(s); }));
    }
}

TEST(EffectStorage, PatternBrushUnderItsOwnClassNameIsACompletePatternBrushRecord) {
    HandBytes record;
    record.Header(L"DS_PatternBrushC", 1).Append(PatternRecord(3));
    auto brush = ReadAs<DS_PatternBrushC>(record.Bytes());
    ASSERT_TRUE(brush);
    EXPECT_EQ(brush->Rotation().Value(), 90u);
    EXPECT_EQ(brush->ReservedParam().Value(), 5);
    EXPECT_TRUE(brush->Key() == EffectMaskKey(kKey));
    ExpectWrittenLikeByHand(*brush, record);
}

TEST(EffectStorage, BackgroundCopyReadsRectangleAndWrapsBeforeTheEffectBase) {
    HandBytes record;
    record.Header(L"DS_BackgroundCopy", 1).I32(10).I32(20).I32(30).I32(40).I32(-100).I32(50).U32(1).U32(0);
    record.Append(EffectBase(3));
    auto copy = ReadAs<DS_BackgroundCopy>(record.Bytes());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Rectangle().left.Value(), 10);
    EXPECT_EQ(copy->Rectangle().right.Value(), 20);
    EXPECT_EQ(copy->Rectangle().top.Value(), 30);
    EXPECT_EQ(copy->Rectangle().bottom.Value(), 40);
    EXPECT_EQ(copy->Rectangle().extraX.Value(), -100);
    EXPECT_EQ(copy->Rectangle().extraY.Value(), 50);
    EXPECT_EQ(copy->VerticalWrap().Value(), 1);
    EXPECT_EQ(copy->HorizontalWrap().Value(), 0);
    EXPECT_EQ(copy->Speed().Value(), 33u);
    EXPECT_EQ(copy->EffectLink().Key(), (LinkKey{L"common_res.dll", 77}));
    ExpectWrittenLikeByHand(*copy, record);
}

// A key that is no GUID text names no picture; the rest of the record still reads.
TEST(EffectStorage, AKeyThatIsNoGuidReadsAsTheNullKey) {
    HandBytes record;
    record.Header(L"DS_BackgroundCopy", 1).I32(0).I32(0).I32(0).I32(0).I32(0).I32(0).U32(0).U32(0);
    record.Header(L"DS_FX_Constructor", 1).U32(7).U32(0).Str(L"not a guid").Str(L"").Byte(1).Link(L"", 0);
    record.Append(ConstructorBase());
    auto copy = ReadAs<DS_BackgroundCopy>(record.Bytes());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->Key() == EffectMaskKey(GUID{}));
    EXPECT_EQ(copy->Speed().Value(), 7u);
}

TEST(EffectStorage, EveryClassRoundTripsAtValuesOtherThanItsDefaults) {
    DS_PatternBrush brush;
    brush.Pattern().Assign(LinkKey{L"common_res.dll", 201});
    brush.HorizontalMirror().Set(1);
    brush.Rotation().Set(45);
    brush.PatternScale().Set(250);
    brush.OffsetX().Set(12);
    brush.ScaleParam().Set(70);
    brush.Region().corners[1].Set(D3DXVECTOR3(3, 4, 5));
    brush.MaskName() = L"leaves";
    DS_PatternBrushC brushC;
    brushC.Rotation().Set(180);
    brushC.TechniqueSwitch().Set(2);
    DS_BackgroundCopy copy;
    copy.Rectangle().extraX.Set(64);
    copy.HorizontalWrap().Set(1);
    copy.Speed().Set(99);
    const auto read = [](DS_IOF_Virtual& s) { return ReadConstructor(s); };
    EXPECT_TRUE(gwtest::RoundTrips(brush, read));
    EXPECT_TRUE(gwtest::RoundTrips(brushC, read));
    EXPECT_TRUE(gwtest::RoundTrips(copy, read));
    // The key survives the trip (the mask picture is found through it).
    auto back = ReadAs<DS_PatternBrush>(gwtest::WriteBytes(brush));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->Key() == brush.Key());
}

// Defaults besides the field defaults: the effect each class names, the brushes' clock and
// timeline settings.
TEST(EffectStorage, ClassDefaults) {
    DS_PatternBrush brush;
    EXPECT_EQ(brush.EffectLink().Key(), (LinkKey{L"common_res.dll", 78}));
    EXPECT_EQ(brush.Speed().Value(), 50u);
    EXPECT_FLOAT_EQ(brush.Speed().Output(), 1.0f);
    EXPECT_EQ(brush.Timeline().SpeedMode(), 1);
    EXPECT_EQ(brush.Timeline().Reserved(0), 1);
    EXPECT_EQ(brush.Timeline().Reserved(1), 6);
    EXPECT_EQ(brush.Timeline().Reserved(2), 0);
    EXPECT_FLOAT_EQ(brush.PatternScale().Output(), 1.0f);
    EXPECT_EQ(DS_PatternBrushC().EffectLink().Key(), (LinkKey{L"common_res.dll", 78}));
    DS_BackgroundCopy copy;
    EXPECT_EQ(copy.EffectLink().Key(), (LinkKey{L"common_res.dll", 75}));
    EXPECT_EQ(copy.Speed().Value(), 0u);
    EXPECT_FLOAT_EQ(copy.ScaleParam().Output(), 1.0f);
    EXPECT_EQ(copy.MaskFlag(), 1);
    // Each effect gets a key of its own.
    EXPECT_FALSE(DS_BackgroundCopy().Key() == copy.Key());
    EXPECT_FALSE(copy.Key() == EffectMaskKey(GUID{}));
}

TEST(EffectStorage, RenewGivesANewKeyAndForgetsNameFlagAndMask) {
    DS_BackgroundCopy copy;
    copy.MaskName() = L"old";
    copy.SetMaskFlag(0);
    const EffectMaskKey before = copy.Key();
    copy.Renew();
    EXPECT_FALSE(copy.Key() == before);
    EXPECT_TRUE(copy.MaskName().empty());
    EXPECT_EQ(copy.MaskFlag(), 1);
    EXPECT_EQ(copy.MaskTexture(), nullptr);
}

}  // namespace
