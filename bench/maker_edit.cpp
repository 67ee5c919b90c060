// The editor's two waits a user feels: from a changed field to the changed frame presented in the
// live preview, and opening a large scene description.
//
// Field change: the default scene's first slide plays in a 640 x 400 preview; each timed change
// sets the first particle system's count (alternating between two values) as the window does (a
// command on the model, the object made anew in the playing slide) and ends when the frame
// drawn with it is presented. The baseline is one plain preview frame, drawn and presented,
// without a change. Opening: a description of 32 slides, each over its own 640 x 360 picture
// (about 22 MB of pictures), read into the editor's model with the packer's reader; the baseline
// reads the same files' bytes. Minimum and median over the runs, and the ratio of the medians.
//
// Usage: maker_edit.exe [--short]     (--short: a few runs of each, for CI)
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "bench/support/BenchSupport.h"
#include "maker/Commands.h"
#include "maker/LivePreview.h"
#include "maker/SceneModel.h"

namespace {

namespace fs = std::filesystem;

double Now() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void Report(const char* what, const std::vector<double>& measured, const std::vector<double>& baseline, const char* base) {
    const gwbench::Figures figures = gwbench::Summarise(measured);
    const gwbench::Figures reference = gwbench::Summarise(baseline);
    std::printf("%-44s min %8.1f ms  median %8.1f ms\n", what, figures.minimum * 1000, figures.median * 1000);
    std::printf("%-44s min %8.1f ms  median %8.1f ms\n", base, reference.minimum * 1000, reference.median * 1000);
    std::printf("%-44s %8.2f\n", "ratio of the medians", reference.median > 0 ? figures.median / reference.median : 0.0);
}

// The first visual object of slide 0 with a "Count" field.
std::optional<maker::ItemAddress> FirstCounted(maker::SceneModel& model) {
    for (size_t i = 0; i < model.ObjectCount(0, maker::ItemRole::Visual); ++i) {
        const maker::ItemAddress item{0, maker::ItemRole::Visual, i};
        if (maker::SceneModel::Find(model.SlotsOf(item), "Count")) return item;
    }
    return std::nullopt;
}

int FieldChange(bool shortMode) {
    HWND window = gwbench::CreatePlainWindow(640, 400, L"maker_edit");
    maker::LivePreview preview(window);
    if (!preview.HasDevice()) {
        std::printf("no device\n");
        return 1;
    }
    auto model = maker::SceneModel::Open(fs::path(GW_SCENES_DIR) / L"default.json",
                                         gwbench::CommonModulePath());
    const auto item = FirstCounted(*model);
    if (!item || !preview.Show(model->SlideDocument(0))) {
        std::printf("the default scene's first slide has no particle system to change\n");
        return 1;
    }
    for (int i = 0; i < 30; ++i) {
        preview.Frame();
        gwbench::PumpMessages();
    }
    maker::CommandHistory history;
    const int runs = shortMode ? 3 : 30;
    std::vector<double> changes, plain;
    for (int run = 0; run < runs; ++run) {
        double start = Now();
        preview.Frame();
        preview.PresentPending();
        plain.push_back(Now() - start);
        gwbench::PumpMessages();

        start = Now();
        history.Execute(std::make_unique<maker::SetFieldCommand>(*item, "Count", run % 2 ? 40 : 90), *model);
        preview.Rebuild(0, false, item->index, *model->Object(*item));
        preview.Frame();
        preview.PresentPending();
        changes.push_back(Now() - start);
        gwbench::PumpMessages();
    }
    std::printf("field change on the default scene (%ls), %d runs\n", model->ClassOf(*item).c_str(), runs);
    Report("changed field to its frame presented", changes, plain, "plain frame drawn and presented (baseline)");
    DestroyWindow(window);
    return 0;
}

int Opening(bool shortMode) {
    gwbench::ScratchFolder folder;
    std::ostringstream json;
    json << "{\"Slides\": [";
    uint64_t bytes = 0;
    std::vector<fs::path> files;
    for (uint32_t i = 0; i < 32; ++i) {
        const std::vector<uint8_t> picture = gwbench::EveningPicture(640, 360, i);
        const fs::path file = folder.Path() / (L"evening" + std::to_wstring(i) + L".png");
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
        bytes += picture.size();
        files.push_back(file);
        json << (i ? "," : "") << "{\"Name\": \"Evening " << i << "\", \"Display\": 8,"
             << "\"Layer\": {\"Class\": \"DS_2D_Light\", \"Picture\": \"evening" << i << ".png\"},"
             << "\"Visuals\": [{\"Class\": \"DS_FlowConstructor\", \"Name\": \"Fireflies\", \"Count\": 60,"
             << " \"Colour\": \"#FFE48A\", \"Picture\": {\"Common\": 202}}]}";
    }
    json << "]}";
    const fs::path description = folder.Path() / L"large.json";
    std::ofstream(description, std::ios::binary) << json.str();
    const int runs = shortMode ? 2 : 8;
    std::vector<double> opening, reading;
    for (int run = 0; run < runs; ++run) {
        double start = Now();
        uint64_t read = 0;
        for (const fs::path& file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::vector<char> content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            read += content.size();
        }
        reading.push_back(Now() - start);
        start = Now();
        auto model = maker::SceneModel::Open(description, gwbench::CommonModulePath());
        opening.push_back(Now() - start);
        if (model->SlideCount() != 32 || read != bytes) return 1;
    }
    std::printf("opening a description of 32 slides, %.1f MB of pictures, %d runs\n", bytes / 1e6, runs);
    Report("description opened into the model", opening, reading, "its files' bytes read (baseline)");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool shortMode = gwbench::ShortMode(argc, argv);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int result = FieldChange(shortMode);
    if (result == 0) result = Opening(shortMode);
    CoUninitialize();
    return result;
}
