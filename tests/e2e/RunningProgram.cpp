/*
 * Starts programs for the tests in two ways. A RunningProgram holds a process for as long as the
 * object lives and answers questions about it by waiting on the process handle or listing its
 * windows, while RunToEnd blocks until the program ends and returns its exit code and output. Both
 * hand on the DLL overrides before CreateProcessW, because a child gets its environment at that
 * moment, and both use exit code 99 when they end a program by force.
 */
#include "tests/e2e/RunningProgram.h"

namespace e2e {

std::wstring BuildFolder() {
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    return folder;
}

std::wstring BuiltSaverPath() { return BuildFolder() + L"\\Glimmerwick.scr"; }

bool IsSaverWindow(HWND window) { return WindowClassName(window) == L"D3DSaverWndClass"; }

namespace {

// The quotes keep a program path with spaces in one piece; the arguments are appended as they are,
// so callers quote their own. C:\a b\x.exe with /c becomes "C:\a b\x.exe" /c.
std::wstring CommandLineFor(const std::wstring& program, const std::wstring& arguments) {
    return L"\"" + program + L"\" " + arguments;
}

// In the run without the utility library, the programs the tests start (not the test program,
// which links the library for its own checks) start with Wine's DLL overrides from
// GW_SAVER_DLL_OVERRIDES, inherited through the environment.
void PassDllOverridesToChildren() {
    wchar_t value[256] = {};
    const DWORD length = GetEnvironmentVariableW(L"GW_SAVER_DLL_OVERRIDES", value, 256);
    // The length is 0 when the variable is unset and, when the value does not fit, the size needed
    // with its terminator: 255 characters still pass, 256 give 257 and are left out.
    if (length > 0 && length < 256) SetEnvironmentVariableW(L"WINEDLLOVERRIDES", value);
}

}  // namespace

RunningProgram::RunningProgram(const std::wstring& program, const std::wstring& arguments) {
    PassDllOverridesToChildren();
    std::wstring commandLine = CommandLineFor(program, arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    started_ = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &process_) != FALSE;
}

RunningProgram::~RunningProgram() {
    if (!started_) return;
    if (Running()) {
        TerminateProcess(process_.hProcess, 99);
        // TerminateProcess returns before the process is gone, so this wait comes before the test
        // goes on, for instance to delete the program's file.
        WaitForSingleObject(process_.hProcess, kExitLimitMs);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

bool RunningProgram::Running() const {
    return started_ && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> RunningProgram::WaitForExit(DWORD limitMs) const {
    if (!started_ || WaitForSingleObject(process_.hProcess, limitMs) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

bool RunningProgram::StillRunningAfter(DWORD ms) const {
    return started_ && WaitForSingleObject(process_.hProcess, ms) == WAIT_TIMEOUT;
}

std::vector<HWND> RunningProgram::Windows() const {
    return started_ ? gwtest::VisibleTopLevelWindows(process_.dwProcessId) : std::vector<HWND>{};
}

HWND RunningProgram::WaitForWindow(const std::function<bool(HWND)>& matches, DWORD limitMs) const {
    const ULONGLONG start = GetTickCount64();
    while (GetTickCount64() - start < limitMs) {
        for (HWND window : Windows())
            if (matches(window)) return window;
        // An ended program can show no more windows, so the wait stops here instead of using up
        // the limit.
        if (!Running()) return nullptr;
        Sleep(20);
    }
    return nullptr;
}

std::optional<FinishedRun> RunToEnd(const std::wstring& program, const std::wstring& arguments, DWORD limitMs) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return std::nullopt;
    // The child needs only the write end, so the read end loses the inherit flag that both got
    // from the attributes.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    PassDllOverridesToChildren();
    std::wstring commandLine = CommandLineFor(program, arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process) != FALSE;
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return std::nullopt;
    }

    // The pipe is drained while waiting, so a talkative program never blocks on a full pipe.
    FinishedRun run;
    const ULONGLONG start = GetTickCount64();
    bool ended = false;
    for (;;) {
        DWORD available = 0;
        while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
            char chunk[4096];
            DWORD read = 0;
            if (!ReadFile(readEnd, chunk, sizeof(chunk), &read, nullptr) || read == 0) break;
            run.output.append(chunk, read);
        }
        // The exit is noticed below, after a drain, so the loop goes round once more to pick up
        // output written in between before it stops here.
        if (ended) break;
        ended = WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0;
        if (!ended && GetTickCount64() - start > limitMs) break;
    }
    if (!ended) TerminateProcess(process.hProcess, 99);
    WaitForSingleObject(process.hProcess, kExitLimitMs);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(readEnd);
    if (!ended) return std::nullopt;
    return run;
}

}  // namespace e2e
