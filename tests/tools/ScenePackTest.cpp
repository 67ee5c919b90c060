// Whole scenes: a description packed into a document and loaded by the player's own loader.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/DocResManager.h"
#include "document/DocumentLoader.h"
#include "layers/Light2D.h"
#include "platform/CurrentDevice.h"
#include "particles/FlowConstructor.h"
#include "particles/RainConstructor.h"
#include "scene/SlideContainer.h"
#include "scene/SlideShow.h"
#include "sound/SoundConstructors.h"
#include "tests/support/TestDevice.h"
#include "tools/ResourceModule.h"
#include "tools/SceneClasses.h"
#include "tools/SceneDocument.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using gwpack::Json;

// The path is made absolute from the working directory while the program starts, so the tests have
// to be started in the folder that holds common_res.dll.
const fs::path kCommonModule = fs::absolute("common_res.dll");

// Each test gets a fresh scene folder with real media in it. Pack turns a description into
// document bytes against that folder, and FailureOf runs the same packing but returns the refusal
// as text, so both outcomes can be compared with plain values.
class ScenePack : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folders.
        // Tests within one process reuse the name, which works because TearDown removes the folder
        // between them.
        folder_ = fs::temp_directory_path() / ("gwpack-scene-" + std::to_string(GetCurrentProcessId()));
        fs::create_directories(folder_ / "media");
        // A module or resource that cannot be read becomes an empty vector, so the single
        // assertion below covers both cases and stops the test before it packs a picture with no
        // bytes.
        const Bytes glow = gwpack::ResourceModule(kCommonModule).Bytes(L"DDS", 202).value_or(Bytes{});
        ASSERT_FALSE(glow.empty()) << "common_res.dll with resource 202 is needed beside the tests";
        Write(folder_ / "media" / "glow.png", glow);
        // A background audio file is played by the media player, which takes any format: it is
        // carried as it is. A WAV sound object's file must be one the player plays.
        Write(folder_ / "media" / "rain.wav", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
        for (const char* sound : {"extensible24.wav", "ima_adpcm.wav"}) {
            std::ifstream in(fs::path(GW_SOUNDS_DIR) / sound, std::ios::binary);
            // The extra parentheses around the first iterator keep this from being parsed as a
            // function declaration. A file that did not open gives no bytes, which the next line
            // reports by name.
            const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ASSERT_FALSE(bytes.empty()) << sound;
            Write(folder_ / "media" / sound, bytes);
        }
    }
    void TearDown() override {
        // The overload taking an error code does not throw, so a file still held open cannot turn
        // cleanup into a second failure. GoogleTest calls TearDown even when an assertion in SetUp
        // failed.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    static void Write(const fs::path& file, const Bytes& bytes) {
        // Binary mode matters: in text mode Windows would write each 0x0A byte as 0x0D 0x0A and
        // change the media.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Relative media paths in the description are looked up under sceneFolder, and fileLabel is
    // the prefix the expected messages below start with.
    Bytes Pack(const std::string& description) const {
        return gwpack::PackDocument<DS_SlideShow_Light>(
            Json::parse(description), {.fileLabel = "scene.json", .sceneFolder = folder_, .commonModule = kCommonModule});
    }

    // Only a PackError counts as a refusal. Any other exception, such as a parse error from
    // malformed JSON in a test case, leaves this method and fails the test.
    std::string FailureOf(const std::string& description) const {
        try {
            Pack(description);
        } catch (const gwpack::PackError& error) {
            return error.what();
        }
        // No expected message equals this text, so a scene that was wrongly accepted shows up as a
        // mismatch in the caller.
        return "(accepted)";
    }

    fs::path folder_;
};

