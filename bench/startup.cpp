// Start-up: from process start to the first presented frame of the scene (after the loading
// square) in the saver's test window, for the default scene and for a document of about 22 MB
// whose bulk is 32 embedded pictures. Every run is a fresh process: this program starts itself
// again as the saver (the application object of the player, in its test-window mode, reading
// its document from the player file or a copy of it stamped with the large document), and the
// child reports the moment the first scene frame was presented. The baseline is a minimal
// Direct3D 9 program, run the same way: it creates the same windowed device, clears and
// presents one frame. Each kind runs several times, alternating; minimum and median are shown,
// with the median of each start-up stage, and the last line is the ratio of the default
// scene's median to the baseline's. Each child also waits, after taking its figure, until the
// device has drawn and presented that frame, and those times are shown beside.
//
// Usage: startup.exe [--short] [runs]     (--short: one run each and a document of 8 pictures, for CI)
#include <windows.h>
#include <wrl/client.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/VazodScreensaver.h"
#include "bench/support/BenchSupport.h"
#include "platform/ComOwnership.h"
#include "scene/SlideShowDocument.h"
#include "tools/ScreenSaverStamp.h"

namespace {

double Now() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The moment the device has carried out everything asked of it so far; 0 when that cannot be
// known.
double WaitUntilDeviceDone(IDirect3DDevice9* device) { return gwbench::WaitUntilDeviceDone(device) ? Now() : 0; }

[[noreturn]] void Report(const std::string& line) { gwbench::EndNow(line); }

// The player's application object in its test window, reading its document from the given
// module; it reports the time the first frame of the scene was presented and the time each
// stage before it ended.
class FirstFrameSaver : public CVazodScreensaver {
public:
    FirstFrameSaver(HMODULE documentModule, double mainEntered) : documentModule_(documentModule), main_(mainEntered) {}

    HRESULT Start(HINSTANCE instance) {
        // The two halves of InitializeWithCommandLine, timed apart. The Direct3D object is made
        // on a thread of its own from the start of the first half; the second half's first
        // stage is the wait for it (with the sound system, made meanwhile).
        InitializeWindows(instance, L"Glimmerwick.scr /t");
        windows_ = Now();
        InitializeDirect3D();
        initialised_ = Now();
        return S_OK;
    }

    HRESULT AddSoftwareRasterizer() override {
        direct3DMade_ = Now();
        return CVazodScreensaver::AddSoftwareRasterizer();
    }
    void LoadSettings() override {
        direct3DReady_ = Now();
        CVazodScreensaver::LoadSettings();
    }
    void CreateMediaPlayer(HWND window) override {
        playerStarted_ = Now();
        CVazodScreensaver::CreateMediaPlayer(window);
    }
    HRESULT InitScene() override {
        loopEntered_ = Now();
        return CVazodScreensaver::InitScene();
    }
    HRESULT CreateDeviceResources() override {
        deviceMade_ = Now();
        return CVazodScreensaver::CreateDeviceResources();
    }

