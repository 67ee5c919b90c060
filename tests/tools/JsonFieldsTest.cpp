// Scene descriptions through the field lists: JSON in, the real writer and reader behind it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/FieldList.h"
#include "document/ResourceBuffer.h"
#include "document/StreamReader.h"
#include "document/StreamWriter.h"
#include "params/FontMediaParam.h"
#include "params/MediaColor.h"
#include "params/MediaQuad.h"
#include "params/MediaRectangle.h"
#include "params/MediaSector.h"
#include "params/ScaledParams.h"
#include "tools/JsonFields.h"

namespace {

// Takes small test classes from JSON text to document bytes and back, then checks the exact
// messages for descriptions that must be refused. Apply fills an object from JSON, Written turns
// it into bytes and ReadBack reads those into a fresh object, all by way of the class's own Fields
// list. A Show holds slides and a slide holds Items, whose concrete class is chosen by name:
// through kSpritesPackable when JSON is applied, through ReadPolymorphic when bytes are read. Item
// is declared ahead of its definition so that kReaderFamily can be specialised before a field list
// uses it.
class Item;
}  // namespace

// Item is the root of a family read by class name, like the constructors of a slide.
template <>
inline constexpr bool gw::kReaderFamily<Item> = true;

namespace {

using gwpack::Json;

// Fields is a template and so cannot be virtual. Write is the virtual step that gets from an Item
// pointer to the concrete class, whose override passes its full type to WriteSection.
class Item {
public:
    virtual ~Item() = default;
    virtual void Write(DS_IOF_Virtual& stream) const = 0;
};

class Timeline {
public:
    static constexpr const wchar_t* kClassName = L"Test_Timeline";
    static constexpr int32_t kCurrentVersion = 1;
    MediaParamT<int> mode;
    // Counts hundredths of a second: the 120 of the round-trip test comes back as Seconds() 1.2.
    TimeParam fadeIn{50};
    template <class V>
    void Fields(V& v) {
        v(L"Mode", mode);
        v(L"FadeIn", fadeIn);
    }
};

// Serves both as an Item and as the base section of Sprites. Its kClassName is also the JSON key
// that reaches fields a derived class hides, as in "Test_ObjectBase": {"Speed": 75}.
class ObjectBase : public Item {
public:
    static constexpr const wchar_t* kClassName = L"Test_ObjectBase";
    static constexpr int32_t kCurrentVersion = 2;
    std::wstring name = L"unnamed";
    MediaParamT<unsigned int> speed{50};
    // Made together with the object, so a fresh object has a timeline with its default values even
    // when the description does not mention one.
    std::unique_ptr<Timeline> timeline = std::make_unique<Timeline>();
    template <class V>
    void Fields(V& v) {
        v(L"Name", name);
        v(L"Speed", speed);
        v(L"Timeline", timeline, 2);
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
};

// Every kind of parameter, a hidden base field (Speed) and a nested section.
class Sprites : public ObjectBase {
public:
    static constexpr const wchar_t* kClassName = L"Test_Sprites";
    static constexpr int32_t kCurrentVersion = 3;
    MediaParamT<unsigned int> count{1};
    // Hides ObjectBase::speed and has another type. C++ code reaches the base value as
    // ObjectBase::speed, and JSON reaches it inside "Test_ObjectBase".
    float speed = 0.0f;
    MediaColor colour;
    UINTSclaleTo<unsigned char> transparency{0, kTransparencyScale, kTransparencyOffset};
    MediaSector sector{90, 10};
    MediaRectangle area{0, 100, 0, 50};
    MediaQuad quad;
    FontMediaParam font;
    MediaParamT<D3DXVECTOR3> position;
    MediaParamTB<POINT> point;
    MediaParamTB<ds_string> caption;
    MediaParamT<unsigned long> blend;
    bool strip = false;
    uint8_t opacity = 255;
    int64_t stamp = 0;
    std::vector<float> sizes;
    template <class V>
    void Fields(V& v) {
        // The JSON, the writer and the reader all work from this one list. A field added here
        // takes part in all three; a member left out of it could not be described and would come
        // back with its default value.
        v.Section(static_cast<ObjectBase&>(*this));
        v(L"Count", count);
        v(L"Speed", speed);
        v(L"Colour", colour);
        v(L"Transparency", transparency);
        v(L"Sector", sector);
        v(L"Area", area);
        v(L"Quad", quad);
        v(L"Font", font);
        v(L"Position", position);
        v(L"Point", point);
        v(L"Caption", caption);
        v(L"Blend", blend);
        v(L"Strip", strip);
        v(L"Opacity", opacity);
        v(L"Stamp", stamp);
        v(L"Sizes", sizes);
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
};

// Named like the player's slides so that messages count slides.
class Slide {
public:
    static constexpr const wchar_t* kClassName = L"DS_SlideContainer";
    static constexpr int32_t kCurrentVersion = 1;
    // Messages quote this name when there is one: slide 1 ("Night"), but just slide 2 for a slide
    // without a name.
    MediaParamTB<ds_string> name;
    // Item is abstract, so an element here cannot be made from its position alone: its JSON has to
    // give a "Class".
    std::vector<std::unique_ptr<Item>> objects;
    template <class V>
    void Fields(V& v) {
        v(L"Name", name);
        v(L"Objects", objects);
    }
};

class Show {
public:
    static constexpr const wchar_t* kClassName = L"Test_Show";
    static constexpr int32_t kCurrentVersion = 1;
    // The elements have one fixed class, so a slide's JSON needs no "Class", unlike the objects
    // inside it.
    std::vector<std::unique_ptr<Slide>> slides;
    template <class V>
    void Fields(V& v) {
        v(L"Slides", slides);
    }
};

// Nothing refers to this object by name; constructing it is what makes Test_Sprites known at
// positions that take an Item. Test_Flames has no such object and is refused as an unknown class.
const gwpack::PackableClass<Sprites, Item> kSpritesPackable;

}  // namespace

// Reading an Item back: the two test classes by name.
template <>
std::unique_ptr<Item> gw::ReadPolymorphic<Item>(DS_IOF_Virtual& stream) {
    // The header comes first because its name decides which class to make. It has then been taken
    // from the stream, so the rest is read with ReadBody and the header's version, not with
    // ReadSection.
    const ClassHeader header = ReadClassHeader(stream);
    // Sprites is the one name accepted. Any other, Test_ObjectBase included, stops the read here,
    // before bytes of an unknown layout are taken for fields.
    if (header.name != Sprites::kClassName) ThrowDocumentUnreadable();
    auto sprites = std::make_unique<Sprites>();
    gw::ReadBody(*sprites, stream, header.version);
    return sprites;
}

namespace {

// Gives the bytes the real writer makes of the object. They also serve as a comparison: Sprites
// has no operator==, but two objects with the same field values write the same bytes.
template <class T>
std::vector<uint8_t> Written(const T& object) {
    DS_IOF_W writer;
    gw::WriteSection(object, writer);
    return writer.TakeBytes();
}

// Starts from a default object, so a value that differs from the default can only have come from
// the bytes.
template <class T>
std::unique_ptr<T> ReadBack(const std::vector<uint8_t>& bytes) {
    ResourceBuffer buffer(bytes.data(), bytes.size());
    DS_IOF_R<ResourceBuffer> reader(buffer);
    auto object = std::make_unique<T>();
    gw::ReadSection(*object, reader);
    // Bytes left over would mean that the reader took less than the writer wrote, even if the
    // fields compared later happened to match.
    EXPECT_EQ(reader.Remaining(), 0u);
    return object;
}

// Sets just the fields the text names and leaves the rest of the object as it was. The name given
// to PackPlace is the one that error messages start with.
template <class T>
void Apply(const std::string& text, T& object) {
    gwpack::PackContext context{gwpack::PackPlace("scene.json"), nullptr};
    gwpack::ApplySection(Json::parse(text), object, context);
}

// The described values differ from the constructors' defaults, so a field that is dropped on the
// way shows up as a mismatch.
TEST(JsonFields, DescribedValuesComeBackThroughTheReader) {
    Sprites described;
    Apply(R"({
        "Name": "Fireflies", "Test_ObjectBase": {"Speed": 75}, "Timeline": {"Mode": 1, "FadeIn": 120},
        "Count": 40, "Speed": 94.5, "Colour": "#FF8000", "Transparency": 50,
        "Sector": {"Direction": 270, "Spread": 15}, "Area": {"Left": 10, "Right": 900, "Top": 5, "Bottom": 600},
        "Quad": [[1, 2, 3], [4, 5, 6], [7, 8, 9], [10, 11, 12]],
        "Font": {"Height": 48, "Face": "Tahoma", "Italic": 1},
        "Position": [0.5, -1.5, 2], "Point": [-3, 4], "Caption": "Gl\u00fchw\u00fcrmchen", "Blend": 4294967295,
        "Strip": true, "Opacity": 128, "Stamp": -9000000000, "Sizes": [0.5, 1.25]
    })", described);

