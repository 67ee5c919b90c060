/*
 * Packs a scene into a temporary player, runs it and, when watching, repeats this as the scene's
 * files change. Run drives the loop: PackAndShow builds and starts a numbered player, ChangedFile
 * compares the watched files with their remembered states, and a change leads back to PackAndShow
 * once the files have settled. PreviewProcess owns the running player, and replacing or destroying
 * it closes that player. The temporary folder lives as long as the ScenePreview, so the player has
 * to be gone before the folder is removed.
 */
#include "tools/ScenePreview.h"

#include <memory>
#include <vector>

#include "scene/SlideShow.h"
#include "tools/PackError.h"
#include "tools/SceneDocument.h"
#include "tools/ScreenSaverStamp.h"
#include "tools/WideText.h"

namespace gwpack {
namespace {

namespace fs = std::filesystem;

// How often the watched files are looked at, and how long a change must rest before it is packed
// (an editor saving a file may write it in several steps).
constexpr DWORD kWatchStepMs = 250;
constexpr DWORD kSettleMs = 300;
// How long a replaced player gets to close its window before it is ended.
constexpr DWORD kCloseLimitMs = 5000;

// Carries the process id into the window enumeration and the matching windows out of it.
struct WindowsOf {
    DWORD processId;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<WindowsOf*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId) search->found.push_back(window);
    // Returning TRUE keeps the enumeration going, since a process may own several top-level
    // windows.
    return TRUE;
}

std::string Label(const fs::path& path) { return Utf8FromWide(path.wstring()); }

// The process id in the name keeps previews running at the same time apart. A folder left over
// under the same name is reused, because create_directories does not treat an existing folder as
// an error.
fs::path PreviewFolder() {
    wchar_t base[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, base);
    // Zero means failure; a length above MAX_PATH means the buffer was too small and holds no
    // usable path.
    if (length == 0 || length > MAX_PATH) throw PackError("no temporary folder for the preview");
    fs::path folder = fs::path(base) / (L"gwpack-preview-" + std::to_wstring(GetCurrentProcessId()));
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) throw PackError("the preview folder " + Label(folder) + " cannot be made");
    return folder;
}

}  // namespace

PreviewProcess::PreviewProcess(const fs::path& program, const std::wstring& arguments) {
    // The program is quoted so that spaces in its path do not split it into several arguments. The
    // string is not const because CreateProcessW may write to its command-line buffer.
    std::wstring commandLine = L"\"" + program.wstring() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    job_ = CreateJobObjectW(nullptr, nullptr);
    if (job_) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
    }
    // Started suspended so that it joins the job before running any code; processes it starts
    // later then normally belong to the job as well. Without a job the program still runs, only
    // without that protection.
    started_ = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                              nullptr, nullptr, &startup, &process_) != FALSE;
    if (!started_) return;
    if (job_) AssignProcessToJobObject(job_, process_.hProcess);
    ResumeThread(process_.hThread);
}

