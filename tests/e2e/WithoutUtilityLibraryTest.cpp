// The built program in its test window with the Direct3D utility library present and with it
// switched off through Wine's DLL overrides (a Windows without the DirectX runtime): the same
// night scene both times.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/e2e/FrameWatch.h"
#include "tests/e2e/Picture.h"
#include "tests/e2e/ProgramResource.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/e2e/SaverCopy.h"

namespace e2e {
namespace {

// Sets WINEDLLOVERRIDES for the programs started while it lives, and puts the old value back.
class DllOverrides {
public:
    explicit DllOverrides(const wchar_t* value) {
        wchar_t old[256] = {};
        const DWORD length = GetEnvironmentVariableW(L"WINEDLLOVERRIDES", old, 256);
        hadOld_ = length > 0 && length < 256;
        if (hadOld_) old_ = old;
        SetEnvironmentVariableW(L"WINEDLLOVERRIDES", value);
    }
    ~DllOverrides() { SetEnvironmentVariableW(L"WINEDLLOVERRIDES", hadOld_ ? old_.c_str() : nullptr); }
    DllOverrides(const DllOverrides&) = delete;
    DllOverrides& operator=(const DllOverrides&) = delete;

private:
    bool hadOld_ = false;
    std::wstring old_;
};

// Whether a process has the named DLL loaded.
bool HasModule(DWORD processId, const wchar_t* name) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    MODULEENTRY32W module{};
    module.dwSize = sizeof module;
    bool found = false;
    for (BOOL more = Module32FirstW(snapshot, &module); more && !found; more = Module32NextW(snapshot, &module))
        found = _wcsicmp(module.szModule, name) == 0;
    CloseHandle(snapshot);
    return found;
}

// The scene as the test window shows it some seconds in, and whether the saver had the utility
// library loaded by then.
Picture SceneShown(const char* name, bool& libraryLoaded) {
    RunningProgram saver(BuiltSaverPath(), L"/t");
    EXPECT_TRUE(saver.started());
    HWND window = saver.WaitForWindow(IsSaverWindow);
    EXPECT_TRUE(window);
    if (!window) return {};
    Picture shot = WaitForClientArea(saver, window, [](const Picture& p) { return MostlyDrawn(p, WholeOf(p)); });
    Sleep(1500);  // past the slide's fade from black
    shot = Picture::OfClientArea(window);
    shot.SavePng(ArtefactFor(name));
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    EXPECT_TRUE(HasModule(processId, L"d3d9.dll")) << "the module list is read";
    libraryLoaded = HasModule(processId, L"d3dx9_43.dll");
    PostMessageW(window, WM_CLOSE, 0, 0);
    const std::optional<DWORD> exitCode = saver.WaitForExit();
    EXPECT_TRUE(exitCode);
    if (exitCode) {
        EXPECT_EQ(0u, *exitCode);
    }
    return shot;
}

// Means of 20 × 20 blocks: the animated parts (rain, fireflies, the pan) move between runs; the
// blocks keep what the scene is made of.
std::vector<double> BlockMeans(const Picture& picture, int channelShift) {
    constexpr int kBlock = 20;
    std::vector<double> means;
    for (int by = 0; by + kBlock <= picture.Height(); by += kBlock)
        for (int bx = 0; bx + kBlock <= picture.Width(); bx += kBlock) {
            double sum = 0;
            for (int y = by; y < by + kBlock; ++y)
                for (int x = bx; x < bx + kBlock; ++x) sum += (picture.Pixel(x, y) >> channelShift) & 0xFF;
            means.push_back(sum / (kBlock * kBlock));
        }
    return means;
}

TEST(WithoutUtilityLibrary, TheTestWindowShowsTheSameSceneWithAndWithoutTheLibrary) {
    Picture with, without;
    bool loadedWith = false, loadedWithout = true;
    {
        DllOverrides none(L"");
        with = SceneShown("with-library", loadedWith);
    }
    {
        DllOverrides off(L"d3dx9_43=d");
        without = SceneShown("without-library", loadedWithout);
    }
    std::printf("utility library loaded by the saver: %s with, %s without the override\n", loadedWith ? "yes" : "no",
                loadedWithout ? "yes" : "no");
    EXPECT_FALSE(loadedWithout) << "the override keeps the library out of the saver";
    EXPECT_FALSE(loadedWith) << "the default scene's effects need no library, so an installed one stays unloaded";
    ASSERT_FALSE(with.empty());
    ASSERT_FALSE(without.empty());
    ASSERT_EQ(with.Width(), without.Width());
    ASSERT_EQ(with.Height(), without.Height());
    ASSERT_TRUE(MostlyDrawn(without, WholeOf(without))) << "the scene covers the window without the library";
    // The metric: the mean over 20 × 20 blocks and the three channels of the absolute difference
    // of the block means, in levels of 255.
    double total = 0, worst = 0;
    size_t count = 0;
    for (int shift : {16, 8, 0}) {
        const std::vector<double> a = BlockMeans(with, shift), b = BlockMeans(without, shift);
        for (size_t i = 0; i < a.size(); ++i) {
            const double difference = std::fabs(a[i] - b[i]);
            total += difference;
            worst = std::max(worst, difference);
            ++count;
        }
    }
    const double mean = total / count;
    std::printf("with and without the library: mean block difference %.2f levels, largest %.2f\n", mean, worst);
    EXPECT_LT(mean, 6.0);
}

// The packer run to its end with the build's player and common resources named.
std::optional<FinishedRun> Packer(const std::wstring& arguments) {
    const std::wstring folder = BuildFolder();
    return RunToEnd(folder + L"\\gwpack.exe", arguments + L" --player \"" + folder + L"\\Glimmerwick.scr\" --common-res \"" +
                                                  folder + L"\\common_res.dll\"");
}

std::wstring Quoted(const std::filesystem::path& path) { return L"\"" + path.wstring() + L"\""; }

bool IsGlyphGreen(uint32_t c) { return Green(c) > Red(c) + 60 && Green(c) > Blue(c) + 60; }

// A screen saver of another build: a copy of this one with a scene of its own stamped in, whose
// document, like the authoring tool's, names the common resources without carrying them (they
// came from common_res.dll beside it). Moved by `gwpack OLD.scr NEW.scr`, it plays on its own in
// a folder with nothing else, without the utility library.
TEST(WithoutUtilityLibrary, AScreenSaverMovedFromAnotherBuildPlaysOnItsOwn) {
    TemporaryFolder temporary;
    ASSERT_TRUE(temporary.ok());
    const std::filesystem::path folder(temporary.Path());
    struct Cleanup {
        std::filesystem::path folder;
        ~Cleanup() {
            std::error_code ignored;
            std::filesystem::remove_all(folder / "unpacked", ignored);
        }
    } cleanup{folder};
    const std::filesystem::path packed = folder / "packed.scr", old = folder / "old.scr", moved = folder / "new.scr";
    auto run = PackSaver(FixturePath(L"code_and_rain.json"), packed.wstring());
    ASSERT_TRUE(run && run->exitCode == 0) << (run ? run->output : "no run");
    run = Packer(L"--unpack " + Quoted(packed) + L" " + Quoted(folder / "unpacked"));
    ASSERT_TRUE(run && run->exitCode == 0) << (run ? run->output : "no run");
    // The old document keeps its own files and names the common ones only.
    const std::filesystem::path description = folder / "unpacked" / "scene.json";
    nlohmann::json scene = nlohmann::json::parse(std::ifstream(description));
    nlohmann::json own = nlohmann::json::array();
    for (const auto& file : scene["Document"]["Files"]) {
        const std::string path = file["Path"];
        if (path.size() < 4 || path.substr(path.size() - 4) != ".dll") own.push_back(file);
    }
    ASSERT_LT(own.size(), scene["Document"]["Files"].size()) << "the scene names common resources";
    scene["Document"]["Files"] = own;
    scene["Document"]["ModuleResources"] = "Listed";
    std::ofstream(description) << scene.dump(2);
    const std::filesystem::path oldDocument = folder / "old.dds";
    run = Packer(Quoted(description) + L" " + Quoted(oldDocument));
    ASSERT_TRUE(run && run->exitCode == 0) << (run ? run->output : "no run");
    std::ifstream in(oldDocument, std::ios::binary);
    const std::vector<uint8_t> document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(CopyFileW(BuiltSaverPath().c_str(), old.c_str(), FALSE));
    ASSERT_TRUE(ReplaceProgramResource(old.wstring(), L"DDS", 107, document));
    run = Packer(L"--inspect " + Quoted(old));
    ASSERT_TRUE(run && run->exitCode == 0) << (run ? run->output : "no run");
    EXPECT_NE(run->output.find("is not in the document"), std::string::npos) << run->output;

    run = Packer(Quoted(old) + L" " + Quoted(moved));
    ASSERT_TRUE(run && run->exitCode == 0) << (run ? run->output : "no run");
    std::printf("%s", run->output.c_str());
    run = Packer(L"--inspect " + Quoted(moved));
    ASSERT_TRUE(run && run->exitCode == 0) << (run ? run->output : "no run");
    EXPECT_NE(run->output.find("problems: none"), std::string::npos) << run->output;

    DllOverrides off(L"d3dx9_43=d");
    RunningProgram saver(moved.wstring(), L"/t");
    ASSERT_TRUE(saver.started());
    HWND window = saver.WaitForWindow(IsSaverWindow);
    ASSERT_TRUE(window);
    const Picture shot = WaitForClientArea(saver, window, [](const Picture& p) {
        return MostlyDrawn(p, WholeOf(p)) && CountWhere(p, WholeOf(p), IsGlyphGreen) > 500;
    });
    shot.SavePng(ArtefactFor("moved-saver"));
    EXPECT_TRUE(MostlyDrawn(shot, WholeOf(shot))) << "the moved scene covers the window";
    EXPECT_GT(CountWhere(shot, WholeOf(shot), IsGlyphGreen), 500u) << "the moved scene's glyphs show";
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    EXPECT_FALSE(HasModule(processId, L"d3dx9_43.dll"));
    PostMessageW(window, WM_CLOSE, 0, 0);
    const std::optional<DWORD> exitCode = saver.WaitForExit();
    ASSERT_TRUE(exitCode);
    EXPECT_EQ(0u, *exitCode);
}

}  // namespace
}  // namespace e2e