    const auto read = ReadBack<Sprites>(Written(described));
    EXPECT_EQ(read->name, L"Fireflies");
    EXPECT_EQ(read->ObjectBase::speed.Value(), 75u);
    EXPECT_EQ(read->timeline->mode.Value(), 1);
    EXPECT_FLOAT_EQ(read->timeline->fadeIn.Seconds(), 1.2f);
    EXPECT_EQ(read->count.Value(), 40u);
    EXPECT_FLOAT_EQ(read->speed, 94.5f);
    // "#FF8000" is red FF, green 80 and blue 00; with red lowest and blue highest that reads
    // 0x0080FF.
    EXPECT_EQ(read->colour.Value(), 0x0080FFu);  // stored red in the low byte
    EXPECT_EQ(read->transparency.Output(), 127);
    EXPECT_EQ(read->sector.Direction(), 270u);
    EXPECT_EQ(read->sector.Spread(), 15u);
    EXPECT_EQ(read->area.left.Value(), 10);
    EXPECT_EQ(read->area.right.Value(), 900);
    EXPECT_EQ(read->area.top.Value(), 5);
    EXPECT_EQ(read->area.bottom.Value(), 600);
    // The last of the twelve numbers: it is right only if both the corners and the coordinates
    // within them keep their order.
    EXPECT_FLOAT_EQ(read->quad.corners[3].Value().z, 12.0f);
    EXPECT_EQ(read->font.Height(), 48);
    // The description gives no weight, so this is the font's default, kept beside the Height, Face
    // and Italic that were described.
    EXPECT_EQ(read->font.Weight(), 700);
    EXPECT_TRUE(read->font.Italic());
    EXPECT_EQ(read->font.Face(), L"Tahoma");
    EXPECT_FLOAT_EQ(read->position.Value().y, -1.5f);
    EXPECT_EQ(read->point.Value().x, -3);
    EXPECT_EQ(read->point.Value().y, 4);
    EXPECT_EQ(read->caption.Value(), L"Gl\u00fchw\u00fcrmchen");
    // The largest 32-bit unsigned value, which would not survive a detour through a signed 32-bit
    // integer.
    EXPECT_EQ(read->blend.Value(), 4294967295ul);
    EXPECT_TRUE(read->strip);
    EXPECT_EQ(read->opacity, 128);
    // Lies outside the 32-bit range, so it comes back only if all 64 bits are carried.
    EXPECT_EQ(read->stamp, -9000000000ll);
    // 0.5 and 1.25 are exact in binary, so plain equality is enough for these floats.
    EXPECT_EQ(read->sizes, (std::vector<float>{0.5f, 1.25f}));
}

// Compares written bytes, which covers the base section and the nested timeline as well. The
// second half shows that setting Count to 7 disturbs no other field.
TEST(JsonFields, LeftOutFieldsKeepTheConstructorsValues) {
    Sprites described;
    Apply("{}", described);
    EXPECT_EQ(Written(described), Written(Sprites()));

    Sprites partly;
    Apply(R"({"Count": 7})", partly);
    Sprites expected;
    expected.count.Set(7);
    EXPECT_EQ(Written(partly), Written(expected));
}

// "Speed" is declared by both classes. The bare name sets the float of Sprites to 3.5, and the
// base value stays at its default of 50.
TEST(JsonFields, BareNamesBelongToTheMostDerivedClass) {
    Sprites described;
    Apply(R"({"Speed": 3.5})", described);
    EXPECT_FLOAT_EQ(described.speed, 3.5f);
    EXPECT_EQ(described.ObjectBase::speed.Value(), 50u);
}

TEST(JsonFields, ClassesAtFamilyPositionsAreMadeByName) {
    Show show;
    Apply(R"({"Slides": [{"Name": "One", "Objects": [{"Class": "Test_Sprites", "Count": 3}]}]})", show);
    ASSERT_EQ(show.slides.size(), 1u);
    ASSERT_EQ(show.slides[0]->objects.size(), 1u);
    const auto* sprites = dynamic_cast<const Sprites*>(show.slides[0]->objects[0].get());
    ASSERT_NE(sprites, nullptr);
    EXPECT_EQ(sprites->count.Value(), 3u);

    // This round trip passes through Item's virtual Write and the ReadPolymorphic above, which the
    // tests on a plain Sprites do not use.
    const auto read = ReadBack<Show>(Written(show));
    // at() throws if fewer slides or objects came back, where operator[] would read past the end
    // of the vector.
    const auto* readSprites = dynamic_cast<const Sprites*>(read->slides.at(0)->objects.at(0).get());
    ASSERT_NE(readSprites, nullptr);
    EXPECT_EQ(readSprites->count.Value(), 3u);
}

struct BadDescription {
    const char* json;
    const char* message;
};

class BadDescriptions : public testing::TestWithParam<BadDescription> {};

// The whole message is compared, so its wording and the path to the field are fixed too. Slides
// count from 1 and array indexes from 0: "slide 2: field Objects[0].Count" is the first object of
// the second slide. Within a slide the path starts at the slide; an error outside one has no slide
// part.
TEST_P(BadDescriptions, NameTheFileSlideFieldAndProblem) {
    Show show;
    try {
        Apply(GetParam().json, show);
        ADD_FAILURE() << "accepted: " << GetParam().json;
    } catch (const gwpack::PackError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().message);
    }
}

// The limits follow the type of each field: Opacity is a uint8_t and refuses 256, while Count is
// unsigned and refuses -1. Count also refuses 2.5 instead of rounding it, and 1e300, a valid
// double, is refused for the float Speed.
INSTANTIATE_TEST_SUITE_P(
    JsonFields, BadDescriptions,
    testing::Values(
        BadDescription{R"({"Slide": []})",
                       "scene.json: field Slide: unknown field (no class of this object declares \"Slide\")"},
        BadDescription{R"({"Slides": [{"Name": "Night", "Objects": [{"Class": "Test_Sprites", "Cont": 3}]}]})",
                       "scene.json: slide 1 (\"Night\"): field Objects[0].Cont: unknown field (no class of this "
                       "object declares \"Cont\")"},
        BadDescription{R"({"Slides": [{}, {"Objects": [{"Class": "Test_Sprites", "Count": -1}]}]})",
                       "scene.json: slide 2: field Objects[0].Count: value -1 is out of range: expects an integer "
                       "from 0 to 4294967295"},
        BadDescription{R"({"Slides": [{"Objects": [{"Class": "Test_Sprites", "Opacity": 256}]}]})",
                       "scene.json: slide 1: field Objects[0].Opacity: value 256 is out of range: expects an "
                       "integer from 0 to 255"},
        BadDescription{R"({"Slides": [{"Objects": [{"Class": "Test_Sprites", "Count": 2.5}]}]})",
                       "scene.json: slide 1: field Objects[0].Count: expects an integer from 0 to 4294967295, "
                       "not number"},
        BadDescription{R"({"Slides": [{"Objects": [{"Class": "Test_Sprites", "Speed": 1e300}]}]})",
                       "scene.json: slide 1: field Objects[0].Speed: value 1e+300 is out of range for a float"},
        BadDescription{R"({"Slides": [{"Objects": [{"Class": "Test_Sprites", "Colour": "green"}]}]})",
                       "scene.json: slide 1: field Objects[0].Colour: colour \"green\" is not of the form "
                       "\"#RRGGBB\""},
        BadDescription{R"({"Slides": [{"Objects": [{"Class": "Test_Sprites", "Quad": [[1, 2, 3]]}]}]})",
                       "scene.json: slide 1: field Objects[0].Quad: expects four corners [x, y, z] (an array of "
                       "4)"},
        BadDescription{R"({"Slides": [{"Objects": [{"Class": "Test_Sprites", "Timeline": {"Mood": 1}}]}]})",
                       "scene.json: slide 1: field Objects[0].Timeline.Mood: unknown field (no class of this "
                       "object declares \"Mood\")"},
        BadDescription{R"({"Slides": [{"Objects": [{"Class": "Test_Sprites", "Sector": {"Angle": 1}}]}]})",
                       "scene.json: slide 1: field Objects[0].Sector.Angle: unknown field (no class of this "
                       "object declares \"Angle\")"},
        BadDescription{R"({"Slides": [{"Objects": [{"Class": "Test_Flames"}]}]})",
                       "scene.json: slide 1: field Objects[0].Class: unknown class \"Test_Flames\" at this "
                       "position"},
        BadDescription{R"({"Slides": [{"Objects": [{"Count": 1}]}]})",
                       "scene.json: slide 1: field Objects[0]: expects \"Class\": the name of the class to make "
                       "here"},
        BadDescription{R"({"Slides": [{"Name": 5}]})",
                       "scene.json: slide 1: field Name: expects a string, not number"},
        BadDescription{R"({"Slides": {}})", "scene.json: field Slides: expects an array, not object"}));

}  // namespace
