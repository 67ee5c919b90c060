// The author's preview: the built packer showing a description in the player's test window, and
// with --watch following the changes made to the description and to the pictures it names.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/Picture.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/e2e/SaverCopy.h"

namespace e2e {
namespace {

// The packer started with its output going to a file the test reads while it runs; ended by force
// (its preview window with it) should the test leave it running.
class LoggedProgram {
public:
    LoggedProgram(const std::wstring& program, const std::wstring& arguments, const std::wstring& log) {
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        output_ = CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (output_ == INVALID_HANDLE_VALUE) return;
        std::wstring commandLine = L"\"" + program + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = output_;
        startup.hStdError = output_;
        started_ = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                  nullptr, nullptr, &startup, &process_) != FALSE;
    }
    ~LoggedProgram() {
        if (started_) {
            if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(process_.hProcess, 99);
                WaitForSingleObject(process_.hProcess, kExitLimitMs);
            }
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
        if (output_ != INVALID_HANDLE_VALUE) CloseHandle(output_);
    }
    LoggedProgram(const LoggedProgram&) = delete;
    LoggedProgram& operator=(const LoggedProgram&) = delete;

    bool started() const { return started_; }
    std::optional<DWORD> WaitForExit(DWORD limitMs = kExitLimitMs) const {
        if (!started_ || WaitForSingleObject(process_.hProcess, limitMs) != WAIT_OBJECT_0) return std::nullopt;
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

private:
    bool started_ = false;
    HANDLE output_ = INVALID_HANDLE_VALUE;
    PROCESS_INFORMATION process_{};
};

std::string FileText(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteText(const std::wstring& path, const std::string& text) {
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out << text;
}

// The log holds `text` (after `from` characters), waiting for the packer to write it.
bool WaitForLog(const std::wstring& log, const std::string& text, size_t from = 0) {
    const ULONGLONG start = GetTickCount64();
    while (GetTickCount64() - start < kWindowLimitMs) {
        const std::string seen = FileText(log);
        if (seen.size() > from && seen.find(text, from) != std::string::npos) return true;
        Sleep(50);
    }
    return false;
}

// A plain picture of one colour (0x00RRGGBB), written as PNG.
bool WritePlainPicture(const std::wstring& path, uint32_t colour) {
    const Picture picture = Picture::Painted(300, 200, [colour](HDC dc) {
        HBRUSH brush = CreateSolidBrush(RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
        RECT all{0, 0, 300, 200};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    });
    return picture.SavePng(path);
}

std::string SceneShowing(const std::string& picture) {
    return R"({"Slides": [{"Name": "Preview", "FadeIn": 0, "Display": 60, "FadeOut": 0,
                "Layer": {"Class": "DS_2D_Light", "Picture": ")" +
           picture + R"("}}]})";
}

struct SaverWindows {
    std::vector<HWND> found;
};

BOOL CALLBACK CollectSaverWindow(HWND window, LPARAM context) {
    if (IsWindowVisible(window) && IsSaverWindow(window)) reinterpret_cast<SaverWindows*>(context)->found.push_back(window);
    return TRUE;
}

// The player windows on the screen, whoever started them (the preview's player is the packer's
// child, not the test's).
std::vector<HWND> PreviewWindows() {
    SaverWindows windows;
    EnumWindows(CollectSaverWindow, reinterpret_cast<LPARAM>(&windows));
    return windows.found;
}

// Over half of the client area is near the colour.
bool Shows(const Picture& shot, uint32_t colour) {
    if (shot.empty()) return false;
    const size_t alike = CountWhere(shot, WholeOf(shot), [colour](uint32_t c) {
        return std::abs(Red(c) - Red(colour)) < 40 && std::abs(Green(c) - Green(colour)) < 40 &&
               std::abs(Blue(c) - Blue(colour)) < 40;
    });
    return alike * 2 > static_cast<size_t>(shot.Width()) * shot.Height();
}

// The one preview window showing the colour, or null when none did within the limit. The
// picture seen last is kept in `shot`.
HWND WaitForPreviewShowing(uint32_t colour, Picture& shot) {
    const ULONGLONG start = GetTickCount64();
    while (GetTickCount64() - start < kWindowLimitMs) {
        const std::vector<HWND> windows = PreviewWindows();
        if (windows.size() == 1) {
            shot = Picture::OfClientArea(windows[0]);
            if (Shows(shot, colour)) return windows[0];
        }
        Sleep(50);
    }
    return nullptr;
}

constexpr uint32_t kRed = 0xD02020, kBlue = 0x2040D0, kGreen = 0x20B040;

std::wstring PreviewArguments(const std::wstring& scene, bool watch) {
    const std::wstring folder = BuildFolder();
    return L"--preview \"" + scene + L"\"" + (watch ? L" --watch" : L"") + L" --player \"" + folder +
           L"\\Glimmerwick.scr\" --common-res \"" + folder + L"\\common_res.dll\"";
}

