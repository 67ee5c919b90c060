/*
 * Drives versioned reading and writing from a single Fields method per class, which hands each
 * field, its name and optionally the version that added it to whatever visitor it is given. Small
 * test classes with a base section, a nested section, a list and plain values go through a writer,
 * a reader and a name collector, so one list must serve all three. Expected bytes are assembled by
 * hand from primitive writes, which keeps them independent of the lists under test. The last test
 * turns the round-trip helper against readers that are wrong on purpose, since the other tests
 * rely on its verdict.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/FieldList.h"
#include "document/StreamWriter.h"
#include "tests/support/RoundTrip.h"

namespace {

using gwtest::Bytes;

// A parameter-like value: its own Read and Write, stored as a float.
class Speed {
public:
    float value = 1.0f;
    void Read(DS_IOF_Virtual& s) { s.ReadFloat(value); }
    void Write(DS_IOF_Virtual& s) const { s.WriteFloat(value); }
};

// The number itself is what gets stored, as a four-byte int: Fill goes out as 2. Renumbering an
// entry would therefore change the meaning of bytes already written.
enum class Placement : int32_t { Stretch = 0, Fit = 1, Fill = 2 };

class Timeline {
public:
    static constexpr const wchar_t* kClassName = L"Test_Timeline";
    static constexpr int32_t kCurrentVersion = 1;
    uint32_t start = 0;
    uint32_t end = 100;
    template <class V>
    void Fields(V& v) {
        v(L"Start", start);
        v(L"End", end);
    }
};

class TestBase {
public:
    static constexpr const wchar_t* kClassName = L"Test_Base";
    static constexpr int32_t kCurrentVersion = 2;
    virtual ~TestBase() = default;
    int32_t count = 3;
    std::wstring name = L"base";
    bool visible = true;
    template <class V>
    void Fields(V& v) {
        v(L"Count", count);
        v(L"Name", name);
        // The third argument is the version that added the field. A base section stored as version
        // 1 has no byte for it, so the constructor's true remains.
        v(L"Visible", visible, 2);
    }
};

class TestDerived : public TestBase {
public:
    static constexpr const wchar_t* kClassName = L"Test_Derived";
    static constexpr int32_t kCurrentVersion = 3;
    Speed speed;
    // Fit rather than the zero value, so that a stored 0 (Stretch) can be told from a field that
    // was never read.
    Placement placement = Placement::Fit;
    std::vector<float> delays;
    Timeline timeline;
    ResourceRecord picture;
    POINT origin{0, 0};
    unsigned long flags = 0;
    int64_t stamp = 0;
    uint8_t opacity = 255;
    char mark = 'm';
    template <class V>
    void Fields(V& v) {
        // The base comes first and as a section of its own, so its header directly follows the
        // derived one and carries a separate version. Moving this call would change the byte
        // layout.
        v.Section(static_cast<TestBase&>(*this));
        v(L"Speed", speed);
        v(L"Placement", placement);
        v(L"Delays", delays);
        // The version guards the whole nested section, header included. A version 1 object has no
        // Timeline header at all, and the next field would be misread if one were looked for.
        v(L"Timeline", timeline, 2);
        v(L"Picture", picture, 3);
        v(L"Origin", origin, 3);
        v(L"Flags", flags, 3);
        v(L"Stamp", stamp, 3);
        v(L"Opacity", opacity, 3);
        v(L"Mark", mark, 3);
    }
};

TEST(FieldList, WriterEmitsHeadersAndFieldsInListOrder) {
    TestDerived object;
    object.count = 7;
    object.name = L"n";
    object.speed.value = 2.5f;
    object.placement = Placement::Fill;
    object.delays = {0.5f};
    object.timeline.start = 4;
    object.picture.id = 40;
    object.origin = {1, 2};
    object.flags = 9;
    object.stamp = -1;
    object.opacity = 128;

    // Built call by call in the order the lists must produce, so a reordered field or a changed
    // width shows up as a byte difference.
    DS_IOF_W expected;
    WriteClassHeader(expected, L"Test_Derived", 3);
    WriteClassHeader(expected, L"Test_Base", 2);
    expected.WriteInt(7);
    expected.WriteString(L"n");
    expected.WriteByte(1);
    expected.WriteFloat(2.5f);
    expected.WriteInt(2);
    // A list is its element count followed by the elements, so {0.5f} becomes the int 1 and then
    // one float.
    expected.WriteInt(1);
    expected.WriteFloat(0.5f);
    WriteClassHeader(expected, L"Test_Timeline", 1);
    expected.WriteUInt(4);
    // The end was left untouched above, so its default of 100 is written; defaults are stored like
    // other values.
    expected.WriteUInt(100);
    expected.WriteRecord(object.picture);
    expected.WriteIntPair(POINT{1, 2});
    expected.WriteULong(9);
    expected.WriteInt64(-1);
    expected.WriteByte(128);
    expected.WriteChar('m');

    DS_IOF_W actual;
    gw::WriteSection(object, actual);
    EXPECT_EQ(actual.Bytes(), expected.Bytes());
    EXPECT_TRUE(gwtest::RoundTrips(object));
    const TestDerived copy = gwtest::ReadBack(object);
    EXPECT_EQ(copy.count, 7);
    EXPECT_EQ(copy.placement, Placement::Fill);
    EXPECT_EQ(copy.delays, std::vector<float>{0.5f});
    EXPECT_EQ(copy.timeline.start, 4u);
    EXPECT_EQ(copy.picture.id, 40);
    EXPECT_EQ(copy.stamp, -1);
}

// Stored versions: each field is read only from the version that added it; anything not
// stored keeps the constructor's default, and nothing more than stored is consumed.
TEST(FieldList, ReaderHonoursStoredVersions) {
    const struct {
        int32_t derivedVersion;
        int32_t baseVersion;
        bool hasTimeline;
        bool hasTail;
        bool hasVisible;
    } cases[] = {
        {1, 1, false, false, false},
        {2, 2, true, false, true},
        {3, 1, true, true, false},
        {9, 9, true, true, true},  // newer than known: read as the newest layout
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.derivedVersion);
        DS_IOF_W w;
        WriteClassHeader(w, L"Test_Derived", c.derivedVersion);
        // Derived and base versions vary separately. With 3 and 1 the reader must skip Visible in
        // the base yet still read the derived fields added in version 3.
        WriteClassHeader(w, L"Test_Base", c.baseVersion);
        w.WriteInt(11);
        w.WriteString(L"old");
        // Stores false, the opposite of the default, so visible ends up as exactly !hasVisible:
        // false when read, true when absent.
        if (c.hasVisible) w.WriteByte(0);
        w.WriteFloat(4.0f);
        w.WriteInt(0);
        w.WriteInt(0);  // no delays
        if (c.hasTimeline) {
            WriteClassHeader(w, L"Test_Timeline", 1);
            w.WriteUInt(5);
            w.WriteUInt(6);
        }
        if (c.hasTail) {
            ResourceRecord r;
            w.WriteRecord(r);
            w.WriteIntPair(POINT{3, 4});
            w.WriteULong(1);
            w.WriteInt64(2);
            w.WriteByte(3);
            w.WriteChar('z');
        }
        const TestDerived read = gwtest::ReadFromBytes<TestDerived>(w.Bytes());
        EXPECT_EQ(read.count, 11);
        EXPECT_EQ(read.name, L"old");
        EXPECT_EQ(read.visible, !c.hasVisible);
        EXPECT_EQ(read.speed.value, 4.0f);
        EXPECT_EQ(read.placement, Placement::Stretch);
        EXPECT_EQ(read.timeline.start, c.hasTimeline ? 5u : 0u);
        EXPECT_EQ(read.origin.y, c.hasTail ? 4 : 0);
        EXPECT_EQ(read.mark, c.hasTail ? 'z' : 'm');
    }
}

// A count of -1 must end the read with an HRESULT instead of being turned into a huge unsigned
// size.
TEST(FieldList, NegativeListCountIsUnreadable) {
    DS_IOF_W w;
    w.WriteInt(-1);
    ResourceBuffer buffer(w.Bytes().data(), w.Bytes().size());
    DS_IOF_R<ResourceBuffer> s(buffer);
    std::vector<int32_t> items;
    EXPECT_THROW(gw::ReadField(s, items), HRESULT);
}

TEST(FieldList, HugeListCountEndsAtTheEndOfTheDocument) {
    DS_IOF_W w;
    w.WriteInt(0x7FFFFFFF);
    // Two real elements follow a count of 2147483647, so reading gets past the count and fails on
    // the third element, where the bytes run out.
    w.WriteInt(1);
    w.WriteInt(2);
    ResourceBuffer buffer(w.Bytes().data(), w.Bytes().size());
    DS_IOF_R<ResourceBuffer> s(buffer);
    std::vector<int32_t> items{42};
    EXPECT_THROW(gw::ReadField(s, items), HRESULT);
    // The old content survives the failed read: the target may change only once the complete list
    // has been read.
    EXPECT_EQ(items, std::vector<int32_t>{42});
}

// A class that converts an old layout keeps its own ReadBody and the list for the rest.
class Converted {
public:
    static constexpr const wchar_t* kClassName = L"Test_Converted";
    static constexpr int32_t kCurrentVersion = 2;
    float seconds = 0;  // version 1 stored whole milliseconds as an int
    std::wstring label;
    template <class V>
    void Fields(V& v) {
        // No version is given although the stored type changed in version 2, because ReadBody
        // deals with version 1 before this list is reached.
        v(L"Seconds", seconds);
        v(L"Label", label);
    }
    void ReadBody(DS_IOF_Virtual& s, int32_t version) {
        if (version < 2) {
            int32_t milliseconds = 0;
            s.ReadInt(milliseconds);
            // Dividing by a float keeps the fraction: 1500 becomes 1.5, where integer division
            // would give 1.
            seconds = milliseconds / 1000.0f;
            s.ReadString(label);
            // Both fields are already filled here; going on to the list would consume them from
            // the stream a second time.
            return;
        }
        gw::FieldReader fields(s, version);
        Fields(fields);
    }
};

TEST(FieldList, OwnReadBodyConvertsOldLayouts) {
    DS_IOF_W old;
    WriteClassHeader(old, L"Test_Converted", 1);
    old.WriteInt(1500);
    old.WriteString(L"x");
    const Converted read = gwtest::ReadFromBytes<Converted>(old.Bytes());
    EXPECT_EQ(read.seconds, 1.5f);
    EXPECT_EQ(read.label, L"x");
    // Written back it takes the current layout.
    DS_IOF_W current;
    WriteClassHeader(current, L"Test_Converted", 2);
    current.WriteFloat(1.5f);
    current.WriteString(L"x");
    EXPECT_EQ(gwtest::WriteBytes(read), current.Bytes());
    EXPECT_TRUE(gwtest::RoundTrips(read));
}

// A third visitor walks the same list by name, as the scene packer's JSON mapping does.
class NameCollector {
public:
    static constexpr bool kReading = false;
    std::vector<std::wstring> names;
    template <class T>
    void operator()(const wchar_t* name, T&, int32_t since = 0) {
        // The value is ignored and a nonzero version is appended to the name, so Visible added in
        // version 2 is recorded as "Visible@2" and Count stays "Count".
        names.push_back(std::wstring(name) + (since ? L"@" + std::to_wstring(since) : L""));
    }
    template <class B>
    void Section(B& base, int32_t = 0) {
        names.push_back(std::wstring(B::kClassName) + L"{");
        // Passes itself on, so the base's names land in the same vector between the two braces.
        // Only sections are descended into; a nested object such as Timeline is recorded as one
        // name.
        base.Fields(*this);
        names.push_back(L"}");
    }
};

TEST(FieldList, OtherVisitorsWalkTheSameListByName) {
    TestDerived object;
    NameCollector collector;
    object.Fields(collector);
    const std::vector<std::wstring> expected = {
        L"Test_Base{", L"Count", L"Name", L"Visible@2", L"}", L"Speed", L"Placement", L"Delays", L"Timeline@2",
        L"Picture@3", L"Origin@3", L"Flags@3", L"Stamp@3", L"Opacity@3", L"Mark@3"};
    EXPECT_EQ(collector.names, expected);
}

// The round-trip helper itself must catch a reader that does not mirror its writer.
class Lopsided {
public:
    // The two defaults differ so that swapping them changes the object.
    int32_t a = 1, b = 2;
    bool readBoth = true;
    void Read(DS_IOF_Virtual& s) {
        s.ReadInt(a);
        if (readBoth) s.ReadInt(b);
    }
    void Write(DS_IOF_Virtual& s) const {
        s.WriteInt(a);
        s.WriteInt(b);
    }
};

TEST(RoundTripHelper, CatchesReadersThatDoNotMirrorTheirWriter) {
    Lopsided good;
    EXPECT_TRUE(gwtest::RoundTrips(good));
    // Reads fewer bytes than written.
    EXPECT_FALSE(gwtest::RoundTrips(good, [](DS_IOF_Virtual& s) {
        Lopsided half;
        half.readBoth = false;
        half.Read(s);
        return half;
    }));
    // Reads more bytes than written.
    EXPECT_FALSE(gwtest::RoundTrips(good, [](DS_IOF_Virtual& s) {
        Lopsided twice;
        twice.Read(s);
        twice.Read(s);
        return twice;
    }));
    // Reads the right amount into the wrong place.
    EXPECT_FALSE(gwtest::RoundTrips(good, [](DS_IOF_Virtual& s) {
        Lopsided swapped;
        s.ReadInt(swapped.b);
        s.ReadInt(swapped.a);
        return swapped;
    }));
}

}  // namespace
