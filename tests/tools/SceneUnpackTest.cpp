// Unpacking and inspecting stored documents: hostile stored names stay inside the output folder,
// damaged documents end with a message naming their offset (and nothing written), stored tables
// written by hand come back byte for byte, older layouts are named, and --inspect shows exactly
// the fields a description changed.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "document/StreamWriter.h"
#include "scene/SlideShow.h"
#include "tests/support/DocumentDamage.h"
#include "tools/DocumentInput.h"
#include "tools/EveryClassScene.h"
#include "tools/JsonDescription.h"
#include "tools/ResourceModule.h"
#include "tools/SceneClasses.h"
#include "tools/SceneDocument.h"
#include "tools/SceneSurvey.h"
#include "tools/SceneUnpack.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using gwpack::Json;

const fs::path kCommonModule = fs::absolute("common_res.dll");

Bytes FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::set<fs::path> EverythingUnder(const fs::path& folder) {
    std::set<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) found.insert(entry.path());
    return found;
}

// The stored string form: marker, one length byte, UTF-16 units.
void PutString(Bytes& bytes, const std::wstring& text) {
    bytes.insert(bytes.end(), {0xFF, 0xFE, 0xFF, static_cast<uint8_t>(text.size())});
    for (wchar_t c : text) bytes.insert(bytes.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
}
template <class T>
void Put(Bytes& bytes, T value) {
    const auto* raw = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + sizeof value);
}

size_t Find(const Bytes& bytes, const Bytes& needle) {
    return static_cast<size_t>(std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) - bytes.begin());
}

size_t HeaderOffset(const Bytes& bytes, const std::wstring& name) {
    Bytes needle;
    PutString(needle, name);
    return Find(bytes, needle);
}

class Unpack : public testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("gwpack-unpack-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "scene" / "media");
        picture_ = gwpack::ResourceModule(kCommonModule).Bytes(L"DDS", 202).value_or(Bytes{});
        other_ = gwpack::ResourceModule(kCommonModule).Bytes(L"DDS", 201).value_or(Bytes{});
        ASSERT_FALSE(picture_.empty());
        ASSERT_FALSE(other_.empty());
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    Bytes Pack(const Json& description, const fs::path& folder) const {
        return gwpack::PackDocument<DS_SlideShow_Light>(
            description, {.fileLabel = "scene.json", .sceneFolder = folder, .commonModule = kCommonModule});
    }

    // A one-slide scene whose layer and flows show the given media files.
    static Json SceneShowing(const std::vector<std::string>& files) {
        Json visuals = Json::array();
        for (const std::string& file : files) visuals.push_back(Json{{"Class", "DS_FlowConstructor"}, {"Picture", file}});
        return Json{{"Slides", Json::array({Json{{"Name", "One"},
                                                 {"Layer", Json{{"Class", "DS_2D_Light"}, {"Picture", files.front()}}},
                                                 {"Visuals", visuals}}})}};
    }

    fs::path root_;
    Bytes picture_;
    Bytes other_;
};