TEST(Preview, WatchingFollowsTheDescriptionAndItsPicturesAndKeepsTheLastGoodScene) {
    TemporaryFolder folder;
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(WritePlainPicture(folder.File(L"red.png"), kRed));
    ASSERT_TRUE(WritePlainPicture(folder.File(L"blue.png"), kBlue));
    const std::wstring scene = folder.File(L"scene.json");
    const std::wstring log = folder.File(L"preview.log");
    WriteText(scene, SceneShowing("red.png"));
    ASSERT_TRUE(PreviewWindows().empty()) << "a player window is already open";

    LoggedProgram preview(BuildFolder() + L"\\gwpack.exe", PreviewArguments(scene, true), log);
    ASSERT_TRUE(preview.started());
    Picture shot;
    const HWND red = WaitForPreviewShowing(kRed, shot);
    shot.SavePng(ArtefactFor("red"));
    ASSERT_TRUE(red) << "no preview window showing the red picture; packer said:\n" << FileText(log);
    ASSERT_TRUE(WaitForLog(log, "watching")) << FileText(log);

    // The description names another picture: a new window plays it and the old one is gone.
    WriteText(scene, SceneShowing("blue.png"));
    const HWND blue = WaitForPreviewShowing(kBlue, shot);
    shot.SavePng(ArtefactFor("blue"));
    ASSERT_TRUE(blue) << "the changed description was not shown; packer said:\n" << FileText(log);
    // The previous player is told to close once the new window shows; its window goes with it.
    for (const ULONGLONG start = GetTickCount64(); IsWindow(red) && GetTickCount64() - start < kWindowLimitMs;) Sleep(50);
    EXPECT_FALSE(IsWindow(red)) << "the window of the previous scene is still open";

    // A picture the description names changes.
    ASSERT_TRUE(WritePlainPicture(folder.File(L"blue.png"), kGreen));
    const HWND green = WaitForPreviewShowing(kGreen, shot);
    shot.SavePng(ArtefactFor("green"));
    ASSERT_TRUE(green) << "the changed picture was not shown; packer said:\n" << FileText(log);

    // Changes that do not pack are reported, and the last good scene keeps playing in its window.
    struct Broken {
        const char* what;
        std::string description;
        const char* message;
    };
    const Broken broken[] = {
        {"not JSON", R"({"Slides": [)", "not valid JSON"},
        {"an unknown field", R"({"Slides": [{"Layer": {"Class": "DS_2D_Light", "Shine": 3}}]})",
         "field Layer.Shine: unknown field"},
        {"a missing picture", SceneShowing("gone.png"), "file \"gone.png\" not found"},
    };
    for (const Broken& change : broken) {
        SCOPED_TRACE(change.what);
        const size_t logged = FileText(log).size();
        WriteText(scene, change.description);
        EXPECT_TRUE(WaitForLog(log, change.message, logged)) << FileText(log);
        EXPECT_TRUE(WaitForLog(log, "keeps playing the last scene", logged)) << FileText(log);
        const std::vector<HWND> windows = PreviewWindows();
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_EQ(windows[0], green) << "the window was replaced";
        EXPECT_TRUE(Shows(Picture::OfClientArea(green), kGreen)) << "the last good scene is not shown any more";
    }
    Picture::OfClientArea(green).SavePng(ArtefactFor("kept"));

    // Closing the preview window ends the preview.
    PostMessageW(green, WM_CLOSE, 0, 0);
    const std::optional<DWORD> exitCode = preview.WaitForExit();
    ASSERT_TRUE(exitCode) << "the packer still runs after its preview window was closed";
    EXPECT_EQ(*exitCode, 0u) << FileText(log);
}

TEST(Preview, WithoutWatchingShowsTheSceneOnceOrRefusesIt) {
    TemporaryFolder folder;
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(WritePlainPicture(folder.File(L"blue.png"), kBlue));
    const std::wstring scene = folder.File(L"scene.json");
    const std::wstring log = folder.File(L"preview.log");

    WriteText(scene, SceneShowing("missing.png"));
    {
        LoggedProgram refused(BuildFolder() + L"\\gwpack.exe", PreviewArguments(scene, false), log);
        ASSERT_TRUE(refused.started());
        const std::optional<DWORD> exitCode = refused.WaitForExit();
        ASSERT_TRUE(exitCode);
        EXPECT_EQ(*exitCode, 1u);
        EXPECT_NE(FileText(log).find("file \"missing.png\" not found"), std::string::npos) << FileText(log);
        EXPECT_TRUE(PreviewWindows().empty()) << "a window opened for a scene that did not pack";
    }

    WriteText(scene, SceneShowing("blue.png"));
    LoggedProgram preview(BuildFolder() + L"\\gwpack.exe", PreviewArguments(scene, false), log);
    ASSERT_TRUE(preview.started());
    Picture shot;
    const HWND blue = WaitForPreviewShowing(kBlue, shot);
    shot.SavePng(ArtefactFor("blue"));
    ASSERT_TRUE(blue) << FileText(log);
    PostMessageW(blue, WM_CLOSE, 0, 0);
    const std::optional<DWORD> exitCode = preview.WaitForExit();
    ASSERT_TRUE(exitCode) << "the packer still runs after its preview window was closed";
    EXPECT_EQ(*exitCode, 0u) << FileText(log);
}

}  // namespace
}  // namespace e2e
