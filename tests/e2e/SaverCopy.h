#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/RunningProgram.h"

namespace e2e {

// A folder of its own under the temporary folder, removed with everything in it when done.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::wstring& Path() const { return path_; }
    std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

// A file kept beside the tests in tests/fixtures/e2e, found from this source file's path (a
// Unix path is reached through drive Z:).
std::wstring FixturePath(const std::wstring& name);
// A scene description (or folder) under scenes/ of the source tree.
std::wstring ScenePath(const std::wstring& name);

// Runs the built packer: stamps the scene description into a copy of the built player.
std::optional<FinishedRun> PackSaver(const std::wstring& sceneDescription, const std::wstring& output);

}  // namespace e2e