TEST_F(ScenePack, ThePlayersLoaderReadsTheDescribedScene) {
    // The first slide sets some fields and leaves out others beside them, such as FadeIn without
    // FadeOut, so that both stored values and defaults are checked. The second gives only a name
    // and a layer class, leaving the rest to defaults.
    const Bytes document = Pack(R"({
        "Slides": [
            {"Name": "Night", "FadeIn": 2, "Display": 15,
             "Layer": {"Class": "DS_2D_Light", "Picture": "media/glow.png",
                       "Camera": {"Motion": 1, "Zoom": 150, "PanSpeed": 25}},
             "Visuals": [{"Class": "DS_RainConstructor", "Count": 200, "Picture": {"Common": 201}},
                         {"Class": "DS_FlowConstructor", "Direction": 90, "Picture": "media/glow.png"}],
             "Sounds": [{"Class": "DS_WAV_Constructor", "Name": "Rain", "Wav": "media/extensible24.wav",
                         "Volume": 80, "Pan": 20, "Timeline": {"Mode": 1, "InvisibleMax": 500}}]},
            {"Name": "Day", "Layer": {"Class": "DS_2D_Light"}}
        ],
        "AudioFiles": [{"Name": "rain", "File": "media/rain.wav"}]
    })");

    // Declared before the loaded document, the device is destroyed after it, since locals go in
    // reverse order.
    gwtest::TestDevice device;
    ASSERT_TRUE(device.ok());
    SetCurrentDevice(device.device());
    auto loaded = LoadDocument<DS_SlideShow_Light, DS_DocResManager>(document.data(), document.size());
    EXPECT_EQ(loaded.header, L"QRT v 4.0.0");
    ASSERT_EQ(loaded.root->Slides().size(), 2u);

    DS_SlideContainer& night = *loaded.root->Slides()[0];
    EXPECT_EQ(night.Name().Value(), L"Night");
    EXPECT_EQ(night.FadeInSeconds(), 2u);
    EXPECT_EQ(night.FadeOutSeconds(), 1u) << "left out: the slide's default";
    EXPECT_EQ(night.DisplaySeconds(), 15u);
    ASSERT_TRUE(night.Layer());
    // The key is kept for the texture lookup further down. The description's forward slash has
    // become a backslash in the stored path.
    const LinkKey picture = night.Layer()->PictureLink().Key();
    EXPECT_EQ(picture.path, L"media\\glow.png");
    EXPECT_EQ(night.Layer()->Camera().Motion().Value(), 1);
    // Zoom is written in percent: 150 becomes a factor of 1.5.
    EXPECT_FLOAT_EQ(night.Layer()->Camera().ZoomFactor(), 1.5f);
    EXPECT_EQ(night.Layer()->Camera().PanSpeed().Value(), 25u);
    EXPECT_EQ(night.Layer()->Camera().BorderPicture().Key(), (LinkKey{L"common_res.dll", 6}));

    ASSERT_EQ(night.VisualConstructors().size(), 2u);
    // The list holds base pointers, so the casts show that each stored class name produced its own
    // type, in the order the description lists them.
    EXPECT_NE(dynamic_cast<DS_RainConstructor*>(night.VisualConstructors()[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<DS_FlowConstructor*>(night.VisualConstructors()[1].get()), nullptr);
    ASSERT_EQ(night.SoundConstructors().size(), 1u);
    auto* rain = dynamic_cast<DS_WAV_Constructor*>(night.SoundConstructors()[0].get());
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(rain->Name(), L"Rain");
    EXPECT_EQ(rain->WavLink().Path(), L"media\\extensible24.wav");
    EXPECT_EQ(rain->Volume().Value(), 80u);
    EXPECT_EQ(rain->Pan().Value(), 20u);
    EXPECT_EQ(rain->Timeline().Mode(), 1);
    EXPECT_EQ(rain->Timeline().InvisibleMaximum(), 500u);
    // Timeline was given with only Mode and InvisibleMax, so a partly filled section keeps the
    // defaults of its other fields.
    EXPECT_EQ(rain->Timeline().InvisibleMinimum(), 100u) << "left out: the timeline's default";

    DS_SlideContainer& day = *loaded.root->Slides()[1];
    ASSERT_TRUE(day.Layer());
    // For a picture from the common module, the second part of the key is its resource number:
    // {"Common": 201} in the description is looked up below as 201.
    EXPECT_EQ(day.Layer()->PictureLink().Key(), (LinkKey{L"common_res.dll", 5}));

    ASSERT_EQ(loaded.root->AudioFiles().size(), 1u);
    EXPECT_EQ(loaded.root->AudioFiles()[0]->Name(), L"rain");
    // These are the twelve bytes SetUp wrote to rain.wav: four for RIFF, four for the size and
    // four for WAVE.
    EXPECT_EQ(loaded.root->AudioFiles()[0]->File().size, 12);

    // Every picture the scene names, its own and the common ones its defaults name, is in the
    // document and becomes a texture.
    DS_DocResManager& resources = *loaded.resources;
    EXPECT_EQ(resources.TextureSetFor(picture).width, 64u);
    EXPECT_EQ(resources.TextureSetFor(LinkKey{L"common_res.dll", 5}).width, 1024u);
    EXPECT_EQ(resources.TextureSetFor(LinkKey{L"common_res.dll", 6}).frames.size(), 1u);
    EXPECT_EQ(resources.RecordStore().count(LinkKey{L"common_res.dll", 5}), 1u);
    EXPECT_EQ(resources.RecordStore().count(LinkKey{L"common_res.dll", 6}), 1u);
    EXPECT_EQ(resources.TextureSetFor(LinkKey{L"common_res.dll", 201}).height, 128u) << "the rain's picture";
    const ResourceRecord* wav = resources.RecordFor(rain->WavLink().Key());
    ASSERT_NE(wav, nullptr);
    // The source file is still on disk here because the folder lives until TearDown, so the stored
    // size is compared with the real one.
    EXPECT_EQ(wav->size, static_cast<int32_t>(fs::file_size(folder_ / "media" / "extensible24.wav")));
    // The current device is global while the device itself is a local of this test, so the pointer
    // is cleared before the device goes away.
    SetCurrentDevice(nullptr);
}

TEST_F(ScenePack, ScenesThePlayerCannotPlayAreRefused) {
    struct Case {
        const char* description;
        const char* failure;
    };
    // Messages are compared whole, so a change of wording in the packer has to be made here too.
    // Slides are counted from 1 but list entries from 0, hence "slide 1" beside "Sounds[0]", and
    // the slide's name appears only if it has one. DS_FlowConstructor is a valid visual yet
    // unknown as a layer. The twelve-byte rain.wav, accepted as an audio file above, is refused as
    // a WAV object because it ends before any format chunk.
    const Case cases[] = {
        {R"({})", "scene.json: the scene cannot be played: it needs at least one slide, each with a layer"},
        {R"({"Slides": [{"Name": "Empty"}]})",
         "scene.json: slide 1 (\"Empty\"): field Layer: missing: give an object with \"Class\""},
        {R"({"Slides": [{"Layer": {"Class": "DS_FlowConstructor"}}]})",
         "scene.json: slide 1: field Layer.Class: unknown class \"DS_FlowConstructor\" at this position"},
        {R"({"Slides": [{"Layer": {"Class": "DS_2D_Light", "Picture": "media/none.png"}}]})",
         "scene.json: slide 1: field Layer.Picture: file \"media/none.png\" not found"},
        {R"({"Slides": [{"Layer": {"Class": "DS_2D_Light"}}], "AudioFiles": [{"File": "media/gone.wav"}]})",
         "scene.json: field AudioFiles[0].File: file \"media/gone.wav\" not found"},
        // A sound the player would refuse and stay silent with.
        {R"({"Slides": [{"Layer": {"Class": "DS_2D_Light"},
                         "Sounds": [{"Class": "DS_WAV_Constructor", "Wav": "media/ima_adpcm.wav"}]}]})",
         "scene.json: slide 1: field Sounds[0].Wav: sound \"media/ima_adpcm.wav\" cannot be played: format 0x0011 "
         "(IMA ADPCM), 4 bits, 1 channel, 22050 Hz: compressed or unknown samples cannot be played (PCM or 32-bit "
         "floating point expected)"},
        {R"({"Slides": [{"Layer": {"Class": "DS_2D_Light"},
                         "Sounds": [{"Class": "DS_WAV_Constructor", "Wav": "media/rain.wav"}]}]})",
         "scene.json: slide 1: field Sounds[0].Wav: sound \"media/rain.wav\" cannot be played: no format chunk"},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the description
    // printed with it tells which one failed.
    for (const Case& c : cases) EXPECT_EQ(FailureOf(c.description), c.failure) << c.description;
}

TEST(SceneClasses, EveryClassThePlayerReadsCanBeDescribed) {
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // names of the classes concerned.
    EXPECT_EQ(gwpack::UnpackableClasses<DS_SlideContainer>(), std::vector<std::wstring>{});
    EXPECT_EQ(gwpack::UnpackableClasses<DS_2D_Light>(), std::vector<std::wstring>{});
    EXPECT_EQ(gwpack::UnpackableClasses<DS_ABObj_Constructor>(), std::vector<std::wstring>{});
}

}  // namespace
