// The description writer: documents unpacked into descriptions pack back into the same bytes,
// and descriptions unpacked from what they packed are what they said.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "document/DocResManager.h"
#include "document/DocumentLoader.h"
#include "scene/SlideShow.h"
#include "tools/DocumentInput.h"
#include "tools/EveryClassScene.h"
#include "tools/JsonDescription.h"
#include "tools/SceneClasses.h"
#include "tools/SceneDocument.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using gwpack::Json;

const fs::path kCommonModule = fs::absolute("common_res.dll");

class Description : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("gwpack-description-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    static Bytes Pack(const Json& description, const fs::path& folder) {
        return gwpack::PackDocument<DS_SlideShow_Light>(
            description, {.fileLabel = "scene.json", .sceneFolder = folder, .commonModule = kCommonModule});
    }

    // The description of a document, with its media written into `into`.
    static Json Unpack(const Bytes& document, const fs::path& into, std::vector<std::string>* notes = nullptr) {
        gwpack::ReadSceneDocument read = gwpack::ReadDocumentBytes(document);
        // Every class is stored at its current layout: nothing to say about versions.
        for (const std::string& line : gwpack::VersionLines(read)) ADD_FAILURE() << line;
        gwpack::MediaCollection media;
        gwpack::DescriptionOptions options;
        options.header = read.header;
        Json scene = gwpack::DescribeScene(*read.show, read.resources, media, options, notes);
        fs::remove_all(into);
        fs::create_directories(into);
        media.WriteInto(into);
        return scene;
    }

    // Packs the description, unpacks the document and packs the unpacked description again.
    void ExpectRoundTrip(const Json& description, const fs::path& sceneFolder) {
        const Bytes packed = Pack(description, sceneFolder);
        const fs::path unpacked = folder_ / "unpacked";
        std::vector<std::string> notes;
        const Json again = Unpack(packed, unpacked, &notes);
        EXPECT_TRUE(notes.empty()) << notes.front();
        const Bytes repacked = Pack(again, unpacked);
        ASSERT_EQ(repacked.size(), packed.size());
        EXPECT_TRUE(repacked == packed) << "first difference at byte " << FirstDifference(repacked, packed);
    }

    static size_t FirstDifference(const Bytes& a, const Bytes& b) {
        size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
        return i;
    }

    fs::path folder_;
};

std::vector<fs::path> SceneDescriptions() {
    std::vector<fs::path> scenes;
    for (const fs::path& folder : {fs::path(GW_SCENES_DIR), fs::path(GW_SCENES_DIR) / "gallery"}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".json") scenes.push_back(entry.path());
        }
    }
    return scenes;
}

TEST_F(Description, EverySceneOfTheRepositoryPacksBackIntoTheSameBytes) {
    const std::vector<fs::path> scenes = SceneDescriptions();
    ASSERT_GE(scenes.size(), 30u);
    for (const fs::path& scene : scenes) {
        SCOPED_TRACE(scene.string());
        ExpectRoundTrip(gwpack::ParseSceneFile(scene), scene.parent_path());
    }
}

// Every leaf an author writes, changed from what it was: numbers moved, switches flipped, texts
// lengthened. Integers inside arrays stay (a list's stored count leads its values), and so do
// the values the document keeps for itself and the files.
void ChangeEveryValue(Json& value, const std::string& key) {
    if (key == "Class" || key == "Document") return;
    // A timeline's intervals: a count, then four times for each (an empty list is the count 0).
    if (key == "Intervals") {
        value = Json::array({1, 0.5, 3.0, 1.0, 2.5});
        return;
    }
    if (value.is_object()) {
        if (value.contains("Common") || value.contains("Program") || value.contains("Key") || value.contains("Path") ||
            value.contains("File")) {
            return;
        }
        for (auto item = value.begin(); item != value.end(); ++item) ChangeEveryValue(item.value(), item.key());
    } else if (value.is_array()) {
        for (auto& item : value) {
            if (!item.is_number_integer()) ChangeEveryValue(item, "");
        }
    } else if (value.is_boolean()) {
        value = !value.get<bool>();
    } else if (value.is_number_float()) {
        value = gwpack::ShortestFloat(static_cast<float>(value.get<double>() * 1.5 + 0.25));
    } else if (value.is_number_unsigned()) {
        const uint64_t number = value.get<uint64_t>();
        value = number == 0 ? 1 : number - 1;
    } else if (value.is_number_integer()) {
        const int64_t number = value.get<int64_t>();
        value = number <= 0 ? number + 1 : number - 1;
    } else if (value.is_string()) {
        const std::string text = value.get<std::string>();
        if (text.rfind("media/", 0) == 0) return;
        if (text.size() == 7 && text[0] == '#') {
            value = text == "#123456" ? "#654321" : "#123456";
        } else {
            value = text + "x";
        }
    }
}