// Close needs the process handle, so the handles are released after it. The job handle goes last,
// and closing it ends whatever is still left in the job.
PreviewProcess::~PreviewProcess() {
    if (started_) {
        Close();
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    if (job_) CloseHandle(job_);
}

bool PreviewProcess::Running() const {
    // A wait of zero milliseconds only polls: a timeout means the process has not ended yet.
    return started_ && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

DWORD PreviewProcess::WaitForExit() const {
    if (!started_) return 1;
    WaitForSingleObject(process_.hProcess, INFINITE);
    // Stays 1, a failure, if the exit code cannot be read.
    DWORD code = 1;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

// The player ends its test run when its window closes; only a player that does not is ended.
void PreviewProcess::Close() {
    if (!Running()) return;
    WindowsOf windows{process_.dwProcessId, {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
    // Posted rather than sent, so a window that does not respond cannot block the preview. A
    // program without windows gets no request and is ended after the time limit. With both waits
    // running out, Close takes up to 10 seconds.
    for (HWND window : windows.found) PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_.hProcess, kCloseLimitMs) == WAIT_TIMEOUT) {
        TerminateProcess(process_.hProcess, 1);
        WaitForSingleObject(process_.hProcess, kCloseLimitMs);
    }
}

FileState StateOf(const fs::path& file) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // A file whose attributes cannot be read counts as missing. Two missing states compare equal,
    // so a missing file is noticed only when it appears.
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) return {};
    // Size and time each come as two 32-bit halves. A high half of 1 and a low half of 5 give
    // 4294967296 + 5 = 4294967301.
    return FileState{true, (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
                     (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                         data.ftLastWriteTime.dwLowDateTime};
}

ScenePreview::ScenePreview(PreviewOptions options, Say say)
    : options_(std::move(options)), say_(std::move(say)), folder_(PreviewFolder()) {}

ScenePreview::~ScenePreview() {
    // The player must end first: Windows does not delete the file of a running program, so the
    // folder would stay behind.
    shown_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

// Rebuilds the list from nothing, so files the scene no longer names stop being watched. Named
// files that do not exist are kept too, so creating one counts as a change.
void ScenePreview::RememberWatchedFiles(const std::set<fs::path>& named) {
    watched_.clear();
    watched_[options_.scene] = StateOf(options_.scene);
    for (const fs::path& file : named) watched_[file] = StateOf(file);
}

// Returns the first difference in path order. The result is only used for the message, since
// packing again covers all the files.
std::optional<fs::path> ScenePreview::ChangedFile() const {
    for (const auto& [file, state] : watched_) {
        if (!(StateOf(file) == state)) return file;
    }
    return std::nullopt;
}

bool ScenePreview::PackAndShow() {
    // The states are taken before reading, so that a change made while packing is seen next time.
    DocumentPacking packing{.fileLabel = Label(options_.scene),
                            .sceneFolder = fs::absolute(options_.scene).parent_path(),
                            .commonModule = options_.commonModule};
    // Taken before the description is parsed and put back after packing. If the scene is saved in
    // between, its current state differs from this one and the next look packs again.
    const auto before = StateOf(options_.scene);
    // Each attempt gets a new name, preview-1.scr, then preview-2.scr, because the previous player
    // may still be running and its file cannot be overwritten.
    const fs::path player = folder_ / (L"preview-" + std::to_wstring(++packed_) + L".scr");
    try {
        const Json description = ParseSceneFile(options_.scene);
        const std::vector<uint8_t> document = PackDocument<DS_SlideShow_Light>(description, packing);
        StampScreenSaver(options_.player, player, document);
        RememberWatchedFiles(packing.namedFiles);
        watched_[options_.scene] = before;
        say_(false, "gwpack: preview: " + Label(options_.scene) + ": scene of " + std::to_string(document.size()) +
                        " bytes");
    } catch (const std::exception& problem) {
        // Still watched: the description, the files of the scene shown and those this attempt
        // named, as they are now, so that only the next change packs again.
        for (auto& [file, state] : watched_) state = StateOf(file);
        for (const fs::path& file : packing.namedFiles) watched_[file] = StateOf(file);
        // The failed description is remembered as it was read, so it is not packed again until it
        // is edited.
        watched_[options_.scene] = before;
        say_(true, std::string("gwpack: ") + problem.what());
        if (shown_) say_(true, "gwpack: preview: the window keeps playing the last scene that packed");
        return false;
    }
    auto next = std::make_unique<PreviewProcess>(player, L"/t");
    if (!next->Started()) {
        say_(true, "gwpack: preview: " + Label(player) + " cannot be started");
        return false;
    }
    // The new window opens before the old one closes, so the screen never shows nothing.
    std::swap(shown_, next);
    // After the swap this holds the old player, and destroying it waits until that has ended. Only
    // then can its file be deleted below.
    next.reset();
    if (!shownPlayer_.empty()) {
        std::error_code ignored;
        fs::remove(shownPlayer_, ignored);
    }
    shownPlayer_ = player;
    return true;
}

// Without watching, a failed first pack ends the run with 1. With watching it does not: the loop
// waits for an edit that packs.
int ScenePreview::Run(const volatile bool& stop) {
    const bool shown = PackAndShow();
    if (!options_.watch) {
        if (!shown) return 1;
        while (!stop && shown_->Running()) Sleep(kWatchStepMs);
        // A requested stop returns 0 without waiting; the player is then closed when the
        // ScenePreview is destroyed.
        return stop ? 0 : static_cast<int>(shown_->WaitForExit());
    }
    say_(false, "gwpack: preview: watching " + Label(options_.scene) +
                    " and the files it names; close the preview window to end");
    while (!stop) {
        // shown_ is null until a scene has packed and started. Closing the current window ends the
        // watch, while a replaced player does not, because PackAndShow has already put the new one
        // here.
        if (shown_ && !shown_->Running()) return static_cast<int>(shown_->WaitForExit());
        Sleep(kWatchStepMs);
        const std::optional<fs::path> changed = ChangedFile();
        if (!changed) continue;
        // Wait until the files rest, then pack what they hold now.
        for (bool resting = false; !resting && !stop;) {
            std::map<fs::path, FileState> now;
            // Takes a snapshot and compares it 300 ms later, repeating until nothing differs. With
            // a snapshot at 0 ms and a further write at 200 ms, the check at 300 ms fails, a new
            // snapshot is taken, and packing starts at about 600 ms.
            for (const auto& [file, state] : watched_) now[file] = StateOf(file);
            Sleep(kSettleMs);
            resting = true;
            for (const auto& [file, state] : now) resting = resting && StateOf(file) == state;
        }
        say_(false, "gwpack: preview: " + Label(*changed) + " changed, packing again");
        // The result is not needed: a failure has already been reported, and the window shown
        // before stays.
        PackAndShow();
    }
    return 0;
}

}  // namespace gwpack
