#pragma once
// The author's preview: a scene description packed into a temporary copy of the player, shown in
// the player's test window (/t). When watching, the description and every file it names are
// looked at a few times a second; a change packs the scene again and replaces the window with one
// playing the new scene. A description that does not pack is reported and the window keeps
// playing the last scene that did.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace gwpack {

struct PreviewOptions {
    std::filesystem::path scene;
    std::filesystem::path player;
    std::filesystem::path commonModule;
    bool watch = false;
};

// A started program that is ended (its windows asked to close, then by force) when it goes. It
// runs in a job that ends it too should the preview itself be ended by force.
class PreviewProcess {
public:
    PreviewProcess(const std::filesystem::path& program, const std::wstring& arguments);
    ~PreviewProcess();
    PreviewProcess(const PreviewProcess&) = delete;
    PreviewProcess& operator=(const PreviewProcess&) = delete;

    bool Started() const { return started_; }
    // False once the program has ended by itself (or was never started).
    bool Running() const;
    // Waits for the program to end; its exit code.
    DWORD WaitForExit() const;

private:
    void Close();

    bool started_ = false;
    PROCESS_INFORMATION process_{};
    HANDLE job_ = nullptr;
};

// What a watched file looked like: missing, or its size and last write time.
struct FileState {
    bool exists = false;
    uint64_t size = 0;
    uint64_t written = 0;
    bool operator==(const FileState&) const = default;
};
FileState StateOf(const std::filesystem::path& file);

class ScenePreview {
public:
    using Say = std::function<void(bool problem, const std::string& line)>;

    ScenePreview(PreviewOptions options, Say say);
    ~ScenePreview();
    ScenePreview(const ScenePreview&) = delete;
    ScenePreview& operator=(const ScenePreview&) = delete;

    // Shows the scene until its window is closed; with watching, through every change. Returns
    // the exit code for gwpack: 0 when a scene was shown and closed, 1 when none could be packed
    // (without watching), or the player's own failure.
    int Run(const volatile bool& stop);

private:
    // Packs the description into a new temporary player and shows it in place of the current
    // one. Nothing changes on screen when packing fails.
    bool PackAndShow();
    // The watched files that look different from when they were last packed.
    std::optional<std::filesystem::path> ChangedFile() const;
    void RememberWatchedFiles(const std::set<std::filesystem::path>& named);

    PreviewOptions options_;
    Say say_;
    std::filesystem::path folder_;
    unsigned packed_ = 0;
    std::filesystem::path shownPlayer_;
    std::unique_ptr<PreviewProcess> shown_;
    std::map<std::filesystem::path, FileState> watched_;
};

}  // namespace gwpack
