// Static pictures, flowers, discharges, glowing arcs, explosions and static text: their records
// laid out field by field from the stored form (every version), and round trips at values
// other than the defaults.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "document/ClassHeader.h"
#include "document/ReaderRegistry.h"
#include "document/StreamWriter.h"
#include "particles/ExplosionConstructor.h"
#include "particles/GlowEffectCtrl.h"
#include "particles/StaticObjects.h"
#include "particles/StaticTextConstructor.h"
#include "scene/LayerMetrics.h"
#include "tests/support/RoundTrip.h"

namespace {

// Builds stored records by hand, reads them through the same entry point as a document, and
// compares the resulting objects with the numbers written. The Write…Part helpers nest the way the
// records do: an outer class header and its own fields come first, then the section of each base
// class, ending with the sprite section. ReadOne turns the bytes into an object and As narrows it
// to the expected class. The fixture pins the picture size that some defaults depend on. The last
// two tests start from live objects instead, checking round trips, defaults and cloning.
class StaticsStorage : public ::testing::Test {
protected:
    // The metrics are one shared object reached by reference, so they must be saved before being
    // overwritten. The default explosion position tested at the end, (500, 250), is half of these
    // sizes and changes with them.
    void SetUp() override {
        saved_ = CurrentLayerMetrics();
        CurrentLayerMetrics().pictureWidth = 1000;
        CurrentLayerMetrics().pictureHeight = 500;
    }
    // Puts the shared metrics back so that tests running later in the same process don't inherit
    // this picture size.
    void TearDown() override { CurrentLayerMetrics() = saved_; }
    LayerMetrics saved_;
};

// Uses EXPECT rather than ASSERT because gtest's fatal assertions need a function returning void.
// After a failed read the result may therefore be null, and callers have to check it before use.
std::unique_ptr<DS_ABObj_Constructor> ReadOne(const gwtest::Bytes& bytes) {
    std::unique_ptr<DS_ABObj_Constructor> read;
    EXPECT_TRUE(gwtest::ReadExactly(bytes, [](DS_IOF_Virtual& s) { return ReadConstructor(s); }, read));
    return read;
}

// Gives null both for a null object and for one of another class, so a single ASSERT_TRUE on the
// result covers a failed read and a wrong class tag. The pointer is borrowed: the unique_ptr has
// to outlive it.
template <class T>
T* As(const std::unique_ptr<DS_ABObj_Constructor>& object) {
    return dynamic_cast<T*>(object.get());
}

// The sprite section every record ends with: 11 sprites of 44 pixels, version 7.
void WriteSpritePart(DS_IOF_W& w) {
    DS_StatObjConstructor values;
    values.Count().Set(11);
    values.SpriteSize().Set(44);
    // The cast to the base picks the sprite section alone; without it the placement and rotation
    // of the static object would be in play too.
    gw::WriteSection(static_cast<const DS_BaseSpriteProp&>(values), w);
}

// A sprite section of version 4: no flips (they came with version 5).
void WriteOldSpritePart(DS_IOF_W& w) {
    DS_StatObjConstructor values;
    values.Count().Set(2);
    DS_IOF_W full;
    // Only the body is taken, without a header, because the header written below has to say
    // version 4 instead of the current one.
    gw::WriteBody(static_cast<const DS_BaseSpriteProp&>(values), full);
    // Fields up to the picture source are the same in versions 4 and 7; the rest is cut off.
    gwtest::Bytes body = full.TakeBytes();
    // Three 4-byte integers and one 4-byte float, 16 bytes in all. This count is tied to the end
    // of the current layout: a field appended there has to be added here too.
    const size_t tail = 3 * 4 + 4;  // flips (2), static flag, picture speed
    // The sizes are unsigned, so the body has to be at least 16 bytes long or the subtraction
    // would wrap round.
    body.resize(body.size() - tail);
    WriteClassHeader(w, L"DS_BaseSpriteProp", 4);
    for (uint8_t byte : body) w.WriteByte(byte);
}

// The stored order is left, right, top, bottom, not the left, top, right, bottom of a Windows
// RECT; the extra point follows as x, y.
void WriteRectangle(DS_IOF_W& w, int left, int right, int top, int bottom, int x, int y) {
    for (int value : {left, right, top, bottom, x, y}) w.WriteInt(value);
}

// "DS_FXParticleSystemCtrl" version 1 with an effect link to module id 241, then the sprites.
void WriteEffectPart(DS_IOF_W& w, const std::wstring& module, int64_t id) {
    WriteClassHeader(w, L"DS_FXParticleSystemCtrl", 1);
    // The link is stored as the module name and then a 64-bit id, the two halves of the LinkKey
    // that the tests compare with.
    w.WriteString(module);
    w.WriteInt64(id);
    WriteSpritePart(w);
}

// Writes the placed-effect section and everything beneath it. The box goes in as height, then
// width, and the parameters follow that order. For version 1 both box arguments are ignored.
void WriteStatBasePart(DS_IOF_W& w, int32_t version, float x, float y, uint32_t boxHeight, uint32_t boxWidth) {
    WriteClassHeader(w, L"DS_StatBaseFXCtrl", version);
    w.WriteFloat(x);
    w.WriteFloat(y);
    // The depth is fixed at 0.5, which differs from the 0 of a new explosion, so a position check
    // also shows that the third coordinate was read.
    w.WriteFloat(0.5f);
    if (version >= 2) {
        w.WriteUInt(boxHeight);
        w.WriteUInt(boxWidth);
    }
    // This level has no fields of its own: its header is followed directly by the header of the
    // effect section.
    WriteClassHeader(w, L"DS_BaseFXCtrl", 1);
    WriteEffectPart(w, L"fx.dll", 12);
}

TEST_F(StaticsStorage, StaticObjectRecordsOfBothVersionsReadIntoTheirValues) {
    {
        DS_IOF_W w;
        WriteClassHeader(w, L"DS_StatObjConstructor", 2);
        // Six different values, so that any two fields read in the wrong order show up in the
        // checks below.
        WriteRectangle(w, 10, 90, 20, 80, 50, 60);
        w.WriteUInt(30u);  // rotation
        WriteSpritePart(w);
        auto read = ReadOne(w.TakeBytes());
        auto* object = As<DS_StatObjConstructor>(read);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->Placement().left.Value(), 10);
        EXPECT_EQ(object->Placement().right.Value(), 90);
        EXPECT_EQ(object->Placement().top.Value(), 20);
        EXPECT_EQ(object->Placement().bottom.Value(), 80);
        EXPECT_EQ(object->Placement().extraX.Value(), 50);
        EXPECT_EQ(object->Placement().extraY.Value(), 60);
        EXPECT_EQ(object->Rotation().Value(), 30u);
        EXPECT_EQ(object->Count().Value(), 11u);
        EXPECT_EQ(object->SpriteSize().Value(), 44u);
    }
    {
        // Version 1 kept the flips between the rotation and an older sprite section.
        DS_IOF_W w;
        WriteClassHeader(w, L"DS_StatObjConstructor", 1);
        WriteRectangle(w, 1, 2, 3, 4, 5, 6);
        w.WriteUInt(270u);
        // The two flips differ so that swapping them would be noticed. The sprite section that
        // follows has none, so the values checked below can come only from here.
        w.WriteUInt(1u);  // vertical flip
        w.WriteUInt(0u);  // horizontal flip
        WriteOldSpritePart(w);
        auto read = ReadOne(w.TakeBytes());
        auto* object = As<DS_StatObjConstructor>(read);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->Rotation().Value(), 270u);
        EXPECT_EQ(object->FlipVertical().Value(), 1);
        EXPECT_EQ(object->FlipHorizontal().Value(), 0);
        EXPECT_EQ(object->Placement().extraY.Value(), 6);
        // The count lies in the sprite section behind the flips, so a 2 here also shows that the
        // reader consumed exactly both of them.
        EXPECT_EQ(object->Count().Value(), 2u);
    }
}

