// The class reference authors read (docs/classes.md): what it says about each kind of field, and
// that the committed page is the one the packer's field lists make today.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "layers/Light2D.h"
#include "params/MediaColor.h"
#include "params/MediaSector.h"
#include "scene/ABObjConstructor.h"
#include "scene/SlideContainer.h"
#include "tools/ClassReference.h"
#include "tools/SceneClasses.h"
#include "tools/SceneReference.h"
#include "tools/WideText.h"

namespace {

namespace fs = std::filesystem;

// Reached only as a field of Base and never added to the catalogue by the test, so its entry shows
// that the walk follows fields into the classes they hold.
class Part {
public:
    static constexpr const wchar_t* kClassName = L"Test_Part";
    static constexpr int32_t kCurrentVersion = 2;
    MediaParamT<unsigned int> fade{25};
    template <class V>
    void Fields(V& v) {
        v(L"Fade", fade);
    }
};

// The third argument of a field call is what the reference reports as the version the field exists
// since: 2 for Speed and 3 for Part. Name passes none and is expected as 0. Speed shares its name
// with a field of Sample but has another type and default, so the two rows cannot be mistaken for
// each other.
class Base {
public:
    static constexpr const wchar_t* kClassName = L"Test_Base";
    static constexpr int32_t kCurrentVersion = 3;
    MediaParamT<unsigned int> speed{50};
    std::wstring name = L"unnamed";
    Part part;
    template <class V>
    void Fields(V& v) {
        v(L"Speed", speed, 2);
        v(L"Name", name);
        v(L"Part", part, 3);
    }
};

// Every kind of value a reference row must get right, and a base field hidden by its own.
class Sample : public Base {
public:
    static constexpr const wchar_t* kClassName = L"Test_Sample";
    static constexpr int32_t kCurrentVersion = 4;
    Sample() {
        // Red is in the lowest byte: 0x00332211 has red 0x11, green 0x22 and blue 0x33, which the
        // reference writes as "#112233".
        colour.Set(0x00332211);
        sizes = {0.5f, 2.0f};
    }
    MediaParamT<int> count{7};
    float speed = 0.6f;
    MediaColor colour;
    DS_ImageFileLink picture{L"common_res.dll", 201};
    DS_FileLink3 sound;
    MediaSector sector{90, 10};
    MediaParamTB<POINT> point{POINT{3, -4}};
    bool strip = true;
    uint8_t opacity = 255;
    std::vector<float> sizes;
    template <class V>
    void Fields(V& v) {
        v(L"Count", count, 2);
        v(L"Speed", speed);
        v(L"Colour", colour);
        v(L"Picture", picture);
        v(L"Sound", sound, 4);
        v(L"Sector", sector);
        v(L"Point", point);
        v(L"Strip", strip);
        v(L"Opacity", opacity);
        v(L"Sizes", sizes);
        // The cast makes the walk see Base's own class name and field list. Coming last, it puts
        // the base's rows after the ten of this class, the order the expected table relies on.
        v.Section(static_cast<Base&>(*this));
    }
};

TEST(ClassReference, EachKindOfFieldIsDescribedAsADescriptionWritesIt) {
    gwpack::ClassCatalogue catalogue;
    Sample sample;
    catalogue.Add(sample);
    // These are assertions that stop the test, because the at() calls below would throw for a
    // missing entry.
    ASSERT_TRUE(catalogue.Contains("Test_Sample"));
    ASSERT_TRUE(catalogue.Contains("Test_Part")) << "a class held by a field has no entry of its own";
    const gwpack::ClassReferenceEntry& entry = catalogue.Entries().at("Test_Sample");
    EXPECT_EQ(entry.version, 4);

    // What the walk itself finds; the plain words of a field are checked by their own tests.
    struct Expected {
        // An empty range means that the row's range is not compared.
        std::string name, declaredBy, kind, range, defaultValue;
        int32_t since;
    };
    // The rows stand in the order in which Sample::Fields and then Base::Fields name their fields,
    // since they are compared by index. A field added to either class needs its row at the same
    // place.
    const Expected expected[] = {
        {"Count", "Test_Sample", "integer", "-2147483648 to 2147483647", "`7`", 2},
        {"Speed", "Test_Sample", "number", "any finite number", "`0.6`", 0},
        {"Colour", "Test_Sample", "colour `\"#RRGGBB\"`", "#000000 to #FFFFFF", "`\"#112233\"`", 0},
        {"Picture", "Test_Sample", "picture (JPEG, PNG, BMP, GIF, TIFF or DDS)", "", "`{\"Common\":201}`", 0},
        {"Sound", "Test_Sample", "file", "", "`null`", 4},
        {"Sector", "Test_Sample", "`{\"Direction\": degrees, \"Spread\": degrees}`", "integers from 0 to 4294967295",
         "`{\"Direction\":90,\"Spread\":10}`", 0},
        {"Point", "Test_Sample", "point `[x, y]`", "integers from -2147483648 to 2147483647", "`[3,-4]`", 0},
        {"Strip", "Test_Sample", "true or false", "true, false (or 0, 1)", "`true`", 0},
        {"Opacity", "Test_Sample", "integer", "0 to 255", "`255`", 0},
        {"Sizes", "Test_Sample", "list of: number", "any finite number", "`[0.5,2.0]`", 0},
        // The base's Speed is hidden by the class's own: it is written inside "Test_Base".
        {"Test_Base.Speed", "Test_Base", "integer", "0 to 4294967295", "`50`", 2},
        {"Name", "Test_Base", "text", "any text (UTF-8)", "`\"unnamed\"`", 0},
        {"Part", "Test_Base", "object: the fields of [Test_Part](#test_part)", "", "see [Test_Part](#test_part)", 3},
    };
    // A different count stops the test here, so the loop cannot index past the end of
    // entry.fields.
    ASSERT_EQ(entry.fields.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const gwpack::FieldReference& seen = entry.fields[i];
        // Adds the field's name to each failure message inside the loop, which would otherwise
        // give only the same source line for every row.
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(seen.name, expected[i].name);
        EXPECT_EQ(seen.declaredBy, expected[i].declaredBy);
        EXPECT_EQ(seen.kind, expected[i].kind);
        if (!expected[i].range.empty()) {
            EXPECT_EQ(seen.range, expected[i].range);
        }
        EXPECT_EQ(seen.defaultValue, expected[i].defaultValue);
        EXPECT_EQ(seen.since, expected[i].since);
    }
    // Part's default is checked here because the row for the field holding it only links to this
    // entry.
    const gwpack::ClassReferenceEntry& part = catalogue.Entries().at("Test_Part");
    ASSERT_EQ(part.fields.size(), 1u);
    EXPECT_EQ(part.fields[0].defaultValue, "`25`");

    // The page: contents, one table per class, cells that keep the table's columns.
    const std::string page = gwpack::ClassReferenceMarkdown(catalogue, {{"Samples", "", {"Test_Sample", "Test_Part"}}});
    // The link targets are the class names in lower case, while the link texts keep their case.
    EXPECT_NE(page.find("- Samples: [Test_Sample](#test_sample), [Test_Part](#test_part)\n"), std::string::npos) << page;
    EXPECT_NE(page.find("\n## Test_Sample\n\nStored version 4.\n"), std::string::npos) << page;
    // The hidden base field appears under its qualified name. The two empty cells are the plain
    // name and the description, which this test class does not have; they must still be there, or
    // the later cells would move into the wrong columns.
    EXPECT_NE(page.find("| `Test_Base.Speed` |   |   | integer | 0 to 4294967295 | `50` | Test_Base | 2 |\n"),
              std::string::npos)
        << page;
}

// Goes through the registered classes of one family and looks for a heading for each, so a newly
// registered class is covered without a change here.
template <class Root>
void ExpectEveryClassOfTheFamilyIn(const std::string& page) {
    const auto& classes = gwpack::PackableFamily<Root>::Classes();
    // Without this an empty registry would pass, as the loop would check nothing. The assertion
    // leaves only this helper, and the calling test goes on to the next family.
    ASSERT_FALSE(classes.empty());
    for (const auto& [name, make] : classes) {
        // The line breaks on both sides make the whole heading match, so a class whose name merely
        // begins with this one does not count.
        const std::string heading = "\n## " + gwpack::Utf8FromWide(name) + "\n";
        EXPECT_NE(page.find(heading), std::string::npos) << gwpack::Utf8FromWide(name) << " is not in the reference";
    }
}

TEST(ClassReference, NamesEveryClassThePackerCanMake) {
    const std::string page = gwpack::SceneClassReference();
    // The slide show is looked up by name, beside the three families walked below.
    EXPECT_NE(page.find("\n## DS_SlideShow_Light\n"), std::string::npos);
    ExpectEveryClassOfTheFamilyIn<DS_SlideContainer>(page);
    ExpectEveryClassOfTheFamilyIn<DS_2D_Light>(page);
    ExpectEveryClassOfTheFamilyIn<DS_ABObj_Constructor>(page);
    // Classes held by fields (timelines, cameras) are described too.
    EXPECT_NE(page.find("\n## DS_TimeLineControl\n"), std::string::npos);
    // In plain words, with the unit a description stores and the family's picture.
    EXPECT_NE(page.find("| `FadeIn` | Fade in | How long the object takes to appear. | integer, hundredths of a second |"),
              std::string::npos);
    EXPECT_NE(page.find("\n## DS_FlowConstructor\n\n**Flow** (Weather and flows): "), std::string::npos);
    EXPECT_NE(page.find("![Flow](gallery/flows.png)"), std::string::npos);
    EXPECT_NE(page.find("- Objects: Weather and flows (a slide's `Visuals` and `Sounds`): "), std::string::npos);
}

TEST(ClassReference, CommittedPageIsTheOneTheFieldListsMake) {
    // The docs folder is found as a sibling of the scenes folder, so the test does not depend on
    // the working directory to find the committed page.
    const fs::path committed = fs::path(GW_SCENES_DIR).parent_path() / "docs" / "classes.md";
    // Binary mode here and for the fresh copy below keeps line endings as they are; text mode on
    // Windows would translate them, and the comparison is byte for byte.
    std::ifstream in(committed, std::ios::binary);
    ASSERT_TRUE(in) << committed.string() << " is missing";
    const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string fresh = gwpack::SceneClassReference();
    // The fresh page is written only when the two differ, into a folder under the working
    // directory.
    if (stored != fresh) {
        fs::create_directories("test-artefacts");
        std::ofstream("test-artefacts/classes.md", std::ios::binary) << fresh;
    }
    // Comparing inside EXPECT_TRUE keeps a failure to the message below; EXPECT_EQ would print the
    // contents of both pages.
    EXPECT_TRUE(stored == fresh) << "docs/classes.md differs from the classes the packer knows: run "
                                    "\"gwpack --reference docs/classes.md\" (the fresh page is in "
                                    "test-artefacts/classes.md)";
}

}  // namespace
