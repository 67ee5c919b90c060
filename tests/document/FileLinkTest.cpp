/*
 * Exercises file links, which are a path plus a 64-bit stamp, from their stored bytes up to
 * editing and undo. The path alone decides whether a link means a module resource, a resource of
 * the document itself or a file, while path and stamp together form the key used for equality and
 * ordering. Controls attached to an image link hear of changes through Notify, undo and edits, but
 * not through reading. The link's own undo control sits first in that list and keeps a snapshot of
 * the key that follows each announced change.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/DocResManager.h"
#include "document/FileLink.h"
#include "document/LinkKey.h"
#include "document/StreamWriter.h"
#include "tests/support/RoundTrip.h"

using Bytes = std::vector<uint8_t>;

namespace {

// Counts notifications and keeps the last source, which lets a test see both whether a control was
// told and who caused the change.
class CountingControl : public MediaControl {
public:
    void OnChanged(MediaControl* source) override {
        ++calls;
        lastSource = source;
    }
    int calls = 0;
    MediaControl* lastSource = nullptr;
};

}  // namespace

TEST(FileLink, ReadsTheStoredModuleLink) {
    // The string starts with the marker FF FE FF and a one-byte length in characters: 0x0E is 14,
    // the length of "common_res.dll". Two bytes per character follow, low byte first.
    Bytes bytes = {0xFF, 0xFE, 0xFF, 0x0E};
    for (wchar_t c : std::wstring(L"common_res.dll")) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(0);
    }
    // The stamp takes eight bytes, low byte first, so a leading 0x28 is 40.
    for (uint8_t b : {0x28, 0, 0, 0, 0, 0, 0, 0}) bytes.push_back(b);
    DS_ImageFileLink link = gwtest::ReadFromBytes<DS_ImageFileLink>(bytes);
    EXPECT_EQ((LinkKey{L"common_res.dll", 40}), link.Key());
    EXPECT_EQ(LinkKind::ModuleResource, KindOf(link.Key()));
    EXPECT_EQ(bytes, gwtest::WriteBytes(static_cast<const DS_FileLink3&>(link)));
}

TEST(FileLink, StreamFormRoundTripsForEveryKind) {
    const DS_FileLink3 links[] = {
        DS_FileLink3(),
        DS_FileLink3(L"common_res.dll", 75),
        DS_FileLink3(L"", 2),
        DS_FileLink3(L"", -1),
    };
    for (const DS_FileLink3& link : links) {
        EXPECT_TRUE(gwtest::RoundTrips(link));
        EXPECT_EQ(link.Key(), gwtest::ReadBack(link).Key());
    }
    DS_FileLink3 big;
    // Both 32-bit halves are nonzero and different, so a stamp that is cut to 32 bits or has its
    // halves swapped does not come back equal.
    big.Assign(LinkKey{L"C:\\Pictures\\sea.jpg", 0x123456789abcdef0ll});
    EXPECT_TRUE(gwtest::RoundTrips(big));
    EXPECT_EQ(big.Key(), gwtest::ReadBack(big).Key());
}

TEST(FileLink, ReadingDoesNotTellTheControls) {
    DS_ImageFileLink link;
    CountingControl control;
    link.AddControl(&control);
    const Bytes bytes = gwtest::WriteBytes(static_cast<const DS_FileLink3&>(DS_FileLink3(L"x.dll", 3)));
    ResourceBuffer buffer(bytes.data(), bytes.size());
    DS_IOF_R<ResourceBuffer> stream(buffer);
    link.Read(stream);
    EXPECT_EQ((LinkKey{L"x.dll", 3}), link.Key());
    EXPECT_EQ(0, control.calls);
    // The control is declared after the link and is destroyed before it, so it is taken off the
    // list first; otherwise the link would be left holding a pointer to a dead object.
    link.RemoveControl(&control);
}

// Paths compare first, then stamps as signed 64-bit numbers. Comparing by halves gives that order
// only with a signed high half and an unsigned low half: 0x7fffffff must sort before 0x80000000,
// which a signed low half would make negative.
TEST(LinkKey, Ordering) {
    struct Case {
        LinkKey a, b;
        bool less;
    } cases[] = {
        {{L"a", 5}, {L"b", 0}, true},                           // path first
        {{L"B", 9}, {L"a", 0}, true},                           // code units: 'B' < 'a'
        {{L"a", 5}, {L"a", 6}, true},
        {{L"a", 6}, {L"a", 5}, false},
        {{L"a", 5}, {L"a", 5}, false},
        {{L"a", -1}, {L"a", 0}, true},                          // high half signed
        {{L"a", 0x00000000ffffffffll}, {L"a", 0x0000000100000000ll}, true},
        {{L"a", 0x7fffffff}, {L"a", 0x80000000ll}, true},       // low half unsigned
        {{L"a", INT64_MIN}, {L"a", INT64_MAX}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.less, c.a < c.b) << std::string(c.a.path.begin(), c.a.path.end()) << " " << c.a.stamp
                                     << " < " << c.b.stamp;
    }
    EXPECT_FALSE((LinkKey{L"x", 5}) == (LinkKey{L"x", 6}));
    // Keys keep the case of the path, so two spellings of the same file name are different keys,
    // even though the kind test ignores case in the extension.
    EXPECT_FALSE((LinkKey{L"Pic.png", 5}) == (LinkKey{L"pic.png", 5}));
}

// An empty path means the document's own resource, a path ending in ".dll" in either case means a
// module, and the rest are files. The dot is required and must begin the ending, so "dll" and
// "x.dllx" are files while ".dll" alone counts as a module.
TEST(LinkKey, Kinds) {
    struct Case {
        const wchar_t* path;
        LinkKind kind;
    } cases[] = {
        {L"common_res.dll", LinkKind::ModuleResource},
        {L"COMMON_RES.DLL", LinkKind::ModuleResource},
        {L"C:\\x\\res.Dll", LinkKind::ModuleResource},
        {L"", LinkKind::OwnResource},
        {L"C:\\pictures\\sea.png", LinkKind::File},
        {L"dll", LinkKind::File},
        {L"archive.dll.png", LinkKind::File},
        {L"x.dllx", LinkKind::File},
        {L".dll", LinkKind::ModuleResource},
    };
    for (const Case& c : cases) {
        const std::wstring path = c.path;
        EXPECT_EQ(c.kind, KindOf(LinkKey{c.path, 1})) << std::string(path.begin(), path.end());
    }
}

TEST(LinkKey, GuidText) {
    const GUID guid = {0x01234567, 0x89ab, 0xcdef, {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}};
    EXPECT_EQ(L"{01234567-89AB-CDEF-0123-456789ABCDEF}", GuidToString(guid));
    // Output is upper case, but parsing takes both cases and insists on both braces. The row with
    // the misplaced hyphens has the right length of 38 characters, so a length check alone would
    // let it through.
    struct Case {
        const wchar_t* text;
        bool valid;
    } cases[] = {
        {L"{01234567-89AB-CDEF-0123-456789ABCDEF}", true},
        {L"{01234567-89ab-cdef-0123-456789abcdef}", true},
        {L"01234567-89AB-CDEF-0123-456789ABCDEF", false},
        {L"{01234567-89AB-CDEF-0123-456789ABCDEF", false},
        {L"{01234567-89AB-CDEF-0123-456789ABCDEX}", false},
        {L"{0123456789AB-CDEF-0123-456789ABCDEF-}", false},
        {L"", false},
    };
    for (const Case& c : cases) {
        auto parsed = GuidFromString(c.text);
        EXPECT_EQ(c.valid, parsed.has_value());
        if (parsed && c.valid) {
            EXPECT_EQ(0, std::memcmp(&guid, &*parsed, sizeof guid));
        }
    }
    GuidLess less;
    GUID other = guid;
    // Only the last of the sixteen bytes differs, so the comparison has to look at the whole value
    // to order the two.
    other.Data4[7] = 0xf0;
    EXPECT_TRUE(less(guid, other));
    EXPECT_FALSE(less(other, guid));
}

TEST(FileLink, Constructors) {
    ResourceRecord module;
    module.id = 40;
    module.module = L"common_res.dll";
    EXPECT_EQ((LinkKey{L"common_res.dll", 40}), DS_FileLink3(module).Key());

    ResourceRecord plain;
    plain.path = L"C:\\x.png";
    // Declarators in one declaration are initialized left to right, so first takes its counter
    // value before second and the difference is exactly one.
    const DS_FileLink3 first(plain), second(plain);
    EXPECT_EQ(L"C:\\x.png", first.Path());
    EXPECT_EQ(first.Stamp() + 1, second.Stamp()) << "records without an id take the run-time counter";

    EXPECT_EQ(0, DS_FileLink3(L"C:\\no\\such\\file.png").Stamp());
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + L"gw_link_stamp.txt";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    // 2001-09-09 01:46:40 UTC is 1000000000 s after 1970.
    const uint64_t ticks = (1000000000ull + 11644473600ull) * 10000000ull;
    FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SetFileTime(file, nullptr, nullptr, &time);
    // The file was opened without sharing, so it has to be closed before anything else can open
    // it.
    CloseHandle(file);
    // The stamp of an existing file is its last write time in whole seconds since 1970; for a
    // missing file, as above, it is 0.
    EXPECT_EQ(1000000000, DS_FileLink3(path).Stamp());
    DeleteFileW(path.c_str());
}

TEST(FileLink, UndoImageFollowsAndStepsBack) {
    DS_ImageFileLink link(L"", 2);
    CountingControl control;
    link.AddControl(&control);
    ASSERT_EQ(&link.Undo(), link.Controls().front()) << "the undo control comes first";
    EXPECT_EQ((LinkKey{L"", 2}), link.Undo().Snapshot());

    // Record comes before the change, because it saves the state that a later Undo returns to,
    // here the empty path with stamp 2.
    link.Undo().Record();
    link.Assign(LinkKey{L"b.png", 7});
    link.Notify();
    EXPECT_EQ((LinkKey{L"b.png", 7}), link.Undo().Snapshot());
    EXPECT_EQ(1, control.calls);

    // Undo puts the old key back and tells the controls itself, naming the undo control as the
    // source, so the count rises to 2 without a call to Notify.
    link.Undo().Undo();
    EXPECT_EQ((LinkKey{L"", 2}), link.Key());
    EXPECT_EQ(2, control.calls);
    EXPECT_EQ(&link.Undo(), control.lastSource);
    link.Undo().Redo();
    EXPECT_EQ((LinkKey{L"b.png", 7}), link.Key());
    // Thirty records push the history against its limit; the size must stop at kMaxHistory instead
    // of growing on.
    for (int i = 0; i < 30; ++i) link.Undo().Record();
    EXPECT_EQ(DS_ImageFileLink::UndoImage::kMaxHistory, link.Undo().History().size());

    // A copy has its own undo control watching the copy.
    DS_ImageFileLink copy(link);
    EXPECT_EQ(&copy.Undo(), copy.Controls().front());
    // Attached controls are not copied along, so the counting control still watches the first link
    // alone.
    EXPECT_EQ(1u, copy.Controls().size());
    link.RemoveControl(&control);
}

TEST(FileLink, EditingWithoutAChosenFileChangesNothing) {
    DS_ImageFileLink link(L"common_res.dll", 40);
    CountingControl control;
    link.AddControl(&control);
    link.Edit(nullptr, nullptr);
    EXPECT_EQ((LinkKey{L"common_res.dll", 40}), link.Key());
    EXPECT_EQ(0, control.calls);
    // The path is taken even though no such file exists, which gives stamp 0. Passing the control
    // as the source keeps it from being told, while the undo snapshot still follows.
    link.EditWithPath(L"C:\\no\\such\\picture.png", &control);
    EXPECT_EQ((LinkKey{L"C:\\no\\such\\picture.png", 0}), link.Key());
    EXPECT_EQ(0, control.calls) << "the source control is not told of its own change";
    EXPECT_EQ((LinkKey{L"C:\\no\\such\\picture.png", 0}), link.Undo().Snapshot());
    link.RemoveControl(&control);
}

// Without a current manager nothing can be resolved, and nothing breaks.
TEST(FileLink, NoManagerNoResources) {
    // Cleared explicitly, so the result does not depend on a manager set earlier. Each lookup then
    // answers with its own empty value: a null pointer, an empty mesh or a false effect.
    SetCurrentResManager(nullptr);
    EXPECT_EQ(nullptr, DS_ImageFileLink(L"", 2).GetTextureSet());
    EXPECT_TRUE(DS_MeshFile(L"common_res.dll", 3).GetMesh().Empty());
    EXPECT_FALSE(DS_HLSLEffectFile(L"common_res.dll", 75).GetEffect());
}