TEST_F(StaticsStorage, FlowerAndDischargeRecordsCarryAWholeStaticObjectRecord) {
    // Writes a complete static object record with its own header and version, which the outer
    // classes embed after their own fields.
    auto staticPart = [](DS_IOF_W& w) {
        WriteClassHeader(w, L"DS_StatObjConstructor", 2);
        WriteRectangle(w, 0, 0, 0, 0, 300, 400);
        w.WriteUInt(45u);
        WriteSpritePart(w);
    };
    {
        DS_IOF_W w;
        WriteClassHeader(w, L"DS_FlowerConstructor", 1);
        w.WriteFloat(4.25f);
        staticPart(w);
        auto read = ReadOne(w.TakeBytes());
        auto* flower = As<DS_FlowerConstructor>(read);
        ASSERT_TRUE(flower);
        // Exact comparison works here because 4.25 has an exact binary form.
        EXPECT_EQ(flower->SwayAmplitude(), 4.25f);
        EXPECT_EQ(flower->Rotation().Value(), 45u);
        EXPECT_EQ(flower->Placement().extraX.Value(), 300);
        EXPECT_EQ(flower->SpriteSize().Value(), 44u);
    }
    {
        DS_IOF_W w;
        // A discharge adds no fields, so the static record follows its header at once. Only the
        // outer tag tells the two apart, which is what the cast below checks.
        WriteClassHeader(w, L"DS_DischargeConstructor", 1);
        staticPart(w);
        auto read = ReadOne(w.TakeBytes());
        auto* discharge = As<DS_DischargeConstructor>(read);
        ASSERT_TRUE(discharge);
        EXPECT_EQ(discharge->Placement().extraY.Value(), 400);
        EXPECT_EQ(discharge->Count().Value(), 11u);
    }
}

