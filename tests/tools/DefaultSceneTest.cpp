// The scene the program carries: its description packs, and the player's loader reads back every
// kind of object it is meant to show.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "document/DocResManager.h"
#include "document/DocumentLoader.h"
#include "layers/MatrixCodeLight.h"
#include "particles/FlowConstructor.h"
#include "particles/RainConstructor.h"
#include "platform/CurrentDevice.h"
#include "scene/SlideContainer.h"
#include "scene/SlideShow.h"
#include "sound/SoundConstructors.h"
#include "tests/support/TestDevice.h"
#include "tools/SceneClasses.h"
#include "tools/SceneDocument.h"

namespace {

namespace fs = std::filesystem;

// Counts by dynamic_cast, so objects of classes derived from T count as well. Each comparison adds
// 0 or 1.
template <class T>
size_t CountOf(const std::vector<std::unique_ptr<DS_ABObj_Constructor>>& constructors) {
    size_t count = 0;
    for (const auto& c : constructors) count += dynamic_cast<const T*>(c.get()) != nullptr;
    return count;
}

TEST(DefaultScene, PacksAndLoadsWithPictureMatrixCodeRainFlowsAndALoopingSound) {
    const fs::path scenes = GW_SCENES_DIR;
    const std::vector<uint8_t> document = gwpack::PackDocument<DS_SlideShow_Light>(
        gwpack::ParseSceneFile(scenes / "default.json"),
        {.fileLabel = "default.json", .sceneFolder = scenes, .commonModule = fs::absolute("common_res.dll")});

    gwtest::TestDevice device;
    ASSERT_TRUE(device.ok());
    // The device is made current before the document is loaded. As loaded is declared after
    // device, it is destroyed first, and its resources go while the device still exists.
    SetCurrentDevice(device.device());
    auto loaded = LoadDocument<DS_SlideShow_Light, DS_DocResManager>(document.data(), document.size());
    const auto& slides = loaded.root->Slides();
    ASSERT_GE(slides.size(), 2u);

    // These are totals over all slides, so a single slide with rain, for example, satisfies the
    // check for rain at the end.
    size_t matrixLayers = 0, rain = 0, flows = 0, loopingSounds = 0, crossFades = 0;
    for (const auto& slide : slides) {
        ASSERT_TRUE(slide->Layer());
        matrixLayers += dynamic_cast<DS_MatrixCodeLight*>(slide->Layer().get()) != nullptr;
        rain += CountOf<DS_RainConstructor>(slide->VisualConstructors());
        // A rain constructor also passes the cast to DS_FlowConstructor, so rain is taken off
        // again. A slide with three matches of which one is rain adds 2 to flows.
        flows += CountOf<DS_FlowConstructor>(slide->VisualConstructors()) -
                 CountOf<DS_RainConstructor>(slide->VisualConstructors());
        for (const auto& sound : slide->SoundConstructors()) {
            auto* wav = dynamic_cast<DS_WAV_Constructor*>(sound.get());
            ASSERT_NE(wav, nullptr);
            // A timeline in mode 0 is counted as looping.
            loopingSounds += wav->Timeline().Mode() == 0;
            // The sound's link key must lead to a record in the loaded document's resources; a
            // null record means that its bytes were not packed.
            EXPECT_FALSE(loaded.resources->RecordFor(wav->WavLink().Key()) == nullptr) << "the sound is embedded";
        }
        // A slide counts only when it fades both in and out. The total is compared with the number
        // of slides below, so one slide without either fade fails the test.
        crossFades += slide->FadeInSeconds() > 0 && slide->FadeOutSeconds() > 0;
        EXPECT_FALSE(loaded.resources->RecordFor(slide->Layer()->PictureLink().Key()) == nullptr)
            << "the slide's picture is embedded";
    }
    EXPECT_GE(matrixLayers, 1u);
    EXPECT_GE(rain, 1u);
    EXPECT_GE(flows, 1u);
    EXPECT_GE(loopingSounds, 1u);
    EXPECT_EQ(crossFades, slides.size());
    SetCurrentDevice(nullptr);
}

}  // namespace
