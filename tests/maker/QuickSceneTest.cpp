// From pictures to a screen saver the quick way, on the editor's real window in this process
// (so that a DROPFILES block built here is the window's own memory, as the shell's is): "New
// from pictures" answered in the standard Open dialog, a caption added and given its words, a
// folder of pictures with a WAV dropped on the window, Ctrl+B's Save dialog answered; then the
// saver plays with the caption on the screen and the music in the sound sink.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "maker/MakerWindow.h"
#include "maker/QuickScene.h"
#include "tests/e2e/Picture.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/support/SoundCapture.h"
#include "tests/support/TestDevice.h"
#include "tests/support/WaitLimits.h"
#include "tools/DocumentInput.h"
#include "tools/WideText.h"
#include "tests/maker/MakerTestSupport.h"

namespace {

namespace fs = std::filesystem;
using e2e::Picture;

constexpr wchar_t kFolderVariable[] = L"GW_QUICK_SCENE_FOLDER";

// Read before any file dialog of this process changes the current folder.
const fs::path kBuildFolder = fs::path(e2e::BuildFolder());

fs::path TestFolder(const std::string& name) {
    const fs::path folder = fs::temp_directory_path() / L"gw_maker_quick_tests" / std::wstring(name.begin(), name.end());
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    return folder;
}

void Put(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Eight seconds of a loud 440 Hz tone, 16-bit mono PCM (written by hand).
void WriteWav(const fs::path& file) {
    const uint32_t rate = 22050, samples = rate * 8;
    std::vector<uint8_t> bytes(44 + samples * 2, 0);
    std::memcpy(&bytes[0], "RIFF", 4);
    Put(bytes, 4, static_cast<uint32_t>(bytes.size() - 8), 4);
    std::memcpy(&bytes[8], "WAVEfmt ", 8);
    Put(bytes, 16, 16, 4);
    Put(bytes, 20, 1, 2);
    Put(bytes, 22, 1, 2);
    Put(bytes, 24, rate, 4);
    Put(bytes, 28, rate * 2, 4);
    Put(bytes, 32, 2, 2);
    Put(bytes, 34, 16, 2);
    std::memcpy(&bytes[36], "data", 4);
    Put(bytes, 40, samples * 2, 4);
    for (uint32_t i = 0; i < samples; ++i) {
        const auto value = static_cast<int16_t>(std::lround(16000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / rate)));
        Put(bytes, 44 + i * 2, static_cast<uint16_t>(value), 2);
    }
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The files as the shell hands them to a window: a DROPFILES block with wide names, each ended
// by a zero and the list by another.
HGLOBAL DropBlock(const std::vector<fs::path>& paths) {
    std::wstring names;
    for (const fs::path& path : paths) names += path.wstring() + L'\0';
    names += L'\0';
    const size_t size = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GHND, size);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<uint8_t*>(drop) + sizeof(DROPFILES), names.data(), names.size() * sizeof(wchar_t));
    GlobalUnlock(block);
    return block;
}

// Runs this thread's messages (the window lives here) until `done` or the limit.
bool PumpUntil(const std::function<bool()>& done, DWORD limitMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (GetTickCount() - start > limitMs) return false;
        Sleep(10);
    }
    return true;
}

// Answers the standard file dialog titled `title` (shown by this process's window, whose modal
// loop runs meanwhile) with `file`, from another thread.
class DialogAnswer {
public:
    DialogAnswer(std::wstring title, std::wstring file)
        : thread_([this, title = std::move(title), file = std::move(file)] {
              const DWORD start = GetTickCount();
              while (GetTickCount() - start < gwtest::ScaledLimitMs(30000)) {
                  HWND dialog = FindWindowW(L"#32770", title.c_str());
                  DWORD process = 0;
                  if (dialog) GetWindowThreadProcessId(dialog, &process);
                  if (dialog && process == GetCurrentProcessId() && IsWindowVisible(dialog)) {
                      Sleep(300);  // the dialog fills its boxes as it shows
                      HWND name = nullptr;
                      for (int id : {1148 /* cmb13 */, 1152 /* edt1 */}) {
                          if ((name = GetDlgItem(dialog, id)) != nullptr) break;
                      }
                      if (!name) return;
                      SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(file.c_str()));
                      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
                      answered_ = true;
                      return;
                  }
                  Sleep(50);
              }
          }) {}
    ~DialogAnswer() { thread_.join(); }
    bool Answered() const { return answered_; }