TEST_F(StaticsStorage, DischargeArcRecordReadsPointsArcValuesGlowAndEffect) {
    DS_IOF_W w;
    WriteClassHeader(w, L"DS_DischargeFXConstructor", 1);
    // Start x, y, z and then end x, y, z.
    for (float v : {11.0f, 12.0f, 13.0f, 21.0f, 22.0f, 23.0f}) w.WriteFloat(v);
    w.WriteUInt(80u);   // jitter value
    // The default choice is 1, so a 0 read back must come from the record.
    w.WriteUInt(0u);    // picture choice
    w.WriteUInt(60u);   // flicker value
    w.WriteUInt(20u);   // morph value
    WriteClassHeader(w, L"DS_GlowEffectCtrl", 1);
    w.WriteInt(0x00336699);  // glow colour
    w.WriteUInt(250u);       // glow strength
    WriteEffectPart(w, L"common_res.dll", 97);
    auto read = ReadOne(w.TakeBytes());
    auto* arc = As<DS_DischargeFXConstructor>(read);
    ASSERT_TRUE(arc);
    EXPECT_EQ(arc->Start().Value(), D3DXVECTOR3(11.0f, 12.0f, 13.0f));
    EXPECT_EQ(arc->End().Value(), D3DXVECTOR3(21.0f, 22.0f, 23.0f));
    EXPECT_EQ(arc->Jitter().Value(), 80u);
    // Value() is the stored integer and Output() the scaled number: jitter 80 ÷ 100 = 0.8.
    EXPECT_FLOAT_EQ(arc->Jitter().Output(), 0.8f);
    EXPECT_EQ(arc->PictureChoice().Value(), 0u);
    // The scale runs downwards: 60 gives 0.1 − 0.06 = 0.04, and a larger stored value gives a
    // shorter time.
    EXPECT_FLOAT_EQ(arc->FlickerTime().Output(), 60 * -0.001f + 0.1f);
    // Morph values are tenths (20 gives 2.0), while the glow strength below is in hundredths (250
    // gives 2.5).
    EXPECT_FLOAT_EQ(arc->MorphSpeed().Output(), 2.0f);
    EXPECT_EQ(arc->GlowColour().Value(), 0x00336699u);
    EXPECT_FLOAT_EQ(arc->GlowStrength().Output(), 2.5f);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(arc->EffectLink().Key(), (LinkKey{L"common_res.dll", 97}));
    EXPECT_EQ(arc->Count().Value(), 11u);
    EXPECT_EQ(arc->SpriteSize().Value(), 44u);
}

