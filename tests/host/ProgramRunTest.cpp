#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/WindowQueries.h"

// The built program, started the way Windows starts a screen saver. These tests run
// Glimmerwick.scr from the build folder (the tests' working directory) and watch its windows.
namespace {

// Generous limits that only keep a broken program from hanging the run; nothing is timed.
constexpr DWORD kPatienceMs = 60000;

std::wstring ProgramPath() {
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    return std::wstring(folder) + L"\\Glimmerwick.scr";
}

// A copy of the program under its own name for which Wine's per-program settings disable
// d3d9.dll, the way a machine without Direct3D 9 looks to the program. (Changing
// WINEDLLOVERRIDES in a child's environment block does not reach Wine's loader.)
class ProgramWithoutDirect3D {
public:
    static constexpr const wchar_t* kName = L"GlimmerwickNoDirect3D.scr";
    static constexpr const wchar_t* kProgramKey = L"Software\\Wine\\AppDefaults\\GlimmerwickNoDirect3D.scr";

    ProgramWithoutDirect3D() {
        wchar_t folder[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, folder);
        path_ = std::wstring(folder) + L"\\" + kName;
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(kProgramKey) + L"\\DllOverrides").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
            ERROR_SUCCESS) {
            const wchar_t disabled[] = L"";
            ready_ = RegSetValueExW(key, L"d3d9", 0, REG_SZ, reinterpret_cast<const BYTE*>(disabled), sizeof(disabled)) ==
                     ERROR_SUCCESS;
            RegCloseKey(key);
        }
        ready_ = ready_ && CopyFileW(ProgramPath().c_str(), path_.c_str(), FALSE);
    }
    ~ProgramWithoutDirect3D() {
        DeleteFileW(path_.c_str());
        RegDeleteTreeW(HKEY_CURRENT_USER, kProgramKey);
    }
    bool ready() const { return ready_; }
    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
    bool ready_ = false;
};

class SaverProcess {
public:
    explicit SaverProcess(const std::wstring& arguments, const std::wstring& program = ProgramPath()) {
        std::wstring commandLine = L"\"" + program + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        started_ = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  &startup, &process_);
    }
    ~SaverProcess() {
        if (!started_) return;
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_.hProcess, 99);
            WaitForSingleObject(process_.hProcess, kPatienceMs);
        }
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    SaverProcess(const SaverProcess&) = delete;
    SaverProcess& operator=(const SaverProcess&) = delete;

    bool started() const { return started_; }
    DWORD ExitCode() const {
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }
    bool Running() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }

    // Waits for the process to end; false when it did not within the patience limit.
    bool WaitForExit(DWORD& exitCode) const {
        if (WaitForSingleObject(process_.hProcess, kPatienceMs) != WAIT_OBJECT_0) return false;
        GetExitCodeProcess(process_.hProcess, &exitCode);
        return true;
    }

    // Waits for a visible top-level window of the process that matches; null when the process
    // ended or the patience ran out first.
    HWND WaitForWindow(const std::function<bool(HWND)>& matches) const {
        const ULONGLONG start = GetTickCount64();
        while (GetTickCount64() - start < kPatienceMs) {
            for (HWND window : Windows())
                if (matches(window)) return window;
            if (!Running()) return nullptr;
            Sleep(50);
        }
        return nullptr;
    }

    std::vector<HWND> Windows() const { return gwtest::VisibleTopLevelWindows(process_.dwProcessId); }

private:
    bool started_ = false;
    PROCESS_INFORMATION process_{};
};

bool IsSaverWindow(HWND window) { return gwtest::WindowClassName(window) == L"D3DSaverWndClass"; }

TEST(Program, TestWindowOpensAndClosesCleanly) {
    SaverProcess saver(L"/t");
    ASSERT_TRUE(saver.started()) << "cannot start " << std::string(ProgramPath().begin(), ProgramPath().end());
    HWND window = saver.WaitForWindow(IsSaverWindow);
    ASSERT_TRUE(window);
    EXPECT_EQ(gwtest::WindowText(window), L"Glimmerwick");
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right - client.left, 600);
    EXPECT_EQ(client.bottom - client.top, 400);
    for (HWND other : saver.Windows()) EXPECT_FALSE(gwtest::IsMessageBox(other)) << gwtest::MessageBoxText(other).size();

    PostMessageW(window, WM_CLOSE, 0, 0);
    DWORD exitCode = 1;
    ASSERT_TRUE(saver.WaitForExit(exitCode));
    EXPECT_EQ(exitCode, 0u);
}

struct FullScreenEnd {
    const char* name;
    std::vector<std::pair<UINT, LPARAM>> input;
};

