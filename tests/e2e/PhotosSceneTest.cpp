// Photos as cameras and phones make them (tests/fixtures/photos/make_photos.sh: orientation tags 1
// to 8, a portrait phone photo, 24 megapixels, progressive, CMYK, 16 bits per channel, TIFF), each
// packed as the one slide of a screen saver by the built packer and played in its test window:
// every one shows upright.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/FrameWatch.h"
#include "tests/e2e/Picture.h"
#include "tests/e2e/PlayedScene.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/e2e/SaverCopy.h"

namespace e2e {
namespace {

std::wstring PhotoPath(const std::string& name) {
    std::wstring path;
    for (char c : std::string(GW_TEST_PHOTOS_DIR) + "/" + name) path += static_cast<wchar_t>(c == '/' ? '\\' : c);
    return path[0] == L'\\' ? L"Z:" + path : path;
}

int Distance(uint32_t a, uint32_t b) {
    return std::abs(Red(a) - Red(b)) + std::abs(Green(a) - Green(b)) + std::abs(Blue(a) - Blue(b));
}

// The four quadrants around the middle of the window, where every placement of the picture
// (fitted, filled or stretched) shows it: top left, top right, bottom left, bottom right.
struct Quadrants {
    uint32_t colour[4];
};
Quadrants QuadrantsOf(const Picture& shot) {
    const int cx = shot.Width() / 2, cy = shot.Height() / 2, dx = shot.Width() / 9, dy = shot.Height() / 9;
    return {{shot.Pixel(cx - dx, cy - dy), shot.Pixel(cx + dx, cy - dy), shot.Pixel(cx - dx, cy + dy),
             shot.Pixel(cx + dx, cy + dy)}};
}

// Fully faded in: each quadrant shows one of the picture's four bright colours.
bool FullyShown(const Picture& shot) {
    if (shot.Width() < 64 || shot.Height() < 64) return false;
    const uint32_t bright[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
    for (uint32_t seen : QuadrantsOf(shot).colour) {
        bool any = false;
        for (uint32_t colour : bright) any = any || Distance(seen, colour) < 90;
        if (!any) return false;
    }
    return true;
}

class PlayedPhotos : public testing::TestWithParam<const char*> {};

TEST_P(PlayedPhotos, ShowUpright) {
    const std::string photo = GetParam();
    TemporaryFolder folder;
    ASSERT_TRUE(folder.ok());
    const std::wstring copy = folder.File(std::wstring(photo.begin(), photo.end()));
    ASSERT_TRUE(CopyFileW(PhotoPath(photo).c_str(), copy.c_str(), FALSE))
        << "made by make_photos.sh at build time: " << GW_TEST_PHOTOS_DIR << "/" << photo;
    const std::wstring description = folder.File(L"photo.json");
    std::ofstream(std::filesystem::path(description)) << R"({"Slides": [{"FadeIn": 0, "Display": 600, "Layer": {"Picture": ")" << photo
                               << R"("}}]})";

    PlayedScene scene(description);
    ASSERT_EQ(scene.Failure(), "");
    const Picture shot = WaitForClientArea(scene.Program(), scene.Window(), FullyShown);
    CreateDirectoryW(L"test-artefacts", nullptr);
    CreateDirectoryW(L"test-artefacts\\photos-played", nullptr);
    shot.SavePng(L"test-artefacts\\photos-played\\" + std::wstring(photo.begin(), photo.end()) + L".png");
    ASSERT_TRUE(FullyShown(shot)) << "the photo never showed (test-artefacts/photos-played/" << photo << ".png)";
    const Quadrants seen = QuadrantsOf(shot);
    const uint32_t upright[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
    const char* names[] = {"top left red", "top right green", "bottom left blue", "bottom right yellow"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_LT(Distance(seen.colour[i], upright[i]), 90) << names[i] << " shows " << std::hex << seen.colour[i];
    }
    EXPECT_EQ(scene.Close(), "");
}

INSTANTIATE_TEST_SUITE_P(Photos, PlayedPhotos,
                         testing::Values("orient-1.jpg", "orient-2.jpg", "orient-3.jpg", "orient-4.jpg", "orient-5.jpg",
                                         "orient-6.jpg", "orient-7.jpg", "orient-8.jpg", "phone.jpg", "big.jpg",
                                         "progressive.jpg", "cmyk.jpg", "deep.png", "picture.tif"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace e2e
