// The built program in its test window ("/t"): the loading square on the first frame, then the
// default scene's first slide (night rain with fireflies) with its rain heard. The i686 build runs
// this test in every run (its smoke set), so it checks in one start what a 32-bit fault in the
// document, the drawing or the sound would break.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <optional>

#include "app/SettingsStore.h"
#include "tests/e2e/Picture.h"
#include "tests/e2e/ProgramResource.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/e2e/StoredSettingOverride.h"
#include "tests/support/SoundCapture.h"

namespace e2e {
namespace {

constexpr WORD kLoadingPictureId = 5;
constexpr WORD kNightPictureId = 5;  // common resource 5: the night landscape

bool IsBright(uint32_t c) { return Green(c) > 128; }
bool IsNearBlack(uint32_t c) { return Red(c) + Green(c) + Blue(c) <= 12; }

struct MeanColour {
    double red = 0, green = 0, blue = 0;
};

MeanColour MeanOf(const Picture& picture) {
    MeanColour mean;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const uint32_t c = picture.Pixel(x, y);
            mean.red += Red(c);
            mean.green += Green(c);
            mean.blue += Blue(c);
        }
    const double count = static_cast<double>(picture.Width()) * picture.Height();
    mean.red /= count;
    mean.green /= count;
    mean.blue /= count;
    return mean;
}

// Where the loading square goes on a back buffer of this size: a centred square whose side is
// two thirds of the height (800 x 600 gives 400 pixels at 200, 100).
struct SquarePlace {
    float left, top, side;
};
SquarePlace LoadingSquareFor(int width, int height) {
    const float side = static_cast<float>(height) * 2.0f / 3.0f;
    return {(static_cast<float>(width) - side) / 2.0f, (static_cast<float>(height) - side) / 2.0f, side};
}

TEST(LoadingSquarePlace, IsTwoThirdsOfTheHeightCentred) {
    const SquarePlace square = LoadingSquareFor(800, 600);
    EXPECT_FLOAT_EQ(square.left, 200.0f);
    EXPECT_FLOAT_EQ(square.top, 100.0f);
    EXPECT_FLOAT_EQ(square.side, 400.0f);
}

// What the window showed over the first seconds.
struct SeenFrames {
    Picture loading;  // bright text on black
    Picture scene;    // most of the window drawn
};

bool LooksLikeLoading(const Picture& shot) {
    return CountWhere(shot, WholeOf(shot), IsBright) > 50 &&
           CountWhere(shot, WholeOf(shot), IsNearBlack) > static_cast<size_t>(shot.Width()) * shot.Height() * 8 / 10;
}

bool LooksLikeScene(const Picture& shot) {
    return CountWhere(shot, WholeOf(shot), [](uint32_t c) { return Red(c) + Green(c) + Blue(c) > 24; }) >
           static_cast<size_t>(shot.Width()) * shot.Height() * 9 / 10;
}

SeenFrames WatchWindow(HWND window, const RunningProgram& saver) {
    SeenFrames seen;
    const ULONGLONG start = GetTickCount64();
    while (GetTickCount64() - start < kWindowLimitMs && saver.Running()) {
        Picture shot = Picture::OfClientArea(window);
        if (seen.loading.empty() && seen.scene.empty() && LooksLikeLoading(shot)) seen.loading = shot;
        // The slide fades in from black: the scene counts once the fade is over.
        if (LooksLikeScene(shot)) {
            seen.scene = shot;
            break;
        }
        Sleep(5);
    }
    return seen;
}

// The level of what the sink receives over a second, once the program has opened the sound
// device; nothing when the run has no sink or the sink wrote no header.
std::optional<gwtest::SoundCapture::Level> LevelHeardNow() {
    gwtest::SoundCapture capture;
    if (!capture.Configured() || !capture.WaitForHeader()) return std::nullopt;
    // What the mixer has already queued reaches the file later than it was decided, so the
    // measurement starts after a settling margin.
    const uint64_t start = capture.WaitBeyond(capture.Size(), capture.ByteRate() * 3 / 4);
    const uint64_t end = capture.WaitBeyond(start, capture.ByteRate());
    return capture.LevelBetween(start, end);
}

TEST(TestWindow, ShowsTheLoadingSquareThenTheNightSceneWithItsRain) {
    StoredSettingOverride storedVolume(gwsettings::kSoundVolumeName, 100);
    StoredSettingOverride storedMute(gwsettings::kMuteSoundName, 0);
    ASSERT_TRUE(storedVolume.ok() && storedMute.ok());
    const bool soundSink = gwtest::SoundCapture().Configured();

    RunningProgram saver(BuiltSaverPath(), L"/t");
    ASSERT_TRUE(saver.started());
    HWND window = saver.WaitForWindow(IsSaverWindow);
    ASSERT_TRUE(window);
    RECT client{};
    GetClientRect(window, &client);
    ASSERT_EQ(client.right, 600);
    ASSERT_EQ(client.bottom, 400);

    const SeenFrames seen = WatchWindow(window, saver);
    seen.loading.SavePng(ArtefactFor("loading"));
    seen.scene.SavePng(ArtefactFor("scene"));

    // The loading picture is text on black: the square's own edges do not show, so its place is
    // judged by where the text lands, the picture's text bounds scaled into the square.
    const Picture loadingPicture = Picture::Decode(ProgramResourceBytes(BuiltSaverPath(), L"DDS", kLoadingPictureId));
    ASSERT_FALSE(loadingPicture.empty());
    const std::optional<RECT> textInPicture = BoundsWhere(loadingPicture, IsBright);
    ASSERT_TRUE(textInPicture);
    const SquarePlace square = LoadingSquareFor(client.right, client.bottom);
    const float scale = square.side / static_cast<float>(loadingPicture.Width());
    ASSERT_FALSE(seen.loading.empty()) << "no frame with the loading square was seen";
    const std::optional<RECT> textOnScreen = BoundsWhere(seen.loading, IsBright);
    ASSERT_TRUE(textOnScreen);
    EXPECT_NEAR(textOnScreen->left, square.left + textInPicture->left * scale, 3.0);
    EXPECT_NEAR(textOnScreen->top, square.top + textInPicture->top * scale, 3.0);
    EXPECT_NEAR(textOnScreen->right, square.left + textInPicture->right * scale, 3.0);
    EXPECT_NEAR(textOnScreen->bottom, square.top + textInPicture->bottom * scale, 3.0);

    // The night slide: its picture's colours (zoomed and panned, with rain and fireflies).
    ASSERT_FALSE(seen.scene.empty()) << "the scene never covered the window";
    const Picture night =
        Picture::Decode(ProgramResourceBytes(BuildFolder() + L"\\common_res.dll", L"DDS", kNightPictureId));
    ASSERT_FALSE(night.empty());
    const MeanColour expected = MeanOf(night), shown = MeanOf(seen.scene);
    EXPECT_NEAR(shown.red, expected.red, 20.0);
    EXPECT_NEAR(shown.green, expected.green, 20.0);
    EXPECT_NEAR(shown.blue, expected.blue, 20.0);
    EXPECT_GT(shown.blue, shown.red + 5) << "night blue, not the orange dusk";

    // The slide's looping rain plays while it shows.
    if (soundSink) {
        const std::optional<gwtest::SoundCapture::Level> rain = LevelHeardNow();
        ASSERT_TRUE(rain) << "the sound sink wrote no WAV header: no sound device was opened";
        std::printf("rain level heard in the test window (rms): %.4f, peak %.4f\n", rain->rms, rain->peak);
        EXPECT_GT(rain->rms, 0.005) << "the rain is heard (peak " << rain->peak << ")";
    }

    PostMessageW(window, WM_CLOSE, 0, 0);
    const std::optional<DWORD> exitCode = saver.WaitForExit();
    ASSERT_TRUE(exitCode) << "still running after the window was closed";
    EXPECT_EQ(*exitCode, 0u);
}

}  // namespace
}  // namespace e2e
