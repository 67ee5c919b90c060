// The built program in its test window with the Direct3D utility library present and with it
// switched off through Wine's DLL overrides (a Windows without the DirectX runtime): the same
// night scene both times.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "tests/e2e/FrameWatch.h"
#include "tests/e2e/Picture.h"
#include "tests/e2e/RunningProgram.h"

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

}  // namespace
}  // namespace e2e
