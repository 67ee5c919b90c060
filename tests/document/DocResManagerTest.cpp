/*
 * Builds document sections field by field, has DS_DocResManager read them on a Direct3D 9 test
 * device, and checks what links then resolve to: textures, meshes, effects, fonts, render targets
 * and raw records. SectionBody states the stored layout apart from the manager's own writer, and
 * ReadManager turns those bytes into a manager. ResourceModule supplies a real module on disk for
 * links that name one. The later tests wrap a section in a whole document and follow the embedded
 * bytes from the loaded block through the records to the textures. The current device and the
 * current manager are shared settings: tests set them before loading or following a link, and put
 * them back to null afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/ClassHeader.h"
#include "document/DocResManager.h"
#include "document/DocumentLoader.h"
#include "platform/CurrentDevice.h"
#include "document/FileLink.h"
#include "document/ResourceBuffer.h"
#include "document/StreamReader.h"
#include "document/StreamWriter.h"
#include "params/FontMediaParam.h"
#include "platform/Effect.h"
#include "platform/EffectLog.h"
#include "tests/platform/PictureBytes.h"
#include "tests/support/RoundTrip.h"
#include "tests/support/TestDevice.h"

using Microsoft::WRL::ComPtr;
using gwtest::TestDevice;
using Bytes = std::vector<uint8_t>;

namespace {

// An empty byte vector leaves data at its default with size 0, so CopyOf is not asked to copy
// nothing. Pictures from files leave id and module alone; copies of module resources pass an empty
// path and give both.
ResourceRecord FileRecord(const std::wstring& path, const Bytes& bytes, int32_t id = 0,
                          const std::wstring& module = L"") {
    ResourceRecord record;
    record.path = path;
    record.id = id;
    record.module = module;
    record.size = static_cast<int32_t>(bytes.size());
    if (!bytes.empty()) {
        record.data = RecordBytes::CopyOf(bytes.data(), bytes.size());
    }
    return record;
}

// One row of table D. The GUID is kept as text so that a test can also store text that is no GUID.
struct GuidImage {
    std::wstring guid;
    std::wstring name;
    uint8_t flag;
    Bytes image;
};

// The section body in its stored form, written field by field (keys in table order).
struct SectionBody {
    // Vectors keep the rows as they were pushed and allow a key twice, which a map would not. The
    // price is that a test wanting key order must push its rows in that order or sort them.
    std::vector<std::pair<LinkKey, std::vector<ResourceRecord>>> tableA, tableC;
    std::vector<std::pair<LinkKey, std::vector<float>>> tableB;
    std::vector<GuidImage> tableD;

    // The order of the writes is the format, since a reader takes fields by position. Each table
    // is a row count followed by its rows, and a key is its path and then its 64-bit stamp. Tables
    // A and B are in every version, C from version 2 and D from version 3.
    Bytes Write(int32_t version) const {
        DS_IOF_W w;
        WriteClassHeader(w, L"DS_DocResManager", version);
        // Tables A and C have the same row layout, so one generic lambda writes both. Table B is
        // written separately because its lists hold floats instead of records.
        auto records = [&w](const auto& table) {
            w.WriteInt(static_cast<int32_t>(table.size()));
            for (const auto& [key, list] : table) {
                w.WriteString(key.path);
                w.WriteInt64(key.stamp);
                w.WriteInt(static_cast<int32_t>(list.size()));
                for (const auto& r : list) w.WriteRecord(r);
            }
        };
        records(tableA);
        w.WriteInt(static_cast<int32_t>(tableB.size()));
        for (const auto& [key, delays] : tableB) {
            w.WriteString(key.path);
            w.WriteInt64(key.stamp);
            w.WriteInt(static_cast<int32_t>(delays.size()));
            for (float d : delays) w.WriteFloat(d);
        }
        // A version 1 section ends after table B. Not even a zero count stands in for the later
        // tables, so the reader has to decide from the header's version whether to look for them.
        if (version >= 2) records(tableC);
        if (version >= 3) {
            w.WriteInt(static_cast<int32_t>(tableD.size()));
            for (const GuidImage& g : tableD) {
                w.WriteString(g.guid);
                w.WriteString(g.name);
                w.WriteByte(g.flag);
                // Every image gets the same blob name, although the tests store BMP bytes under
                // it. The round-trip test compares whole sections, so the manager has to keep this
                // name as well as the bytes.
                NamedBlob blob;
                blob.name = L"image.png";
                blob.size = static_cast<int32_t>(g.image.size());
                blob.data = RecordBytes::CopyOf(g.image.data(), g.image.size());
                w.WriteBlob(blob);
            }
        }
        return w.TakeBytes();
    }
};

// Reads a manager section (header and body) for the device, requiring every byte consumed.
std::unique_ptr<DS_DocResManager> ReadManager(const Bytes& bytes, IDirect3DDevice9* device) {
    // Callers pass a temporary vector and go on using the manager after it is gone, so nothing the
    // manager keeps may point into bytes. The header is read first because its version decides
    // which tables the body has. A damaged section leaves this function as a thrown HRESULT.
    auto manager = std::make_unique<DS_DocResManager>(device);
    ResourceBuffer buffer(bytes.data(), bytes.size());
    DS_IOF_R<ResourceBuffer> stream(buffer);
    const ClassHeader header = ReadClassHeader(stream);
    manager->ReadBody(stream, header.version);
    // EXPECT is needed here because a fatal ASSERT can stand only in a function that returns void.
    // The check also catches tables that were skipped without reading past their bytes.
    EXPECT_EQ(0u, stream.Remaining());
    return manager;
}

// GetDevice adds a reference and the ComPtr drops it on return, so the result is a borrowed
// pointer. It is good for comparing identities while the texture or the test still holds the
// device.
IDirect3DDevice9* DeviceOf(IDirect3DTexture9* texture) {
    ComPtr<IDirect3DDevice9> device;
    texture->GetDevice(device.GetAddressOf());
    return device.Get();
}

// Level 0 is the full-size image. The description starts zeroed, so a failed call shows up as a
// size of 0 instead of leftover stack contents.
D3DSURFACE_DESC DescOf(IDirect3DTexture9* texture) {
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    return desc;
}

// A copy of this test program under another name, which carries the program's own pictures and
// gets a few extra resources: a resource module the way scene documents name them.
class ResourceModule {
public:
    // The static local builds the module on the first call and later calls share it. Its
    // destructor deletes the file when the program exits, so tests may use the path at any time.
    static const std::wstring& Path() {
        static ResourceModule module;
        return module.path_;
    }
    // A link to a module carries the resource id as its stamp, so {module, kPackage} means
    // resource 300 of that module.
    static constexpr int kPackage = 300, kMesh = 301, kEffect = 302, kRaw = 303;

private:
    // The process id in the file name keeps two runs at the same time from writing one file. The
    // upper-case .DLL matters: the link test cuts off exactly these four characters to make its
    // .dll and .DLX variants.
    ResourceModule() {
        wchar_t self[MAX_PATH], temp[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        GetTempPathW(MAX_PATH, temp);
        path_ = std::wstring(temp) + L"gw_test_res_" + std::to_wstring(GetCurrentProcessId()) + L".DLL";
        CopyFileW(self, path_.c_str(), FALSE);
        // FALSE keeps the resources already in the copy. That is how {module, 5} can later find
        // one of the program's own pictures beside the resources added here.
        HANDLE update = BeginUpdateResourceW(path_.c_str(), FALSE);
        // A picture package: two delays, then two records of different sizes.
        DS_IOF_W package;
        package.WriteInt(2);
        package.WriteFloat(0.25f);
        package.WriteFloat(0.5f);
        package.WriteInt(2);
        package.WriteRecord(FileRecord(L"a.bmp", gwtest::SolidBmp(16, 8, 0xff0000)));
        package.WriteRecord(FileRecord(L"b.bmp", gwtest::SolidBmp(32, 64, 0x0000ff)));
        // The two pictures differ in size, 16 by 8 and 32 by 64, so a test can tell which frame
        // gives the set its size.
        Add(update, L"DDS", kPackage, package.Bytes());
        const std::string cube = gwtest::CubeXFile();
        Add(update, L"DDS", kMesh, Bytes(cube.begin(), cube.end()));
        const std::string effect = "float Level = 0.5;\ntechnique Main { pass { AlphaBlendEnable = FALSE; } }\n";
        // Type 10 is RT_RCDATA. The effect source is stored under it, while the package, the mesh
        // and the raw bytes go under the type name "DDS", so a lookup has to use the type that
        // fits what it wants.
        Add(update, MAKEINTRESOURCEW(10), kEffect, Bytes(effect.begin(), effect.end()));
        Add(update, L"DDS", kRaw, Bytes{1, 2, 3, 4, 5});
        // The added resources reach the file with this call; FALSE writes them, where TRUE would
        // discard them.
        EndUpdateResourceW(update, FALSE);
    }
    ~ResourceModule() { DeleteFileW(path_.c_str()); }
    static void Add(HANDLE update, const wchar_t* type, int id, const Bytes& bytes) {
        // UpdateResourceW takes a non-const pointer, hence the cast. The neutral language ties the
        // resource to no particular user language.
        UpdateResourceW(update, type, MAKEINTRESOURCEW(id), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                        const_cast<uint8_t*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    }
    std::wstring path_;
};

// No module of this name is expected to be found, so links to it must be answered from the
// document's own records or by a fallback. The expected log messages below spell the name out, so
// it cannot be changed here alone.
const wchar_t* const kAbsentModule = L"glimmerwick_absent_res.dll";

}  // namespace

// Pictures embedded in every format the documents carry become textures of the decoded size.
TEST(DocResManager, EmbeddedPicturesBecomeTexturesOfTheirDecodedSize) {
    // Declared before the manager so that it is destroyed after it: locals go in reverse order,
    // and the manager's textures have to be released while their device is still there. The other
    // tests keep the same order.
    TestDevice device;
    ASSERT_TRUE(device.ok());
    struct Case {
        const wchar_t* path;
        Bytes bytes;
        UINT width, height;
        uint32_t colour;
    } cases[] = {
        {L"C:\\pictures\\red.png", gwtest::SolidPicture(device.device(), 40, 20, 0xffff0000, D3DXIFF_PNG), 40, 20, 0xffff0000},
        {L"C:\\pictures\\green.jpg", gwtest::SolidPicture(device.device(), 24, 48, 0xff00ff00, D3DXIFF_JPG), 24, 48, 0xff00ff00},
        {L"C:\\pictures\\blue.bmp", gwtest::SolidBmp(100, 30, 0x0000ff), 100, 30, 0xff0000ff},
    };
    SectionBody body;
    for (const Case& c : cases) {
        // The PNG and JPEG bytes are encoded through the device, so an encoding that gave nothing
        // is reported here and not mistaken for a decoding fault.
        ASSERT_FALSE(c.bytes.empty());
        body.tableA.push_back({LinkKey{c.path, 1000}, {}});
        body.tableA.back().second.push_back(FileRecord(c.path, c.bytes));
    }
    // The cases are not listed in key order, so the rows are sorted with LinkKey's own comparison
    // to give the order a stored table has.
    std::sort(body.tableA.begin(), body.tableA.end(), [](auto& a, auto& b) { return a.first < b.first; });
    auto manager = ReadManager(body.Write(1), device.device());
    EXPECT_TRUE(manager->TableA().empty()) << "table A is emptied once the textures exist";
    for (const Case& c : cases) {
        TextureSet& set = manager->TextureSetFor(LinkKey{c.path, 1000});
        ASSERT_EQ(1u, set.frames.size()) << c.path;
        ASSERT_TRUE(set.frames[0]) << c.path;
        EXPECT_EQ(c.width, set.width) << c.path;
        EXPECT_EQ(c.height, set.height) << c.path;
        // The aspect is height over width: 20 / 40 gives 0.5 for the red picture and 48 / 24 gives
        // 2 for the green one.
        EXPECT_FLOAT_EQ(static_cast<float>(c.height) / c.width, set.aspect) << c.path;
        EXPECT_TRUE(set.delays.empty());
        // JPEG is lossy, so the decoded green is not exact; the tolerance of 12 allows for that
        // and still tells the three colours apart.
        EXPECT_TRUE(gwtest::ColorNear(c.colour, gwtest::TexelOf(set.frames[0].Get(), 1, 1), 12)) << c.path;
        // Table A is empty by now, yet the record must still be found: emptying the table may not
        // lose the source bytes.
        ASSERT_NE(nullptr, manager->RecordFor(LinkKey{c.path, 1000}));
    }
}

TEST(DocResManager, DelaysBelongOnlyToPicturesOfSeveralFrames) {
    TestDevice device;
    ASSERT_TRUE(device.ok());
    const LinkKey animated{L"anim.gif", 5}, still{L"still.png", 6};
    SectionBody body;
    body.tableA.push_back({animated, {}});
    body.tableA.back().second.push_back(FileRecord(L"anim.gif", gwtest::SolidBmp(8, 8, 0xff0000)));
    body.tableA.back().second.push_back(FileRecord(L"anim.gif", gwtest::SolidBmp(16, 4, 0x00ff00)));
    body.tableA.push_back({still, {}});
    body.tableA.back().second.push_back(FileRecord(L"still.png", gwtest::SolidBmp(8, 8, 0xff0000)));
    // Both links get a delays row, although the still picture has one frame. Its set must leave
    // out the 0.3 and 0.4, while table B itself keeps the row for writing.
    body.tableB.push_back({animated, {0.1f, 0.2f}});
    body.tableB.push_back({still, {0.3f, 0.4f}});
    auto manager = ReadManager(body.Write(1), device.device());
    TextureSet& frames = manager->TextureSetFor(animated);
    ASSERT_EQ(2u, frames.frames.size());
    EXPECT_EQ((std::vector<float>{0.1f, 0.2f}), frames.delays);
    EXPECT_EQ(16u, frames.width) << "the size is the last frame's";
    EXPECT_EQ(4u, frames.height);
    EXPECT_TRUE(manager->TextureSetFor(still).delays.empty());
    EXPECT_EQ(2u, manager->TableB().size()) << "table B is kept";
}

// Links of every kind resolve to the picture they designate.
TEST(DocResManager, LinksOfEachKindShowTheirPicture) {
    TestDevice device;
    ASSERT_TRUE(device.ok());
    const std::wstring module = ResourceModule::Path();
    std::wstring lowerCase = module;
    // Changes nothing but the case of the extension. Windows file names ignore case, so both
    // spellings open the same module.
    lowerCase.replace(lowerCase.size() - 4, 4, L".dll");
    SectionBody body;
    // The document's own copy of a common resource whose module is not installed.
    body.tableA.push_back({LinkKey{kAbsentModule, 40}, {}});
    // A record copied from a module has an empty path; its module name and id 40 match the link's
    // path and stamp.
    body.tableA.back().second.push_back(FileRecord(L"", gwtest::SolidBmp(20, 10, 0x00ff00), 40, kAbsentModule));
    auto manager = ReadManager(body.Write(1), device.device());

    // Three kinds of answer are told apart by size and texel. The embedded picture is 20 by 10,
    // while the default texture and the loading picture are both 512 by 512 and differ at this
    // texel in alpha alone: 0 against 0xff000000. A link that fell back to the wrong one of these
    // two would pass the size checks.
    struct Case {
        const char* what;
        LinkKey link;
        UINT width, height;
        uint32_t texel;  // at (2, 2)
    } cases[] = {
        {"absent module falls back to the embedded bytes", {kAbsentModule, 40}, 20, 10, 0xff00ff00},
        {"empty path, stamp 2: the default texture", {L"", 2}, 512, 512, 0},
        {"empty path, stamp 5: the loading picture", {L"", 5}, 512, 512, 0xff000000},
        {"upper-case .DLL is a module", {module, 5}, 512, 512, 0xff000000},
        {"lower-case .dll is a module", {lowerCase, 5}, 512, 512, 0xff000000},
        {"a file the document does not carry: the default texture", {L"C:\\missing\\x.png", 9}, 512, 512, 0},
        {".DLX is a plain file", {module.substr(0, module.size() - 4) + L".DLX", 5}, 512, 512, 0},
    };
    for (const Case& c : cases) {
        TextureSet& set = manager->TextureSetFor(c.link);
        ASSERT_EQ(1u, set.frames.size()) << c.what;
        ASSERT_TRUE(set.frames[0]) << c.what;
        EXPECT_EQ(c.width, set.width) << c.what;
        EXPECT_EQ(c.height, set.height) << c.what;
        EXPECT_TRUE(gwtest::ColorNear(c.texel, gwtest::TexelOf(set.frames[0].Get(), 2, 2), 8))
            << c.what << std::hex << " texel " << gwtest::TexelOf(set.frames[0].Get(), 2, 2);
    }
    // The default texture has its whole mip chain; a picture of a module (the program's own
    // included) has one level.
    EXPECT_GT(manager->TextureSetFor({L"C:\\missing\\x.png", 9}).frames[0]->GetLevelCount(), 1u);
    EXPECT_EQ(1u, manager->TextureSetFor({L"", 2}).frames[0]->GetLevelCount());
    EXPECT_EQ(1u, manager->TextureSetFor({module, 5}).frames[0]->GetLevelCount());
    // A plain file that is not embedded has no record, and nothing of it is written.
    EXPECT_EQ(nullptr, manager->RecordFor({L"C:\\missing\\x.png", 9}));
    // A picture read from a module does get a record, and its id is the link's stamp.
    ASSERT_NE(nullptr, manager->RecordFor({module, 5}));
    EXPECT_EQ(5, manager->RecordFor({module, 5})->id);
}

TEST(DocResManager, OneLinkOneSetAndStampsTellFilesApart) {
    TestDevice device;
    ASSERT_TRUE(device.ok());
    SectionBody body;
    for (int64_t stamp : {5, 6}) {
        body.tableA.push_back({LinkKey{L"same.bmp", stamp}, {}});
        // The two files share path, size and format and differ in colour alone, so a lookup that
        // ignored the stamp would show as the wrong colour.
        body.tableA.back().second.push_back(
            FileRecord(L"same.bmp", gwtest::SolidBmp(8, 8, stamp == 5 ? 0xff0000 : 0x0000ff)));
    }
    auto manager = ReadManager(body.Write(1), device.device());
    // The addresses are compared, not the contents: one link must lead to one TextureSet object.
    // Callers may hold on to it, so making the set for stamp 6 must not move this one, which is
    // read again below.
    TextureSet* first = &manager->TextureSetFor({L"same.bmp", 5});
    EXPECT_EQ(first, &manager->TextureSetFor({L"same.bmp", 5}));
    TextureSet* other = &manager->TextureSetFor({L"same.bmp", 6});
    EXPECT_NE(first, other);
    EXPECT_TRUE(gwtest::ColorNear(0xffff0000, gwtest::TexelOf(first->frames[0].Get(), 1, 1)));
    EXPECT_TRUE(gwtest::ColorNear(0xff0000ff, gwtest::TexelOf(other->frames[0].Get(), 1, 1)));
    // Stamp 6 is asked for before stamp 5, which shows that the result follows the order of the
    // request and not the order of the keys.
    auto sets = manager->TextureSetsFor({{L"same.bmp", 6}, {L"same.bmp", 5}});
    EXPECT_EQ((std::vector<TextureSet*>{other, first}), sets);
}

TEST(DocResManager, PackagesRecordsMeshesAndEffectsFromAModule) {
    TestDevice device;
    ASSERT_TRUE(device.ok());
    const std::wstring module = ResourceModule::Path();
    // The section has no rows at all, so whatever the links below deliver comes from the module
    // and not from the document.
    auto manager = ReadManager(SectionBody{}.Write(3), device.device());

    TextureSet& package = manager->PackageTextureSetFor({module, ResourceModule::kPackage});
    ASSERT_EQ(2u, package.frames.size());
    EXPECT_EQ((std::vector<float>{0.25f, 0.5f}), package.delays);
    EXPECT_EQ(32u, package.width);
    EXPECT_EQ(64u, package.height);
    EXPECT_TRUE(gwtest::ColorNear(0xffff0000, gwtest::TexelOf(package.frames[0].Get(), 1, 1)));
    // A missing package gives a set without frames, unlike TextureSetFor, which puts the default
    // texture in place of a missing file. Code that uses a package must therefore expect frames to
    // be empty.
    EXPECT_TRUE(manager->PackageTextureSetFor({module, 999}).frames.empty()) << "a missing package";

    const ResourceRecord* raw = manager->RecordFor({module, ResourceModule::kRaw});
    ASSERT_NE(nullptr, raw);
    ASSERT_EQ(5, raw->size);
    EXPECT_EQ(0, std::memcmp(raw->data.get(), "\1\2\3\4\5", 5));

    // The second argument is the size of one vertex in bytes: 8 vertices of 32 bytes make the
    // 256-byte buffer checked below.
    const MeshEntry& mesh = manager->MeshFor({module, ResourceModule::kMesh}, 32);
    ASSERT_FALSE(mesh.Empty());
    EXPECT_EQ(8u, mesh.vertexCount);
    EXPECT_EQ(12u, mesh.faceCount);
    // The square root of 3, about 1.732, is the distance from the centre to a corner of a cube
    // with sides of 2.
    EXPECT_NEAR(std::sqrt(3.0f), mesh.radius, 1e-4f);
    D3DVERTEXBUFFER_DESC vertexDesc;
    mesh.vertices->GetDesc(&vertexDesc);
    EXPECT_EQ(8u * 32u, vertexDesc.Size);
    // Managed buffers survive a device reset, so a mesh needs no release and restore of its own.
    EXPECT_EQ(D3DPOOL_MANAGED, vertexDesc.Pool);
    D3DINDEXBUFFER_DESC indexDesc;
    mesh.indices->GetDesc(&indexDesc);
    // Each face has three 16-bit indices, 6 bytes, so 12 faces take 72 bytes.
    EXPECT_EQ(12u * 6u, indexDesc.Size);
    EXPECT_EQ(D3DFMT_INDEX16, indexDesc.Format);

    auto effect = manager->EffectFor({module, ResourceModule::kEffect});
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect, manager->EffectFor({module, ResourceModule::kEffect})) << "made once, shared";
    // Setting the technique and the parameter by name succeeds because the source stored in the
    // module declares both, so this shows that the effect was compiled from that source.
    EXPECT_EQ(D3D_OK, effect->SetTechnique("Main"));
    EXPECT_EQ(D3D_OK, effect->SetFloat("Level", 1.0f));

    // Without a module or an embedded source there is nothing, and asking again stays safe.
    EXPECT_FALSE(manager->EffectFor({kAbsentModule, 9999}));
    EXPECT_FALSE(manager->EffectFor({kAbsentModule, 9999}));
    // A file link without a record gives an empty entry, so callers test Empty() and need not
    // handle a null.
    EXPECT_TRUE(manager->MeshFor({L"C:\\missing.x", 3}, 32).Empty());
}

TEST(DocResManager, MeshesAndEffectsFromTheDocumentsOwnRecords) {
    TestDevice device;
    ASSERT_TRUE(device.ok());
    const std::string cube = gwtest::CubeXFile();
    const std::string source = "float Level = 0;\ntechnique Main { pass { AlphaBlendEnable = FALSE; } }\n";
    SectionBody body;
    body.tableC.push_back({LinkKey{L"C:\\scene\\cube.x", 11}, {FileRecord(L"C:\\scene\\cube.x", Bytes(cube.begin(), cube.end()))}});
    body.tableC.push_back({LinkKey{kAbsentModule, 78}, {FileRecord(L"", Bytes(source.begin(), source.end()), 78, kAbsentModule)}});
    // Meshes and effects are stored in table C, and 2 is the lowest version that writes it; with
    // version 1 both rows would be dropped.
    auto manager = ReadManager(body.Write(2), device.device());
    const MeshEntry& mesh = manager->MeshFor({L"C:\\scene\\cube.x", 11}, 32);
    ASSERT_FALSE(mesh.Empty());
    EXPECT_EQ(12u, mesh.faceCount);
    EXPECT_TRUE(manager->EffectFor({kAbsentModule, 78})) << "the document's copy of a common effect";
}

// An embedded effect source the effect runtime cannot compile gives way to the program's own
// effect of the same id (its RT_RCDATA 78, the pattern brush), and the log says which; where the
// program has none, or the link is a file's, there is no effect and the log says that.
TEST(DocResManager, AnEmbeddedEffectThatDoesNotCompileGivesWayToTheProgramsOwn) {
    TestDevice device;
    ASSERT_TRUE(device.ok());
    const std::string broken = "float Level = ;\ntechnique Main { pass { AlphaBlendEnable = \n";
    const Bytes source(broken.begin(), broken.end());
    SectionBody body;
    // All three rows hold the same broken source, so the outcomes differ through their links
    // alone. {kAbsentModule, 78} has a counterpart in the program, {kAbsentModule, 9999} has none,
    // and the file's 78 is a stamp that happens to equal the program's id and must not be taken
    // for it.
    body.tableC.push_back({LinkKey{L"C:\\fx\\mine.fx", 78}, {FileRecord(L"C:\\fx\\mine.fx", source)}});
    body.tableC.push_back({LinkKey{kAbsentModule, 78}, {FileRecord(L"", source, 78, kAbsentModule)}});
    body.tableC.push_back({LinkKey{kAbsentModule, 9999}, {FileRecord(L"", source, 9999, kAbsentModule)}});
    auto manager = ReadManager(body.Write(2), device.device());

    // Cleared before each attempt, so that a message found afterwards comes from the calls in
    // between and not from an earlier step.
    EffectLog::Clear();
    auto effect = manager->EffectFor({kAbsentModule, 78});
    ASSERT_TRUE(effect) << "the program's own pattern brush";
    // The embedded source names its technique Main. Finding MainFX therefore shows that the effect
    // in hand is the program's own.
    EXPECT_TRUE(SUCCEEDED(effect->SetTechnique("MainFX")));
    EXPECT_TRUE(EffectLog::Contains("effect (glimmerwick_absent_res.dll, 78): its source does not compile; the "
                                    "program's own effect 78 is used instead"));
    EXPECT_EQ(effect, manager->EffectFor({kAbsentModule, 78})) << "made once";

    EffectLog::Clear();
    EXPECT_FALSE(manager->EffectFor({kAbsentModule, 9999}));
    EXPECT_TRUE(EffectLog::Contains("effect (glimmerwick_absent_res.dll, 9999): its source does not compile, and the "
                                    "program has no effect of its own for it"));
    EXPECT_FALSE(manager->EffectFor({L"C:\\fx\\mine.fx", 78})) << "a file's stamp names no effect of the program";
}

TEST(DocResManager, FontRequestedTwiceLeavesOneFont) {
    TestDevice device;
    ASSERT_TRUE(device.ok());
    // Built directly, without reading a section: a manager with empty tables can already make
    // fonts, render targets and run-time records.
    DS_DocResManager manager(device.device());
    const GUID guid = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
    FontMediaParam font(FontDescription{24, 700, 0, L"Arial"});
    ComPtr<ID3DXFont> first = manager.FontFor(guid, font);
    ASSERT_TRUE(first);
    // The second request for a GUID makes a new font and puts it in place of the old entry. The
    // pointers therefore differ while the count stays at 1.
    ComPtr<ID3DXFont> second = manager.FontFor(guid, font);
    ASSERT_TRUE(second);
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(1u, manager.FontCount());
    // AddRef followed by Release leaves the count as it was, and Release returns it. A result of 1
    // means that the test's own pointer is the last holder.
    first->AddRef();
    EXPECT_EQ(1u, first->Release()) << "the manager let go of the first font";
    D3DXFONT_DESCW desc;
    second->GetDescW(&desc);
    EXPECT_EQ(24, desc.Height);
    EXPECT_EQ(700u, desc.Weight);
    EXPECT_EQ(std::wstring(L"Arial"), desc.FaceName);
}

TEST(DocResManager, RenderTargetPairSwapsAndClearsToOpaqueBlack) {
    TestDevice device(64, 64);
    ASSERT_TRUE(device.ok());
    IDirect3DDevice9* d = device.device();
    const GUID guid = {0xabcdef01, 0x2345, 0x6789, {9, 8, 7, 6, 5, 4, 3, 2}};
    SectionBody body;
    // The picture is 64 by 64, while the pair made for this GUID is 512 by 512: the pair starts
    // out showing the picture but does not take its size.
    body.tableD.push_back({GuidToString(guid), L"brush", 1, gwtest::SolidBmp(64, 64, 0x00ff00)});
    auto manager = ReadManager(body.Write(3), d);
    ASSERT_TRUE(manager->GuidImage(guid));

    RenderTargetPair* pair = manager->RenderTargetPairFor(guid);
    ASSERT_NE(nullptr, pair);
    EXPECT_EQ(pair, manager->RenderTargetPairFor(guid));
    EXPECT_EQ(512u, pair->Width());
    EXPECT_EQ(512u, pair->Height());
    EXPECT_EQ(D3DUSAGE_RENDERTARGET, DescOf(pair->Current()).Usage);
    EXPECT_EQ(D3DFMT_A8R8G8B8, DescOf(pair->Current()).Format);

    // Starts with the GUID's picture; drawing goes into the current texture and back.
    auto texel = [&](IDirect3DTexture9* texture) {
        // A default-pool render target cannot be locked for reading. GetRenderTargetData first
        // copies it to a system-memory surface, which must have the same size and format, and the
        // pixel at (0, 0) is read from there.
        ComPtr<IDirect3DSurface9> surface, copy;
        texture->GetSurfaceLevel(0, surface.GetAddressOf());
        d->CreateOffscreenPlainSurface(pair->Width(), pair->Height(), D3DFMT_A8R8G8B8,
                                       D3DPOOL_SYSTEMMEM, copy.GetAddressOf(), nullptr);
        d->GetRenderTargetData(surface.Get(), copy.Get());
        D3DLOCKED_RECT locked;
        copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        const uint32_t value = *static_cast<const uint32_t*>(locked.pBits);
        copy->UnlockRect();
        return value;
    };
    // Kept as a plain pointer to recognise the texture after each swap; the pair goes on owning
    // it.
    IDirect3DTexture9* firstTexture = pair->Current();
    EXPECT_TRUE(gwtest::ColorNear(0xff00ff00, texel(firstTexture))) << std::hex << texel(firstTexture);
    // The target bound before drawing is remembered, so that the check after EndDrawing can show
    // that the same surface is bound again.
    ComPtr<IDirect3DSurface9> backBuffer, during;
    d->GetRenderTarget(0, backBuffer.GetAddressOf());
    ASSERT_TRUE(pair->BeginDrawing());
    d->GetRenderTarget(0, during.GetAddressOf());
    ComPtr<IDirect3DSurface9> firstSurface;
    firstTexture->GetSurfaceLevel(0, firstSurface.GetAddressOf());
    EXPECT_EQ(firstSurface.Get(), during.Get());
    // Clears through the device and not through the pair, so the dark red lands in the texture
    // only if BeginDrawing really bound it. The check of previous further down looks for this
    // colour.
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff800000, 1.0f, 0);
    pair->EndDrawing();
    ComPtr<IDirect3DSurface9> after;
    d->GetRenderTarget(0, after.GetAddressOf());
    EXPECT_EQ(backBuffer.Get(), after.Get());

    // Swap returns the texture that was current and makes the other one current, cleared to opaque
    // black. The drawn image stays readable in the returned texture while the next one is drawn.
    IDirect3DTexture9* previous = pair->Swap();
    EXPECT_EQ(firstTexture, previous);
    EXPECT_NE(firstTexture, pair->Current());
    EXPECT_EQ(1, pair->Index());
    EXPECT_EQ(0xff000000u, texel(pair->Current()));
    EXPECT_TRUE(gwtest::ColorNear(0xff800000, texel(previous)));
    IDirect3DTexture9* drawn = pair->Current();
    EXPECT_EQ(drawn, pair->Swap()) << "the image just drawn becomes the previous one";
    EXPECT_EQ(firstTexture, pair->Current()) << "two swaps come back to the first texture";
    // Leaves the back buffer bound, so the device does not hold on to a surface of the pair when
    // the manager is destroyed.
    d->SetRenderTarget(0, backBuffer.Get());
}

// After a device reset the manager's default-pool objects are made again.
TEST(DocResManager, ReleaseAndRestoreRebuildPairsAndFonts) {
    TestDevice device(64, 64);
    ASSERT_TRUE(device.ok());
    IDirect3DDevice9* d = device.device();
    DS_DocResManager manager(d);
    const GUID guid = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
    RenderTargetPair* pair = manager.RenderTargetPairFor(guid);
    // 128 by 64 differs from the 512 by 512 that a new pair has. Finding this size again after the
    // reset shows that the pair remembered its own size and was not simply made anew.
    pair->Create(128, 64);
    ComPtr<ID3DXFont> font = manager.FontFor(guid, FontMediaParam(FontDescription{30, 700, 0, L"Arial"}));
    ASSERT_TRUE(font);

    manager.ReleaseDeviceObjects();
    EXPECT_EQ(nullptr, pair->Current());
    // Reset may write to the parameters it is given, so it gets a copy.
    D3DPRESENT_PARAMETERS params = device.params();
    // Reset fails while a default-pool object is still alive. The test holds a reference to the
    // font throughout, so dropping the manager's reference would not be enough: the font object
    // itself has to give up its device resources.
    ASSERT_EQ(D3D_OK, d->Reset(&params)) << "every default-pool object was released";

    // The pair and the font obtained before the reset are used again below. Restoring must
    // therefore refill the same objects, because their users still hold the old pointers.
    manager.RestoreDeviceObjects();
    ASSERT_NE(nullptr, pair->Current());
    EXPECT_EQ(128u, DescOf(pair->Current()).Width);
    EXPECT_EQ(64u, DescOf(pair->Current()).Height);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    d->BeginScene();
    RECT rect{0, 0, 64, 64};
    EXPECT_GT(font->DrawTextW(nullptr, L"WW", -1, &rect, DT_LEFT | DT_TOP, 0xffffffff), 0);
    d->EndScene();
    int lit = 0;
    // DrawTextW can report a text height although nothing became visible, so the pixels are
    // counted too. White text on black gives green values above 128 wherever a glyph was drawn.
    for (uint32_t p : device.ReadBackBuffer()) lit += gwtest::Green(p) > 128;
    EXPECT_GT(lit, 20) << "the restored font draws";
}

// Each stored version reads exactly its tables, and the section writes back byte for byte.
TEST(DocResManager, SectionVersionsReadTheirTablesAndRoundTrip) {
    TestDevice device;
    ASSERT_TRUE(device.ok());
    const GUID guid = {0x01234567, 0x89ab, 0xcdef, {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}};
    SectionBody body;
    body.tableA.push_back({LinkKey{kAbsentModule, 40}, {FileRecord(L"", gwtest::SolidBmp(4, 4, 0xff0000), 40, kAbsentModule)}});
    // Stamps are signed, and -3 checks that a negative one survives both reading and writing.
    body.tableA.push_back({LinkKey{L"pic.bmp", -3}, {FileRecord(L"pic.bmp", gwtest::SolidBmp(4, 4, 0xff0000)),
                                                     FileRecord(L"pic.bmp", gwtest::SolidBmp(4, 4, 0x00ff00))}});
    body.tableB.push_back({LinkKey{L"pic.bmp", -3}, {0.5f, 1.5f}});
    body.tableC.push_back({LinkKey{L"sound.wav", 77}, {FileRecord(L"sound.wav", Bytes{'R', 'I', 'F', 'F'})}});
    body.tableD.push_back({GuidToString(guid), L"own picture", 7, gwtest::SolidBmp(4, 4, 0x0000ff)});
    std::sort(body.tableA.begin(), body.tableA.end(), [](auto& a, auto& b) { return a.first < b.first; });

    // SectionBody lays out nothing beyond version 3, so version 4 gets the version 3 tables with a
    // higher number in the header. The manager must read such a section as it reads version 3.
    for (int32_t version : {1, 2, 3, 4}) {
        SCOPED_TRACE(version);
        const Bytes stored = body.Write(std::min(version, 3));
        Bytes withVersion = stored;
        // The header starts with the class name: a 4-byte length and 16 characters of 2 bytes, so
        // the version begins at offset 4 + 32 = 36. It is stored low byte first, so changing one
        // byte is enough for the values 1 to 4.
        withVersion[4 + 2 * 16] = static_cast<uint8_t>(version);  // the header's version (after "DS_DocResManager")
        auto manager = ReadManager(withVersion, device.device());
        EXPECT_EQ(2u, manager->TextureSetFor({L"pic.bmp", -3}).frames.size());
        EXPECT_EQ(version >= 2 ? 1u : 0u, manager->TableC().size());
        EXPECT_EQ(version >= 2, manager->RecordFor({L"sound.wav", 77}) != nullptr);
        EXPECT_EQ(version >= 3 ? 1u : 0u, manager->TableD().size());
        EXPECT_EQ(version >= 3, manager->GuidImage(guid) != nullptr);

        // Writing: the owners hand their links back, then the section is the one that was read
        // (written as the current version, with the tables the stored version lacked empty).
        manager->CollectForWriting({kAbsentModule, 40});
        // Reading left table A empty, and these calls put its two pictures back before Write. The
        // sound in table C and the GUID image need no such call and are still expected in the
        // output.
        manager->CollectForWriting({L"pic.bmp", -3});
        DS_IOF_W writer;
        manager->Write(writer);
        // The row added for the module picture goes in front because the section keeps its keys in
        // order, and "glimmerwick" sorts before "pic.bmp".
        SectionBody expected = body;
        // Every picture in use gets its delays entry, empty for a still picture.
        expected.tableB.insert(expected.tableB.begin(), {LinkKey{kAbsentModule, 40}, {}});
        // A section read as version 1 lacks both later tables, one read as version 2 lacks table D
        // alone. All are written as version 3, where a missing table becomes a zero count.
        if (version < 2) expected.tableC.clear();
        if (version < 3) expected.tableD.clear();
        EXPECT_TRUE(expected.Write(3) == writer.Bytes())
            << gwtest::roundtrip_detail::DescribeDifference(expected.Write(3), writer.Bytes());
    }
}

TEST(DocResManager, RepeatedKeysKeepTheFirstEntryAndBadGuidsAreSkipped) {
    TestDevice device;
    ASSERT_TRUE(device.ok());
    SectionBody body;
    body.tableA.push_back({LinkKey{L"a.bmp", 1}, {FileRecord(L"a.bmp", gwtest::SolidBmp(4, 4, 0xff0000))}});
    // Repeats the key with an 8 by 8 picture. The width of 4 found below shows that the first row
    // stayed and the second was read but not used.
    body.tableA.push_back({LinkKey{L"a.bmp", 1}, {FileRecord(L"a.bmp", gwtest::SolidBmp(8, 8, 0x00ff00))}});
    body.tableD.push_back({L"not a guid", L"x", 0, gwtest::SolidBmp(4, 4, 0)});
    // This text has the length, braces and dashes of a GUID but ends in G, which is no hexadecimal
    // digit, so checking the shape alone would let it through. ReadManager still requires every
    // byte consumed, so skipping a bad row must include reading its image.
    body.tableD.push_back({L"{01234567-89AB-CDEF-0123-456789ABCDEG}", L"x", 0, gwtest::SolidBmp(4, 4, 0)});
    auto manager = ReadManager(body.Write(3), device.device());
    EXPECT_EQ(4u, manager->TextureSetFor({L"a.bmp", 1}).width);
    EXPECT_TRUE(manager->TableD().empty());
}

TEST(DocResManager, DamagedSectionsEndTheLoadWithTheDocumentError) {
    TestDevice device;
    ASSERT_TRUE(device.ok());
    SectionBody body;
    body.tableA.push_back({LinkKey{L"a.bmp", 1}, {FileRecord(L"a.bmp", gwtest::SolidBmp(4, 4, 0xff0000))}});
    const Bytes whole = body.Write(3);
    // The first cut leaves the bare header, 36 bytes of name and 4 of version, so the count of
    // table A is missing. The second falls in the middle of the section, and the last takes one
    // byte from the final count, that of the empty table D.
    for (size_t cut : {size_t{40}, whole.size() / 2, whole.size() - 1}) {
        Bytes truncated(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_THROW(ReadManager(truncated, device.device()), HRESULT) << cut;
    }
    DS_IOF_W negative;
    WriteClassHeader(negative, L"DS_DocResManager", 3);
    // Stands where the row count of table A belongs. Taken as an unsigned number, -1 would
    // announce billions of rows, so the reader has to refuse it before it loops or reserves
    // memory.
    negative.WriteInt(-1);
    EXPECT_THROW(ReadManager(negative.Bytes(), device.device()), HRESULT);
}

TEST(DocResManager, RecordsAddedAtRunTime) {
    TestDevice device;
    ASSERT_TRUE(device.ok());
    DS_DocResManager manager(device.device());
    // Both records have the same path and the same bytes. Since the stamp comes from a counter,
    // they still get separate links, and neither replaces the other.
    const LinkKey first = manager.AddRecord(FileRecord(L"inline.bmp", gwtest::SolidBmp(10, 5, 0xff0000)));
    const LinkKey second = manager.AddRecord(FileRecord(L"inline.bmp", gwtest::SolidBmp(10, 5, 0xff0000)));
    EXPECT_EQ(L"inline.bmp", first.path);
    EXPECT_EQ(first.stamp + 1, second.stamp) << "a process-wide counter names inline records";
    EXPECT_EQ(10u, manager.TextureSetFor(first).width);
    // A record that names a module gets its key from the module and its id 12, not from the
    // counter. The link is then the same one a document would use for that resource.
    const LinkKey module = manager.AddRecord(FileRecord(L"", gwtest::SolidBmp(6, 6, 0), 12, kAbsentModule));
    EXPECT_EQ((LinkKey{kAbsentModule, 12}), module);

    // Records passed in one call become the frames of a single link, and the delays go with them.
    // As with stored pictures the size is the last frame's, so the width is 8 and not 4.
    const LinkKey animation = manager.AddRecords(
        {FileRecord(L"anim.bmp", gwtest::SolidBmp(4, 4, 0xff0000)), FileRecord(L"anim.bmp", gwtest::SolidBmp(8, 2, 0x00ff00))},
        {0.25f, 0.75f});
    TextureSet& set = manager.TextureSetFor(animation);
    ASSERT_EQ(2u, set.frames.size());
    EXPECT_EQ(8u, set.width);
    EXPECT_EQ((std::vector<float>{0.25f, 0.75f}), set.delays);
    EXPECT_EQ(2u, manager.RecordStore().at(animation).size());
    EXPECT_EQ(LinkKey{}, manager.AddRecords({}, {})) << "no records, no link";
}

// Each monitor's scene only ever receives textures of its own device.
TEST(DocResManager, TwoManagersOnTwoDevicesKeepTheirTexturesApart) {
    TestDevice firstDevice, secondDevice;
    ASSERT_TRUE(firstDevice.ok());
    ASSERT_TRUE(secondDevice.ok());
    DS_DocResManager first(firstDevice.device());
    DS_DocResManager second(secondDevice.device());
    // These links are shared by both managers and name the pictures by path and stamp: the
    // program's default picture, a picture from a module, and the loading picture.
    const DS_ImageFileLink defaultPicture(L"", 2), modulePicture(ResourceModule::Path(), 5),
        loading(L"", 5);
    // In the second round both managers have already made their sets. A link that remembered the
    // set from its last use would now hand out a texture of the other device.
    for (int round = 0; round < 2; ++round) {
        for (auto [manager, device] : {std::pair{&first, firstDevice.device()}, std::pair{&second, secondDevice.device()}}) {
            // A link is not told which manager to use: GetTextureSet goes through the current one,
            // so it has to be switched before the links are followed.
            SetCurrentResManager(manager);
            EXPECT_EQ(&manager->Textures(), CurrentTextureCache());
            for (const DS_ImageFileLink* link : {&defaultPicture, &modulePicture, &loading}) {
                TextureSet* set = link->GetTextureSet();
                ASSERT_NE(nullptr, set);
                ASSERT_TRUE(set->CurrentFrame());
                EXPECT_EQ(device, DeviceOf(set->CurrentFrame()));
            }
        }
    }
    // The managers are locals of this test, so the setting is cleared before they are destroyed
    // and cannot be left pointing at one of them.
    SetCurrentResManager(nullptr);
    EXPECT_EQ(nullptr, CurrentTextureCache());
}

namespace {

// A stand-in for the slide show at the root of a document.
struct TinyRoot {
    // The class name and the version equal those DocumentOf writes into the root's header, so the
    // two places must be changed together.
    static constexpr const wchar_t* kClassName = L"DS_SlideShow_Light";
    static constexpr int32_t kCurrentVersion = 1;
    int32_t slides = 0;
    // The visitor receives each field's name and a reference to it, so one list of fields can
    // serve different visitors. It must match what DocumentOf writes for the root: a single
    // integer.
    template <class V>
    void Fields(V& v) {
        v(L"Slides", slides);
    }
};

}  // namespace

namespace {

// A whole document: the tiny root, then the manager section `body` as its last section.
Bytes DocumentOf(const SectionBody& body) {
    DS_IOF_W document;
    document.WriteString(L"QRT v 4.0.0");
    WriteClassHeader(document, L"DS_SlideShow_Light", 1);
    document.WriteInt(0);
    // The section comes from a writer of its own and is appended to the root's bytes. Its class
    // header therefore follows directly after the root's one integer, with no length or padding
    // between them.
    const Bytes section = body.Write(3);
    Bytes bytes = document.TakeBytes();
    bytes.insert(bytes.end(), section.begin(), section.end());
    return bytes;
}

}  // namespace

// The document loader reads the manager as the document's last section, on the current device.
TEST(DocResManager, LoadsAsTheDocumentsLastSection) {
    TestDevice device;
    ASSERT_TRUE(device.ok());
    SectionBody body;
    body.tableA.push_back({LinkKey{L"sea.bmp", 3}, {FileRecord(L"sea.bmp", gwtest::SolidBmp(30, 20, 0x0080ff))}});
    const Bytes bytes = DocumentOf(body);

    // LoadDocument creates the manager itself and is passed no device, so the current device has
    // to be set before the call.
    SetCurrentDevice(device.device());
    auto loaded = LoadDocument<TinyRoot, DS_DocResManager>(bytes.data(), bytes.size());
    // Cleared before the manager is used, so the manager must have kept the device it was loaded
    // with.
    SetCurrentDevice(nullptr);
    ASSERT_TRUE(loaded.resources);
    EXPECT_TRUE(SameDevice(device.device(), loaded.resources->Device())) << "the manager draws on the current device";
    SetCurrentResManager(loaded.resources.get());
    // This link is built with stamp 0, not the stored 3, so no more is asked of it than a set that
    // is not null.
    TextureSet* set = DS_ImageFileLink(L"sea.bmp", 0).GetTextureSet();
    ASSERT_NE(nullptr, set);
    DS_ImageFileLink sea;
    // With the complete key the link finds the embedded picture, as the width of 30 shows.
    sea.Assign(LinkKey{L"sea.bmp", 3});
    EXPECT_EQ(30u, sea.GetTextureSet()->width);
    SetCurrentResManager(nullptr);
}

namespace {

// A document of the tiny root and a manager section holding pictures (one of two frames),
// a mesh and an effect source in table C, and a GUID image: every kind of embedded bytes.
Bytes DocumentWithEveryKindOfBytes() {
    // The rows are pushed in key order already, so no sorting is needed. Later tests count what is
    // stored here, so adding or removing a row changes their numbers.
    SectionBody body;
    body.tableA.push_back({LinkKey{L"anim.gif", 5}, {}});
    body.tableA.back().second.push_back(FileRecord(L"anim.gif", gwtest::SolidBmp(8, 8, 0xff0000)));
    body.tableA.back().second.push_back(FileRecord(L"anim.gif", gwtest::SolidBmp(16, 4, 0x00ff00)));
    body.tableA.push_back({LinkKey{L"sea.bmp", 3}, {FileRecord(L"sea.bmp", gwtest::SolidBmp(30, 20, 0x0080ff))}});
    body.tableA.push_back({LinkKey{L"sky.bmp", 4}, {FileRecord(L"sky.bmp", gwtest::SolidBmp(12, 6, 0x2040ff))}});
    body.tableB.push_back({LinkKey{L"anim.gif", 5}, {0.1f, 0.2f}});
    const std::string cube = gwtest::CubeXFile();
    body.tableC.push_back({LinkKey{L"C:\\scene\\cube.x", 11}, {FileRecord(L"C:\\scene\\cube.x", Bytes(cube.begin(), cube.end()))}});
    body.tableD.push_back({L"{01234567-89AB-CDEF-0123-456789ABCDEF}", L"brush", 1, gwtest::SolidBmp(4, 4, 0xffffff)});
    return DocumentOf(body);
}

using TinyDocument = LoadedDocument<TinyRoot, DS_DocResManager>;

// Every block of embedded bytes the manager holds: the record store's and the GUID images'.
std::vector<std::pair<const uint8_t*, size_t>> HeldBytes(const DS_DocResManager& manager) {
    // Each entry is an address and a size, not the contents. Comparing two such lists therefore
    // asks whether both managers refer to the same memory, which equal copies would not satisfy.
    std::vector<std::pair<const uint8_t*, size_t>> held;
    for (const auto& [key, records] : manager.RecordStore())
        for (const ResourceRecord& record : records) held.emplace_back(record.data.get(), static_cast<size_t>(record.size));
    for (const auto& [guid, entry] : manager.TableD())
        held.emplace_back(entry.image.data.get(), static_cast<size_t>(entry.image.size));
    return held;
}

bool Inside(const std::pair<const uint8_t*, size_t>& bytes, const SharedBlock& block) {
    const auto* begin = static_cast<const uint8_t*>(block.data);
    // The end may coincide with the end of the block, as it would for bytes that close the
    // document, hence <= on that side.
    return bytes.first >= begin && bytes.first + bytes.second <= begin + block.size;
}

}  // namespace

// Two loads of one block (as two draw units load the one document) hold no bytes of their own:
// every record and GUID image of both lies inside the block, at the same address in both, and
// the block lives as long as the last document read from it.
TEST(DocResManagerSharedBytes, TwoLoadsOfOneBlockReferToItAndKeepItAlive) {
    const Bytes bytes = DocumentWithEveryKindOfBytes();
    // The block owns one copy of the document, and its keeper counts who still uses it.
    SharedBlock block = SharedBlock::CopyOf(bytes.data(), bytes.size());
    // A weak pointer observes the keeper without prolonging its life, so expired() tells when the
    // last user has let go.
    const std::weak_ptr<const void> watched = block.keeper;
    // No device is current in this test, and none is needed: loading decodes no picture, and the
    // test looks at nothing but the stored bytes.
    auto first = std::make_unique<TinyDocument>(LoadDocument<TinyRoot, DS_DocResManager>(block));
    auto second = std::make_unique<TinyDocument>(LoadDocument<TinyRoot, DS_DocResManager>(block));
    const auto firstBytes = HeldBytes(*first->resources), secondBytes = HeldBytes(*second->resources);
    ASSERT_EQ(6u, firstBytes.size()) << "four picture frames, the mesh and the GUID image";
    EXPECT_EQ(firstBytes, secondBytes) << "both documents refer to the same bytes";
    for (const auto& held : firstBytes) {
        ASSERT_NE(nullptr, held.first);
        EXPECT_TRUE(Inside(held, block)) << "a record owns a copy instead of referring to the block";
    }
    // Gives up the test's own share, so from here on the two documents alone keep the bytes alive.
    block = SharedBlock{};
    first.reset();
    EXPECT_FALSE(watched.expired()) << "the second document still reads the block";
    // Picks the second frame of the animation and compares it in full. This shows that the bytes
    // can still be read through the surviving document, beyond the keeper merely not having
    // expired.
    const ResourceRecord& frame = second->resources->RecordStore().at(LinkKey{L"anim.gif", 5}).at(1);
    const Bytes expected = gwtest::SolidBmp(16, 4, 0x00ff00);
    ASSERT_EQ(expected.size(), static_cast<size_t>(frame.size));
    EXPECT_EQ(0, std::memcmp(frame.data.get(), expected.data(), expected.size()));
    second.reset();
    EXPECT_TRUE(watched.expired()) << "the block outlived every document read from it";
}

// A caller's own memory block may go as soon as the load returns: the records share one copy.
TEST(DocResManagerSharedBytes, ACallersBlockMayGoAfterTheLoad) {
    TestDevice device;
    ASSERT_TRUE(device.ok());
    // Held through a pointer so that the test can free the vector at a chosen moment, while the
    // loaded document lives on.
    auto bytes = std::make_unique<Bytes>(DocumentWithEveryKindOfBytes());
    SetCurrentDevice(device.device());
    auto loaded = LoadDocument<TinyRoot, DS_DocResManager>(bytes->data(), bytes->size());
    SetCurrentDevice(nullptr);
    // The bounds are taken while the vector exists, since a record pointing anywhere between them
    // would be left dangling by the reset below.
    const auto* callerBegin = bytes->data();
    const auto* callerEnd = callerBegin + bytes->size();
    for (const auto& held : HeldBytes(*loaded.resources))
        EXPECT_FALSE(held.first >= callerBegin && held.first < callerEnd) << "a record points into the caller's block";
    // Overwritten before it is freed: a record still pointing here would then find zeros, where
    // freed memory might by chance still hold the right picture.
    std::fill(bytes->begin(), bytes->end(), uint8_t{0});
    bytes.reset();
    // The picture is decoded here for the first time, after the caller's bytes are gone, so it has
    // to come from the copy the records share.
    TextureSet& sea = loaded.resources->TextureSetFor(LinkKey{L"sea.bmp", 3});
    ASSERT_EQ(1u, sea.frames.size());
    ASSERT_TRUE(sea.frames[0]);
    EXPECT_EQ(30u, sea.width);
    EXPECT_TRUE(gwtest::ColorNear(0xff0080ff, gwtest::TexelOf(sea.frames[0].Get(), 1, 1), 4));
}

// The pictures are made when first asked for, or one per call between frames; asking or not,
// each gets the same textures and delays, and a document written back without any picture
// decoded is the document that was read.
TEST(DocResManagerSharedBytes, PicturesAreMadeWhenFirstAskedForOrOneByOne) {
    TestDevice device;
    ASSERT_TRUE(device.ok());
    const Bytes bytes = DocumentWithEveryKindOfBytes();
    SetCurrentDevice(device.device());
    // Two documents from the same bytes: one has its pictures asked for by link, the other decodes
    // them step by step, and the results are compared below.
    auto asked = LoadDocument<TinyRoot, DS_DocResManager>(bytes.data(), bytes.size());
    auto stepped = LoadDocument<TinyRoot, DS_DocResManager>(bytes.data(), bytes.size());
    SetCurrentDevice(nullptr);
    DS_DocResManager& manager = *asked.resources;
    // The animation counts once in spite of its two frames. With sea.bmp, sky.bmp and the GUID
    // image that makes 4; the mesh is not a picture and is left out.
    EXPECT_EQ(4u, manager.UndecodedPictureCount()) << "nothing is decoded while the document is read";

    // Asks for the last picture of table A first: a request decodes that picture alone, whatever
    // its place in the table, and the count falls from 4 to 3.
    TextureSet& sky = manager.TextureSetFor(LinkKey{L"sky.bmp", 4});
    ASSERT_EQ(1u, sky.frames.size());
    EXPECT_EQ(12u, sky.width);
    EXPECT_EQ(3u, manager.UndecodedPictureCount());
    // A GUID image is made on first request too, so this call takes the count from 3 to 2. The
    // text is the one stored in the document and a valid GUID, so the optional holds a value.
    EXPECT_NE(nullptr, manager.GuidImage(*GuidFromString(L"{01234567-89AB-CDEF-0123-456789ABCDEF}")));
    EXPECT_EQ(2u, manager.UndecodedPictureCount());

    // DecodeNextPicture makes one picture and returns true, or returns false when none is left.
    // Four pictures thus give four steps, and a further call changes nothing.
    int steps = 0;
    while (stepped.resources->DecodeNextPicture()) ++steps;
    EXPECT_EQ(4, steps);
    EXPECT_EQ(0u, stepped.resources->UndecodedPictureCount());
    EXPECT_FALSE(stepped.resources->DecodeNextPicture());
    for (const LinkKey& link : {LinkKey{L"anim.gif", 5}, LinkKey{L"sea.bmp", 3}, LinkKey{L"sky.bmp", 4}}) {
        // anim.gif and sea.bmp are decoded in the first document only now, by this request, while
        // the second document made all its sets in the loop above.
        const TextureSet& a = manager.TextureSetFor(link);
        const TextureSet& b = stepped.resources->TextureSetFor(link);
        ASSERT_EQ(a.frames.size(), b.frames.size()) << link.path;
        EXPECT_EQ(a.delays, b.delays) << link.path;
        EXPECT_EQ(a.width, b.width) << link.path;
        EXPECT_EQ(a.height, b.height) << link.path;
        for (size_t i = 0; i < a.frames.size(); ++i)
            EXPECT_EQ(DescOf(a.frames[i].Get()).Width, DescOf(b.frames[i].Get()).Width) << link.path;
    }
    // The comparison above would also pass if both documents had lost the delays, so they are
    // checked against the stored values here.
    EXPECT_EQ((std::vector<float>{0.1f, 0.2f}), manager.TextureSetFor(LinkKey{L"anim.gif", 5}).delays);

    // Written back as a link's owner writes it: each image link hands its pictures over first.
    auto writeBack = [](DS_DocResManager& resources) {
        // Goes through the image links of table A. The mesh and the GUID image are written without
        // being collected.
        for (const LinkKey& link : {LinkKey{L"anim.gif", 5}, LinkKey{L"sea.bmp", 3}, LinkKey{L"sky.bmp", 4}})
            resources.CollectForWriting(link);
        DS_IOF_W w;
        resources.Write(w);
        return w.TakeBytes();
    };
    // A third document, loaded while no device is current. None of its pictures has been asked
    // for, so Write has to work from the stored bytes alone.
    auto untouched = LoadDocument<TinyRoot, DS_DocResManager>(bytes.data(), bytes.size());
    const Bytes written = writeBack(*untouched.resources);
    EXPECT_EQ(4u, untouched.resources->UndecodedPictureCount()) << "writing decodes nothing";
    EXPECT_EQ(written, writeBack(*stepped.resources)) << "a decoded document writes the same bytes";
}
