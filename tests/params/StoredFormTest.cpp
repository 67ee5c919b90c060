/*
 * Pins the byte layout of parameter types by comparing what they write with byte lists built by
 * hand from little-endian helpers, then reading those lists back. The later tests start from bytes
 * instead: they read values and the outputs derived from them, count the notifications a read
 * causes, and cut the input short to see the load end in an exception. The last test puts
 * parameters into a versioned section, where the order of the field list decides the order of the
 * bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "document/FieldList.h"
#include "document/ResourceBuffer.h"
#include "document/StreamReader.h"
#include "params/ControlBindings.h"
#include "params/FontMediaParam.h"
#include "params/MediaColor.h"
#include "params/MediaDirection.h"
#include "params/MediaQuad.h"
#include "params/MediaRectangle.h"
#include "params/MediaSector.h"
#include "params/ScaledParams.h"
#include "tests/support/RoundTrip.h"

namespace {

using gwtest::Bytes;

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}
// Least significant byte first, whatever the host's byte order. Negative numbers are passed in as
// their two's complement pattern, so -5 arrives as 0xFFFFFFFB and gives FB FF FF FF.
Bytes U32(uint32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}
// Copies the bit pattern instead of converting the number: 1.0f is 0x3F800000 and becomes 00 00 80
// 3F.
Bytes F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return U32(v);
}
// A string is the marker FF FE FF, a one-byte character count and two bytes per character, low
// byte first, with no terminator. L"Arial" takes 4 + 2 * 5 = 14 bytes. The single count byte
// limits this helper to short strings.
Bytes Str(const std::wstring& s) {
    Bytes b{0xFF, 0xFE, 0xFF, uint8_t(s.size())};
    for (wchar_t c : s) {
        b.push_back(uint8_t(c));
        b.push_back(uint8_t(c >> 8));
    }
    return b;
}

// The stored form of one parameter: the exact bytes, a write → read → write round trip, and
// the bytes read back from the expected form written again unchanged.
template <class P>
void ExpectStoredForm(const P& param, const Bytes& expected) {
    EXPECT_EQ(gwtest::WriteBytes(param), expected);
    // A round trip alone would still pass if writer and reader shared the same mistake, which is
    // why the bytes are compared with a hand-built list as well.
    EXPECT_TRUE(gwtest::RoundTrips(param));
    EXPECT_EQ(gwtest::WriteBytes(gwtest::ReadFromBytes<P>(expected)), expected);
}

TEST(StoredForm, EveryParameterTypeTable) {
    {
        SCOPED_TRACE("MediaParamT<unsigned int>");
        ExpectStoredForm(MediaParamT<unsigned int>(0x01020304u), Bytes{4, 3, 2, 1});
    }
    {
        SCOPED_TRACE("MediaParamT<int>");
        ExpectStoredForm(MediaParamT<int>(-2), Bytes{0xFE, 0xFF, 0xFF, 0xFF});
        ExpectStoredForm(MediaParamTB<int>(INT32_MIN), Bytes{0, 0, 0, 0x80});
    }
    {
        SCOPED_TRACE("MediaParamT<unsigned long>");
        // unsigned long is 32 bits wide on Windows, so it takes four bytes like unsigned int.
        ExpectStoredForm(MediaParamT<unsigned long>(0xFFFFFFFFul), Bytes{0xFF, 0xFF, 0xFF, 0xFF});
        ExpectStoredForm(MediaParamTB<unsigned long>(7), U32(7));
    }
    {
        SCOPED_TRACE("MediaColor");
        ExpectStoredForm(MediaColor(0x0000FF), Bytes{0xFF, 0, 0, 0});
    }
    {
        SCOPED_TRACE("MediaParamT<D3DXVECTOR3>");
        ExpectStoredForm(MediaParamT<D3DXVECTOR3>(D3DXVECTOR3(1.0f, -2.0f, 0.5f)),
                         Bytes{0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0, 0, 0, 0, 0x3F});
        ExpectStoredForm(MediaParamTB<D3DXVECTOR3>(), Bytes(12, 0));
    }
    {
        SCOPED_TRACE("MediaParamTB<tagPOINT>");
        ExpectStoredForm(MediaParamTB<tagPOINT>(POINT{-1, 2}), Concat({U32(0xFFFFFFFF), U32(2)}));
    }
    {
        SCOPED_TRACE("MediaParamT<ds_string>");
        ExpectStoredForm(MediaParamT<ds_string>(L"Slide 1"), Str(L"Slide 1"));
        // An empty string is not left out: its marker and a zero count are still written.
        ExpectStoredForm(MediaParamTB<ds_string>(), Bytes{0xFF, 0xFE, 0xFF, 0});
    }
    {
        SCOPED_TRACE("scaled types: the unsigned value alone");
        // The scale and offset given to the constructor leave no trace in the bytes; 100 is stored
        // as 100, not as its scaled output.
        ExpectStoredForm(UINTSclaleTo<float>(100, 2.0f, -100.0f), U32(100));
        ExpectStoredForm(UINTSclaleTo<unsigned char>(50, kTransparencyScale, kTransparencyOffset), U32(50));
        ExpectStoredForm(TimeParam(150), U32(150));
        ExpectStoredForm(MediaFloat<unsigned int>(0xFFFFFFFFu), U32(0xFFFFFFFFu));
        MediaSpeedParam speed(50, 0.02f);
        speed.Advance(0.1f);  // the clock is never stored
        ExpectStoredForm(speed, U32(50));
    }
    {
        SCOPED_TRACE("MediaSector: direction, then spread");
        ExpectStoredForm(MediaSector(90, 30), Concat({U32(90), U32(30)}));
    }
    {
        SCOPED_TRACE("MediaDirection");
        ExpectStoredForm(MediaDirection(270), U32(270));
    }
    {
        SCOPED_TRACE("MediaRectangle: left, right, top, bottom, two further values");
        ExpectStoredForm(MediaRectangle(1, 2, 3, 4, -5, 6),
                         Concat({U32(1), U32(2), U32(3), U32(4), U32(uint32_t(-5)), U32(6)}));
    }
    {
        SCOPED_TRACE("MediaQuad: twelve floats, corner by corner");
        MediaQuad quad;
        Bytes expected;
        for (int i = 0; i < 4; ++i) {
            // Corner i is (i, i + 0.5, -i), so swapping axes or corners would change the bytes.
            // For corner 0 the last value is negative zero, whose sign bit has to survive as a
            // final 0x80.
            const D3DXVECTOR3 corner{static_cast<float>(i), static_cast<float>(i) + 0.5f, -static_cast<float>(i)};
            quad.corners[i].Set(corner);
            expected = Concat({expected, F32(corner.x), F32(corner.y), F32(corner.z)});
        }
        ExpectStoredForm(quad, expected);
    }
    {
        SCOPED_TRACE("FontMediaParam: height, weight, italic, face");
        ExpectStoredForm(FontMediaParam(FontDescription{16, 400, 1, L"Tahoma"}),
                         Concat({U32(16), U32(400), U32(1), Str(L"Tahoma")}));
        // These defaults matter again below, where an owner section writes a font that was never
        // set.
        ExpectStoredForm(FontMediaParam(), Concat({U32(32), U32(700), U32(0), Str(L"Arial")}));
    }
}

TEST(StoredForm, ReadValuesAndDerivedValues) {
    const auto sector = gwtest::ReadFromBytes<MediaSector>(Concat({U32(45), U32(10)}));
    EXPECT_EQ(sector.Direction(), 45u);
    EXPECT_EQ(sector.Spread(), 10u);

    // Six different numbers, so two fields read in the wrong order cannot go unnoticed.
    const auto rect = gwtest::ReadFromBytes<MediaRectangle>(
        Concat({U32(10), U32(20), U32(30), U32(40), U32(50), U32(60)}));
    EXPECT_EQ(rect.left.Value(), 10);
    EXPECT_EQ(rect.right.Value(), 20);
    EXPECT_EQ(rect.top.Value(), 30);
    EXPECT_EQ(rect.bottom.Value(), 40);
    EXPECT_EQ(rect.extraX.Value(), 50);
    EXPECT_EQ(rect.extraY.Value(), 60);

    const auto font = gwtest::ReadFromBytes<FontMediaParam>(Concat({U32(uint32_t(-12)), U32(300), U32(1), Str(L"Courier")}));
    EXPECT_EQ(font.Height(), -12);
    EXPECT_EQ(font.Weight(), 300);
    EXPECT_TRUE(font.Italic());
    EXPECT_EQ(font.Face(), L"Courier");

    // The stored number counts hundredths of a second: 150 gives 1.5.
    EXPECT_FLOAT_EQ(gwtest::ReadFromBytes<TimeParam>(U32(150)).Seconds(), 1.5f);
    EXPECT_NEAR(gwtest::ReadFromBytes<MediaDirection>(U32(90)).FirstAxis().y, 1.0f, 1e-6f);
}

// Reads bytes into an existing parameter the way a document reader does.
template <class P>
void ReadInto(P& param, const Bytes& bytes, bool withSet = false) {
    ResourceBuffer buffer(bytes.data(), bytes.size());
    DS_IOF_R<ResourceBuffer> stream(buffer);
    if (withSet) {
        param.ReadAndSet(stream);
    } else {
        param.Read(stream);
    }
    // The read must use up exactly the bytes given; a reader that stops early fails here even if
    // its value is right.
    EXPECT_EQ(stream.Remaining(), 0u);
}

struct Counter {
    int calls = 0;
    void Changed() { ++calls; }
};

TEST(StoredForm, ReadersStoreWithoutNotifyingReadAndSetNotifies) {
    Counter counter;
    ControlBindings<Counter> bindings(&counter);

    MediaParamT<int> count(1);
    bindings.Bind(count, &Counter::Changed);
    ReadInto(count, U32(5));
    EXPECT_EQ(count.Value(), 5);
    // A plain Read replaces the value but leaves the undo snapshot at the constructed 1. After the
    // ReadAndSet of 6 further down, the snapshot has moved to 6.
    EXPECT_EQ(count.Undo().Snapshot(), 1);
    EXPECT_EQ(counter.calls, 0);

    ReadInto(count, U32(5), true);  // same value: nobody is told
    EXPECT_EQ(counter.calls, 0);
    ReadInto(count, U32(6), true);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(count.Undo().Snapshot(), 6);

    // A scaled parameter read from the stream tells nobody but has its output in step.
    TimeParam fade(50);
    // Bound to the same counter as before, so the counts below continue from 1.
    bindings.Bind(fade, &Counter::Changed);
    ReadInto(fade, U32(80));
    EXPECT_EQ(counter.calls, 1);
    EXPECT_FLOAT_EQ(fade.Seconds(), 0.8f);
    ReadInto(fade, U32(120), true);
    EXPECT_EQ(counter.calls, 2);
    EXPECT_FLOAT_EQ(fade.Seconds(), 1.2f);

    MediaSector sector(0, 0);
    bindings.Bind(sector, &Counter::Changed);
    // The nested spread is bound as well as the sector itself, so a notification from either of
    // them would raise the count.
    bindings.Bind(sector.spread, &Counter::Changed);
    ReadInto(sector, Concat({U32(90), U32(15)}));
    EXPECT_EQ(counter.calls, 2);
    EXPECT_EQ(sector.Spread(), 15u);
}

TEST(StoredForm, TruncatedInputEndsTheLoad) {
    struct Case {
        const char* what;
        // Taking the stream by its base class lets one table hold readers for unrelated parameter
        // types. The lambdas capture the parameters by reference, so those must outlive the table.
        std::function<void(DS_IOF_Virtual&)> read;
        size_t fullSize;
    };
    MediaSector sector;
    MediaRectangle rect;
    MediaQuad quad;
    FontMediaParam font;
    TimeParam time;
    // Full sizes in bytes: two, six and twelve four-byte values make 8, 24 and 48. The font has
    // three numbers, the string's marker and count, and five two-byte characters: 12 + 4 + 10 =
    // 26.
    const Case cases[] = {
        {"sector", [&](DS_IOF_Virtual& s) { sector.Read(s); }, 8},
        {"rectangle", [&](DS_IOF_Virtual& s) { rect.Read(s); }, 24},
        {"quad", [&](DS_IOF_Virtual& s) { quad.Read(s); }, 48},
        {"font", [&](DS_IOF_Virtual& s) { font.Read(s); }, 12 + 4 + 2 * 5},
        {"time", [&](DS_IOF_Virtual& s) { time.Read(s); }, 4},
    };
    // One input serves all the readers: 12 + 14 + 40 = 66 bytes, more than the longest form needs.
    // The string sits at byte 12 because the font reader expects its face there; the other types
    // accept any bits as numbers.
    const Bytes full = Concat({U32(1), U32(2), U32(3), Str(L"Arial"), Bytes(40, 0)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cuts before the first byte, inside the first value and one byte short of the end. For
        // the font the last cut is at 25, in the middle of the final character.
        for (size_t cut : {size_t{0}, size_t{1}, c.fullSize - 1}) {
            const Bytes truncated(full.begin(), full.begin() + cut);
            ResourceBuffer buffer(truncated.data(), truncated.size());
            DS_IOF_R<ResourceBuffer> stream(buffer);
            EXPECT_THROW(c.read(stream), HRESULT) << "cut at " << cut;
        }
    }
}

// An owner section built from parameters through the shared field list, as scene classes are.
class TestOwnerSection {
public:
    static constexpr const wchar_t* kClassName = L"TestOwnerSection";
    static constexpr int32_t kCurrentVersion = 2;

    // The order of these calls is the order of the stored fields, so moving one changes the
    // format. The names do not appear in the bytes. The 2 after the font is the first section
    // version that holds it; an older section skips the field and leaves the member as
    // constructed.
    template <class V>
    void Fields(V& v) {
        v(L"Fade", fade);
        v(L"Sector", sector);
        v(L"Tint", tint);
        v(L"Font", font, 2);
    }

    TimeParam fade{50};
    MediaSector sector{0, 0};
    MediaColor tint;
    FontMediaParam font;
};

TEST(StoredForm, ParametersAreFieldsOfOwnerSections) {
    TestOwnerSection owner;
    owner.fade.Set(75);
    owner.sector.Set(180);
    owner.sector.spread.Set(20);
    owner.tint.Set(0x00FF00);
    // The class name and the version come first, then the fields. The sector contributes its
    // direction and spread without a header of its own.
    const Bytes expected = Concat({Str(L"TestOwnerSection"), U32(2), U32(75), U32(180), U32(20), U32(0x00FF00),
                                   U32(32), U32(700), U32(0), Str(L"Arial")});
    EXPECT_EQ(gwtest::WriteBytes(owner), expected);
    EXPECT_TRUE(gwtest::RoundTrips(owner));

    // A version 1 section has no font: the default stays, and the derived output follows.
    const Bytes oldLayout = Concat({Str(L"TestOwnerSection"), U32(1), U32(150), U32(90), U32(5), U32(0xFF)});
    const auto old = gwtest::ReadFromBytes<TestOwnerSection>(oldLayout);
    EXPECT_FLOAT_EQ(old.fade.Seconds(), 1.5f);
    EXPECT_EQ(old.sector.Spread(), 5u);
    // The lowest stored byte is red: 0xFF becomes 0xFFFF0000, with the argument supplying the
    // alpha on top.
    EXPECT_EQ(old.tint.ToD3DColor(0xFF), 0xFFFF0000u);
    EXPECT_EQ(old.font.Face(), L"Arial");
}

}  // namespace
