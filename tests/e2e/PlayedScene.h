#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "tests/e2e/RunningProgram.h"
#include "tests/e2e/SaverCopy.h"

namespace e2e {

// A scene description packed by the built packer into a copy of the player, in a folder of its
// own, and played (in the test window unless told otherwise) until the test closes it. The
// program never outlives the object.
class PlayedScene {
public:
    explicit PlayedScene(const std::wstring& description, const std::wstring& arguments = L"/t");
    PlayedScene(const PlayedScene&) = delete;
    PlayedScene& operator=(const PlayedScene&) = delete;

    // What kept the scene from showing its window; empty when it shows.
    const std::string& Failure() const { return failure_; }
    const RunningProgram& Program() const { return *program_; }
    HWND Window() const { return window_; }

    // Closes the window and waits for the program: empty when it ended with exit code 0,
    // otherwise what happened instead.
    std::string Close();

private:
    TemporaryFolder folder_;
    std::unique_ptr<RunningProgram> program_;
    HWND window_ = nullptr;
    std::string failure_;
};

}  // namespace e2e
