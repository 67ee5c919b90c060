// Memory per monitor: the private bytes of a process playing one monitor's scene, and of one
// playing two monitors' scenes (two draw units in one process, each with its own device, its own
// scene state and its own loaded document, as on two monitors; both windows sit on the one
// display this runs on), for the default scene and for a document of about 22 MB whose bulk is
// 32 embedded pictures. Every measurement is a fresh process: this program starts itself again,
// loads the document from the player file (or a copy stamped with the large document) as the
// player does, plays 60 frames on every unit and reports its private bytes. Each configuration
// runs several times; minimum and median are shown, and the last line is the ratio of the two
// monitors' median to the one monitor's for the large document. A row of bare devices (the same
// windows and devices presenting cleared frames, no scene) shows what the second monitor's
// device alone costs, a row of devices that draw only the loading square (one textured quad)
// shows what a device costs once it has drawn anything, and a row of loaded documents without
// any device (each unit's copy of
// the document read, no device objects made) shows what a second copy of the document costs,
// so that the rest of the second monitor's cost is told apart as device objects its scene makes.
//
// Usage: memory.exe [--short] [runs]     (--short: one run each and a document of 8 pictures, for CI)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/MonitorScene.h"
#include "bench/support/BenchSupport.h"
#include "platform/ComOwnership.h"
#include "scene/SlideShowDocument.h"
#include "tools/ScreenSaverStamp.h"

namespace {

[[noreturn]] void Report(const std::string& line) { gwbench::EndNow(line); }

constexpr UINT kWidth = 800, kHeight = 600;
constexpr int kFrames = 60;

// What a measuring child plays: the first 60 frames of the scene; copies of the document with no
// device; the scene until every slide has been shown once; or, with no document, the loading
// square drawn every frame.
enum class ChildKind { Frames, DocumentsOnly, ThroughShow, SplashOnly };

// An empty player path: bare devices, each clearing and presenting its frames (SplashOnly: each
// drawing the loading square, a device that has drawn a textured quad). ThroughShow: after those
// frames the show goes on in long steps until every slide has been shown once, as a run has
// after its first pass (the slides after the first make their objects when first shown).
int Child(int unitCount, const std::wstring& player, ChildKind kind) {
    const bool throughShow = kind == ChildKind::ThroughShow;
    const bool bare = player.empty();
    HMODULE module = bare ? nullptr : LoadLibraryExW(player.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!bare && !module) Report("error: no player\n");
    auto d3d = AdoptComReference(Direct3DCreate9(D3D_SDK_VERSION));
    struct Unit {
        HWND window = nullptr;
        Microsoft::WRL::ComPtr<IDirect3DDevice9> device;
        D3DSURFACE_DESC backBuffer{};
        std::unique_ptr<MonitorScene> scene;
    };
    std::vector<Unit> units(static_cast<size_t>(unitCount));
    for (Unit& unit : units) {
        unit.window = gwbench::CreatePlainWindow(kWidth, kHeight, L"Glimmerwick");
        unit.device = gwbench::CreateWindowedDevice(d3d.Get(), unit.window, kWidth, kHeight);
        if (!unit.device) Report("error: no device\n");
        Microsoft::WRL::ComPtr<IDirect3DSurface9> back;
        unit.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.GetAddressOf());
        back->GetDesc(&unit.backBuffer);
        unit.scene = std::make_unique<MonitorScene>();
    }
    const MonitorScene::DocumentSource source = [module] { return LoadSceneDocumentFromModule(module); };
    int frames = kFrames;
    float longestSlide = 0.0f;
    for (int frame = 0; frame < frames; ++frame) {
        if (frame == kFrames && throughShow && !bare) {
            for (const auto& slide : units.front().scene->SlideShow()->Slides())
                longestSlide = std::max(longestSlide, static_cast<float>(slide->FadeInSeconds() + slide->DisplaySeconds() +
                                                                         slide->FadeOutSeconds()));
            frames += 4 * static_cast<int>(units.front().scene->SlideShow()->Slides().size()) + 4;
        }
        const float time = frame < kFrames ? static_cast<float>(frame) / 30.0f
                                           : static_cast<float>(kFrames) / 30.0f + (frame - kFrames + 1) * longestSlide / 3.0f;
        for (Unit& unit : units) {
            if (bare && kind == ChildKind::SplashOnly) {
                unit.scene->MakeCurrent(unit.device.Get());
                unit.scene->DrawSplash(unit.device.Get(), unit.backBuffer);
                continue;
            }
            if (bare) {
                unit.device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
                if (SUCCEEDED(unit.device->BeginScene())) unit.device->EndScene();
                continue;
            }
            unit.scene->MakeCurrent(unit.device.Get());
            if (FAILED(unit.scene->DrawFrame(unit.device.Get(), unit.backBuffer, time, source)))
                Report("error: the document did not load\n");
        }
        for (Unit& unit : units) unit.device->Present(nullptr, nullptr, nullptr, nullptr);
        gwbench::PumpMessages();
    }
    std::ostringstream line;
    line << "private " << gwbench::PrivateBytes() << "\n";
    Report(line.str());
}

