// Particle generators' stored forms: records spelled out byte by byte read into their values
// (every stored version), and round trips of every class at values other than its defaults.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/ReaderRegistry.h"
#include "particles/LightningGenerator.h"
#include "particles/OriginGenerator.h"
#include "particles/PlantGenerator.h"
#include "particles/SingleRectGenerator.h"
#include "particles/SmokeGenerator.h"
#include "particles/StringGenerator.h"
#include "tests/effects/HandBytes.h"
#include "tests/support/RoundTrip.h"

namespace {

using effecttest::HandBytes;

// Reads one whole generator record through ReadConstructor. EXPECT_TRUE is used because an ASSERT
// macro cannot return from a function with a result, so a failed read is reported here and
// execution goes on. Callers must therefore check the pointer before using it.
std::unique_ptr<DS_ABObj_Constructor> ReadOne(const HandBytes& bytes) {
    std::unique_ptr<DS_ABObj_Constructor> read;
    EXPECT_TRUE(gwtest::ReadExactly(bytes.Bytes(), [](DS_IOF_Virtual& s) { return ReadConstructor(s); }, read));
    return read;
}

// Reads a record and views it as T. The object belongs to `holder`, so the returned pointer is
// only good while the holder keeps it. It is null when nothing was read or when the object is
// neither a T nor derived from one, which is why callers assert it first.
template <class T>
T* ReadAs(const HandBytes& bytes, std::unique_ptr<DS_ABObj_Constructor>& holder) {
    holder = ReadOne(bytes);
    return dynamic_cast<T*>(holder.get());
}

// The picture part every generator record ends with, version 2 (or 1: no flips): two
// pictures, an effect of a module, two colours with their transparencies, blend mode 3, both
// flips, then a version-1 constructor part named "gen".
HandBytes TexPart(int32_t version = 2, uint32_t transparency = 40, uint32_t secondTransparency = 90) {
    HandBytes b;
    b.Header(L"DS_TexParticleGenerator", version);
    // The leading 2 is the picture count and must match the number of links that follow on this
    // line. The effect's link comes after the list and is not counted.
    b.I32(2).Link(L"C:\\p\\a.png", 11).Link(L"x.dll", 7);
    b.Link(L"fx.dll", 236);
    b.I32(0x00332211).U32(transparency);  // colour (red 0x11), transparency in percent
    b.I32(0x00665544).U32(secondTransparency);
    b.U32(3);
    // A version-1 part goes straight from the blend mode to the next header. Writing the flips
    // there too would shift everything behind them.
    if (version >= 2) b.U32(1).U32(1);
    b.Header(L"DS_ABObj_Constructor", 1).Str(L"gen");
    return b;
}

// Checks the values TexPart writes with its default transparencies, 40 and 90, so a record built
// with others cannot be checked here. `flips` says whether the part stored them: without them both
// must read as 0.
void ExpectTexPart(DS_TexParticleGenerator& g, bool flips) {
    // Guards the indexing below. ASSERT_EQ leaves only this helper, so the calling test still
    // carries on after a failure.
    ASSERT_EQ(g.Pictures().size(), 2u);
    EXPECT_EQ(g.Pictures()[0].Path(), L"C:\\p\\a.png");
    EXPECT_EQ(g.Pictures()[0].Stamp(), 11);
    EXPECT_EQ(g.Pictures()[1].Path(), L"x.dll");
    EXPECT_EQ(g.EffectLink().Stamp(), 236);
    // The stored 0x00332211 keeps red in its lowest byte and blue in its third, so mixing up the
    // channel order would give 0x33 here.
    EXPECT_EQ(g.Colour().Red(), 0x11);
    EXPECT_EQ(g.Colour().Blue(), 0x33);
    EXPECT_EQ(g.Transparency().Value(), 40u);
    EXPECT_EQ(g.Transparency().Output(), 153);  // 255 − 40 × 2.55
    EXPECT_EQ(g.SecondColour().Value(), 0x00665544u);
    EXPECT_EQ(g.SecondTransparency().Value(), 90u);
    EXPECT_EQ(g.SecondTransparency().Output(), 25);  // 255 − 229.5, truncated
    EXPECT_EQ(g.BlendMode().Value(), 3);
    EXPECT_EQ(g.FlipVertical().Value(), flips ? 1 : 0);
    EXPECT_EQ(g.FlipHorizontal().Value(), flips ? 1 : 0);
    EXPECT_EQ(g.Name(), L"gen");
}

TEST(GeneratorStorage, SingleRectRecordsOfBothVersions) {
    // The same version number goes into the rectangle's header and its picture part, so each pass
    // covers a matching pair of layouts.
    for (int32_t version : {1, 2}) {
        SCOPED_TRACE(version);
        HandBytes b;
        b.Header(L"DS_SingleRectGN", version);
        // The numbers 1 to 12 run through the corners as x, y, z. Corner 2, for example, is (7, 8,
        // 9), so a swapped corner or axis shows up in the checks below.
        for (int i = 0; i < 12; ++i) b.F32(static_cast<float>(i + 1));
        // The reader has to consume these two floats although it drops them, otherwise it would
        // look for the static generator's header eight bytes too early.
        if (version == 1) b.F32(99.0f).F32(98.0f);  // read and ignored
        b.Header(L"DS_StaticGenerator", 1).F32(5.0f).F32(6.0f).F32(7.0f);
        b.Append(TexPart(version));
        std::unique_ptr<DS_ABObj_Constructor> holder;
        auto* rect = ReadAs<DS_SingleRectGN>(b, holder);
        ASSERT_TRUE(rect);
        for (size_t c = 0; c < 4; ++c) {
            const D3DXVECTOR3& p = rect->Quad().corners[c].Value();
            EXPECT_EQ(p.x, 3.0f * c + 1);
            EXPECT_EQ(p.y, 3.0f * c + 2);
            EXPECT_EQ(p.z, 3.0f * c + 3);
        }
        EXPECT_EQ(rect->Position().Value().x, 5.0f);
        EXPECT_EQ(rect->Position().Value().z, 7.0f);
        ExpectTexPart(*rect, version == 2);
    }
}

// The two stored percentages are transparencies: a stored 0 (what a fully opaque picture
// stores) is alpha 255, and a new generator is opaque too.
TEST(GeneratorStorage, StoredTransparenciesGiveTheQuadsAlpha) {
    // The alpha is 255 − 2.55 × stored, with the fraction cut off. A stored 1 gives 252.45, so
    // 252, and its partner 99 gives 2.55, so 2. At 50 both come to 127.5 and become 127.
    const struct {
        uint32_t stored;
        uint8_t alpha;
        uint8_t secondAlpha;  // of the second transparency, stored as 100 − the first
    } cases[] = {{0, 255, 0}, {1, 252, 2}, {50, 127, 127}, {100, 0, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        HandBytes b;
        b.Header(L"DS_SingleRectGN", 2);
        for (int i = 0; i < 12; ++i) b.F32(static_cast<float>(i));
        b.Header(L"DS_StaticGenerator", 1).F32(0).F32(0).F32(0);
        b.Append(TexPart(2, c.stored, 100 - c.stored));
        std::unique_ptr<DS_ABObj_Constructor> holder;
        auto* rect = ReadAs<DS_SingleRectGN>(b, holder);
        ASSERT_TRUE(rect);
        EXPECT_EQ(rect->Transparency().Output(), c.alpha);
        EXPECT_EQ(rect->SecondTransparency().Output(), c.secondAlpha);
        DX_V::PCT q[4];
        rect->QuadVertices(q);
        // The top byte of a vertex colour is its alpha. All four corners must carry the first
        // transparency; the second one does not show in these vertices.
        for (const auto& corner : q) EXPECT_EQ(corner.color >> 24, c.alpha);
    }
    DS_SingleRectGN fresh;
    EXPECT_EQ(fresh.Transparency().Value(), 0u);
    EXPECT_EQ(fresh.Transparency().Output(), 255);
    EXPECT_EQ(fresh.SecondTransparency().Output(), 255);
}

TEST(GeneratorStorage, PlantRecord) {
    HandBytes b;
    // In stored order these are speed, frequency, wind magnitude and bend magnitude. Each has its
    // own scale: 120 reads as 1.2 (hundredths), 33 as 3.3 (tenths), 250 as 0.5 and 40 as 0.08
    // (both divided by 500).
    b.Header(L"DS_Plant", 1).U32(120).U32(33).U32(250).U32(40);
    // The plant's own values come first, followed by a complete rectangle record with its own
    // header, then the static generator's and the picture part.
    b.Header(L"DS_SingleRectGN", 2);
    for (int i = 0; i < 12; ++i) b.F32(1.5f);
    b.Header(L"DS_StaticGenerator", 1).F32(0).F32(0).F32(0);
    b.Append(TexPart());
    std::unique_ptr<DS_ABObj_Constructor> holder;
    auto* plant = ReadAs<DS_Plant>(b, holder);
    ASSERT_TRUE(plant);
    EXPECT_FLOAT_EQ(plant->Speed().Output(), 1.2f);
    EXPECT_FLOAT_EQ(plant->Frequency().Output(), 3.3f);
    EXPECT_FLOAT_EQ(plant->WindMagnitude().Output(), 0.5f);
    EXPECT_FLOAT_EQ(plant->BendMagnitude().Output(), 0.08f);
    EXPECT_EQ(plant->Quad().corners[3].Value().y, 1.5f);
    ExpectTexPart(*plant, true);
}

// The emitter's own fields: lifetime 50 (2 s), rate 12, size 30, direction 180, speed 100, at
// (40, 50, 0).
void OriginFields(HandBytes& b) { b.U32(50).U32(12).U32(30).U32(180).U32(100).F32(40.0f).F32(50.0f).F32(0.0f); }

// Takes the emitter by reference so that the smoke test can pass its own object. Lifetime and
// speed are checked after conversion, where the stored 50 becomes 2 seconds and the stored 100
// becomes 2.0.
void ExpectOrigin(DS_ParticleOriginGenerator& o) {
    EXPECT_FLOAT_EQ(o.Lifetime().Output(), 2.0f);
    EXPECT_EQ(o.EmissionRate().Value(), 12u);
    EXPECT_EQ(o.ParticleSize().Value(), 30u);
    EXPECT_EQ(o.Sector().Direction(), 180u);
    EXPECT_FLOAT_EQ(o.Speed().Output(), 2.0f);
    EXPECT_EQ(o.Position().Value().x, 40.0f);
    EXPECT_EQ(o.Position().Value().y, 50.0f);
    ExpectTexPart(o, true);
}

TEST(GeneratorStorage, EmitterAndSmokeRecords) {
    {
        HandBytes b;
        b.Header(L"DS_ParticleOriginGenerator", 1);
        OriginFields(b);
        b.Append(TexPart());  // no static generator section in between
        std::unique_ptr<DS_ABObj_Constructor> holder;
        auto* origin = ReadAs<DS_ParticleOriginGenerator>(b, holder);
        ASSERT_TRUE(origin);
        ExpectOrigin(*origin);
    }
    {
        HandBytes b;
        // Drift is the one value smoke adds, and it stands before the emitter's fields.
        b.Header(L"DS_Smoke", 1).U32(55);  // drift 55 × 2 − 100 = 10
        OriginFields(b);                   // without the emitter's header
        b.Append(TexPart());
        std::unique_ptr<DS_ABObj_Constructor> holder;
        auto* smoke = ReadAs<DS_Smoke>(b, holder);
        ASSERT_TRUE(smoke);
        EXPECT_FLOAT_EQ(smoke->Drift().Output(), 10.0f);
        ExpectOrigin(*smoke);
    }
    // A new smoke generator gives the lowest drift, the result of a stored 0: 0 × 2 − 100 = −100.
    EXPECT_FLOAT_EQ(DS_Smoke().Drift().Output(), -100.0f);
}

// A complete string record running from (10, 20, 0) to (300, 400, 0). It is read on its own and
// also serves as the tail of the lightning record, so changing it affects both tests.
HandBytes StringPart() {
    HandBytes b;
    b.Header(L"DS_StringGenerator", 1).F32(10).F32(20).F32(0).F32(300).F32(400).F32(0);
    b.Append(TexPart());
    return b;
}

TEST(GeneratorStorage, StringRecord) {
    std::unique_ptr<DS_ABObj_Constructor> holder;
    auto* string = ReadAs<DS_StringGenerator>(StringPart(), holder);
    ASSERT_TRUE(string);
    EXPECT_EQ(string->Start().Value().y, 20.0f);
    EXPECT_EQ(string->End().Value().x, 300.0f);
    ExpectTexPart(*string, true);
}

TEST(GeneratorStorage, LightningRecordsOfBothVersions) {
    for (int32_t version : {1, 2}) {
        SCOPED_TRACE(version);
        HandBytes b;
        b.Header(L"DS_LightningGN", version);
        // Core width, passes, jaggedness, seed, branch length, branch angle and taper, then the
        // branch counts of the three levels. The counts 3, 2 and 1 differ so that exchanged levels
        // are noticed.
        b.U32(6).U32(4).U32(50).U32(1234).U32(60).U32(25).U32(30).U32(3).U32(2).U32(1);
        // Version 1 keeps its timing in the middle of the record. If the reader did not take all
        // seven values, flicker, glow width and variation would be read from what is left of them.
        // The last two, 77 and 88, are not compared with anything below.
        if (version == 1) b.U32(1500).U32(2500).U32(3000).U32(4000).U32(9000).U32(77).U32(88);
        b.U32(40).U32(24).U32(1);
        b.Append(StringPart());
        std::unique_ptr<DS_ABObj_Constructor> holder;
        auto* bolt = ReadAs<DS_LightningGN>(b, holder);
        ASSERT_TRUE(bolt);
        EXPECT_EQ(bolt->CoreWidth().Value(), 6u);
        EXPECT_EQ(bolt->Passes().Value(), 4u);
        // Jaggedness is divided by 250, so 50 gives 0.2.
        EXPECT_FLOAT_EQ(bolt->Jaggedness().Output(), 0.2f);
        EXPECT_EQ(bolt->Seed().Value(), 1234u);
        EXPECT_FLOAT_EQ(bolt->BranchLength().Output(), 0.6f);
        // One stored step is π/200 radians, so 25 steps make π/8, or 22.5 degrees.
        EXPECT_FLOAT_EQ(bolt->BranchAngle().Output(), 25 * 0.015707964f);
        // Taper is stored as the part taken away: 30 percent leaves a factor of 0.7.
        EXPECT_FLOAT_EQ(bolt->Taper().Output(), 0.7f);
        EXPECT_EQ(bolt->Branches().Value(), 3u);
        EXPECT_EQ(bolt->SecondBranches().Value(), 2u);
        EXPECT_EQ(bolt->ThirdBranches().Value(), 1u);
        EXPECT_FLOAT_EQ(bolt->Flicker().Output(), 0.4f);
        EXPECT_EQ(bolt->GlowWidth().Value(), 24u);
        EXPECT_EQ(bolt->Variation().Value(), 1);
        EXPECT_EQ(bolt->End().Value().y, 400.0f);
        ExpectTexPart(*bolt, true);
        const DS_TimeLineControl& timeline = bolt->Timeline();
        if (version == 1) {
            // The old timing, in thousandths, becomes the timeline's hundredths.
            EXPECT_EQ(timeline.Mode(), DS_TimeLineControl::kRandomCycle);
            EXPECT_FLOAT_EQ(timeline.FadeInSeconds(), 1.5f);
            EXPECT_FLOAT_EQ(timeline.FadeOutSeconds(), 2.5f);
            // The old record has a single visible time, 3000, which becomes both bounds: 300
            // hundredths, or 3 seconds. The invisible time had two values, so its bounds stay
            // apart at 400 and 900.
            EXPECT_EQ(timeline.VisibleMinimum(), 300u);
            EXPECT_EQ(timeline.VisibleMaximum(), 300u);
            EXPECT_EQ(timeline.InvisibleMinimum(), 400u);
            EXPECT_EQ(timeline.InvisibleMaximum(), 900u);
        } else {
            // A version-2 lightning record holds no timing, so the timeline must be as
            // constructed. Comparing with a fresh object keeps this check valid if the defaults
            // change.
            EXPECT_EQ(timeline.Mode(), DS_TimeLineControl().Mode());
            EXPECT_EQ(timeline.InvisibleMaximum(), DS_TimeLineControl().InvisibleMaximum());
        }
    }
}

// A record cut short anywhere ends the read with an error instead of reading past it.
TEST(GeneratorStorage, TruncatedRecordsAreRefused) {
    HandBytes b;
    b.Header(L"DS_Plant", 1).U32(120).U32(33).U32(250).U32(40);
    b.Header(L"DS_SingleRectGN", 2);
    for (int i = 0; i < 12; ++i) b.F32(1.5f);
    b.Header(L"DS_StaticGenerator", 1).F32(0).F32(0).F32(0);
    b.Append(TexPart());
    const std::vector<uint8_t>& all = b.Bytes();
    // The cuts fall near the start, halfway and one byte before the end. The last is the tightest,
    // since only the end of the name is lacking.
    for (size_t cut : {size_t{30}, all.size() / 2, all.size() - 1}) {
        std::vector<uint8_t> part(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(cut));
        std::unique_ptr<DS_ABObj_Constructor> read;
        EXPECT_FALSE(gwtest::ReadExactly(part, [](DS_IOF_Virtual& s) { return ReadConstructor(s); }, read)) << cut;
    }
}

// Fills the part shared by every generator class. The list is cleared first so that it holds
// exactly one picture, whatever the object had before.
void SetTexValues(DS_TexParticleGenerator& g) {
    g.Pictures().clear();
    g.Pictures().emplace_back(L"m.dll", 3);
    g.EffectLink().Assign(LinkKey{L"fx.dll", 9});
    g.Colour().Set(0x123456);
    g.Transparency().Set(33);
    g.SecondColour().Set(0x654321);
    g.SecondTransparency().Set(66);
    g.BlendMode().Set(2);
    g.FlipHorizontal().Set(1);
    g.SetName(L"values");
}

// Changes the object it is given: the shared picture values are set here, so callers set only what
// is particular to their class. Reading goes through ReadConstructor for each class, so the stored
// record itself has to lead back to the right one.
template <class T>
void ExpectRoundTrip(T& object) {
    SetTexValues(object);
    auto read = [](DS_IOF_Virtual& s) { return ReadConstructor(s); };
    EXPECT_TRUE(gwtest::RoundTrips(static_cast<const DS_ABObj_Constructor&>(object), read)) << typeid(T).name();
}

TEST(GeneratorStorage, EveryClassRoundTripsAtNonDefaultValues) {
    DS_SingleRectGN rect;
    rect.Quad().corners[2].Store(D3DXVECTOR3(1, 2, 3));
    rect.Position().Set(D3DXVECTOR3(4, 5, 6));
    ExpectRoundTrip(rect);
    DS_Plant plant;
    plant.Speed().Set(7);
    plant.BendMagnitude().Set(8);
    ExpectRoundTrip(plant);
    DS_ParticleOriginGenerator origin;
    origin.Lifetime().Set(9);
    origin.Sector().Set(270);
    origin.Position().Set(D3DXVECTOR3(1, 1, 0));
    ExpectRoundTrip(origin);
    DS_Smoke smoke;
    // One value of smoke's own and one of the emitter's, so both halves of the record differ from
    // a new object's.
    smoke.Drift().Set(70);
    smoke.ParticleSize().Set(3);
    ExpectRoundTrip(smoke);
    DS_StringGenerator string;
    string.End().Set(D3DXVECTOR3(9, 8, 7));
    ExpectRoundTrip(string);
    DS_LightningGN bolt;
    bolt.Passes().Set(5);
    bolt.ThirdBranches().Set(4);
    bolt.Variation().Set(1);
    // The start point belongs to the string part, which is stored behind the lightning's own
    // values.
    bolt.Start().Set(D3DXVECTOR3(2, 3, 0));
    ExpectRoundTrip(bolt);
}

// Old records are written back as the current version with the same values.
TEST(GeneratorStorage, OldVersionsAreWrittenAsTheCurrentOne) {
    HandBytes b;
    b.Header(L"DS_SingleRectGN", 1);
    for (int i = 0; i < 12; ++i) b.F32(static_cast<float>(i));
    b.F32(1.0f).F32(2.0f);
    b.Header(L"DS_StaticGenerator", 1).F32(5.0f).F32(6.0f).F32(7.0f);
    b.Append(TexPart(1));
    std::unique_ptr<DS_ABObj_Constructor> old = ReadOne(b);
    ASSERT_TRUE(old);
    auto read = [](DS_IOF_Virtual& s) { return ReadConstructor(s); };
    std::unique_ptr<DS_ABObj_Constructor> current;
    // The object read from the old record is written out and that result is read again, so the
    // checks below see values that went through both the old reader and the present writer.
    ASSERT_TRUE(gwtest::ReadExactly(gwtest::WriteBytes(*old), read, current));
    auto* rect = dynamic_cast<DS_SingleRectGN*>(current.get());
    ASSERT_TRUE(rect);
    // The corners hold 0 to 11, so the last corner's z is 3 × 3 + 2 = 11. The two dropped floats,
    // 1 and 2, must not have moved it.
    EXPECT_EQ(rect->Quad().corners[3].Value().z, 11.0f);
    // The version-1 picture part had no flips, so both must still be 0 after being written and
    // read again.
    ExpectTexPart(*rect, false);
}

}  // namespace