// Stored names that must never become paths as they stand, each with the name it gets.
TEST_F(Unpack, HostileStoredNamesBecomeSafeFilesInsideTheOutputFolder) {
    struct Case {
        std::wstring stored;
        std::wstring safe;
    };
    const Case cases[] = {
        {L"..\\..\\evil.png", L"evil.png"},
        {L"C:\\Windows\\x.png", L"x.png"},
        {L"CON", L"_CON.png"},
        {L"a.png", L"a.png"},
        {L"A.PNG", L"A-2.PNG"},  // the same file as a.png on Windows
        {L"\\\\server\\share\\unc.png", L"unc.png"},
        {L"/rooted/r.png", L"r.png"},
        {L"d:drive.png", L"drive.png"},
        {L"bell\x07tab\t.png", L"bell_tab_.png"},
        {L"nul.txt", L"_nul.txt"},
        {L"com1.png", L"_com1.png"},
        {L"LPT9", L"_LPT9.png"},
        {L"dots...", L"dots.png"},
        {L"..", L"file.png"},
        {L"stream.png:hidden", L"hidden.png"},
        {L"a\\", L"file-2.png"},  // as ".." did
    };
    // Each stored name on a file of its own (two different files under "a.png", one per stamp).
    Json files = Json::array();
    std::vector<std::string> written;
    int64_t stamp = 100;
    for (const Case& c : cases) {
        const std::string name = "media/f" + std::to_string(stamp) + ".png";
        WriteBytes(root_ / "scene" / name, stamp % 2 ? picture_ : other_);
        files.push_back(Json{{"Table", "Pictures"}, {"Path", gwpack::Utf8FromWide(c.stored)}, {"Stamp", stamp},
                             {"File", name}});
        written.push_back(name);
        ++stamp;
    }
    // Two different files both named a.png.
    WriteBytes(root_ / "scene" / "media" / "second.png", other_);
    files.push_back(Json{{"Table", "Pictures"}, {"Path", "a.png"}, {"Stamp", 1}, {"File", "media/second.png"}});
    written.push_back("media/second.png");
    Json description = SceneShowing(written);
    description["Document"] = Json{{"Files", files}};
    const Bytes document = Pack(description, root_ / "scene");
    const fs::path input = root_ / "hostile.dds";
    WriteBytes(input, document);

    const std::set<fs::path> before = EverythingUnder(root_);
    const fs::path outdir = root_ / "out" / "deep";
    const gwpack::UnpackedScene unpacked = gwpack::UnpackToFolder(input, outdir, false);
    for (const fs::path& path : EverythingUnder(root_)) {
        if (before.count(path)) continue;
        const std::wstring text = path.wstring();
        EXPECT_TRUE(text.rfind((root_ / "out").wstring(), 0) == 0) << "written outside: " << path.string();
    }
    std::set<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(outdir / "media")) names.insert(entry.path().filename().wstring());
    // Beside them, the common pictures the scene's defaults name.
    EXPECT_GE(names.size(), std::size(cases) + 1);

    // The description says what each stored name became, and the files hold the stored bytes.
    const Json scene = gwpack::ParseSceneFile(outdir / "scene.json");
    std::map<std::pair<std::string, int64_t>, std::string> became;
    for (const Json& file : scene["Document"]["Files"]) {
        became[std::make_pair(file["Path"].get<std::string>(), file["Stamp"].get<int64_t>())] = file["File"].get<std::string>();
    }
    stamp = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(gwpack::Utf8FromWide(c.stored));
        const std::string file = became[std::make_pair(gwpack::Utf8FromWide(c.stored), stamp)];
        EXPECT_EQ(file, "media/" + gwpack::Utf8FromWide(c.safe));
        EXPECT_TRUE(names.count(c.safe));
        EXPECT_EQ(FileBytes(outdir / file), stamp % 2 ? picture_ : other_);
        ++stamp;
    }
    EXPECT_EQ(became[std::make_pair(std::string("a.png"), int64_t{1})], "media/a-3.png");
    EXPECT_EQ(FileBytes(outdir / "media" / "a-3.png"), other_);
    // The stored names survive the round trip.
    EXPECT_TRUE(Pack(scene, outdir) == document);
}