private:
    std::atomic<bool> answered_{false};
    std::thread thread_;
};

size_t CaptionPixels(const Picture& picture) {
    // The caption's warm white (#FFF4DC) over blue pictures.
    size_t count = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const uint32_t pixel = picture.Pixel(x, y);
            const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
            if (r > 200 && g > 190 && b > 150 && r + 8 >= b) ++count;
        }
    }
    return count;
}

size_t BluePixels(const Picture& picture) {
    size_t count = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const uint32_t pixel = picture.Pixel(x, y);
            const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
            if (b > 120 && b > r + 60 && b > g + 60) ++count;
        }
    }
    return count;
}

// The editor's part of the test below, in a process of its own: the editor's live preview opens
// the sound device, and the sink keeps one program's sound at a time.
TEST(QuickSceneEditor, MakesTheSaverFromWhatWasDropped) {
    wchar_t given[1024] = {};
    if (!GetEnvironmentVariableW(kFolderVariable, given, 1023)) GTEST_SKIP() << "run by QuickScene.PicturesDroppedWithMusicAndACaptionBecomeAScreenSaver";
    const DWORD limit = gwtest::ScaledLimitMs(30000);
    const fs::path folder(given);
    const fs::path album = folder / L"album";
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const fs::path saver = folder / L"Summer.scr";
    {
    maker::MakerWindow editor(kBuildFolder);
    ASSERT_TRUE(editor.Create(SW_SHOW));
    HWND main = editor.Window();
    HWND storyboard = GetDlgItem(main, maker::kStoryboardId);
    HWND status = GetDlgItem(main, maker::kStatusId);
    auto slides = [&] { return SendMessageW(storyboard, LVM_GETITEMCOUNT, 0, 0); };

    // "New from pictures...": the Open dialog answered with one picture.
    {
        DialogAnswer answer(L"Open", (folder / L"0_first.bmp").wstring());
        SendMessageW(main, WM_COMMAND, maker::kNewFromPictures, 0);
        EXPECT_TRUE(answer.Answered()) << "no Open dialog";
    }
    ASSERT_TRUE(PumpUntil([&] { return slides() == 1; }, limit));

    // A caption on that slide, its words typed into the panel.
    SendMessageW(main, WM_COMMAND, maker::kAddCaption, 0);
    PumpUntil([] { return false; }, 500);
    HWND panel = GetDlgItem(main, maker::kPanelId);
    // Its box holds the words to replace, selected.
    HWND text = nullptr;
    for (HWND child = GetWindow(panel, GW_CHILD); child && !text; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t words[64] = {};
        GetWindowTextW(child, words, 63);
        if (std::wstring(words) == L"My caption") text = child;
    }
    wchar_t statusText[512] = {};
    SendMessageW(status, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(statusText));
    ASSERT_TRUE(text) << "the caption's words are not in the panel; status: " << gwpack::Utf8FromWide(statusText);
    DWORD selStart = 0, selEnd = 0;
    SendMessageW(text, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
    EXPECT_EQ(selEnd - selStart, 10u) << "the words are not selected for typing over";
    SetWindowTextW(text, L"Summer 2026");
    SendMessageW(text, WM_KEYDOWN, VK_RETURN, 0);

    // The folder dropped from Explorer: its two pictures after the first, its WAV with the
    // first slide, the text file left with a word in the status bar.
    PostMessageW(main, WM_DROPFILES, reinterpret_cast<WPARAM>(DropBlock({album})), 0);
    ASSERT_TRUE(PumpUntil([&] { return slides() == 3; }, limit)) << "the dropped folder made " << slides() << " slides";
    wchar_t said[512] = {};
    SendMessageW(status, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(said));
    EXPECT_NE(std::wstring(said).find(L"2 slides added, 1 sound"), std::wstring::npos) << gwpack::Utf8FromWide(said);
    PumpUntil([] { return false; }, 1500);
    Picture::OfClientArea(main).SavePng(gwtest::ArtefactPath(L"maker-quick-scene.png"));

    // Ctrl+B: the Save dialog answered.
    {
        DialogAnswer answer(L"Save As", saver.wstring());
        SendMessageW(main, WM_COMMAND, maker::kMakeSaver, 0);
        EXPECT_TRUE(answer.Answered()) << "no Save dialog";
    }
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(saver); }, limit)) << "no screen saver written";

    }  // the editor's window closes: nothing of it lies over the saver's
    SetCurrentDirectoryW(kBuildFolder.c_str());

}