TEST_F(StaticsStorage, ExplosionRecordReadsItsNoiseDriftSeedAndPlacement) {
    // Both versions are given the same fields and have to yield the same values; only the number
    // in the header differs.
    for (int32_t version : {1, 2}) {
        DS_IOF_W w;
        WriteClassHeader(w, L"DS_ExplosionConstructor", version);
        for (uint32_t v : {30u, 25u, 60u}) w.WriteUInt(v);  // noise parameters
        w.WriteUInt(90u);   // drift direction
        w.WriteUInt(70u);   // drift speed
        w.WriteUInt(1234u); // seed
        w.WriteUInt(1u);    // variation
        w.WriteInt(0x000080FF);
        WriteStatBasePart(w, 2, 320.0f, 240.0f, 0, 0);
        auto read = ReadOne(w.TakeBytes());
        auto* explosion = As<DS_ExplosionConstructor>(read);
        ASSERT_TRUE(explosion) << "version " << version;
        // The first noise value is inverted: 1 − 30 ÷ 100 = 0.7. The other two are plain
        // hundredths, 25 giving 0.25 and 60 giving 0.6.
        EXPECT_FLOAT_EQ(explosion->NoiseA().Output(), 0.7f);
        EXPECT_FLOAT_EQ(explosion->NoiseB().Output(), 0.25f);
        EXPECT_FLOAT_EQ(explosion->NoiseC().Output(), 0.6f);
        EXPECT_EQ(explosion->DriftDirection().Value(), 90u);
        // Drift speed is divided by 200: 70 gives 0.35.
        EXPECT_FLOAT_EQ(explosion->DriftSpeed().Output(), 0.35f);
        EXPECT_EQ(explosion->Seed().Value(), 1234u);
        EXPECT_EQ(explosion->Variation().Value(), 1);
        EXPECT_EQ(explosion->SecondColour().Value(), 0x000080FFu);
        EXPECT_EQ(explosion->Position().Value(), D3DXVECTOR3(320.0f, 240.0f, 0.5f));
        EXPECT_EQ(explosion->EffectLink().Key(), (LinkKey{L"fx.dll", 12}));
    }
}

TEST_F(StaticsStorage, PlacedEffectBaseOfVersionOneHasNoBox) {
    DS_IOF_W w;
    WriteClassHeader(w, L"DS_ExplosionConstructor", 2);
    // In order: three noise values, drift direction, drift speed, seed and variation. The second
    // colour follows as a signed integer.
    for (uint32_t v : {21u, 15u, 42u, 0u, 50u, 0u, 0u}) w.WriteUInt(v);
    w.WriteInt(0);
    // Version 1 goes straight from the position to the next header. A reader that expected a box
    // here would swallow 8 bytes of that header and lose its place.
    WriteStatBasePart(w, 1, 5.0f, 6.0f, 0, 0);
    auto read = ReadOne(w.TakeBytes());
    auto* explosion = As<DS_ExplosionConstructor>(read);
    ASSERT_TRUE(explosion);
    EXPECT_EQ(explosion->Position().Value(), D3DXVECTOR3(5.0f, 6.0f, 0.5f));
    EXPECT_EQ(explosion->BoxWidth().Value(), 0u);
    EXPECT_EQ(explosion->BoxHeight().Value(), 0u);
}

