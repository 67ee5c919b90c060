#pragma once
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/WaitLimits.h"
#include "tests/support/WindowQueries.h"

namespace e2e {

// Limits that only keep a broken program from hanging the run; nothing is timed against them.
// They stretch where the whole run is slowed down (tests/support/WaitLimits.h).
inline const DWORD kWindowLimitMs = gwtest::ScaledLimitMs(30000);
inline const DWORD kExitLimitMs = gwtest::ScaledLimitMs(20000);

// The folder the tests run in: the build folder with Glimmerwick.scr, gwpack.exe and
// common_res.dll.
std::wstring BuildFolder();
std::wstring BuiltSaverPath();

using gwtest::IsMessageBox;
using gwtest::WindowClassName;
using gwtest::WindowText;
// The saver's own windows (full screen, test window, preview) are of class "D3DSaverWndClass".
bool IsSaverWindow(HWND window);

// A Windows program started by a test, ended by force if it is still running when the test is
// done with it, so that a broken program never outlives its test.
class RunningProgram {
public:
    // `program` is started with the command line "program" arguments.
    RunningProgram(const std::wstring& program, const std::wstring& arguments);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return started_; }
    bool Running() const;
    // The exit code, or nothing when the program did not end within the limit.
    std::optional<DWORD> WaitForExit(DWORD limitMs = kExitLimitMs) const;
    // True when the program is still running after watching it for `ms` (it may end meanwhile).
    bool StillRunningAfter(DWORD ms) const;

    // Visible top-level windows of the program.
    std::vector<HWND> Windows() const;
    // The first visible top-level window that matches; null when the program ended or the
    // limit passed first.
    HWND WaitForWindow(const std::function<bool(HWND)>& matches, DWORD limitMs = kWindowLimitMs) const;

private:
    bool started_ = false;
    PROCESS_INFORMATION process_{};
};

// Runs a console program to its end with its output collected; nothing when it could not be
// started or did not end within the limit.
struct FinishedRun {
    DWORD exitCode = 0;
    std::string output;
};
std::optional<FinishedRun> RunToEnd(const std::wstring& program, const std::wstring& arguments,
                                    DWORD limitMs = kExitLimitMs);

}  // namespace e2e