TEST(QuickScene, PicturesDroppedWithMusicAndACaptionBecomeAScreenSaver) {
    const fs::path folder = TestFolder("quick");
    const fs::path album = folder / L"album";
    fs::create_directories(album);
    makertest::WriteBmp(folder / L"0_first.bmp", 320, 200, 30, 40, 200, false);
    makertest::WriteBmp(album / L"1_second.bmp", 320, 200, 40, 50, 190, false);
    makertest::WriteBmp(album / L"2_third.bmp", 320, 200, 50, 30, 180, false);
    WriteWav(album / L"music.wav");
    std::ofstream(album / L"notes.txt") << "not a picture";
    const fs::path saver = folder / L"Summer.scr";
    {
        SetEnvironmentVariableW(kFolderVariable, folder.wstring().c_str());
        wchar_t self[MAX_PATH * 2] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
        e2e::RunningProgram editorPart(self, L"--gtest_filter=QuickSceneEditor.*");
        const auto code = editorPart.WaitForExit(gwtest::ScaledLimitMs(180000));
        SetEnvironmentVariableW(kFolderVariable, nullptr);
        ASSERT_TRUE(code) << "the editor's part did not finish";
        EXPECT_EQ(*code, 0u) << "the editor's part failed (run maker_tests --gtest_filter=QuickSceneEditor.* with "
                                "GW_QUICK_SCENE_FOLDER set to see it)";
    }

    // The saver: the caption on the screen, the music in the sink.
    gwtest::SoundCapture capture;
    e2e::RunningProgram test(saver.wstring(), L"/t");
    HWND window = test.WaitForWindow(e2e::IsSaverWindow);
    ASSERT_TRUE(window) << "no test window";
    // Once the first picture shows (the saver says "Loading" first, in white), its caption.
    size_t caption = 0;
    bool pictureShown = false;
    Picture best;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < gwtest::ScaledLimitMs(60000)) {
        Picture shown = Picture::OfClientArea(window);
        if (shown.empty()) continue;
        if (!pictureShown) {
            pictureShown = BluePixels(shown) > static_cast<size_t>(shown.Width()) * shown.Height() / 3;
            best = std::move(shown);
            Sleep(200);
            continue;
        }
        const size_t pixels = CaptionPixels(shown);
        if (pixels > caption) {
            caption = pixels;
            best = std::move(shown);
        }
        if (caption > 400 || GetTickCount() - start > gwtest::ScaledLimitMs(60000) - 1000) break;
        Sleep(200);
    }
    EXPECT_TRUE(pictureShown) << "the first picture never showed";
    best.SavePng(gwtest::ArtefactPath(L"maker-quick-saver.png"));
    EXPECT_GT(caption, 400u) << "the caption was not seen";
    if (capture.Configured()) {
        ASSERT_TRUE(capture.WaitForHeader()) << "the sink wrote no WAV header";
        // The slide fades up for two seconds; the music starts with it.
        double loudest = 0;
        uint64_t from = capture.Size();
        for (int second = 0; second < 8 && loudest < 0.05; ++second) {
            const uint64_t to = capture.WaitBeyond(from, capture.ByteRate());
            loudest = std::max(loudest, capture.LevelBetween(from, to).rms);
            from = to;
        }
        EXPECT_GT(loudest, 0.05) << "the music is not heard (" << capture.Describe() << ")";
    }
}

}  // namespace

