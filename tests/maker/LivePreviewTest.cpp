// The preview on a real device: a scene's slide played through the player's code, an edited
// object made anew while the slide plays on, and the frame it gives read back.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

#include "maker/Commands.h"
#include "maker/LivePreview.h"
#include "maker/SceneModel.h"
#include "tests/maker/MakerTestSupport.h"

namespace {

namespace fs = std::filesystem;
using maker::ItemAddress;
using maker::ItemRole;
using maker::SceneModel;
using gwpack::Json;

using makertest::ScenesDir;
using makertest::CommonModule;

using makertest::PreviewWindow;

// Channel averages on the 0 to 255 scale, held as doubles so that the sums over a whole frame and
// the division keep their fractions.
struct Mean {
    double r = 0, g = 0, b = 0;
};

// Takes red, green and blue from the low 24 bits of each pixel and ignores the top byte. Two
// pixels, 0x00FF0000 and 0, give r = 127.5 and g = b = 0.
Mean MeanOf(const std::vector<uint32_t>& pixels) {
    Mean mean;
    for (uint32_t p : pixels) {
        mean.r += (p >> 16) & 0xFF;
        mean.g += (p >> 8) & 0xFF;
        mean.b += p & 0xFF;
    }
    // An empty frame divides by 1, so its mean is 0 and the brightness checks fail plainly instead
    // of comparing with NaN.
    const double n = pixels.empty() ? 1.0 : static_cast<double>(pixels.size());
    return {mean.r / n, mean.g / n, mean.b / n};
}

// Frames until the scene has been shown for a while (the first ones load and fade in).
std::vector<uint32_t> PlayFrames(maker::LivePreview& preview, int frames) {
    // The pause lets real time pass between frames: 20 frames take about 200 ms or more.
    for (int i = 0; i < frames; ++i) {
        preview.Frame();
        Sleep(10);
    }
    UINT width = 0, height = 0;
    return preview.Pixels(width, height);
}

TEST(LivePreview, PlaysASlideAndShowsAnEditedObjectWithoutReloading) {
    HWND window = PreviewWindow(320, 200);
    ASSERT_NE(window, nullptr);
    {
        // The inner scope ends the preview before DestroyWindow, so it does not outlive the window
        // it draws into.
        maker::LivePreview preview(window);
        ASSERT_TRUE(preview.HasDevice());
        auto model = SceneModel::Open(ScenesDir() / L"gallery" / L"rain.json", CommonModule());
        ASSERT_TRUE(preview.Show(model->SlideDocument(0)));
        // The untouched slide is the baseline for the colour comparisons below.
        const Mean night = MeanOf(PlayFrames(preview, 20));
        EXPECT_GT(night.r + night.g + night.b, 5.0) << "the night picture is drawn";

        // Many large bright red drops: the frame turns red, while the slide keeps its clock.
        maker::CommandHistory history;
        const ItemAddress rain{0, ItemRole::Visual, 0};
        history.Execute(std::make_unique<maker::SetFieldCommand>(rain, "Colour", "#FF0000"), *model);
        history.Execute(std::make_unique<maker::SetFieldCommand>(rain, "Count", 3000), *model);
        history.Execute(std::make_unique<maker::SetFieldCommand>(rain, "SpriteSize", 200), *model);
        // Read after 20 frames. A slide begun again would have only 10 frames behind it at the
        // later check, and its clock would read less than this.
        const float before = preview.SceneTime();
        ASSERT_TRUE(preview.Rebuild(0, false, 0, *model->Object(rain)));
        const Mean red = MeanOf(PlayFrames(preview, 10));
        EXPECT_GE(preview.SceneTime(), before) << "the slide played on";
        // Red minus blue is compared, so a frame that only grows brighter does not pass. If the
        // night gives r 20 and b 40, that is -20, and the red rain must bring it above -10.
        EXPECT_GT(red.r - red.b, night.r - night.b + 10.0) << "red rain shows";

        // Undone: the earlier rain comes back.
        while (history.Undo(*model)) {
        }
        // The loop has taken back all the edits, but only in the model; the playing scene gets the
        // old rain when it is rebuilt from it.
        ASSERT_TRUE(preview.Rebuild(0, false, 0, *model->Object(rain)));
        const Mean again = MeanOf(PlayFrames(preview, 10));
        EXPECT_LT(again.r - again.b, red.r - red.b - 10.0);
        // The same object with 5 as its position must be refused by the return value.
        EXPECT_FALSE(preview.Rebuild(0, false, 5, *model->Object(rain)));
    }
    DestroyWindow(window);
}

TEST(LivePreview, AMissingPictureShowsTheDefaultTextureAndADamagedDocumentShowsNothing) {
    HWND window = PreviewWindow(160, 100);
    {
        maker::LivePreview preview(window);
        ASSERT_TRUE(preview.HasDevice());
        const fs::path folder = fs::temp_directory_path() / L"gw_maker_preview_missing";
        fs::create_directories(folder);
        auto model = SceneModel::FromJson(
            Json{{"Slides", {{{"Layer", {{"Class", "DS_2D_Light"}, {"Picture", "not_there.png"}}}}}}}, folder / L"scene.json",
            CommonModule());
        // A picture that is not there is listed as missing, yet the model still opens and can be
        // shown.
        ASSERT_EQ(model->MissingFiles().size(), 1u);
        ASSERT_TRUE(preview.Show(model->SlideDocument(0)));
        const Mean shown = MeanOf(PlayFrames(preview, 10));
        EXPECT_GT(shown.r + shown.g + shown.b, 5.0) << "the default texture, not black";
        // Three bytes are no slide document. The failed Show must also leave nothing showing, not
        // the slide from before.
        EXPECT_FALSE(preview.Show({1, 2, 3}));
        EXPECT_FALSE(preview.Showing());
        // A frame with nothing to show must simply return; there is no result to check.
        preview.Frame();
    }
    DestroyWindow(window);
}

}  // namespace