TEST_F(StaticsStorage, StaticTextRecordOfVersionTwoReadsTextFontAndBox) {
    DS_IOF_W w;
    WriteClassHeader(w, L"DS_StaticTextConstructor", 2);
    w.WriteUInt(2u);  // vertical: bottom
    w.WriteUInt(1u);  // horizontal: centre
    w.WriteString(L"Hello, moon");
    w.WriteUInt(40u);   // height
    w.WriteUInt(400u);  // weight
    w.WriteUInt(1u);    // italic
    w.WriteString(L"Times New Roman");
    // The box is passed as height 100, width 300; the different numbers expose a swap in the
    // checks below.
    WriteStatBasePart(w, 2, 400.0f, 300.0f, 100u, 300u);
    auto read = ReadOne(w.TakeBytes());
    auto* text = As<DS_StaticTextConstructor>(read);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->VerticalAlignment().Value(), 2);
    EXPECT_EQ(text->HorizontalAlignment().Value(), 1);
    EXPECT_EQ(text->Text().Value(), L"Hello, moon");
    EXPECT_EQ(text->Font().Height(), 40);
    EXPECT_EQ(text->Font().Weight(), 400);
    EXPECT_TRUE(text->Font().Italic());
    EXPECT_EQ(text->Font().Face(), L"Times New Roman");
    EXPECT_EQ(text->BoxHeight().Value(), 100u);
    EXPECT_EQ(text->BoxWidth().Value(), 300u);
    EXPECT_EQ(text->Position().Value(), D3DXVECTOR3(400.0f, 300.0f, 0.5f));
}

// Version 1 kept show-and-hide times of its own (thousandths of a second) after the font; they
// become the timeline's hundredths, or an always-visible timeline when the visible time is 0.
TEST_F(StaticsStorage, StaticTextRecordOfVersionOneMovesItsTimesIntoTheTimeline) {
    // Stored times are divided by ten: 500, 500, 3000, 1000 become 50, 50, 300, 100. In the second
    // row the visible time is 0, so 120, 80 and 700 are dropped, and the timeline holds 50, 50,
    // 100, 100 rather than 12, 8, 0, 70. The third row shows that a stored mode of 2 is overridden
    // in the same way.
    const struct {
        uint32_t a1, a2, a3, a4;
        int storedMode;
        int mode;
        uint32_t fadeIn, fadeOut, visible, invisible;
    } cases[] = {
        {500, 500, 3000, 1000, 1, 1, 50, 50, 300, 100},
        {120, 80, 0, 700, 1, DS_TimeLineControl::kAlwaysVisible, 50, 50, 100, 100},
        {0, 0, 0, 0, 2, DS_TimeLineControl::kAlwaysVisible, 50, 50, 100, 100},
    };
    for (const auto& c : cases) {
        DS_StatObjConstructor timelineSource;  // a sprite section whose timeline has the mode
        timelineSource.Timeline().ModeParam().Set(c.storedMode);
        DS_IOF_W w;
        WriteClassHeader(w, L"DS_StaticTextConstructor", 1);
        w.WriteUInt(0u);
        w.WriteUInt(0u);
        w.WriteString(L"old");
        w.WriteUInt(32u);
        w.WriteUInt(700u);
        w.WriteUInt(0u);
        w.WriteString(L"Arial");
        // These times precede the sprite section, which carries a timeline of its own. Applied as
        // soon as they were read, they would be overwritten by that later timeline.
        for (uint32_t a : {c.a1, c.a2, c.a3, c.a4}) w.WriteUInt(a);
        // Written out here instead of through WriteStatBasePart, because that helper ends with a
        // fixed sprite section and leaves no way to choose the timeline mode.
        WriteClassHeader(w, L"DS_StatBaseFXCtrl", 2);
        for (float v : {1.0f, 2.0f, 0.0f}) w.WriteFloat(v);
        w.WriteUInt(10u);
        w.WriteUInt(20u);
        WriteClassHeader(w, L"DS_BaseFXCtrl", 1);
        WriteClassHeader(w, L"DS_FXParticleSystemCtrl", 1);
        w.WriteString(L"");
        w.WriteInt64(0);
        gw::WriteSection(static_cast<const DS_BaseSpriteProp&>(timelineSource), w);
        auto read = ReadOne(w.TakeBytes());
        auto* text = As<DS_StaticTextConstructor>(read);
        ASSERT_TRUE(text);
        const DS_TimeLineControl& timeline = text->Timeline();
        EXPECT_EQ(timeline.Mode(), c.mode) << c.a3;
        EXPECT_EQ(timeline.InvisibleMinimum(), c.invisible) << c.a3;
        // The old form had one time where the timeline has a range, so both ends receive the same
        // number.
        EXPECT_EQ(timeline.InvisibleMaximum(), c.invisible) << c.a3;
        EXPECT_EQ(timeline.VisibleMinimum(), c.visible) << c.a3;
        EXPECT_EQ(timeline.VisibleMaximum(), c.visible) << c.a3;
        // The timeline counts in hundredths, so a fade of 50 is 0.5 seconds.
        EXPECT_FLOAT_EQ(timeline.FadeInSeconds(), c.fadeIn * 0.01f) << c.a3;
        EXPECT_FLOAT_EQ(timeline.FadeOutSeconds(), c.fadeOut * 0.01f) << c.a3;
        EXPECT_EQ(text->BoxWidth().Value(), 20u);
    }
}