namespace {

std::vector<char> FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The player's own screen saver opened in the editor: its slides shown, the title naming it,
// Save asking for a description (the saver untouched), and that description packing to the
// very document the saver carries.
TEST(QuickScene, AScreenSaverOpensAndSavesAsADescriptionOfTheSameDocument) {
    const DWORD limit = gwtest::ScaledLimitMs(30000);
    const fs::path folder = TestFolder("reopen");
    const fs::path player = kBuildFolder / L"Glimmerwick.scr";
    const fs::path saver = folder / L"Glimmerwick.scr";
    fs::copy_file(player, saver);
    // As the player is installed: its common resources beside it.
    fs::copy_file(player.parent_path() / L"common_res.dll", folder / L"common_res.dll");
    const std::vector<char> saverBefore = FileBytes(saver);
    const auto slidesStored = gwpack::Json::parse(std::ifstream(fs::path(GW_SCENES_DIR) / L"default.json"))["Slides"].size();

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    maker::MakerWindow editor(kBuildFolder);
    ASSERT_TRUE(editor.Create(SW_SHOW));
    HWND main = editor.Window();
    editor.OpenArgument(saver);
    HWND storyboard = GetDlgItem(main, maker::kStoryboardId);
    HWND items = GetDlgItem(main, maker::kItemsId);
    EXPECT_EQ(static_cast<size_t>(SendMessageW(storyboard, LVM_GETITEMCOUNT, 0, 0)), slidesStored);
    EXPECT_GT(SendMessageW(items, LVM_GETITEMCOUNT, 0, 0), 2) << "the first slide's objects are not listed";
    wchar_t title[256] = {};
    GetWindowTextW(main, title, 255);
    EXPECT_NE(std::wstring(title).find(L"Glimmerwick.scr (screen saver)"), std::wstring::npos) << gwpack::Utf8FromWide(title);
    PumpUntil([] { return false; }, 1500);
    Picture::OfClientArea(main).SavePng(gwtest::ArtefactPath(L"maker-opened-saver.png"));

    const fs::path description = folder / L"saved" / L"scene.json";
    fs::create_directories(description.parent_path());
    {
        DialogAnswer answer(L"Save the scene's description", description.wstring());
        SendMessageW(main, WM_COMMAND, maker::kSave, 0);
        EXPECT_TRUE(answer.Answered()) << "Save asked for no description";
    }
    ASSERT_TRUE(fs::exists(description));
    EXPECT_TRUE(fs::is_directory(description.parent_path() / L"media"));
    EXPECT_EQ(FileBytes(saver), saverBefore) << "the screen saver was written";
    GetWindowTextW(main, title, 255);
    EXPECT_NE(std::wstring(title).find(L"scene.json"), std::wstring::npos) << gwpack::Utf8FromWide(title);

    const auto reopened = maker::SceneModel::Open(description, kBuildFolder / L"common_res.dll");
    const std::vector<uint8_t> packed = reopened->Document();
    const std::vector<uint8_t> stored = gwpack::DocumentBytesOf(saver);
    EXPECT_EQ(packed.size(), stored.size());
    EXPECT_TRUE(packed == stored) << "the description packs to another document";
    (void)limit;
}

}  // namespace