TEST_F(Description, EveryClassAtChangedValuesIsDescribedAsWrittenAndPacksBackIntoTheSameBytes) {
    // Every field of every class, as the writer states it at the defaults, then each changed.
    const Bytes defaults = Pack(gwpack::EveryClassDescription(), folder_);
    Json changed = Unpack(defaults, folder_ / "defaults");
    const Json document = changed["Document"];
    ChangeEveryValue(changed, "");
    const Bytes packed = Pack(changed, folder_ / "defaults");
    ASSERT_NE(packed, defaults);

    const Json described = Unpack(packed, folder_ / "changed");
    Json expected = changed;
    Json actual = described;
    expected.erase("Document");
    actual.erase("Document");
    std::set<std::string> differing;
    for (const Json& change : Json::diff(expected, actual)) differing.insert(change["path"].get<std::string>());
    // The clock keeps its rectangle in step with its size and centre: the one stored field that
    // follows others rather than what was written.
    for (const std::string& path : differing) {
        if (path.find("/ClockRectangle/") == std::string::npos) ADD_FAILURE() << "differs: " << path;
    }
    const Bytes repacked = Pack(described, folder_ / "changed");
    EXPECT_TRUE(repacked == packed) << "first difference at byte " << FirstDifference(repacked, packed);
}

// An editor holds the objects and the resource manager the player's loader made: described from
// them, the scene packs into the document they were read from.
TEST_F(Description, ObjectsAndAManagerLoadedInMemoryDescribeTheSameDocument) {
    const fs::path scene = fs::path(GW_SCENES_DIR) / "effects.json";
    const Bytes packed = Pack(gwpack::ParseSceneFile(scene), scene.parent_path());
    auto loaded = LoadDocument<DS_SlideShow_Light, DS_DocResManager>(packed.data(), packed.size());
    const gwpack::StoredResources resources = gwpack::StoredResources::FromManager(*loaded.resources);
    gwpack::MediaCollection media;
    const Json description = gwpack::DescribeScene(*loaded.root, resources, media);
    const fs::path folder = folder_ / "loaded";
    media.WriteInto(folder);
    const Bytes repacked = Pack(description, folder);
    EXPECT_TRUE(repacked == packed) << "first difference at byte " << FirstDifference(repacked, packed);
}

// A link to a file the tables do not carry is named as the editor's media sink says.
TEST_F(Description, ALinkToAFileNotCarriedIsNamedByTheMediaSink) {
    struct Chosen final : gwpack::DescriptionMedia {
        std::string Store(const gwpack::MediaItem&) override { return "media/stored"; }
        std::optional<std::string> UncarriedFile(const LinkKey& key) override {
            return key.path == L"C:\\pictures\\new.png" ? std::optional<std::string>("pictures/new.png") : std::nullopt;
        }
    } media;
    gwpack::StoredResources none;
    gwpack::DescriptionContext context(none, media);
    EXPECT_EQ(context.LinkJson(LinkKey{L"C:\\pictures\\new.png", 5}, gwpack::EmbeddedTable::Pictures), "pictures/new.png");
    EXPECT_EQ(context.LinkJson(LinkKey{L"other.png", 6}, gwpack::EmbeddedTable::Pictures),
              (Json{{"Path", "other.png"}, {"Stamp", 6}}));
    EXPECT_EQ(context.LinkJson(LinkKey{L"common_res.dll", 40}, gwpack::EmbeddedTable::Pictures), (Json{{"Common", 40}}));
    EXPECT_EQ(context.LinkJson(LinkKey{L"", 2}, gwpack::EmbeddedTable::Pictures), (Json{{"Program", 2}}));
}

TEST(DescriptionValues, FloatsAreWrittenAsTheShortestDecimalThatReadsBackTheSameFloat) {
    EXPECT_EQ(Json(gwpack::ShortestFloat(0.6f)).dump(), "0.6");
    EXPECT_EQ(Json(gwpack::ShortestFloat(1.0f / 3.0f)).dump(), "0.33333334");
    EXPECT_EQ(Json(gwpack::ShortestFloat(-0.0f)).dump(), "-0.0");
    EXPECT_EQ(Json(gwpack::ShortestFloat(16777216.0f)).dump(), "16777216.0");
    for (float value : {1e-38f, 3.4028235e38f, 0.1f, 123.456f, 1.17549435e-38f, 1.4e-45f}) {
        EXPECT_EQ(static_cast<float>(gwpack::ShortestFloat(value)), value) << value;
    }
}

}  // namespace