namespace {

// A rain made in the editor (the class's defaults draw nothing: one drop of size 0) shows once
// it has drops, a size and a colour.
TEST(LivePreview, ARainMadeInTheEditorShowsOverAPicture) {
    HWND window = PreviewWindow(320, 200);
    {
        maker::LivePreview preview(window);
        ASSERT_TRUE(preview.HasDevice());
        const fs::path folder = fs::temp_directory_path() / L"gw_maker_preview_newrain";
        fs::create_directories(folder);
        // The folder stays after a run, so a second run finds the copy there and has to overwrite
        // it.
        fs::copy_file(ScenesDir() / L"media" / L"moor.png", folder / L"moor.png", fs::copy_options::overwrite_existing);
        auto model = SceneModel::FromPictureFolder(folder, CommonModule());
        maker::CommandHistory history;
        // The rain goes in at position 0 of the visuals, which is the address the edits below use.
        // They all come before Show, so no Rebuild is needed.
        history.Execute(std::make_unique<maker::InsertObjectCommand>(0, ItemRole::Visual, 0, model->MakeObject(L"DS_RainConstructor")),
                        *model);
        const ItemAddress rain{0, ItemRole::Visual, 0};
        history.Execute(std::make_unique<maker::SetFieldCommand>(rain, "Colour", "#FFFF00"), *model);
        history.Execute(std::make_unique<maker::SetFieldCommand>(rain, "Count", 2500), *model);
        history.Execute(std::make_unique<maker::SetFieldCommand>(rain, "SpriteSize", 120), *model);
        ASSERT_TRUE(preview.Show(model->SlideDocument(0)));
        const auto pixels = PlayFrames(preview, 30);
        size_t yellow = 0;
        for (uint32_t p : pixels) {
            // Strong red and green with weak blue: 0xFFFF00 counts, while a light grey such as
            // 0xC0C0C0 does not, its blue being 192.
            if (((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) > 150 && (p & 0xFF) < 110) ++yellow;
        }
        EXPECT_GT(yellow, 200u);
    }
    DestroyWindow(window);
}

}  // namespace