TEST_F(StaticsStorage, EveryClassRoundTripsAtNonDefaultValues) {
    auto read = [](DS_IOF_Virtual& s) { return ReadConstructor(s); };
    DS_StatObjConstructor object;
    object.Placement().extraX.Set(77);
    object.Rotation().Set(15);
    object.FlipHorizontal().Set(1);
    EXPECT_TRUE(gwtest::RoundTrips(object, read));
    DS_FlowerConstructor flower;
    flower.SetSwayAmplitude(6.5f);
    // A negative coordinate checks that the sign survives storage.
    flower.Placement().top.Set(-4);
    EXPECT_TRUE(gwtest::RoundTrips(flower, read));
    DS_DischargeConstructor discharge;
    discharge.Rotation().Set(200);
    EXPECT_TRUE(gwtest::RoundTrips(discharge, read));
    DS_DischargeFXConstructor arc;
    arc.Start().Set(D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    arc.End().Set(D3DXVECTOR3(4.0f, 5.0f, 6.0f));
    arc.Jitter().Set(31);
    arc.PictureChoice().Set(0);
    arc.GlowStrength().Set(180);
    arc.GlowColour().Set(0x123456);
    EXPECT_TRUE(gwtest::RoundTrips(arc, read));
    DS_ExplosionConstructor explosion;
    explosion.Seed().Set(99);
    explosion.DriftDirection().Set(45);
    explosion.SecondColour().Set(0x010203);
    explosion.BoxWidth().Set(5);
    explosion.Position().Set(D3DXVECTOR3(7.0f, 8.0f, 0.0f));
    EXPECT_TRUE(gwtest::RoundTrips(explosion, read));
    DS_StaticTextConstructor text;
    text.Text().Set(L"Round and round");
    text.HorizontalAlignment().Set(2);
    // Height, weight, italic flag and face, each different from the default of 32, 700 and Arial
    // where this test suite checks one.
    text.Font().Set(FontDescription{20, 400, 1, L"Courier New"});
    text.BoxHeight().Set(64);
    EXPECT_TRUE(gwtest::RoundTrips(text, read));

    // The read copies keep the values (not only the bytes).
    std::unique_ptr<DS_ABObj_Constructor> copy;
    // Equal bytes alone would not reveal a field that writer and reader both leave out, so the
    // text is read once more and its values are inspected.
    ASSERT_TRUE(gwtest::ReadExactly(gwtest::WriteBytes(text), read, copy));
    auto* textCopy = As<DS_StaticTextConstructor>(copy);
    ASSERT_TRUE(textCopy);
    EXPECT_EQ(textCopy->Text().Value(), L"Round and round");
    EXPECT_EQ(textCopy->Font().Face(), L"Courier New");
}

TEST_F(StaticsStorage, ClassDefaultsAreThoseOfTheirFamilies) {
    DS_DischargeFXConstructor arc;
    EXPECT_EQ(arc.SpriteSize().Value(), 50u);
    EXPECT_EQ(arc.Blend().Value(), 1);
    EXPECT_EQ(arc.Colour().Value(), 0xFFFFCCu);
    EXPECT_EQ(arc.GlowColour().Value(), 0xFF9900u);
    EXPECT_EQ(arc.EffectLink().Key(), (LinkKey{L"common_res.dll", 97}));
    EXPECT_FLOAT_EQ(arc.Jitter().Output(), 0.5f);
    EXPECT_EQ(arc.PictureChoice().Value(), 1u);
    // Compared with an absolute tolerance because EXPECT_FLOAT_EQ allows almost no rounding error
    // around zero. By the formula 0.1 − value ÷ 1000, a value of 100 lands here.
    EXPECT_NEAR(arc.FlickerTime().Output(), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(arc.MorphSpeed().Output(), 5.0f);
    EXPECT_FLOAT_EQ(arc.GlowStrength().Output(), 1.0f);
    EXPECT_EQ(arc.Picture().Key(), (LinkKey{L"common_res.dll", 95}));
    // The picture follows the choice without any further call: 0 selects id 98, while 1 above and
    // 3 below give id 95.
    arc.PictureChoice().Set(0);
    EXPECT_EQ(arc.Picture().Key(), (LinkKey{L"common_res.dll", 98})) << "the plain arc, as the packer stores it";
    // The copy has to carry the choice along, or it would fall back to the picture of a new arc.
    DS_DischargeFXConstructor plainClone(arc);
    EXPECT_EQ(plainClone.Picture().Key(), (LinkKey{L"common_res.dll", 98}));
    arc.PictureChoice().Set(3);
    EXPECT_EQ(arc.Picture().Key(), (LinkKey{L"common_res.dll", 95}));

    DS_ExplosionConstructor explosion;
    EXPECT_EQ(explosion.SpriteSize().Value(), 250u);
    EXPECT_EQ(explosion.Speed().Value(), 100u);
    EXPECT_FLOAT_EQ(explosion.NoiseA().Output(), 0.79f);
    EXPECT_FLOAT_EQ(explosion.NoiseB().Output(), 0.15f);
    EXPECT_FLOAT_EQ(explosion.NoiseC().Output(), 0.42f);
    // Half of the 1000 × 500 picture set by the fixture, with depth 0.
    EXPECT_EQ(explosion.Position().Value(), D3DXVECTOR3(500.0f, 250.0f, 0.0f));

    DS_FlowerConstructor flower;
    EXPECT_EQ(flower.SwayAmplitude(), 1.5f);
    EXPECT_EQ(flower.Timeline().SpeedMode(), 2);
    EXPECT_EQ(flower.Timeline().Reserved(1), 6);

    DS_StaticTextConstructor text;
    EXPECT_EQ(text.Colour().Value(), 0x0000FFu);
    EXPECT_EQ(text.Timeline().SpeedMode(), 1);
    EXPECT_EQ(text.Timeline().Reserved(1), 2);
    EXPECT_EQ(text.Font().Height(), 32);
    EXPECT_EQ(text.Font().Weight(), 700);
    EXPECT_EQ(text.Font().Face(), L"Arial");
    DS_StaticTextConstructor other;
    EXPECT_NE(memcmp(&text.Key(), &other.Key(), sizeof(GUID)), 0) << "every text gets a key of its own";
    // The copy constructor has to take over the key instead of making a new one as ordinary
    // construction does.
    DS_StaticTextConstructor clone(text);
    EXPECT_EQ(memcmp(&text.Key(), &clone.Key(), sizeof(GUID)), 0) << "a clone draws into the same target";
}

}  // namespace
