/*
 * Checks how a stored class name picks the factory that rebuilds an object behind a base pointer.
 * Each family has its own registry; a class header supplies name and version, the name is looked
 * up in the family asked for, and the factory found receives the version and reads the body.
 * Shapes form a family with several classes, while notes form one whose base is also its only
 * class. An unknown name ends the read with an HRESULT, and a canvas holding both families shows
 * the same path at work inside a field list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/FieldList.h"
#include "document/Item.h"
#include "document/ReaderRegistry.h"
#include "document/StreamReader.h"
#include "document/StreamWriter.h"
#include "tests/support/RoundTrip.h"

// Two families of test classes stand in for the program's three, which live in other folders.
class TestShape : public DS_IOF_Item {
public:
    // Pure virtual, which makes the family base abstract: a shape can come into being only as one
    // of its concrete classes.
    virtual std::wstring Kind() const = 0;
};

class TestNote : public DS_IOF_Item {
public:
    static constexpr const wchar_t* kClassName = L"Test_Note";
    static constexpr int32_t kCurrentVersion = 1;
    std::wstring text;
    template <class V>
    void Fields(V& v) {
        v(L"Text", text);
    }
    void Write(DS_IOF_Virtual& s) const override { gw::WriteSection(*this, s); }
};

// A specialization has to be declared before the first use that would instantiate the general
// template, so these stand ahead of the readers and the registrations.
template <>
inline constexpr bool gw::kReaderFamily<TestShape> = true;
template <>
inline constexpr bool gw::kReaderFamily<TestNote> = true;

namespace {

class TestCircle : public TestShape {
public:
    static constexpr const wchar_t* kClassName = L"Test_Circle";
    static constexpr int32_t kCurrentVersion = 2;
    float radius = 1.0f;
    uint32_t segments = 16;
    std::wstring Kind() const override { return L"circle"; }
    template <class V>
    void Fields(V& v) {
        v(L"Radius", radius);
        v(L"Segments", segments, 2);
    }
    // Virtual so that a list of base pointers writes the right class. Here *this has the concrete
    // type, so the header gets that class's name and version, which is what the reader later looks
    // up.
    void Write(DS_IOF_Virtual& s) const override { gw::WriteSection(*this, s); }
};

class TestSquare : public TestShape {
public:
    static constexpr const wchar_t* kClassName = L"Test_Square";
    static constexpr int32_t kCurrentVersion = 1;
    POINT corner{0, 0};
    std::wstring Kind() const override { return L"square"; }
    template <class V>
    void Fields(V& v) {
        v(L"Corner", corner);
    }
    void Write(DS_IOF_Virtual& s) const override { gw::WriteSection(*this, s); }
};

// A factory that does more than construct and read: version 1 stored nothing, and the object
// then gets a radius that marks it as upgraded.
class UpgradingCircleReader : public IOF_Virtual_ReaderT_II<TestCircle, TestShape> {
public:
    std::unique_ptr<TestShape> Create(DS_IOF_Virtual& s, int32_t version) const override {
        // Version 2 and newer take the ordinary path of constructing and reading. For version 1
        // the stream is left untouched, because there is no body to consume.
        if (version >= 2) return IOF_Virtual_ReaderT_II::Create(s, version);
        auto circle = std::make_unique<TestCircle>();
        // Differs from the default of 1.0, so the test can tell this branch from a circle that was
        // merely constructed.
        circle->radius = -1.0f;
        return circle;
    }
};

// This class and the next store no body, so Kind is the one thing that shows which factory was
// chosen for their shared name.
class TestDupFirst : public TestShape {
public:
    std::wstring Kind() const override { return L"first"; }
    template <class V>
    void Fields(V&) {}
    void Write(DS_IOF_Virtual&) const override {}
};

class TestDupSecond : public TestShape {
public:
    std::wstring Kind() const override { return L"second"; }
    template <class V>
    void Fields(V&) {}
    void Write(DS_IOF_Virtual&) const override {}
};

using FirstDupReader = IOF_Virtual_ReaderT_II<TestDupFirst, TestShape>;
using SecondDupReader = IOF_Virtual_ReaderT_II<TestDupSecond, TestShape>;
using SquareReader = IOF_Virtual_ReaderT_II<TestSquare, TestShape>;
using NoteReader = IOF_Virtual_ReaderT_II<TestNote, TestNote>;

GW_REGISTER_READER_FACTORY(SquareReader, TestSquare::kClassName);
GW_REGISTER_READER_FACTORY(UpgradingCircleReader, TestCircle::kClassName);
GW_REGISTER_READER_FACTORY(NoteReader, TestNote::kClassName);
// Same name twice in one family: the later factory stays. The first factory registered again
// (as from a second translation unit) changes nothing: its once-flag is already set.
GW_REGISTER_READER_FACTORY(FirstDupReader, L"Test_Dup");
// The order of these lines matters: this one follows the first registration and replaces it, so
// "Test_Dup" yields "second".
GW_REGISTER_READER_FACTORY(SecondDupReader, L"Test_Dup");
GW_REGISTER_READER_FACTORY(FirstDupReader, L"Test_Dup");

// A section holding a polymorphic list and a single polymorphic object, as a slide holds its
// constructors and its layer.
class TestCanvas {
public:
    static constexpr const wchar_t* kClassName = L"Test_Canvas";
    static constexpr int32_t kCurrentVersion = 1;
    std::unique_ptr<TestNote> note;
    std::vector<std::unique_ptr<TestShape>> shapes;
    template <class V>
    void Fields(V& v) {
        // The note is stored ahead of the shapes as a header and body of its own; the shapes
        // follow as a count and then one headed object per entry.
        v(L"Note", note);
        v(L"Shapes", shapes);
    }
};

using gwtest::Bytes;

// Reads one TestShape from bytes; the kind, or "unreadable" when the load is ended with the
// document code.
std::wstring ReadShapeKind(const Bytes& bytes) {
    // The buffer is built over the caller's bytes and the stream over the buffer, so both must
    // stay alive until the shape has been read.
    ResourceBuffer buffer(bytes.data(), bytes.size());
    DS_IOF_R<ResourceBuffer> stream(buffer);
    try {
        auto shape = gw::ReadPolymorphic<TestShape>(stream);
        return shape->Kind();
    } catch (HRESULT code) {
        EXPECT_EQ(code, SAVER_E_MEDIANOTFOUND);
        return L"unreadable";
    }
}

// Builds a well-formed header and appends raw bytes as the body, so a test can pair a name or
// version with a body that does not belong to it.
Bytes HeaderThen(const std::wstring& name, int32_t version, std::vector<uint8_t> tail = {}) {
    DS_IOF_W w;
    WriteClassHeader(w, name, version);
    Bytes bytes = w.TakeBytes();
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

TEST(ReaderRegistry, NamesSelectFactoriesExactly) {
    // Two four-byte ints, low byte first, for the corner (1, 2). The same valid body follows each
    // misspelt name, so the name is the sole reason those reads fail.
    const Bytes squareBody = {1, 0, 0, 0, 2, 0, 0, 0};
    const struct {
        const char* label;
        Bytes stored;
        std::wstring kind;
    } cases[] = {
        {"registered name", HeaderThen(L"Test_Square", 1, squareBody), L"square"},
        {"other case", HeaderThen(L"test_square", 1, squareBody), L"unreadable"},
        {"trailing space", HeaderThen(L"Test_Square ", 1, squareBody), L"unreadable"},
        {"prefix only", HeaderThen(L"Test_Squar", 1, squareBody), L"unreadable"},
        {"empty name", HeaderThen(L"", 1, squareBody), L"unreadable"},
        {"name of the other family", HeaderThen(L"Test_Note", 1, {0xFF, 0xFE, 0xFF, 0}), L"unreadable"},
        {"later registration wins", HeaderThen(L"Test_Dup", 1), L"second"},
        {"header cut short", Bytes{0xFF, 0xFE, 0xFF, 0x0B, 'T', 0}, L"unreadable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ReadShapeKind(c.stored), c.kind);
    }
    // The first factory still counts as registered although its name now leads to the second one:
    // the flag belongs to the factory, not to the name.
    EXPECT_TRUE(gw::kFactoryRegistered<FirstDupReader>);
    // Lookups stay within one family, so a shape's name is unknown among the notes and the result
    // is null.
    EXPECT_EQ(IOF_Virtual_ReaderII<TestNote>::Find(L"Test_Square"), nullptr);
    EXPECT_NE(IOF_Virtual_ReaderII<TestNote>::Find(L"Test_Note"), nullptr);
}

TEST(ReaderRegistry, FactoryGetsTheStoredVersion) {
    // The bodies are a float and an int, low byte first: 0, 0, 0x40, 0x40 is 0x40400000, or 3.0,
    // and 0, 0, 0x80, 0x3F is 1.0. Version 7 is newer than the class knows and is read with the
    // version 2 layout.
    const struct {
        int32_t version;
        Bytes body;
        float radius;
        uint32_t segments;
    } cases[] = {
        {1, {}, -1.0f, 16},  // the factory's own handling of the old layout
        {2, {0, 0, 0x40, 0x40, 5, 0, 0, 0}, 3.0f, 5},
        {7, {0, 0, 0x80, 0x3F, 6, 0, 0, 0}, 1.0f, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const Bytes stored = HeaderThen(L"Test_Circle", c.version, c.body);
        ResourceBuffer buffer(stored.data(), stored.size());
        DS_IOF_R<ResourceBuffer> stream(buffer);
        auto shape = gw::ReadPolymorphic<TestShape>(stream);
        auto* circle = dynamic_cast<TestCircle*>(shape.get());
        // Stops the test here, because the checks below dereference the pointer.
        ASSERT_NE(circle, nullptr);
        EXPECT_EQ(circle->radius, c.radius);
        EXPECT_EQ(circle->segments, c.segments);
        // Nothing may be left over. For version 1 the body is empty, so this also shows that the
        // upgrading factory reads nothing beyond the header.
        EXPECT_EQ(stream.Remaining(), 0u);
    }
}

TEST(ReaderRegistry, PolymorphicFieldsRoundTrip) {
    TestCanvas canvas;
    canvas.note = std::make_unique<TestNote>();
    canvas.note->text = L"hello";
    auto circle = std::make_unique<TestCircle>();
    circle->radius = 4.0f;
    canvas.shapes.push_back(std::move(circle));
    auto square = std::make_unique<TestSquare>();
    square->corner = {3, -3};
    canvas.shapes.push_back(std::move(square));

    ASSERT_TRUE(gwtest::RoundTrips(canvas));
    const TestCanvas copy = gwtest::ReadBack(canvas);
    // The size is asserted, not just expected, because the lines below index into the vector.
    ASSERT_EQ(copy.shapes.size(), 2u);
    EXPECT_EQ(copy.shapes[0]->Kind(), L"circle");
    EXPECT_EQ(copy.shapes[1]->Kind(), L"square");
    EXPECT_EQ(static_cast<TestSquare&>(*copy.shapes[1]).corner.y, -3);
    ASSERT_NE(copy.note, nullptr);
    EXPECT_EQ(copy.note->text, L"hello");
}

// One unknown object in a list ends the whole read: nothing after it could be trusted, and no
// empty entry is handed on.
TEST(ReaderRegistry, UnknownObjectInAListEndsTheRead) {
    DS_IOF_W w;
    WriteClassHeader(w, L"Test_Canvas", 1);
    TestNote note;
    note.Write(w);
    // Announces two entries: a valid square and then a name that no factory has. The header holds
    // only a name and a version, no length, so the reader cannot step over the unknown body.
    w.WriteInt(2);
    TestSquare().Write(w);
    WriteClassHeader(w, L"Test_Hexagon", 1);
    w.WriteInt(6);
    ResourceBuffer buffer(w.Bytes().data(), w.Bytes().size());
    DS_IOF_R<ResourceBuffer> stream(buffer);
    TestCanvas canvas;
    EXPECT_THROW(gw::ReadSection(canvas, stream), HRESULT);
    // The square had been read by then, yet the list is still empty: entries reach the object only
    // when the whole list has succeeded.
    EXPECT_TRUE(canvas.shapes.empty());
}

TEST(ReaderRegistry, EmptyEntryCannotBeWritten) {
    TestCanvas canvas;
    // The note is filled in so that the null entry in the list is what makes the write fail.
    canvas.note = std::make_unique<TestNote>();
    // Adds a null pointer. Writing it raises std::logic_error, not an HRESULT, which separates a
    // mistake in the calling program from an unreadable document.
    canvas.shapes.emplace_back();
    DS_IOF_W w;
    EXPECT_THROW(gw::WriteSection(canvas, w), std::logic_error);
}

TEST(ReaderRegistry, FixedSectionIgnoresTheStoredName) {
    // The body is a string of one character: the marker, length 1, then 'k' in two bytes. The
    // class comes from the template argument, so the name in the header is read past without a
    // lookup.
    const Bytes stored = HeaderThen(L"Anything at all", 1, {0xFF, 0xFE, 0xFF, 0x01, 'k', 0});
    ResourceBuffer buffer(stored.data(), stored.size());
    DS_IOF_R<ResourceBuffer> stream(buffer);
    auto note = gw::ReadFixedSection<TestNote>(stream);
    EXPECT_EQ(note->text, L"k");
}

}  // namespace
