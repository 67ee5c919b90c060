/*
 * Checks how a sound stored in a document is serialised, named and put on disk for playing. Most
 * of the disk cases build a DS_AudioFile from a stored path and bytes, call MakeAvailableOnDisk,
 * then read FilePath for where the sound went, HoldsBytes for whether the memory copy was given
 * up, and the file itself for its content. They work on real files in the temporary directory, and
 * a sound once written is reused by later objects in the same process, so the tests keep to
 * distinct file names and delete what they created.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/AudioFile.h"
#include "document/StreamWriter.h"
#include "tests/support/RoundTrip.h"

using Bytes = std::vector<uint8_t>;

namespace {

NamedBlob Blob(const std::wstring& name, const Bytes& bytes) {
    NamedBlob blob;
    blob.name = name;
    blob.size = static_cast<int32_t>(bytes.size());
    // An empty vector leaves `data` as constructed, so a blob of size 0 carries no bytes.
    if (!bytes.empty()) {
        blob.data = RecordBytes::CopyOf(bytes.data(), bytes.size());
    }
    return blob;
}

// Returns an absolute path that ends in a backslash. The callers depend on that ending: they
// append file names directly and use the length as the index where a file name starts.
std::wstring TempDirectory() {
    wchar_t buffer[MAX_PATH];
    GetTempPathW(MAX_PATH, buffer);
    wchar_t full[MAX_PATH];
    GetFullPathNameW(buffer, MAX_PATH, full, nullptr);
    std::wstring directory = full;
    if (directory.back() != L'\\') directory += L'\\';
    return directory;
}

// A file that cannot be opened gives an empty result, the same as an empty file. The sounds
// compared here are not empty, so a missing file still fails the comparison.
Bytes FileBytes(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    Bytes bytes(GetFileSize(file, nullptr));
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    return bytes;
}

// Converts character by character without any encoding, which is exact for ASCII text.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

}  // namespace

TEST(AudioFile, SectionRoundTrips) {
    EXPECT_TRUE(gwtest::RoundTrips(DS_AudioFile(L"Rain", Blob(L"C:\\sounds\\rain.wav", {'R', 'I', 'F', 'F', 1, 2}))));
    const Bytes stored = gwtest::WriteBytes(DS_AudioFile(L"Rain", Blob(L"C:\\sounds\\rain.wav", {1, 2, 3})));
    DS_AudioFile read = gwtest::ReadFromBytes<DS_AudioFile>(stored);
    EXPECT_EQ(L"Rain", read.Name());
    EXPECT_EQ(L"C:\\sounds\\rain.wav", read.FilePath());
    EXPECT_EQ(3, read.File().size);
}

// A zero-size blob has no bytes and its name follows the size at once.
TEST(AudioFile, EmptySound) {
    // The section is written field by field instead of through DS_AudioFile, so the test pins the
    // stored order itself: the sound's name, the size, then the blob's name.
    DS_IOF_W w;
    w.WriteString(L"DS_AudioFile");
    w.WriteInt(1);
    w.WriteString(L"Silence");
    w.WriteInt(0);
    w.WriteString(L"quiet.wav");
    DS_AudioFile read = gwtest::ReadFromBytes<DS_AudioFile>(w.Bytes());
    EXPECT_EQ(L"Silence", read.Name());
    EXPECT_EQ(L"quiet.wav", read.FilePath());
    EXPECT_FALSE(read.HoldsBytes());
    EXPECT_TRUE(read.MakeAvailableOnDisk()) << "nothing to write";
    EXPECT_EQ(L"quiet.wav", read.FilePath());
}

// Whatever name the document stores, the sound lands inside the temporary directory.
TEST(AudioFile, MadeAvailableInsideTheTemporaryDirectoryOnly) {
    const std::wstring temp = TempDirectory();
    const Bytes sound = {'R', 'I', 'F', 'F', 9, 8, 7, 6, 5};
    struct Case {
        std::wstring stored;
        std::wstring expectedName;  // empty: a unique name of the program's choosing
    } cases[] = {
        {L"C:\\no\\such\\folder\\gw_rain.wav", L"gw_rain.wav"},
        {L"..\\..\\..\\gw_escape.wav", L"gw_escape.wav"},
        {L"C:\\no\\such\\folder\\..\\..\\gw_up.wav", L"gw_up.wav"},
        {L"/unix/style/gw_slash.wav", L"gw_slash.wav"},
        {L"gw_plain.wav", L"gw_plain.wav"},
        {L"C:gw_drive_relative.wav", L""},
        {L"C:\\no\\such\\folder\\..", L""},
        {L"C:\\no\\such\\folder\\", L""},
        {L"gw_stream.wav:hidden", L""},
        {L"\\\\server\\share\\gw_unc.wav", L"gw_unc.wav"},
        {L"", L""},
    };
    // The stored folders must not exist, because a sound whose stored path is already a file is
    // played from there and never reaches the temporary directory. With `..\..\..\gw_escape.wav`
    // only the last part survives, giving the temporary directory plus `gw_escape.wav`.
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.stored));
        DS_AudioFile audio(L"Sound", Blob(c.stored, sound));
        ASSERT_TRUE(audio.MakeAvailableOnDisk());
        const std::wstring path = audio.FilePath();
        EXPECT_FALSE(audio.HoldsBytes()) << "the bytes are freed once on disk";
        // The path must be longer than the directory, or there would be no file name left for the
        // checks below to examine.
        ASSERT_GT(path.size(), temp.size());
        EXPECT_EQ(0, _wcsnicmp(path.c_str(), temp.c_str(), temp.size())) << Narrow(path);
        // The search starts just past the directory's own final backslash, so a separator found
        // here means the file went into a subfolder.
        EXPECT_EQ(std::wstring::npos, path.find_first_of(L"\\/", temp.size())) << Narrow(path);
        if (!c.expectedName.empty()) {
            EXPECT_EQ(temp + c.expectedName, path);
        }
        EXPECT_EQ(sound, FileBytes(path));
        DeleteFileW(path.c_str());
    }
}

// The stored bytes differ from the file's content on purpose: reading the file back then tells
// whether it was left alone or replaced by the blob.
TEST(AudioFile, AnExistingFileIsPlayedWhereItIs) {
    const std::wstring existing = TempDirectory() + L"gw_existing_sound.wav";
    {
        // The stream closes at the end of this block, so the content is on disk and the file is no
        // longer open for writing when the sound looks for it.
        std::ofstream out(Narrow(existing), std::ios::binary);
        out << "RIFFexisting";
    }
    DS_AudioFile audio(L"Sound", Blob(existing, {'o', 't', 'h', 'e', 'r'}));
    ASSERT_TRUE(audio.MakeAvailableOnDisk());
    EXPECT_EQ(existing, audio.FilePath());
    EXPECT_FALSE(audio.HoldsBytes());
    const Bytes kept = FileBytes(existing);
    EXPECT_EQ("RIFFexisting", std::string(kept.begin(), kept.end())) << "the existing file is not overwritten";
    DeleteFileW(existing.c_str());
}

// An empty result means the stored path offers no usable name. Both slash styles separate parts,
// and a last part is refused if it ends in a dot, which Windows would strip, or holds a reserved
// or control character. So `x/y.wav` gives `y.wav`, while `x\name.` gives nothing.
TEST(AudioFile, SafeFileNames) {
    struct Case {
        const wchar_t* stored;
        const wchar_t* name;
    } cases[] = {
        {L"a\\b\\c.wav", L"c.wav"}, {L"c.wav", L"c.wav"},  {L"..", L""},       {L".", L""},
        {L"x\\. .", L""},           {L"x\\name.", L""},    {L"x\\a|b.wav", L""}, {L"x\\a\x01.wav", L""},
        {L"x/y.wav", L"y.wav"},     {L"x\\", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(std::wstring(c.name), DS_AudioFile::SafeFileName(c.stored)) << Narrow(c.stored);
}

// Every monitor reads its own copy of the document: the same sound is written once per process
// and every later copy plays that file, even while a player holds it open without sharing.
// Another sound, or the same bytes under another name, gets a file of its own.
TEST(AudioFile, EachSoundIsWrittenOncePerProcess) {
    const Bytes rain = {'R', 'I', 'F', 'F', 'r', 'a', 'i', 'n'};
    const Bytes wind = {'R', 'I', 'F', 'F', 'w', 'i', 'n', 'd'};
    const std::wstring stored = L"C:\\no\\such\\folder\\gw_once.wav";
    DS_AudioFile first(L"Rain", Blob(stored, rain));
    ASSERT_TRUE(first.MakeAvailableOnDisk());
    const std::wstring path = first.FilePath();

    // The first monitor's player has the file open and shares nothing.
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Without this exclusive handle the next steps would prove nothing: while it is open, another
    // attempt to read or rewrite the file fails with a sharing violation.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    FILETIME writtenAt{};
    GetFileTime(held, nullptr, nullptr, &writtenAt);
    DS_AudioFile second(L"Rain", Blob(stored, rain));
    EXPECT_TRUE(second.MakeAvailableOnDisk());
    EXPECT_EQ(path, second.FilePath());
    EXPECT_FALSE(second.HoldsBytes());
    FILETIME afterSecond{};
    GetFileTime(held, nullptr, nullptr, &afterSecond);
    EXPECT_EQ(0, CompareFileTime(&writtenAt, &afterSecond)) << "the file was not written again";
    // The handle has to be closed before the file is deleted below, since it does not share delete
    // access.
    CloseHandle(held);

    struct Other {
        const char* what;
        std::wstring stored;
        Bytes bytes;
    } others[] = {
        {"other bytes under another name", L"C:\\no\\such\\folder\\gw_once_wind.wav", wind},
        {"same bytes under another name", L"C:\\no\\such\\folder\\gw_once_copy.wav", rain},
    };
    for (const Other& other : others) {
        SCOPED_TRACE(other.what);
        DS_AudioFile audio(L"Other", Blob(other.stored, other.bytes));
        ASSERT_TRUE(audio.MakeAvailableOnDisk());
        EXPECT_NE(path, audio.FilePath());
        EXPECT_EQ(other.bytes, FileBytes(audio.FilePath()));
        DeleteFileW(audio.FilePath().c_str());
    }

    // A file that went away in between is written afresh.
    ASSERT_TRUE(DeleteFileW(path.c_str()));
    DS_AudioFile third(L"Rain", Blob(stored, rain));
    ASSERT_TRUE(third.MakeAvailableOnDisk());
    EXPECT_EQ(path, third.FilePath());
    // The path alone would also match if it were merely remembered, so the content shows that the
    // file really exists again.
    EXPECT_EQ(rain, FileBytes(path));
    DeleteFileW(path.c_str());
}
