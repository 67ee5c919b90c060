// The screen-effects scene: it packs the same way every time, and the player's loader finds the
// effects, their pattern and effect files, and the mask picture under the background copy's key.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/DocResManager.h"
#include "document/DocumentLoader.h"
#include "effects/BackgroundCopy.h"
#include "effects/PatternBrush.h"
#include "platform/CurrentDevice.h"
#include "scene/SlideContainer.h"
#include "scene/SlideShow.h"
#include "tests/support/TestDevice.h"
#include "tools/PackError.h"
#include "tools/SceneClasses.h"
#include "tools/SceneDocument.h"

namespace {

namespace fs = std::filesystem;

// Parses and packs from the scene file anew on each call, so comparing two results covers the
// whole way from description to bytes. The common module is looked for in the working directory.
std::vector<uint8_t> PackEffectsScene() {
    const fs::path scenes = GW_SCENES_DIR;
    return gwpack::PackDocument<DS_SlideShow_Light>(
        gwpack::ParseSceneFile(scenes / "effects.json"),
        {.fileLabel = "effects.json", .sceneFolder = scenes, .commonModule = fs::absolute("common_res.dll")});
}

TEST(EffectsScene, PacksRepeatablyAndLoadsWithPatternBrushAndMaskedCopy) {
    const std::vector<uint8_t> document = PackEffectsScene();
    // Compares whole documents, so a key generated differently in the second pack would show up as
    // differing bytes.
    EXPECT_EQ(PackEffectsScene(), document) << "the effects' keys must not change between packs";

    gwtest::TestDevice device;
    ASSERT_TRUE(device.ok());
    SetCurrentDevice(device.device());
    auto loaded = LoadDocument<DS_SlideShow_Light, DS_DocResManager>(document.data(), document.size());
    ASSERT_EQ(loaded.root->Slides().size(), 1u);
    const auto& visuals = loaded.root->Slides()[0]->VisualConstructors();
    // The exact count guards the two indexed reads below. The casts also fix the order: the brush
    // comes first and the copy second.
    ASSERT_EQ(visuals.size(), 2u);
    auto* brush = dynamic_cast<DS_PatternBrush*>(visuals[0].get());
    auto* copy = dynamic_cast<DS_BackgroundCopy*>(visuals[1].get());
    ASSERT_TRUE(brush);
    ASSERT_TRUE(copy);
    // The stored path stays relative and uses a backslash.
    EXPECT_EQ(brush->Pattern().Path(), L"media\\lattice.png");
    // Each link is followed through its key to a record, which shows that the file's bytes travel
    // inside the document and not just its path.
    EXPECT_FALSE(loaded.resources->RecordFor(brush->Pattern().Key()) == nullptr) << "the pattern is embedded";
    EXPECT_FALSE(loaded.resources->RecordFor(brush->EffectLink().Key()) == nullptr) << "effect 78 is embedded";
    EXPECT_FALSE(loaded.resources->RecordFor(copy->EffectLink().Key()) == nullptr) << "effect 75 is embedded";
    EXPECT_EQ(copy->Rectangle().extraX.Value(), 256);
    // The mask is stored under the copy's key and became a texture; the brush has no mask.
    EXPECT_NE(loaded.resources->GuidImage(copy->Key().Guid()), nullptr);
    // The brush serves as the counterexample: a lookup that returned a picture for any key would
    // pass the check above but fail here.
    EXPECT_EQ(loaded.resources->GuidImage(brush->Key().Guid()), nullptr);
    EXPECT_FALSE(brush->Key() == copy->Key());
    EXPECT_EQ(loaded.resources->TableD().size(), 1u);
    // The current device is cleared before the locals are destroyed, so it does not outlive the
    // device it points to.
    SetCurrentDevice(nullptr);
}

// Needs no device, because the mask is checked while packing and nothing is loaded.
TEST(EffectsScene, AMaskMustBeAPictureFile) {
    const fs::path scenes = GW_SCENES_DIR;
    // Returns the packer's error text, or an empty string when packing succeeds. The mask is
    // inserted as raw JSON, so a caller passes 12 for a number and includes the quotes for a path.
    // Exceptions other than PackError are not caught and fail the test.
    const auto fails = [&](const std::string& mask) {
        const std::string description = R"({"Slides": [{"Layer": {"Picture": "media/dusk_lake.png"},
            "Visuals": [{"Class": "DS_BackgroundCopy", "Mask": )" + mask + "}]}]}";
        try {
            gwpack::PackDocument<DS_SlideShow_Light>(
                gwpack::Json::parse(description),
                {.fileLabel = "scene.json", .sceneFolder = scenes, .commonModule = fs::absolute("common_res.dll")});
        } catch (const gwpack::PackError& error) {
            return std::string(error.what());
        }
        return std::string();
    };
    // Three masks are refused, each with its own message: a value that is not a path, a file that
    // is not a picture, and a path with no file.
    EXPECT_NE(fails("12").find("expects a picture file path"), std::string::npos) << fails("12");
    EXPECT_NE(fails(R"("media/rain_loop.wav")").find("cannot be used: it is not a picture"), std::string::npos);
    EXPECT_NE(fails(R"("media/none.png")").find("not found"), std::string::npos);
    // The same description packs with a proper mask, which shows that the refusals above come from
    // the mask and not from the rest of the scene.
    EXPECT_EQ(fails(R"("media/window_mask.png")"), "");
}

}  // namespace
