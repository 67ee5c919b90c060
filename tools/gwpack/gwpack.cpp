// gwpack: makes a screen saver (or a bare scene document) from a scene description, and the
// other way round.
//
//   gwpack SCENE.json OUTPUT.scr [--player Glimmerwick.scr] [--common-res common_res.dll]
//   gwpack SCENE.json OUTPUT.dds [--common-res common_res.dll]
//   gwpack OLD.scr OUTPUT.scr [--player ...] [--common-res ...]
//   gwpack --unpack INPUT OUTDIR [--force]
//   gwpack --inspect INPUT [--json]
//   gwpack --preview SCENE.json [--watch] [--player ...] [--common-res ...]
//   gwpack --reference OUTPUT.md
//
// A screen saver (or bare document) given instead of a description has its scene moved into a
// copy of this player with every file it needs. --unpack writes OUTDIR/scene.json and
// OUTDIR/media/, which pack back into the same document; --inspect shows what a document holds.
// --preview shows the scene in the player's test window; with --watch it packs again whenever
// the description or a file it names changes. --reference writes the page of every class a
// description can name (docs/classes.md).
//
// The player and the common resources default to the files beside gwpack.exe. Nothing is
// written unless the whole scene packs (or, unpacking, the whole input reads).
#include <windows.h>

#include <cstdio>
#include <cwctype>
#include <filesystem>
#include <string>
#include <vector>

#include "document/DocResManager.h"
#include "scene/SlideShow.h"
#include "tools/PackError.h"
#include "tools/SceneDocument.h"
#include "tools/SceneSurvey.h"
#include "tools/SceneUnpack.h"
#include "tools/ScenePreview.h"
#include "tools/SceneReference.h"
#include "tools/ScreenSaverStamp.h"
#include "tools/WideText.h"

namespace {

namespace fs = std::filesystem;

void Say(FILE* to, const std::string& text) {
    std::fputs(text.c_str(), to);
    std::fputc('\n', to);
}

// Finds the folder by growing the buffer until the path fits. A truncated result fills the whole
// buffer, so a length equal to its size means try again: a 300-character path returns 260 on the
// first round, the buffer becomes 520, and the second round returns 300. If Windows gives no path
// at all, the current folder stands in.
fs::path ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return fs::current_path();
        if (length < path.size()) {
            path.resize(length);
            return fs::path(path).parent_path();
        }
        path.resize(path.size() * 2);
    }
}

// Ignores case, so Show.SCR counts as well as show.scr.
bool EndsWithScr(const fs::path& path) {
    std::wstring extension = path.extension().wstring();
    for (auto& c : extension) c = static_cast<wchar_t>(std::towlower(c));
    return extension == L".scr";
}

enum class Task { Pack, Preview, Reference, Unpack, Inspect };

struct Arguments {
    Task task = Task::Pack;
    bool watch = false;
    bool force = false;
    bool json = false;
    fs::path scene;
    fs::path output;
    fs::path player;
    fs::path commonModule;
};

const char kUsage[] =
    "usage: gwpack SCENE.json OUTPUT.scr [--player Glimmerwick.scr] [--common-res common_res.dll]\n"
    "       gwpack SCENE.json OUTPUT.dds [--common-res common_res.dll]\n"
    "       gwpack OLD.scr OUTPUT.scr [--player Glimmerwick.scr] [--common-res common_res.dll]\n"
    "       gwpack --unpack INPUT OUTDIR [--force]\n"
    "       gwpack --inspect INPUT [--json]\n"
    "       gwpack --preview SCENE.json [--watch] [--player Glimmerwick.scr] [--common-res common_res.dll]\n"
    "       gwpack --reference OUTPUT.md";

bool ParseArguments(int count, wchar_t** values, Arguments& arguments) {
    std::vector<fs::path> positional;
    for (int i = 1; i < count; ++i) {
        const std::wstring value = values[i];
        if ((value == L"--player" || value == L"--common-res") && i + 1 < count) {
            (value == L"--player" ? arguments.player : arguments.commonModule) = values[++i];
        } else if (value == L"--preview") {
            arguments.task = Task::Preview;
        } else if (value == L"--watch") {
            arguments.watch = true;
        } else if (value == L"--reference") {
            arguments.task = Task::Reference;
        } else if (value == L"--unpack") {
            arguments.task = Task::Unpack;
        } else if (value == L"--inspect") {
            arguments.task = Task::Inspect;
        } else if (value == L"--force") {
            arguments.force = true;
        } else if (value == L"--json") {
            arguments.json = true;
        } else if (!value.empty() && value[0] == L'-') {
            return false;
        } else {
            positional.emplace_back(value);
        }
    }
    if (arguments.force && arguments.task != Task::Unpack) return false;
    if (arguments.json && arguments.task != Task::Inspect) return false;
    switch (arguments.task) {
        case Task::Unpack:
            if (positional.size() != 2 || arguments.watch) return false;
            arguments.scene = positional[0];
            arguments.output = positional[1];
            break;
        case Task::Inspect:
            if (positional.size() != 1 || arguments.watch) return false;
            arguments.scene = positional[0];
            break;
        case Task::Pack:
            if (positional.size() != 2 || arguments.watch) return false;
            arguments.scene = positional[0];
            arguments.output = positional[1];
            break;
        case Task::Preview:
            if (positional.size() != 1) return false;
            arguments.scene = positional[0];
            break;
        case Task::Reference:
            if (positional.size() != 1 || arguments.watch) return false;
            arguments.output = positional[0];
            break;
    }
    const fs::path here = ProgramFolder();
    if (arguments.player.empty()) arguments.player = here / L"Glimmerwick.scr";
    if (arguments.commonModule.empty()) arguments.commonModule = here / L"common_res.dll";
    return true;
}