TEST_F(Unpack, AFolderThatIsNotEmptyIsRefusedUnlessForced) {
    WriteBytes(root_ / "scene" / "media" / "p.png", picture_);
    const fs::path input = root_ / "scene.dds";
    WriteBytes(input, Pack(SceneShowing({"media/p.png"}), root_ / "scene"));
    const fs::path outdir = root_ / "full";
    fs::create_directories(outdir);
    WriteBytes(outdir / "keep.txt", Bytes{'k'});
    try {
        gwpack::UnpackToFolder(input, outdir, false);
        ADD_FAILURE() << "a folder that is not empty was used";
    } catch (const gwpack::PackError& error) {
        EXPECT_NE(std::string(error.what()).find("--force"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(fs::exists(outdir / "scene.json"));
    gwpack::UnpackToFolder(input, outdir, true);
    EXPECT_TRUE(fs::exists(outdir / "scene.json"));
    EXPECT_TRUE(fs::exists(outdir / "media" / "p.png"));
    EXPECT_EQ(FileBytes(outdir / "keep.txt"), (Bytes{'k'}));
}

// The resource manager's tables as the player stores them, written here byte by byte: two
// frames with their delays, a sound, and an object's picture with its own name and flag.
TEST_F(Unpack, StoredTablesWrittenByHandPackBackByteForByte) {
    WriteBytes(root_ / "scene" / "media" / "p.png", picture_);
    const Bytes packed = Pack(SceneShowing({"media/p.png"}), root_ / "scene");
    const size_t manager = HeaderOffset(packed, L"DS_DocResManager");
    ASSERT_LT(manager, packed.size());
    // The scene's picture stays under the key its link names: read it back from the packed table.
    Bytes document(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(manager));
    PutString(document, L"DS_DocResManager");
    Put<int32_t>(document, 3);
    // Table A: the scene's picture, and an animated one of two frames.
    const gwpack::ReadSceneDocument read = gwpack::ReadDocumentBytes(packed);
    LinkKey sceneKey;
    for (const auto& entry : read.resources.pictures) {
        if (!IsModulePath(entry.key.path)) sceneKey = entry.key;
    }
    ASSERT_FALSE(sceneKey.path.empty());
    auto putRecord = [&](int32_t id, const std::wstring& module, const Bytes& bytes, const std::wstring& path) {
        Put<int32_t>(document, id);
        PutString(document, module);
        Put<int32_t>(document, static_cast<int32_t>(bytes.size()));
        document.insert(document.end(), bytes.begin(), bytes.end());
        PutString(document, path);
    };
    Put<int32_t>(document, 2);
    PutString(document, L"anim.gif");
    Put<int64_t>(document, 7);
    Put<int32_t>(document, 2);
    putRecord(0, L"", other_, L"frames\\one.png");
    putRecord(0, L"", picture_, L"frames\\two.png");
    PutString(document, sceneKey.path);
    Put<int64_t>(document, sceneKey.stamp);
    Put<int32_t>(document, 1);
    putRecord(0, L"", picture_, sceneKey.path);
    // Table B: the delays of the animated picture.
    Put<int32_t>(document, 1);
    PutString(document, L"anim.gif");
    Put<int64_t>(document, 7);
    Put<int32_t>(document, 2);
    Put<float>(document, 0.1f);
    Put<float>(document, 0.25f);
    // Table C: a sound.
    Put<int32_t>(document, 1);
    PutString(document, L"rain.wav");
    Put<int64_t>(document, 1234567890123);
    Put<int32_t>(document, 1);
    putRecord(0, L"", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, L"rain.wav");
    // Table D: an object's picture with a name and flag of its own.
    Put<int32_t>(document, 1);
    PutString(document, L"{0123ABCD-0000-1111-2222-333344445555}");
    PutString(document, L"n");
    Put<uint8_t>(document, 7);
    Put<int32_t>(document, static_cast<int32_t>(picture_.size()));
    document.insert(document.end(), picture_.begin(), picture_.end());
    PutString(document, L"mask.png");

    const fs::path input = root_ / "tables.dds";
    WriteBytes(input, document);
    const fs::path outdir = root_ / "tables";
    gwpack::UnpackToFolder(input, outdir, false);
    const Json scene = gwpack::ParseSceneFile(outdir / "scene.json");
    const Bytes repacked = Pack(scene, outdir);
    EXPECT_TRUE(repacked == document) << "sizes " << repacked.size() << " and " << document.size();
    // The frames and the object picture are files of their own.
    EXPECT_EQ(FileBytes(outdir / "media" / "one.png"), other_);
    EXPECT_EQ(FileBytes(outdir / "media" / "two.png"), picture_);
    EXPECT_EQ(FileBytes(outdir / "media" / "mask.png"), picture_);
}

// A layer stored at its first layout, which holds no fields: the description has the current
// form, the unpacking says so once per class and version, and the repacked scene reads the same.
TEST_F(Unpack, AnOlderLayoutIsUnpackedInItsCurrentFormAndSaidSo) {
    WriteBytes(root_ / "scene" / "media" / "p.png", picture_);
    const Bytes packed = Pack(SceneShowing({"media/p.png"}), root_ / "scene");
    // The layer's section runs to the slide's two empty lists and the show's empty audio list.
    const size_t layer = HeaderOffset(packed, L"DS_2D_Light");
    const size_t manager = HeaderOffset(packed, L"DS_DocResManager");
    ASSERT_LT(layer, manager);
    Bytes old(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(layer));
    PutString(old, L"DS_2D_Light");
    Put<int32_t>(old, 1);
    // No visuals: the scene's flow goes too, along with the layer's fields.
    Put<int32_t>(old, 0);
    Put<int32_t>(old, 0);
    Put<int32_t>(old, 0);
    old.insert(old.end(), packed.begin() + static_cast<std::ptrdiff_t>(manager), packed.end());

    const gwpack::UnpackedScene unpacked = gwpack::UnpackDocumentBytes(old, "old.dds");
    ASSERT_EQ(unpacked.lines.size(), 1u);
    EXPECT_NE(unpacked.lines[0].find("DS_2D_Light: stored at version 1"), std::string::npos) << unpacked.lines[0];
    EXPECT_NE(unpacked.lines[0].find("current form, version 3"), std::string::npos) << unpacked.lines[0];
    const Json& layerJson = unpacked.description["Slides"][0]["Layer"];
    EXPECT_TRUE(layerJson.contains("Camera"));
    const fs::path folder = root_ / "old";
    unpacked.media.WriteInto(folder);
    const Bytes repacked = Pack(unpacked.description, folder);
    // Packed again, it is a current document: read back, it describes the same scene.
    const gwpack::UnpackedScene again = gwpack::UnpackDocumentBytes(repacked, "again.dds");
    EXPECT_TRUE(again.lines.empty());
    EXPECT_EQ(again.description["Slides"], unpacked.description["Slides"]);
}

// The player's hostile set (every cut, seeded damaged copies) through --unpack and --inspect:
// a description that packs, or a message with an offset inside the document, and never a file
// written when the input cannot be read.
TEST_F(Unpack, TruncatedAndDamagedDocumentsEndWithTheirOffsetOrAValidDescription) {
    const Bytes document = Pack(gwpack::EveryClassDescription(), root_ / "scene");
    const size_t manager = HeaderOffset(document, L"DS_DocResManager");
    ASSERT_LT(manager, document.size());
    // Every cut in the full run (GW_RELIABILITY_FULL=1); else every cut of the header and the
    // first sections, then every 37th through the objects and every 4099th through the files.
    const char* full = std::getenv("GW_RELIABILITY_FULL");
    const bool everyCut = full && *full && std::strcmp(full, "0") != 0;
    int cuts = 0;
    for (size_t length = 0; length < document.size();
         length += everyCut || length < 256 ? 1 : length < manager + 64 ? 37 : 4099) {
        const Bytes cut(document.begin(), document.begin() + static_cast<std::ptrdiff_t>(length));
        try {
            gwpack::UnpackDocumentBytes(cut, "cut.dds");
            ADD_FAILURE() << "the cut at " << length << " was read whole";
        } catch (const gwpack::DocumentReadError& error) {
            EXPECT_LE(error.Offset(), length) << error.what();
            EXPECT_NE(std::string(error.what()).find("byte offset"), std::string::npos) << error.what();
        }
        const gwpack::InspectReport report = gwpack::InspectDocumentBytes(cut, "cut.dds");
        EXPECT_FALSE(report.readable);
        EXPECT_EQ(report.problems, 1u);
        ++cuts;
    }
    std::mt19937 random(20270104);
    int described = 0;
    int refused = 0;
    for (int n = 0; n < 600; ++n) {
        const Bytes variant = gwtest::DamagedCopy(document, n, random);
        const gwpack::InspectReport report = gwpack::InspectDocumentBytes(variant, "damaged.dds");
        try {
            gwpack::UnpackedScene unpacked = gwpack::UnpackDocumentBytes(variant, "damaged.dds");
            EXPECT_TRUE(report.readable);
            ++described;
            // Every so many: the description is one the packer takes.
            if (described % 8 == 1) {
                const fs::path folder = root_ / ("damaged-" + std::to_string(n));
                unpacked.media.WriteInto(folder);
                EXPECT_NO_THROW(Pack(unpacked.description, folder)) << "variant " << n;
            }
        } catch (const gwpack::DocumentReadError& error) {
            EXPECT_FALSE(report.readable);
            EXPECT_LE(error.Offset(), variant.size()) << error.what();
            ++refused;
        }
    }
    std::printf("%d cuts; 600 damaged copies: %d described, %d refused\n", cuts, described, refused);
    EXPECT_GT(described, 30);
    EXPECT_GT(refused, 30);
    // Through the files: an input that cannot be read leaves no folder behind.
    const fs::path input = root_ / "cut.dds";
    WriteBytes(input, Bytes(document.begin(), document.begin() + static_cast<std::ptrdiff_t>(manager + 10)));
    EXPECT_THROW(gwpack::UnpackToFolder(input, root_ / "never", false), gwpack::DocumentReadError);
    EXPECT_FALSE(fs::exists(root_ / "never"));
    WriteBytes(input, Bytes{'M', 'Z', 0, 0});
    EXPECT_THROW(gwpack::UnpackToFolder(input, root_ / "never", false), gwpack::DocumentReadError);
    EXPECT_FALSE(fs::exists(root_ / "never"));
}

TEST_F(Unpack, AnUnknownClassIsNamedWithItsOffset) {
    WriteBytes(root_ / "scene" / "media" / "p.png", picture_);
    Bytes document = Pack(SceneShowing({"media/p.png"}), root_ / "scene");
    const size_t flow = HeaderOffset(document, L"DS_FlowConstructor");
    ASSERT_LT(flow, document.size());
    document[flow + 4] = 'X';  // "XS_FlowConstructor"
    try {
        gwpack::UnpackDocumentBytes(document, "unknown.dds");
        ADD_FAILURE() << "read whole";
    } catch (const gwpack::DocumentReadError& error) {
        EXPECT_EQ(error.Offset(), flow);
        EXPECT_NE(std::string(error.what()).find("unknown class \"XS_FlowConstructor\" at byte offset " +
                                                 std::to_string(flow)),
                  std::string::npos)
            << error.what();
    }
}

// Every field --inspect shows for the default scene is one its description writes, with the
// value written, and every field the description writes that it does not show holds the class's
// default.
TEST(Inspect, TheDefaultSceneShowsExactlyTheFieldsItsDescriptionChanges) {
    const fs::path scenes = GW_SCENES_DIR;
    const Json description = gwpack::ParseSceneFile(scenes / "default.json");
    const Bytes document =
        gwpack::PackDocument<DS_SlideShow_Light>(
            description, {.fileLabel = "default.json", .sceneFolder = scenes, .commonModule = kCommonModule});
    const gwpack::InspectReport report = gwpack::InspectDocumentBytes(document, "default.dds");
    ASSERT_TRUE(report.readable);
    EXPECT_EQ(report.problems, 0u) << report.text;
    const Json& slides = report.json["Slides"];
    ASSERT_EQ(slides.size(), description["Slides"].size());

    gwpack::StoredResources none;
    struct Discard final : gwpack::DescriptionMedia {
        std::string Store(const gwpack::MediaItem&) override { return ""; }
    } media;
    gwpack::DescriptionContext context(none, media);
    // Compares one object's shown fields with the description's, recursing into sections.
    std::function<void(const Json&, const Json&, const Json&, const std::string&)> check =
        [&](const Json& shown, const Json& written, const Json& defaults, const std::string& place) {
            for (auto item = shown.begin(); item != shown.end(); ++item) {
                const std::string at = place + "." + item.key();
                ASSERT_TRUE(written.contains(item.key())) << "shown but not written: " << at;
                if (item.value().is_object() && written[item.key()].is_object() && !item.value().contains("Common")) {
                    check(item.value(), written[item.key()], defaults.value(item.key(), Json::object()), at);
                } else {
                    EXPECT_EQ(item.value(), written[item.key()]) << at;
                }
            }
            for (auto item = written.begin(); item != written.end(); ++item) {
                if (item.key() == "Class" || shown.contains(item.key())) continue;
                const std::string at = place + "." + item.key();
                if (item.value().is_object() && defaults.contains(item.key()) && !item.value().contains("Common")) {
                    check(Json::object(), item.value(), defaults[item.key()], at);
                } else {
                    EXPECT_EQ(defaults.value(item.key(), Json()), item.value()) << "written, not shown, not the default: " << at;
                }
            }
        };
    const Json slideDefault = gwpack::DescribeDefaultObject<DS_SlideContainer>(L"DS_SlideContainer", context);
    for (size_t i = 0; i < slides.size(); ++i) {
        const Json& written = description["Slides"][i];
        const std::string place = "slide " + std::to_string(i + 1);
        Json own = written;
        for (const char* part : {"Layer", "Visuals", "Sounds"}) own.erase(part);
        check(slides[i]["Fields"], own, slideDefault, place);
        const Json& layer = written["Layer"];
        check(slides[i]["Layer"]["Fields"], layer,
              gwpack::DescribeDefaultObject<DS_2D_Light>(gwpack::WideFromUtf8(layer["Class"].get<std::string>()), context),
              place + " layer");
        // Objects are shown in drawing order, the last of the list first.
        const Json visuals = written.value("Visuals", Json::array());
        ASSERT_EQ(slides[i]["Objects"].size(), visuals.size());
        for (size_t k = 0; k < visuals.size(); ++k) {
            const Json& shown = slides[i]["Objects"][visuals.size() - 1 - k];
            EXPECT_EQ(shown["Index"], k);
            check(shown["Fields"], visuals[k],
                  gwpack::DescribeDefaultObject<DS_ABObj_Constructor>(
                      gwpack::WideFromUtf8(visuals[k]["Class"].get<std::string>()), context),
                  place + " Visuals[" + std::to_string(k) + "]");
        }
    }
    // Its files: kinds, sizes and picture sizes.
    bool sawPicture = false, sawSound = false;
    for (const Json& file : report.json["Files"]) {
        if (file["Kind"] == "picture") {
            sawPicture = true;
            EXPECT_GT(file["Picture"]["Width"].get<int>(), 0) << file.dump();
        }
        if (file.contains("Sound")) {
            sawSound = true;
            EXPECT_EQ(file["Sound"]["Format"], "PCM");
        }
    }
    EXPECT_TRUE(sawPicture);
    EXPECT_TRUE(sawSound);
}

TEST(Inspect, MissingFilesAndPicturesThatDoNotDecodeAreProblemsWithTheirOffsets) {
    const fs::path folder = fs::temp_directory_path() / ("gwpack-inspect-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(folder / "media");
    WriteBytes(folder / "media" / "broken.png", Bytes{0x89, 'P', 'N', 'G', 1, 2, 3});
    const Json description = Json::parse(R"({
        "Slides": [{"Layer": {"Class": "DS_2D_Light", "Picture": {"Path": "gone.png", "Stamp": 9}},
                    "Visuals": [{"Class": "DS_FlowConstructor", "Picture": "media/broken.png"}]}],
        "Document": {"Files": [{"Table": "Pictures", "Path": "media\\broken.png", "Stamp": 3,
                                "File": "media/broken.png"}]}})");
    const Bytes document =
        gwpack::PackDocument<DS_SlideShow_Light>(
            description, {.fileLabel = "scene.json", .sceneFolder = folder, .commonModule = kCommonModule});
    fs::remove_all(folder);
    const gwpack::InspectReport report = gwpack::InspectDocumentBytes(document, "problems.dds");
    ASSERT_TRUE(report.readable);
    std::string problems;
    for (const Json& problem : report.json["Problems"]) problems += problem.dump() + "\n";
    Bytes gone;
    PutString(gone, L"gone.png");
    EXPECT_NE(problems.find("\"Offset\":" + std::to_string(Find(document, gone))), std::string::npos) << problems;
    EXPECT_NE(problems.find("gone.png"), std::string::npos) << problems;
    EXPECT_NE(problems.find("does not decode"), std::string::npos) << problems;
    EXPECT_NE(report.text.find("gone.png"), std::string::npos);
}

TEST(SafeMediaNames, NamesThatDifferOnlyInCaseOrByTheirFolderGetNumbers) {
    gwpack::SafeMediaNames names;
    const Bytes png = {0x89, 'P', 'N', 'G'};
    EXPECT_EQ(names.Claim(L"x\\pic.png", png.data(), png.size()), L"pic.png");
    EXPECT_EQ(names.Claim(L"y\\PIC.png", png.data(), png.size()), L"PIC-2.png");
    EXPECT_EQ(names.Claim(L"pic-2.png", png.data(), png.size()), L"pic-2-2.png");
    EXPECT_EQ(names.Claim(L"common_res-40", png.data(), png.size()), L"common_res-40.png");
    EXPECT_EQ(names.Claim(L"v1.2-final", nullptr, 0), L"v1.2-final.bin");
    EXPECT_EQ(names.Claim(std::wstring(300, L'w') + L".wav", nullptr, 0), std::wstring(100, L'w') + L".wav");
}

}  // namespace
