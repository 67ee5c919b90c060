// The gallery (scenes/gallery/*.json): every description packs with the built packer and plays in
// the player's test window, drawn and moving, with its sounds heard. The pictures taken here are
// the ones scripts/gallery puts into docs/gallery/.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/FrameWatch.h"
#include "tests/e2e/Picture.h"
#include "tests/e2e/PlayedScene.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/support/SoundCapture.h"

namespace e2e {
namespace {

std::wstring GalleryFolder() { return ScenePath(L"gallery"); }

std::vector<std::wstring> GalleryScenes() {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((GalleryFolder() + L"\\*.json").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// Whether the first slide of the description has sound objects.
bool FirstSlideSounds(const std::wstring& description) {
    std::ifstream in(std::filesystem::path(description), std::ios::binary);
    const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
    if (!scene.is_object() || !scene.contains("Slides") || scene["Slides"].empty()) return false;
    const nlohmann::json& slide = scene["Slides"][0];
    return slide.contains("Sounds") && !slide["Sounds"].empty();
}

size_t DifferingPixels(const Picture& a, const Picture& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return static_cast<size_t>(-1);
    size_t differing = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const uint32_t p = a.Pixel(x, y), q = b.Pixel(x, y);
            if (std::abs(Red(p) - Red(q)) + std::abs(Green(p) - Green(q)) + std::abs(Blue(p) - Blue(q)) > 24) ++differing;
        }
    return differing;
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(Gallery, EverySceneDescriptionPacksAndPlays) {
    const std::vector<std::wstring> scenes = GalleryScenes();
    ASSERT_GE(scenes.size(), 5u) << "the gallery descriptions are not found in " << Narrow(GalleryFolder());
    for (const std::wstring& name : scenes) {
        const std::string stem = Narrow(name.substr(0, name.size() - 5));
        SCOPED_TRACE(stem);
        const std::wstring description = GalleryFolder() + L"\\" + name;
        gwtest::SoundCapture capture;
        PlayedScene scene(description);
        ASSERT_EQ(scene.Failure(), "");
        const RunningProgram& saver = scene.Program();
        HWND window = scene.Window();
        // Drawn (the fade from black is over), and a few seconds later something has moved. The later
        // picture is the gallery's: by then the scene has filled in (glyph columns take a while).
        const Picture shot = WaitForClientArea(saver, window, [](const Picture& p) { return MostlyDrawn(p, WholeOf(p)); });
        const size_t enough = static_cast<size_t>(shot.Width()) * shot.Height() / 100;
        const Picture later = ClientAreaAMomentLater(
            saver, window, 3000, [&](const Picture& p) { return DifferingPixels(shot, p) > enough; });
        later.SavePng(ArtefactFor(stem));
        EXPECT_TRUE(MostlyDrawn(shot, WholeOf(shot))) << "the scene was never drawn";
        EXPECT_GT(DifferingPixels(shot, later), enough) << "nothing moves";

        if (FirstSlideSounds(description) && capture.Configured()) {
            bool header = capture.ReadHeader();
            for (int i = 0; i < 300 && !header; ++i) {
                Sleep(10);
                header = capture.ReadHeader();
            }
            ASSERT_TRUE(header) << "the sink wrote no WAV header";
            const uint64_t start = capture.WaitBeyond(capture.Size(), capture.ByteRate() * 3 / 4);
            const uint64_t end = capture.WaitBeyond(start, capture.ByteRate());
            EXPECT_GT(capture.LevelBetween(start, end).rms, 0.02) << "no sound is heard (" << capture.Describe() << ")";
        }

        EXPECT_EQ(scene.Close(), "");
    }
}

}  // namespace
}  // namespace e2e
