/*
 * Packs a scene description into a saver inside a temporary folder, starts it and waits for its
 * window. The constructor stops at the first step that fails and leaves the reason in failure_, so
 * Program() may be used only once a program was created. Close() then ends the run and reports how
 * it went.
 */
#include "tests/e2e/PlayedScene.h"

#include <optional>

namespace e2e {

PlayedScene::PlayedScene(const std::wstring& description, const std::wstring& arguments) {
    if (!folder_.ok()) {
        failure_ = "no temporary folder";
        return;
    }
    const std::wstring saverPath = folder_.File(L"Scene.scr");
    const std::optional<FinishedRun> packed = PackSaver(description, saverPath);
    if (!packed) {
        failure_ = "the packer did not finish";
        return;
    }
    if (packed->exitCode != 0) {
        failure_ = "the packer failed with exit code " + std::to_string(packed->exitCode) + ":\n" + packed->output;
        return;
    }
    program_ = std::make_unique<RunningProgram>(saverPath, arguments);
    if (!program_->started()) {
        failure_ = "the packed saver did not start";
        return;
    }
    window_ = program_->WaitForWindow(IsSaverWindow);
    if (!window_) failure_ = "the packed saver showed no window";
}

std::string PlayedScene::Close() {
    if (!program_ || !program_->started()) return "never started";
    // Posted, not sent, so the test does not block on the other program's window procedure; the
    // wait below has the time limit.
    if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
    const std::optional<DWORD> exitCode = program_->WaitForExit();
    if (!exitCode) return "still running after the window was closed";
    if (*exitCode != 0) return "ended with exit code " + std::to_string(*exitCode);
    return "";
}

}  // namespace e2e