volatile bool gStopPreview = false;

// Ctrl+C ends the preview through its loop, which closes the preview window on the way out.
BOOL WINAPI StopPreview(DWORD event) {
    // Other events, such as logoff, are left to the next handler by returning FALSE.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    // Windows calls the handler on a thread of its own, so it only sets the flag that Run was
    // given by reference.
    gStopPreview = true;
    return TRUE;
}

int Preview(const Arguments& arguments) {
    SetConsoleCtrlHandler(StopPreview, TRUE);
    gwpack::ScenePreview preview(
        gwpack::PreviewOptions{arguments.scene, arguments.player, arguments.commonModule, arguments.watch},
        [](bool problem, const std::string& line) {
            FILE* to = problem ? stderr : stdout;
            Say(to, line);
            // Flushed at each line so that messages show up at once even when the output goes to a
            // pipe or file during a long watch.
            std::fflush(to);
        });
    return preview.Run(gStopPreview);
}

}  // namespace

int wmain(int count, wchar_t** values) {
    Arguments arguments;
    if (!ParseArguments(count, values, arguments)) {
        Say(stderr, kUsage);
        return 2;
    }
    try {
        if (arguments.task == Task::Preview) return Preview(arguments);
        if (arguments.task == Task::Reference) {
            const std::string page = gwpack::SceneClassReference();
            gwpack::WriteFileWhole(arguments.output, std::vector<uint8_t>(page.begin(), page.end()));
            Say(stdout, "gwpack: " + gwpack::Utf8FromWide(arguments.output.wstring()) + ": class reference");
            return 0;
        }
        if (arguments.task == Task::Unpack) {
            const gwpack::UnpackedScene scene = gwpack::UnpackToFolder(arguments.scene, arguments.output, arguments.force);
            for (const std::string& line : scene.lines) Say(stdout, "gwpack: " + line);
            Say(stdout, "gwpack: " + gwpack::Utf8FromWide((arguments.output / L"scene.json").wstring()) + ": scene with " +
                            std::to_string(scene.media.Files().size()) + " files in " +
                            gwpack::Utf8FromWide((arguments.output / scene.media.Folder()).wstring()));
            return 0;
        }
        if (arguments.task == Task::Inspect) {
            const gwpack::InspectReport report = gwpack::InspectInput(arguments.scene);
            const std::string text = arguments.json ? report.json.dump(2) + "\n" : report.text;
            std::fwrite(text.data(), 1, text.size(), stdout);
            return report.readable ? 0 : 1;
        }
        if (gwpack::IsStoredScene(arguments.scene)) {
            size_t size = 0;
            const std::vector<std::string> lines = gwpack::ModerniseScreenSaver(
                arguments.scene, arguments.output, arguments.player, arguments.commonModule, &size);
            for (const std::string& line : lines) Say(stdout, "gwpack: " + line);
            Say(stdout, "gwpack: " + gwpack::Utf8FromWide(arguments.output.wstring()) + ": scene of " +
                            gwpack::Utf8FromWide(arguments.scene.wstring()) + ", " + std::to_string(size) + " bytes");
            return 0;
        }
        const gwpack::Json description = gwpack::ParseSceneFile(arguments.scene);
        gwpack::DocumentPacking packing{.fileLabel = gwpack::Utf8FromWide(arguments.scene.wstring()),
                                        .sceneFolder = fs::absolute(arguments.scene).parent_path(),
                                        .commonModule = arguments.commonModule};
        const std::vector<uint8_t> document = gwpack::PackDocument<DS_SlideShow_Light>(description, packing);
        for (const std::string& change : packing.pictureChanges) Say(stdout, "gwpack: " + change);
        if (EndsWithScr(arguments.output)) {
            gwpack::StampScreenSaver(arguments.player, arguments.output, document);
        } else {
            gwpack::WriteFileWhole(arguments.output, document);
        }
        Say(stdout, "gwpack: " + gwpack::Utf8FromWide(arguments.output.wstring()) + ": scene of " +
                        std::to_string(document.size()) + " bytes");
        return 0;
    } catch (const gwpack::PackError& error) {
        Say(stderr, std::string("gwpack: ") + error.what());
    } catch (const std::exception& error) {
        Say(stderr, std::string("gwpack: ") + error.what());
    }
    return 1;
}