// Loads copyCount copies of the player's document with no device current: what the documents
// themselves hold, without a texture, buffer or shader made from them.
int DocumentChild(int copyCount, const std::wstring& player) {
    HMODULE module = LoadLibraryExW(player.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) Report("error: no player\n");
    std::vector<SceneDocument> copies;
    for (int i = 0; i < copyCount; ++i) copies.push_back(LoadSceneDocumentFromModule(module));
    SetCurrentResManager(nullptr);
    std::ostringstream line;
    line << "private " << gwbench::PrivateBytes() << "\n";
    Report(line.str());
}

struct Configuration {
    std::vector<double> megabytes;
};

// An empty player: bare devices.
bool Measure(const std::wstring& player, int units, Configuration& into, ChildKind kind = ChildKind::Frames) {
    const wchar_t* mode = kind == ChildKind::DocumentsOnly ? L"--child-documents "
                          : kind == ChildKind::ThroughShow ? L"--child-through "
                          : kind == ChildKind::SplashOnly  ? L"--child-splash "
                                                           : L"--child ";
    std::wstring arguments = mode + std::to_wstring(units);
    if (!player.empty()) arguments += L" \"" + player + L"\"";
    const std::optional<std::string> output = gwbench::RunSelf(arguments);
    if (!output) return false;
    std::istringstream in(*output);
    std::string word;
    unsigned long long bytes = 0;
    while (in >> word) {
        if (word == "private") in >> bytes;
        if (word == "error") return false;
    }
    if (bytes == 0) return false;
    into.megabytes.push_back(static_cast<double>(bytes) / (1024.0 * 1024.0));
    return true;
}

