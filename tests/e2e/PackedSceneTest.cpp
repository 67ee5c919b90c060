// A scene description stamped by the packer into a copy of the built player, and a copy whose
// scene document is damaged: what each shows (and plays) when run.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

#include "host/ErrorBox.h"
#include "tests/e2e/FrameWatch.h"
#include "tests/e2e/Picture.h"
#include "tests/e2e/ProgramResource.h"
#include "tests/e2e/PlayedScene.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/e2e/SaverCopy.h"
#include "tests/support/SoundCapture.h"

namespace e2e {
namespace {

using gwtest::SoundCapture;

constexpr WORD kSceneDocumentId = 107;

// Glyphs are drawn in the fixture's greens, which the dusk picture behind them never shows.
bool IsGlyphGreen(uint32_t c) { return Green(c) > Red(c) + 60 && Green(c) > Blue(c) + 60; }
// Rain streaks are white; the dusk sky behind them is dark blue to mauve.
bool IsRainWhite(uint32_t c) {
    const int low = std::min({Red(c), Green(c), Blue(c)}), high = std::max({Red(c), Green(c), Blue(c)});
    return low > 150 && high - low < 40;
}

// Screen columns holding a run of glyphs: at least `minimum` green pixels one above the other
// (not necessarily touching) in one pixel column.
int GlyphColumns(const Picture& shot, int minimum) {
    int columns = 0;
    for (int x = 0; x < shot.Width(); ++x) {
        if (static_cast<int>(CountWhere(shot, RECT{x, 0, x + 1, shot.Height()}, IsGlyphGreen)) >= minimum) ++columns;
    }
    return columns;
}

bool ShowsCodeAndRain(const Picture& shot) {
    const RECT sky{0, 0, shot.Width(), shot.Height() / 2};
    return MostlyDrawn(shot, WholeOf(shot)) && GlyphColumns(shot, 30) >= 10 && CountWhere(shot, sky, IsRainWhite) >= 40;
}

TEST(PackedScene, MatrixCodeWithRainAndSoundPlays) {
    SoundCapture capture;
    PlayedScene scene(FixturePath(L"code_and_rain.json"));
    ASSERT_EQ(scene.Failure(), "");
    const RunningProgram& saver = scene.Program();
    HWND window = scene.Window();
    const Picture first = WaitForClientArea(saver, window, ShowsCodeAndRain);
    first.SavePng(ArtefactFor("first"));
    ASSERT_TRUE(MostlyDrawn(first, WholeOf(first))) << "the picture never showed";
    EXPECT_GE(GlyphColumns(first, 30), 10) << "no green glyph columns over the picture";

    // A moment later the rain has fallen on: the streaks are elsewhere.
    const RECT sky{0, 0, first.Width(), first.Height() / 2};
    size_t streaks = 0, moved = 0;
    auto rainMoved = [&](const Picture& later) {
        streaks = moved = 0;
        if (later.Width() != first.Width() || later.Height() != first.Height()) return false;
        for (int y = sky.top; y < sky.bottom; ++y)
            for (int x = sky.left; x < sky.right; ++x) {
                const bool before = IsRainWhite(first.Pixel(x, y)), after = IsRainWhite(later.Pixel(x, y));
                streaks += before ? 1 : 0;
                moved += before != after ? 1 : 0;
            }
        return moved > streaks / 2;
    };
    const Picture later = ClientAreaAMomentLater(saver, window, 250, rainMoved);
    later.SavePng(ArtefactFor("later"));
    rainMoved(later);
    EXPECT_GE(streaks, 40u) << "no rain streaks";
    EXPECT_GT(moved, streaks / 2) << "the rain streaks stand still";

    // The looping sound is heard.
    if (capture.Configured()) {
        bool header = capture.ReadHeader();
        for (int i = 0; i < 300 && !header; ++i) {
            Sleep(10);
            header = capture.ReadHeader();
        }
        ASSERT_TRUE(header) << "the sink wrote no WAV header";
        const uint64_t start = capture.WaitBeyond(capture.Size(), capture.ByteRate() * 3 / 4);
        const uint64_t end = capture.WaitBeyond(start, capture.ByteRate());
        const SoundCapture::Level level = capture.LevelBetween(start, end);
        EXPECT_GT(level.rms, 0.02) << "the rain sound is not heard (" << capture.Describe() << ")";
    }

    EXPECT_EQ(scene.Close(), "");
}

// The error box as the program paints it for `text`, at the box's place, on black.
Picture ErrorBoxPicture(const RECT& client, const RECT& box, const wchar_t* text) {
    ErrorBox reference;
    reference.x = static_cast<float>(box.left);
    reference.y = static_cast<float>(box.top);
    reference.width = ErrorBox::kWidth;
    reference.height = ErrorBox::kHeight;
    return Picture::Painted(client.right, client.bottom,
                            [&](HDC dc) { reference.Paint(dc, client, text); });
}

// Where the text in a box lies. The X server draws the window's text with its own glyph
// rendering, which differs pixel by pixel from GDI's in memory, so texts are compared by the
// extent of their ink and by which pixel columns carry ink.
struct TextLayout {
    RECT ink{};
    int inkColumns = 0;
};

bool IsInk(uint32_t c) { return Red(c) + Green(c) + Blue(c) < 384; }

TextLayout TextLayoutIn(const Picture& picture, const RECT& box) {
    // Inside the frame only.
    const RECT inside{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
    TextLayout layout;
    layout.ink = RECT{inside.right, inside.bottom, inside.left, inside.top};
    for (int x = std::max<LONG>(inside.left, 0); x < std::min<LONG>(inside.right, picture.Width()); ++x) {
        bool column = false;
        for (int y = std::max<LONG>(inside.top, 0); y < std::min<LONG>(inside.bottom, picture.Height()); ++y) {
            if (!IsInk(picture.Pixel(x, y))) continue;
            column = true;
            layout.ink.left = std::min<LONG>(layout.ink.left, x);
            layout.ink.top = std::min<LONG>(layout.ink.top, y);
            layout.ink.right = std::max<LONG>(layout.ink.right, x + 1);
            layout.ink.bottom = std::max<LONG>(layout.ink.bottom, y + 1);
        }
        layout.inkColumns += column ? 1 : 0;
    }
    return layout;
}

// How far apart two layouts are: the largest shift of an ink edge, or of the ink column count
// in tenths of the expected count.
int LayoutDistance(const TextLayout& seen, const TextLayout& expected) {
    const int edges = std::max({std::abs(seen.ink.left - expected.ink.left), std::abs(seen.ink.top - expected.ink.top),
                                std::abs(seen.ink.right - expected.ink.right),
                                std::abs(seen.ink.bottom - expected.ink.bottom)});
    const int columns = expected.inkColumns > 0
                            ? std::abs(seen.inkColumns - expected.inkColumns) * 10 / expected.inkColumns
                            : 1000;
    return std::max(edges, columns);
}

// Where the error box is: the window-coloured pixels, grown by the one-pixel black frame.
std::optional<RECT> FindErrorBox(const Picture& shot) {
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const uint32_t windowColour = (GetRValue(window) << 16) | (GetGValue(window) << 8) | GetBValue(window);
    std::optional<RECT> inside = BoundsWhere(shot, [&](uint32_t c) { return c == windowColour; });
    if (!inside) return std::nullopt;
    return RECT{inside->left - 1, inside->top - 1, inside->right + 1, inside->bottom + 1};
}

TEST(DamagedScene, ShowsTheMediaErrorAndClosesCleanly) {
    const std::vector<uint8_t> document = ProgramResourceBytes(BuiltSaverPath(), L"DDS", kSceneDocumentId);
    ASSERT_GT(document.size(), 16u);
    TemporaryFolder folder;
    ASSERT_TRUE(folder.ok());
    const std::wstring saverPath = folder.File(L"Damaged.scr");
    ASSERT_TRUE(CopyFileW(BuiltSaverPath().c_str(), saverPath.c_str(), FALSE));
    // The document's first bytes only: the header starts, and the stream ends in the middle.
    ASSERT_TRUE(ReplaceProgramResource(saverPath, L"DDS", kSceneDocumentId,
                                       std::vector<uint8_t>(document.begin(), document.begin() + 16)));
    ASSERT_EQ(ProgramResourceBytes(saverPath, L"DDS", kSceneDocumentId).size(), 16u);

    RunningProgram saver(saverPath, L"/t");
    ASSERT_TRUE(saver.started());
    HWND window = saver.WaitForWindow(IsSaverWindow);
    ASSERT_TRUE(window);
    RECT client{};
    GetClientRect(window, &client);

    // The box drifts, so each picture is compared with the box painted where that picture has it.
    constexpr const wchar_t* kMediaError = L"Could not load required media.";
    constexpr int kLayoutTolerance = 3;
    int bestDistance = INT_MAX;
    Picture best;
    RECT bestBox{};
    const ULONGLONG start = GetTickCount64();
    while (GetTickCount64() - start < 10000 && saver.Running() && bestDistance > 1) {
        const Picture shot = Picture::OfClientArea(window);
        const std::optional<RECT> box = FindErrorBox(shot);
        if (box && box->right - box->left == ErrorBox::kWidth && box->bottom - box->top == ErrorBox::kHeight) {
            const int distance = LayoutDistance(TextLayoutIn(shot, *box),
                                                TextLayoutIn(ErrorBoxPicture(client, *box, kMediaError), *box));
            if (distance < bestDistance) {
                bestDistance = distance;
                best = shot;
                bestBox = *box;
            }
        }
        Sleep(50);
    }
    best.SavePng(ArtefactFor("error-box"));
    ASSERT_FALSE(best.empty()) << "no 300 x 150 error box was seen";
    ErrorBoxPicture(client, bestBox, kMediaError).SavePng(ArtefactFor("error-box-expected"));
    EXPECT_LE(bestDistance, kLayoutTolerance) << "the box does not show \"Could not load required media.\"";
    // The comparison tells texts apart: another error's text is laid out differently.
    const TextLayout seen = TextLayoutIn(best, bestBox);
    EXPECT_GT(LayoutDistance(seen, TextLayoutIn(ErrorBoxPicture(client, bestBox, L"Could not reset the Direct3D device."),
                                                bestBox)),
              kLayoutTolerance);
    for (HWND other : saver.Windows()) EXPECT_FALSE(IsMessageBox(other)) << "a message box instead of the box";

    PostMessageW(window, WM_CLOSE, 0, 0);
    const std::optional<DWORD> exitCode = saver.WaitForExit();
    ASSERT_TRUE(exitCode) << "still running after the window was closed";
    EXPECT_EQ(*exitCode, 0u);
}

}  // namespace
}  // namespace e2e
