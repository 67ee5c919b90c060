// Files and common resources a scene uses: read, checked, embedded, loaded by the real resource
// manager; and screen savers stamped with a document.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/ClassHeader.h"
#include "document/DocResManager.h"
#include "document/FileLink.h"
#include "document/ResourceBuffer.h"
#include "document/StreamReader.h"
#include "document/StreamWriter.h"
#include "tests/support/TestDevice.h"
#include "tools/EmbeddedFiles.h"
#include "tools/JsonFields.h"
#include "tools/PictureCheck.h"
#include "tools/ResourceModule.h"
#include "tools/SceneDocument.h"
#include "tools/ScreenSaverStamp.h"

namespace {

namespace fs = std::filesystem;
using gwpack::EmbeddedFiles;
using gwpack::EmbeddedTable;
using gwpack::Json;
using Bytes = std::vector<uint8_t>;

// common_res.dll is built beside the test programs' working directory.
const fs::path kCommonModule = fs::absolute("common_res.dll");

// Binary mode matters on Windows: a text stream would turn each 0x0A byte into 0x0D 0x0A, changing
// both the length and the content of the pictures written here.
void WriteBytes(const fs::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A resource the module does not hold comes back as an empty vector, which SetUp tests for before
// it builds files from the bytes.
Bytes CommonResource(int32_t id) {
    return gwpack::ResourceModule(kCommonModule).Bytes(L"DDS", id).value_or(Bytes{});
}

// A 24-bit BMP header stating width x height, followed by 16 bytes of pixels.
Bytes ClaimingBmp(uint32_t width, uint32_t height) {
    Bytes bmp = {'B', 'M'};
    const auto put = [&bmp](uint32_t value, int size) {
        // Lowest byte first, as BMP stores its numbers: put(20000, 4) appends 20 4E 00 00, since
        // 20000 is 0x4E20.
        for (int i = 0; i < size; ++i) bmp.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    // The stated file size is 70 bytes: 14 of file header, 40 of info header and 16 of pixels. The
    // 54 put two fields later is the offset at which the pixels begin.
    put(54 + 16, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(width, 4);
    put(height, 4);
    put(1, 2);
    put(24, 2);
    // Six zero fields of 4 bytes complete the 40-byte info header: 4 + 4 + 4 + 2 + 2 + 24 = 40.
    for (int i = 0; i < 6; ++i) put(0, 4);
    // The pixel data stays at 16 bytes whatever size the header states, so a 20000 x 100 picture
    // costs 70 bytes on disk. The expected refusal speaks of the dimensions, not of missing
    // pixels, so the size must be judged before the picture is found to be short.
    bmp.insert(bmp.end(), 16, 0x80);
    return bmp;
}

// A folder of scene files: a picture, a picture cut short, a text file, a picture whose header
// states more than the player shows.
class SceneFolder : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folders.
        folder_ = fs::temp_directory_path() / ("gwpack-" + std::to_string(GetCurrentProcessId()));
        fs::create_directories(folder_ / "media");
        glow_ = CommonResource(202);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on empty
        // pictures; TearDown still runs.
        ASSERT_FALSE(glow_.empty()) << "common_res.dll with resource 202 is needed beside the tests";
        WriteBytes(folder_ / "media" / "glow.png", glow_);
        // The first half keeps the start of the picture, so the file is still recognised as one
        // and is refused as damaged or cut short, not as an unknown format like notes.txt.
        WriteBytes(folder_ / "cut.png", Bytes(glow_.begin(), glow_.begin() + glow_.size() / 2));
        WriteBytes(folder_ / "notes.txt", Bytes{'h', 'e', 'l', 'l', 'o'});
        WriteBytes(folder_ / "huge.bmp", ClaimingBmp(20000, 100));
    }
    void TearDown() override {
        // The overload taking an error code does not throw when a file cannot be removed, so
        // cleaning up cannot turn a passed test into a failed one.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    fs::path folder_;
    Bytes glow_;
};

// Returns the message of the PackError the action throws. An action that succeeds gives
// "(accepted)", which matches no expected message, so a missing refusal shows up readably in the
// comparison. Other exception types pass through and fail the test.
std::string FailureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const gwpack::PackError& error) {
        return error.what();
    }
    return "(accepted)";
}

struct FileCase {
    const char* path;
    EmbeddedTable table;
    const char* failure;  // null when the file is embedded
};

class SceneFiles : public SceneFolder, public testing::WithParamInterface<FileCase> {};

TEST_P(SceneFiles, AreEmbeddedOrRefusedWithTheirName) {
    EmbeddedFiles files(folder_, kCommonModule);
    gwpack::PackPlace place("scene.json");
    // Entering the field puts "field Picture" into the messages, which is why the expected
    // failures below begin with "scene.json: field Picture:", even for a file meant for the other
    // table.
    place.Enter("Picture");
    const FileCase& c = GetParam();
    if (!c.failure) {
        const LinkKey key = files.AddFile(c.path, c.table, place);
        const auto& table = c.table == EmbeddedTable::Pictures ? files.Pictures() : files.Files();
        // Fatal, because the at() calls below would throw on a missing key.
        ASSERT_EQ(table.count(key), 1u);
        EXPECT_EQ(table.at(key).at(0).path, key.path);
        EXPECT_EQ(table.at(key).at(0).id, 0);
        EXPECT_EQ(key.stamp, DS_FileLink3::ModificationStamp((folder_ / c.path).wstring()));
        // The equality above would also hold if both sides were zero; this bound, a moment in
        // September 2020, rules that out for files written just now.
        EXPECT_GT(key.stamp, 1600000000);  // a modification time, in seconds since 1970
    } else {
        // A refusal must come before anything is stored: both tables are still empty afterwards,
        // so no half-added entry can reach the document.
        EXPECT_EQ(FailureOf([&] { files.AddFile(c.path, c.table, place); }), c.failure);
        EXPECT_TRUE(files.Pictures().empty());
        EXPECT_TRUE(files.Files().empty());
    }
}

// notes.txt appears twice to show that the picture check depends on the table: as a plain file it
// is embedded, as a picture it is refused.
INSTANTIATE_TEST_SUITE_P(
    EmbeddedFiles, SceneFiles,
    testing::Values(FileCase{"media/glow.png", EmbeddedTable::Pictures, nullptr},
                    FileCase{"notes.txt", EmbeddedTable::Files, nullptr},
                    FileCase{"notes.txt", EmbeddedTable::Pictures,
                             "scene.json: field Picture: picture \"notes.txt\" cannot be used: it is not a "
                             "picture this program reads (JPEG, PNG, BMP, GIF, TIFF or DDS expected)"},
                    FileCase{"cut.png", EmbeddedTable::Pictures,
                             "scene.json: field Picture: picture \"cut.png\" cannot be used: it is damaged or cut "
                             "short (JPEG, PNG, BMP, GIF, TIFF or DDS expected)"},
                    FileCase{"huge.bmp", EmbeddedTable::Pictures,
                             "scene.json: field Picture: picture \"huge.bmp\" cannot be used: it is 20000 x 100 "
                             "pixels; pictures up to 16384 x 16384 can be read"},
                    FileCase{"media/missing.png", EmbeddedTable::Pictures,
                             "scene.json: field Picture: file \"media/missing.png\" not found"},
                    FileCase{"", EmbeddedTable::Files, "scene.json: field Picture: a file path is empty"}));

TEST_F(SceneFolder, StoredPathsUseWindowsSeparatorsAndRepeatsShareOneEntry) {
    EmbeddedFiles files(folder_, kCommonModule);
    gwpack::PackPlace place("scene.json");
    const LinkKey first = files.AddFile("media/glow.png", EmbeddedTable::Pictures, place);
    const LinkKey again = files.AddFile("media/glow.png", EmbeddedTable::Pictures, place);
    EXPECT_EQ(first.path, L"media\\glow.png");
    EXPECT_EQ(first, again);
    EXPECT_EQ(files.Pictures().size(), 1u);
    // No field was entered on this place, so the message goes straight from the file name to the
    // fault. The same path was accepted as a picture above; asking for it in the other table is
    // what is refused.
    EXPECT_EQ(FailureOf([&] { files.AddFile("media/glow.png", EmbeddedTable::Files, place); }),
              "scene.json: file \"media/glow.png\" is used both as a picture and as another kind of file");
}

struct ModuleCase {
    const wchar_t* module;
    int64_t id;
    const char* failure;
};

class ModuleResources : public SceneFolder, public testing::WithParamInterface<ModuleCase> {};

TEST_P(ModuleResources, AreCopiedFromTheModuleByModuleAndId) {
    EmbeddedFiles files(folder_, kCommonModule);
    gwpack::PackPlace place("scene.json");
    const ModuleCase& c = GetParam();
    // For a module resource the second part of the key is the resource id; for a file the same
    // part holds the modification stamp.
    const LinkKey key{c.module, c.id};
    if (!c.failure) {
        files.AddModuleResource(key, EmbeddedTable::Pictures, L"DDS", place);
        const ResourceRecord& record = files.Pictures().at(key).at(0);
        EXPECT_EQ(record.id, c.id);
        // A module record fills in module and id and leaves the path empty, whereas a file record
        // carries its path and the id 0. The module name keeps the spelling of the key, so
        // COMMON_RES.DLL stays in capitals.
        EXPECT_EQ(record.module, c.module);
        EXPECT_TRUE(record.path.empty());
        const auto picture = gwpack::ReadablePicture(Bytes(record.data.get(), record.data.get() + record.size));
        ASSERT_TRUE(picture);
        EXPECT_GT(picture->width, 0u);
    } else {
        EXPECT_EQ(FailureOf([&] { files.AddModuleResource(key, EmbeddedTable::Pictures, L"DDS", place); }),
                  c.failure);
        EXPECT_TRUE(files.Pictures().empty());
    }
}

// Integer resource ids on Windows have 16 bits. Cut down to that width, 70000 would become 70000 -
// 65536 = 4464 and name another resource, so it gets a range message of its own, while 999 is in
// range and merely absent.
INSTANTIATE_TEST_SUITE_P(
    EmbeddedFiles, ModuleResources,
    testing::Values(ModuleCase{L"common_res.dll", 5, nullptr}, ModuleCase{L"common_res.dll", 40, nullptr},
                    ModuleCase{L"COMMON_RES.DLL", 6, nullptr},
                    ModuleCase{L"common_res.dll", 999, "scene.json: common_res.dll resource 999 does not exist"},
                    ModuleCase{L"common_res.dll", 70000,
                               "scene.json: common_res.dll resource 70000: resource ids run from 1 to 65535"}));

TEST_F(SceneFolder, AModuleThatCannotBeFoundIsNamed) {
    EmbeddedFiles files(folder_, kCommonModule);
    gwpack::PackPlace place("scene.json");
    const std::string failure =
        FailureOf([&] { files.AddModuleResource(LinkKey{L"nowhere.dll", 5}, EmbeddedTable::Pictures, L"DDS", place); });
    // rfind with position 0 tests whether the text starts with the prefix. The rest of the message
    // lists where the module was looked for, which differs between machines.
    EXPECT_EQ(failure.rfind("scene.json: resource module \"nowhere.dll\" not found (looked for ", 0), 0u) << failure;
}

// The tables as the player's resource manager reads them, on a real device.
TEST_F(SceneFolder, TheResourceManagerMakesTexturesOfWhatWasEmbedded) {
    EmbeddedFiles files(folder_, kCommonModule);
    gwpack::PackPlace place("scene.json");
    const LinkKey picture = files.AddFile("media/glow.png", EmbeddedTable::Pictures, place);
    const LinkKey text = files.AddFile("notes.txt", EmbeddedTable::Files, place);
    const LinkKey glyphs{L"common_res.dll", 40};
    files.AddModuleResource(glyphs, EmbeddedTable::Pictures, L"DDS", place);

    DS_IOF_W writer;
    files.Write(writer);
    const Bytes bytes = writer.TakeBytes();

    gwtest::TestDevice device;
    ASSERT_TRUE(device.ok());
    DS_DocResManager manager(device.device());
    ResourceBuffer buffer(bytes.data(), bytes.size());
    DS_IOF_R<ResourceBuffer> stream(buffer);
    // The header must be read first: it moves the stream to the start of the body and supplies the
    // version ReadBody needs.
    const ClassHeader header = ReadClassHeader(stream);
    EXPECT_EQ(header.name, L"DS_DocResManager");
    EXPECT_EQ(header.version, 3);
    manager.ReadBody(stream, header.version);
    // Nothing may be left over: unread bytes would mean that Write and ReadBody disagree about the
    // layout, and whatever followed in a document would be read from the wrong place.
    EXPECT_EQ(stream.Remaining(), 0u);

    const TextureSet& glow = manager.TextureSetFor(picture);
    ASSERT_EQ(glow.frames.size(), 1u);
    EXPECT_NE(glow.frames[0], nullptr);
    EXPECT_EQ(glow.width, 64u);
    EXPECT_EQ(glow.height, 64u);
    const TextureSet& strip = manager.TextureSetFor(glyphs);
    EXPECT_EQ(strip.width, 32u);
    EXPECT_EQ(strip.height, 1024u);
    const ResourceRecord* notes = manager.RecordFor(text);
    ASSERT_NE(notes, nullptr);
    // The record's bytes carry no terminating zero, so the string is built from the pointer and
    // the size.
    EXPECT_EQ(std::string(notes->data.get(), notes->data.get() + notes->size), "hello");
}

// A class holding links the way scene objects do, with a module default.
class Linked {
public:
    static constexpr const wchar_t* kClassName = L"Test_Linked";
    static constexpr int32_t kCurrentVersion = 1;
    // A description that leaves Picture out keeps this default, and resource 5 is still embedded:
    // the "{}" case expects one entry in the picture table.
    DS_ImageFileLink picture{L"common_res.dll", 5};
    DS_ImageFileLink overlay;
    DS_FileLink3 sound;
    template <class V>
    void Fields(V& v) {
        v(L"Picture", picture);
        v(L"Overlay", overlay);
        v(L"Sound", sound);
    }
};

struct LinkCase {
    const char* json;
    LinkKey picture;
    size_t pictures;  // entries of the picture table
    const char* failure;
};

class LinkFields : public SceneFolder, public testing::WithParamInterface<LinkCase> {};

TEST_P(LinkFields, NameFilesAndCommonResourcesAndEmbedThem) {
    EmbeddedFiles files(folder_, kCommonModule);
    // The context holds a pointer to files, so files must outlive it. Through it ApplySection
    // embeds what a link names while it sets the link.
    gwpack::PackContext context{gwpack::PackPlace("scene.json"), &files};
    Linked linked;
    const LinkCase& c = GetParam();
    if (c.failure) {
        EXPECT_EQ(FailureOf([&] { gwpack::ApplySection(Json::parse(c.json), linked, context); }), c.failure);
        return;
    }
    gwpack::ApplySection(Json::parse(c.json), linked, context);
    EXPECT_EQ(linked.picture.Key(), c.picture);
    EXPECT_EQ(files.Pictures().size(), c.pictures);
    // An empty path means a resource of the player program itself, as {"Program": 2} gives. The
    // player already has it, so the key is set but nothing is copied into the table.
    EXPECT_EQ(files.Pictures().count(c.picture), c.picture.path.empty() ? 0u : 1u);
    EXPECT_TRUE(linked.overlay.Path().empty()) << "an empty link names the player's own resource 0";
}

INSTANTIATE_TEST_SUITE_P(
    EmbeddedFiles, LinkFields,
    testing::Values(
        LinkCase{"{}", LinkKey{L"common_res.dll", 5}, 1, nullptr},
        LinkCase{R"({"Picture": {"Common": 202}})", LinkKey{L"common_res.dll", 202}, 1, nullptr},
        LinkCase{R"({"Picture": {"Module": "Common_Res.DLL", "Id": 6}})", LinkKey{L"Common_Res.DLL", 6}, 1, nullptr},
        LinkCase{R"({"Picture": {"Program": 2}})", LinkKey{L"", 2}, 0, nullptr},
        LinkCase{R"({"Picture": "notes.txt"})", {}, 0,
                 "scene.json: field Picture: picture \"notes.txt\" cannot be used: it is not a picture this program "
                 "reads (JPEG, PNG, BMP, GIF, TIFF or DDS expected)"},
        LinkCase{R"({"Picture": {"Common": 999}})", {}, 0,
                 "scene.json: field Picture: common_res.dll resource 999 does not exist"},
        LinkCase{R"({"Picture": {"Module": "pictures.zip", "Id": 3}})", {}, 0,
                 "scene.json: field Picture: expects \"Module\": a file name ending in .dll, and \"Id\""},
        LinkCase{R"({"Picture": {"Common": 5, "Program": 2}})", {}, 0,
                 "scene.json: field Picture: expects exactly one of {\"Common\": id}, {\"Module\": name, \"Id\": "
                 "id}, {\"Program\": id}"},
        LinkCase{R"({"Sound": 12})", {}, 0,
                 "scene.json: field Sound: expects a file path or {\"Common\": id}, not number"}));

TEST_F(SceneFolder, FileLinksKeepThePathAndModificationTime) {
    EmbeddedFiles files(folder_, kCommonModule);
    gwpack::PackContext context{gwpack::PackPlace("scene.json"), &files};
    Linked linked;
    gwpack::ApplySection(Json::parse(R"({"Picture": "media/glow.png", "Sound": "notes.txt"})"), linked, context);
    EXPECT_EQ(linked.picture.Path(), L"media\\glow.png");
    EXPECT_EQ(linked.picture.Stamp(), DS_FileLink3::ModificationStamp((folder_ / "media" / "glow.png").wstring()));
    EXPECT_EQ(files.Pictures().count(linked.picture.Key()), 1u);
    // The type of the link decides the table: the DS_ImageFileLink went to the pictures, this
    // DS_FileLink3 to the other files.
    EXPECT_EQ(files.Files().count(linked.sound.Key()), 1u);
}

TEST_F(SceneFolder, AStampedScreenSaverCarriesExactlyTheNewDocument) {
    const fs::path player = folder_ / "player.dll";
    const fs::path saver = folder_ / "Mine.scr";
    // The common module serves as the player: it has resources to preserve and, as the last check
    // shows, no document of its own.
    fs::copy_file(kCommonModule, player);
    const Bytes first{1, 2, 3, 4, 5};
    const Bytes second(100000, 7);
    gwpack::StampScreenSaver(player, saver, first);
    EXPECT_EQ(gwpack::ReadDocumentResource(saver), first);
    // Source and target are the same file here, and the document grows from 5 to 100000 bytes.
    // Reading back exactly the second one shows that it replaced the first.
    gwpack::StampScreenSaver(saver, saver, second);
    EXPECT_EQ(gwpack::ReadDocumentResource(saver), second);
    EXPECT_EQ(gwpack::ResourceModule(saver).Bytes(L"DDS", 40), gwpack::ResourceModule(player).Bytes(L"DDS", 40))
        << "the player's other resources stay";
    EXPECT_TRUE(gwpack::ReadDocumentResource(player).empty()) << "the player itself is not changed";
}

TEST_F(SceneFolder, NothingIsWrittenWhenStampingFails) {
    const fs::path saver = folder_ / "Mine.scr";
    const std::string failure = FailureOf([&] { gwpack::StampScreenSaver(folder_ / "notes.txt", saver, Bytes{1}); });
    EXPECT_NE(failure.find("not a Windows program"), std::string::npos) << failure;
    EXPECT_FALSE(fs::exists(saver));
    // The target's name with ".partial" added must not be left behind either.
    EXPECT_FALSE(fs::exists(folder_ / "Mine.scr.partial"));
}

TEST_F(SceneFolder, SyntaxErrorsNameTheLineAndColumn) {
    // The second line is a space, "a" in quotes, a colon, a space and a comma. The comma, where a
    // value should stand, is its 7th character, hence 2:7 below.
    WriteBytes(folder_ / "bad.json", Bytes{'{', '\n', ' ', '"', 'a', '"', ':', ' ', ',', '\n', '}'});
    const std::string failure = FailureOf([&] { gwpack::ParseSceneFile(folder_ / "bad.json"); });
    EXPECT_NE(failure.find("bad.json:2:7: not valid JSON"), std::string::npos) << failure;
}

TEST_F(SceneFolder, WholeFilesReplaceTheirTarget) {
    const fs::path target = folder_ / "scene.dds";
    gwpack::WriteFileWhole(target, Bytes{9, 8, 7});
    // The second content is shorter on purpose: written over the first without cutting it, the
    // file would read 1, 8, 7.
    gwpack::WriteFileWhole(target, Bytes{1});
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), Bytes{1});
    EXPECT_FALSE(fs::exists(folder_ / "scene.dds.partial"));
}

}  // namespace