double Print(const char* name, const Configuration& one, const Configuration& two) {
    const gwbench::Figures a = gwbench::Summarise(one.megabytes), b = gwbench::Summarise(two.megabytes);
    std::printf("%s\n    one monitor:  min %7.1f MB, median %7.1f MB\n    two monitors: min %7.1f MB, median %7.1f MB"
                " (second monitor adds %.1f MB)\n    ratio: median %.2f, min %.2f\n",
                name, a.minimum, a.median, b.minimum, b.median, b.median - a.median, b.median / a.median,
                b.minimum / a.minimum);
    return b.median / a.median;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--child-documents") {
        int count = 0;
        wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
        if (count < 4) return 2;
        return DocumentChild(std::atoi(argv[2]), wide[3]);
    }
    if (argc >= 4 && std::string(argv[1]) == "--child-through") {
        int count = 0;
        wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
        if (count < 4) return 2;
        return Child(std::atoi(argv[2]), wide[3], ChildKind::ThroughShow);
    }
    if (argc >= 3 && std::string(argv[1]) == "--child-splash") return Child(std::atoi(argv[2]), L"", ChildKind::SplashOnly);
    if (argc >= 3 && std::string(argv[1]) == "--child") {
        int count = 0;
        wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
        if (count < 3) return 2;
        return Child(std::atoi(argv[2]), count >= 4 ? wide[3] : L"", ChildKind::Frames);
    }
    const bool brief = gwbench::ShortMode(argc, argv);
    int runs = brief ? 1 : 5;
    for (int i = 1; i < argc; ++i) {
        if (std::atoi(argv[i]) > 0) runs = std::atoi(argv[i]);
    }
    gwbench::ScratchFolder scratch;
    std::filesystem::path large;
    try {
        large = gwbench::MakeLargePictureSaver(scratch.Path(), brief ? 8 : 32, 640, 360);
    } catch (const std::exception& problem) {
        std::printf("the large document could not be made: %s\n", problem.what());
        return 1;
    }
    std::printf("private bytes after %d frames on every unit, %u x %u windows; large document %.1f MB\n", kFrames,
                kWidth, kHeight, gwpack::ReadDocumentResource(large).size() / 1e6);
    Configuration bareOne, bareTwo, splashOne, splashTwo, documentOne, documentTwo, defaultOne, defaultTwo, largeOne, largeTwo, passedOne,
        passedTwo;
    const std::wstring player = gwbench::PlayerPath().wstring();
    for (int r = 0; r < runs; ++r) {
        if (!Measure(L"", 1, bareOne) || !Measure(L"", 2, bareTwo) || !Measure(L"", 1, splashOne, ChildKind::SplashOnly) ||
            !Measure(L"", 2, splashTwo, ChildKind::SplashOnly) ||
            !Measure(large.wstring(), 1, documentOne, ChildKind::DocumentsOnly) ||
            !Measure(large.wstring(), 2, documentTwo, ChildKind::DocumentsOnly) || !Measure(player, 1, defaultOne) ||
            !Measure(player, 2, defaultTwo) || !Measure(large.wstring(), 1, largeOne) ||
            !Measure(large.wstring(), 2, largeTwo) || !Measure(large.wstring(), 1, passedOne, ChildKind::ThroughShow) ||
            !Measure(large.wstring(), 2, passedTwo, ChildKind::ThroughShow)) {
            std::printf("a measuring process failed\n");
            return 1;
        }
    }
    const double bareSecond = gwbench::Summarise(bareTwo.megabytes).median - gwbench::Summarise(bareOne.megabytes).median;
    Print("bare devices (no scene)", bareOne, bareTwo);
    Print("devices drawing the loading square only (one textured quad, no document)", splashOne, splashTwo);
    Print("large document read, no device (one copy, two copies)", documentOne, documentTwo);
    const double documentSecond =
        gwbench::Summarise(documentTwo.megabytes).median - gwbench::Summarise(documentOne.megabytes).median;
    const double drawingSecond =
        gwbench::Summarise(splashTwo.megabytes).median - gwbench::Summarise(splashOne.megabytes).median;
    const auto printSceneShare = [bareSecond, drawingSecond](const Configuration& one, const Configuration& two) {
        const double second = gwbench::Summarise(two.megabytes).median - gwbench::Summarise(one.megabytes).median;
        std::printf("    of the second monitor's %.1f MB: bare device %.1f MB, a device that has drawn (the loading"
                    " square) %.1f MB, the scene's further device objects and its copy of the document %.1f MB\n",
                    second, bareSecond, drawingSecond, second - drawingSecond);
    };
    std::printf("    a second copy of the large document (its embedded files shared) adds %.1f MB\n", documentSecond);
    Print("default scene", defaultOne, defaultTwo);
    printSceneShare(defaultOne, defaultTwo);
    const double ratio = Print("large document", largeOne, largeTwo);
    printSceneShare(largeOne, largeTwo);
    Print("large document, after every slide was shown once", passedOne, passedTwo);
    printSceneShare(passedOne, passedTwo);
    std::printf("second monitor memory ratio: %.2f\n", ratio);
    return 0;
}