    HRESULT DrawFrame() override {
        MonitorScene* scene = CurrentScene();
        const bool showsScene = scene && scene->Loaded();
        const bool loads = scene && scene->SplashShown() && !scene->Loaded();
        const HRESULT drawn = CVazodScreensaver::DrawFrame();
        if (InErrorMode()) Report("error\n");
        if (!scene) return drawn;
        if (loads) {
            loaded_ = Now();
        } else if (!showsScene) {
            splash_ = Now();
        } else {
            // The host presents after this returns; presenting here ends the measurement at the
            // same point (the second present of the frame is never reached).
            CurrentDevice()->Present(nullptr, nullptr, nullptr, nullptr);
            const double presented = Now();
            const double drawn = WaitUntilDeviceDone(CurrentDevice());
            RECT client{};
            GetClientRect(MainWindow(), &client);
            std::ostringstream line;
            line.precision(17);
            // A stage whose hook never ran takes the moment the stage before it ended.
            if (playerStarted_ == 0) playerStarted_ = initialised_;
            line << "presented " << presented << " drawn " << drawn << " main " << main_ << " windows " << windows_ << " made "
                 << direct3DMade_ << " direct3d " << direct3DReady_ << " player " << playerStarted_ << " initialised " << initialised_ << " loop "
                 << loopEntered_ << " device " << deviceMade_ << " splash "
                 << splash_ << " read " << readEnded_ << " loaded " << loaded_ << " size " << client.right << " "
                 << client.bottom << "\n";
            Report(line.str());
        }
        return drawn;
    }

protected:
    SceneDocument ReadSceneDocument() override {
        SceneDocument document = LoadSceneDocumentFromModule(documentModule_);
        readEnded_ = Now();
        return document;
    }

private:
    HMODULE documentModule_;
    double main_, windows_ = 0, direct3DMade_ = 0, direct3DReady_ = 0, playerStarted_ = 0, initialised_ = 0, loopEntered_ = 0,
        deviceMade_ = 0, splash_ = 0, readEnded_ = 0, loaded_ = 0;
};

// Starts as the player's entry point does (which no longer starts GDI+).
int SaverChild(const std::wstring& player, double mainEntered) {
    // The document stays in the player file, mapped as the player maps its own.
    HMODULE module = LoadLibraryExW(player.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) Report("error: no player\n");
    FirstFrameSaver saver(module, mainEntered);
    if (FAILED(saver.Start(GetModuleHandleW(nullptr)))) Report("error: start\n");
    saver.Run();
    Report("error: ended without a scene frame\n");
}

int BaselineChild(UINT width, UINT height) {
    HWND window = gwbench::CreatePlainWindow(width, height, L"Glimmerwick");
    auto d3d = AdoptComReference(Direct3DCreate9(D3D_SDK_VERSION));
    auto device = gwbench::CreateWindowedDevice(d3d.Get(), window, width, height);
    if (!device) Report("error: no device\n");
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
    if (SUCCEEDED(device->BeginScene())) device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    const double presented = Now();
    const double drawn = WaitUntilDeviceDone(device.Get());
    std::ostringstream line;
    line.precision(17);
    line << "presented " << presented << " drawn " << drawn << "\n";
    Report(line.str());
}

struct Run {
    bool ok = false;
    double total = 0;  // process start to the first scene frame presented, seconds
    double drawn = 0;  // process start to the device done with that frame (0: not known)
    double toMain = 0, windows = 0, direct3DObject = 0, direct3D = 0, settings = 0, player = 0, toLoop = 0, device = 0, splash = 0,
           read = 0, instantiate = 0, firstFrame = 0;
    int width = 0, height = 0;
};

Run RunChild(const std::wstring& arguments) {
    Run run;
    const double start = Now();
    const std::optional<std::string> output = gwbench::RunSelf(arguments);
    if (!output) return run;
    std::istringstream in(*output);
    std::string word;
    double presented = 0, drawnAt = 0, main = 0, windows = 0, made = 0, direct3D = 0, player = 0, initialised = 0, loop = 0, device = 0,
           splash = 0, read = 0, loaded = 0;
    while (in >> word) {
        if (word == "presented") in >> presented;
        if (word == "drawn") in >> drawnAt;
        if (word == "main") in >> main;
        if (word == "windows") in >> windows;
        if (word == "made") in >> made;
        if (word == "direct3d") in >> direct3D;
        if (word == "player") in >> player;
        if (word == "initialised") in >> initialised;
        if (word == "loop") in >> loop;
        if (word == "device") in >> device;
        if (word == "splash") in >> splash;
        if (word == "read") in >> read;
        if (word == "loaded") in >> loaded;
        if (word == "size") in >> run.width >> run.height;
        if (word == "error") return run;
    }
    if (presented <= start) return run;
    run.ok = true;
    run.total = presented - start;
    if (drawnAt >= presented) run.drawn = drawnAt - start;
    if (main > 0) {
        run.toMain = main - start;
        run.windows = windows - main;
        run.direct3DObject = made - windows;
        run.direct3D = direct3D - made;
        run.settings = player - direct3D;
        run.player = initialised - player;
        run.toLoop = loop - initialised;
        run.device = device - loop;
        run.splash = splash - device;
        run.read = read - splash;
        run.instantiate = loaded - read;
        run.firstFrame = presented - loaded;
    }
    return run;
}

struct Series {
    std::vector<Run> runs;
    gwbench::Figures Total() const {
        std::vector<double> v;
        for (const Run& r : runs) v.push_back(r.total);
        return gwbench::Summarise(v);
    }
    // Process start to the device done with the first frame, over the runs where it is known.
    gwbench::Figures Drawn() const {
        std::vector<double> v;
        for (const Run& r : runs)
            if (r.drawn > 0) v.push_back(r.drawn);
        return v.empty() ? gwbench::Figures{} : gwbench::Summarise(v);
    }
    double Median(double Run::*stage) const {
        std::vector<double> v;
        for (const Run& r : runs) v.push_back(r.*stage);
        return gwbench::Summarise(v).median;
    }
};

void PrintSeries(const char* name, const Series& series) {
    const gwbench::Figures total = series.Total();
    std::printf("%-46s min %7.1f ms, median %7.1f ms (%zu runs)\n", name, total.minimum * 1e3, total.median * 1e3,
                series.runs.size());
    if (series.runs.front().toMain > 0) {
        std::printf("    median stages: process start to main %.1f ms, saver windows %.1f ms, Direct3D object"
                    " (the rest of its making, with the sound system) %.1f ms, adapters %.1f ms, settings %.1f ms, media player %.1f ms, to the saver loop %.1f ms, device"
                    " %.1f ms, loading square (with the loop's wait before it) %.1f ms, document read (with the"
                    " wait before it) %.1f ms,"
                    " objects built (the first slide's, with its pictures decoded and textures made) %.1f ms,"
                    " first scene frame (with the wait before it) %.1f ms\n",
                    series.Median(&Run::toMain) * 1e3, series.Median(&Run::windows) * 1e3,
                    series.Median(&Run::direct3DObject) * 1e3, series.Median(&Run::direct3D) * 1e3, series.Median(&Run::settings) * 1e3,
                    series.Median(&Run::player) * 1e3, series.Median(&Run::toLoop) * 1e3,
                    series.Median(&Run::device) * 1e3, series.Median(&Run::splash) * 1e3,
                    series.Median(&Run::read) * 1e3,
                    series.Median(&Run::instantiate) * 1e3, series.Median(&Run::firstFrame) * 1e3);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const double mainEntered = Now();
    if (argc >= 2 && std::string(argv[1]) == "--child-saver") {
        int count = 0;
        wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
        if (count < 3) return 2;
        return SaverChild(wide[2], mainEntered);
    }
    if (argc >= 4 && std::string(argv[1]) == "--child-baseline") {
        return BaselineChild(static_cast<UINT>(std::atoi(argv[2])), static_cast<UINT>(std::atoi(argv[3])));
    }

    const bool brief = gwbench::ShortMode(argc, argv);
    int runs = brief ? 1 : 7;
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
    std::printf("large document: %.1f MB in %s\n", gwpack::ReadDocumentResource(large).size() / 1e6,
                large.filename().string().c_str());

    Series baseline, defaultScene, largeScene;
    const std::wstring player = gwbench::PlayerPath().wstring();
    for (int r = 0; r < runs; ++r) {
        const Run scene = RunChild(L"--child-saver \"" + player + L"\"");
        if (!scene.ok) {
            std::printf("the saver did not show its scene\n");
            return 1;
        }
        defaultScene.runs.push_back(scene);
        const Run base = RunChild(L"--child-baseline " + std::to_wstring(scene.width) + L" " +
                                  std::to_wstring(scene.height));
        if (!base.ok) {
            std::printf("the baseline program did not present\n");
            return 1;
        }
        baseline.runs.push_back(base);
        const Run big = RunChild(L"--child-saver \"" + large.wstring() + L"\"");
        if (!big.ok) {
            std::printf("the saver did not show the large scene\n");
            return 1;
        }
        largeScene.runs.push_back(big);
    }
    std::printf("test window %d x %d\n", defaultScene.runs.front().width, defaultScene.runs.front().height);
    PrintSeries("baseline (one windowed device, one frame):", baseline);
    PrintSeries("default scene, first scene frame:", defaultScene);
    PrintSeries("large document, first scene frame:", largeScene);
    const double base = baseline.Total().median;
    std::printf("large document ratio: %.2f (min %.2f)\n", largeScene.Total().median / base,
                largeScene.Total().minimum / baseline.Total().minimum);
    // The figures above end when the present is asked for, as a program sees it; these end when
    // the device has drawn and presented that frame, for comparison.
    const gwbench::Figures baseDrawn = baseline.Drawn(), sceneDrawn = defaultScene.Drawn();
    if (baseDrawn.median > 0 && sceneDrawn.median > 0) {
        std::printf("device done with the frame (an event query after the present): baseline min %.1f ms, median %.1f ms;"
                    " default scene min %.1f ms, median %.1f ms; ratio %.2f (min %.2f)\n",
                    baseDrawn.minimum * 1e3, baseDrawn.median * 1e3, sceneDrawn.minimum * 1e3, sceneDrawn.median * 1e3,
                    sceneDrawn.median / baseDrawn.median, sceneDrawn.minimum / baseDrawn.minimum);
    }
    std::printf("startup ratio of the minimums: %.2f\n", defaultScene.Total().minimum / baseline.Total().minimum);
    std::printf("startup ratio: %.2f\n", defaultScene.Total().median / base);
    return 0;
}