class ProgramFullScreen : public testing::TestWithParam<FullScreenEnd> {};

TEST_P(ProgramFullScreen, CoversTheScreenAndEndsOnInput) {
    SaverProcess saver(L"/s");
    ASSERT_TRUE(saver.started());
    HWND window = saver.WaitForWindow(IsSaverWindow);
    ASSERT_TRUE(window);
    RECT rect;
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(rect.bottom, GetSystemMetrics(SM_CYSCREEN));
    for (const auto& [message, lParam] : GetParam().input) PostMessageW(window, message, 0, lParam);
    DWORD exitCode = 1;
    ASSERT_TRUE(saver.WaitForExit(exitCode));
    EXPECT_EQ(exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgramFullScreen,
    testing::Values(FullScreenEnd{"Key", {{WM_KEYDOWN, 0}}},
                    FullScreenEnd{"SixDistinctMoves",
                                  {{WM_MOUSEMOVE, MAKELPARAM(3, 3)},
                                   {WM_MOUSEMOVE, MAKELPARAM(3, 3)},
                                   {WM_MOUSEMOVE, MAKELPARAM(4, 3)},
                                   {WM_MOUSEMOVE, MAKELPARAM(5, 3)},
                                   {WM_MOUSEMOVE, MAKELPARAM(6, 3)},
                                   {WM_MOUSEMOVE, MAKELPARAM(7, 3)},
                                   {WM_MOUSEMOVE, MAKELPARAM(8, 3)}}}),
    [](const testing::TestParamInfo<FullScreenEnd>& info) { return info.param.name; });

class ProgramWithoutWindow : public testing::TestWithParam<const wchar_t*> {};

// Switches that show nothing: the process ends by itself with 0 and never opens a window.
TEST_P(ProgramWithoutWindow, ExitsAtOnceWithoutShowingAnything) {
    SaverProcess saver(GetParam());
    ASSERT_TRUE(saver.started());
    std::vector<std::wstring> seen;
    const ULONGLONG start = GetTickCount64();
    while (saver.Running() && GetTickCount64() - start < kPatienceMs) {
        for (HWND window : saver.Windows()) {
            seen.push_back(gwtest::WindowClassName(window) + L": " + gwtest::WindowText(window));
            PostMessageW(window, WM_CLOSE, 0, 0);
        }
        Sleep(20);
    }
    DWORD exitCode = 1;
    ASSERT_TRUE(saver.WaitForExit(exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_TRUE(seen.empty()) << std::string(seen.front().begin(), seen.front().end());
}

INSTANTIATE_TEST_SUITE_P(Table, ProgramWithoutWindow,
                         testing::Values(L"/r", L"-N", L"/p", L"/p 4000000", L"/a 99"));

// With Direct3D 9 unavailable the settings request shows the error text in a message box and
// no dialog.
TEST(ProgramLackingDirect3D, ConfigureShowsTheMessageBoxOnly) {
    ProgramWithoutDirect3D program;
    ASSERT_TRUE(program.ready());
    SaverProcess saver(L"/c", program.path());
    ASSERT_TRUE(saver.started());
    HWND box = saver.WaitForWindow(gwtest::IsMessageBox);
    ASSERT_TRUE(box) << "exit code " << std::hex << saver.ExitCode();
    EXPECT_EQ(gwtest::WindowText(box), L"Glimmerwick");
    EXPECT_EQ(gwtest::MessageBoxText(box),
              L"Direct3D 8.0 could not be initialized.  Please install the latest version of DirectX.");
    EXPECT_EQ(saver.Windows().size(), 1u);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    DWORD exitCode = 1;
    ASSERT_TRUE(saver.WaitForExit(exitCode));
    EXPECT_EQ(exitCode, 0u);
}

// In a saver mode the same failure shows inside the saver window instead of a message box.
TEST(ProgramLackingDirect3D, TestWindowShowsTheErrorBox) {
    ProgramWithoutDirect3D program;
    ASSERT_TRUE(program.ready());
    SaverProcess saver(L"/t", program.path());
    ASSERT_TRUE(saver.started());
    HWND window = saver.WaitForWindow(IsSaverWindow);
    ASSERT_TRUE(window);
    // Let a few error frames run, then look: still one window, and it is not a message box.
    Sleep(500);
    const auto windows = saver.Windows();
    EXPECT_EQ(windows.size(), 1u);
    for (HWND other : windows) EXPECT_FALSE(gwtest::IsMessageBox(other));
    PostMessageW(window, WM_CLOSE, 0, 0);
    DWORD exitCode = 1;
    ASSERT_TRUE(saver.WaitForExit(exitCode));
    EXPECT_EQ(exitCode, 0u);
}

}  // namespace
