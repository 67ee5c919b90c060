// Items the Maker adds get their class's starter values, placed for the slide's picture; items read
// from a description keep the class's own defaults.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "maker/Commands.h"
#include "maker/DescriptionSave.h"
#include "maker/SceneModel.h"
#include "maker/StarterItems.h"
#include "tests/e2e/Picture.h"
#include "tools/PackError.h"
#include "tools/SceneDocument.h"
#include "tests/maker/MakerTestSupport.h"

namespace {

namespace fs = std::filesystem;
using maker::ItemAddress;
using maker::ItemRole;
using maker::SceneModel;
using gwpack::Json;

using makertest::CommonModule;

fs::path TestFolder(const std::wstring& name) {
    const fs::path folder = fs::temp_directory_path() / L"gw_maker_tests" / name;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    return folder;
}

// A plain picture of the given size, written as PNG.
void WritePicture(const fs::path& file, int width, int height) {
    const e2e::Picture picture = e2e::Picture::Painted(width, height, [&](HDC dc) {
        RECT all{0, 0, width, height};
        HBRUSH brush = CreateSolidBrush(RGB(40, 70, 110));
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    });
    ASSERT_TRUE(picture.SavePng(file.wstring()));
}

Json ValueOf(const std::vector<gwpack::FieldSlot>& slots, const std::string& name) {
    const gwpack::FieldSlot* slot = SceneModel::Find(slots, name);
    return slot ? slot->value() : Json();
}

TEST(StarterItems, AddedItemsStartWithTheirStarterValuesAndReadOnesWithTheClassDefaults) {
    const fs::path folder = TestFolder(L"starters_read");
    const Json json{{"Slides", {{{"Layer", {{"Class", "DS_2D_Light"}}}, {"Visuals", {{{"Class", "DS_FlowConstructor"}}}}}}}};
    auto model = SceneModel::FromJson(json, folder / L"scene.json", CommonModule());
    const auto read = model->SlotsOf({0, ItemRole::Visual, 0});
    EXPECT_EQ(ValueOf(read, "Count"), Json(1));
    EXPECT_EQ(ValueOf(read, "FlowSpeed"), Json(0.0));
    EXPECT_EQ(ValueOf(read, "Picture"), Json());

    auto added = maker::MakeStarterObject(*model, L"DS_FlowConstructor", 0);
    const auto slots = gwpack::FieldSlotsOf<DS_ABObj_Constructor>(*added);
    EXPECT_EQ(ValueOf(slots, "Count"), Json(80));
    EXPECT_EQ(ValueOf(slots, "FlowSpeed"), Json(40.0));
    EXPECT_EQ(ValueOf(slots, "Picture"), (Json{{"Common", 202}}));
    EXPECT_EQ(ValueOf(slots, "Name"), Json("Snow"));
    // The model's own way of making items, which reading uses, is untouched.
    const auto plain = gwpack::FieldSlotsOf<DS_ABObj_Constructor>(*model->MakeObject(L"DS_FlowConstructor"));
    EXPECT_EQ(ValueOf(plain, "FlowSpeed"), Json(0.0));

    // A command's own values go over the starters; the rest stay.
    auto caption = maker::MakeStarterObject(*model, L"DS_StaticTextConstructor", 0, Json{{"Text", "Our summer"}});
    const auto captionSlots = gwpack::FieldSlotsOf<DS_ABObj_Constructor>(*caption);
    EXPECT_EQ(ValueOf(captionSlots, "Text"), Json("Our summer"));
    EXPECT_EQ(ValueOf(captionSlots, "HorizontalAlignment"), Json(1));
    EXPECT_THROW(maker::MakeStarterObject(*model, L"DS_StaticTextConstructor", 0, Json{{"NoSuchField", 1}}), gwpack::PackError);
    EXPECT_THROW(maker::MakeStarterObject(*model, L"DS_NoSuchClass", 0), gwpack::PackError);
}

TEST(StarterItems, PlacesAndSizesFollowTheSlidesPicture) {
    // Picture sizes are read by the imaging component, as in the Maker.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    const fs::path folder = TestFolder(L"starters_placed");
    WritePicture(folder / L"large.png", 2048, 1280);
    WritePicture(folder / L"wide.png", 2048, 640);
    const Json json{{"Slides",
                     {{{"Layer", {{"Class", "DS_2D_Light"}, {"Picture", "large.png"}}}},
                      {{"Layer", {{"Class", "DS_2D_Light"}, {"Picture", "wide.png"}}}},
                      {{"Layer", {{"Class", "DS_2D_Light"}, {"Picture", "gone.png"}}}}}}};
    auto model = SceneModel::FromJson(json, folder / L"scene.json", CommonModule());
    EXPECT_EQ(maker::SlidePictureSize(*model, 0).cx, 2048);
    EXPECT_EQ(maker::SlidePictureSize(*model, 1).cy, 640);
    // A picture that cannot be read: the size the starters are written for.
    EXPECT_EQ(maker::SlidePictureSize(*model, 2).cx, 1024);
    EXPECT_EQ(maker::SlidePictureSize(*model, 2).cy, 640);

    const auto clockOn = [&](size_t slide) {
        return ValueOf(gwpack::FieldSlotsOf<DS_ABObj_Constructor>(*maker::MakeStarterObject(*model, L"DS_ClockConstructor", slide)),
                       "ClockRectangle");
    };
    EXPECT_EQ(clockOn(2)["ExtraX"], Json(864));
    EXPECT_EQ(clockOn(0)["ExtraX"], Json(1728));
    EXPECT_EQ(clockOn(0)["ExtraY"], Json(280));
    EXPECT_EQ(clockOn(1)["ExtraX"], Json(1728));
    EXPECT_EQ(clockOn(1)["ExtraY"], Json(140));
    auto smoke = maker::MakeStarterObject(*model, L"DS_Smoke", 0);
    const auto smokeSlots = gwpack::FieldSlotsOf<DS_ABObj_Constructor>(*smoke);
    EXPECT_EQ(ValueOf(smokeSlots, "Position"), Json::parse("[1024.0, 1120.0, 0.0]"));
    EXPECT_EQ(ValueOf(smokeSlots, "ParticleSize"), Json(180));

    // A background keeps what it adds, for the slide's picture too.
    auto code = maker::MakeStarterLayer(*model, L"DS_MatrixCodeLight", 0);
    const auto codeSlots = gwpack::FieldSlotsOf<DS_2D_Light>(*code);
    EXPECT_EQ(ValueOf(codeSlots, "TrailColour"), Json("#20C850"));
    EXPECT_EQ(ValueOf(codeSlots, "CellSize"), Json(32));
    CoUninitialize();
}

// Falling objects start with a common shape and picture, carried with their bytes, so that a
// screen saver made of them, or of the description saved from them, needs nothing beside it.
TEST(StarterItems, FallingObjectsCarryTheirCommonShapeAndPicture) {
    const fs::path folder = TestFolder(L"starters_petals");
    WritePicture(folder / L"photo.png", 1024, 640);
    auto model = SceneModel::FromJson(Json{{"Slides", {{{"Layer", {{"Class", "DS_2D_Light"}, {"Picture", "photo.png"}}}}}}},
                                      folder / L"scene.json", CommonModule());
    maker::CommandHistory history;
    history.Execute(std::make_unique<maker::InsertObjectCommand>(
                        0, ItemRole::Visual, 0, maker::MakeStarterObject(*model, L"DS_3D_in_2D_array_Constructor", 0)),
                    *model);
    const auto slots = model->SlotsOf({0, ItemRole::Visual, 0});
    for (const char* field : {"MeshFile", "TextureFile"}) {
        const gwpack::FieldSlot* slot = SceneModel::Find(slots, field);
        ASSERT_NE(slot, nullptr);
        // The stored record: module name and id, then more than a header's worth of bytes.
        EXPECT_GT(slot->stored().size(), 1000u) << field << " carries no bytes";
    }
    EXPECT_NO_THROW(model->Document());
    const fs::path saved = folder / L"petals.json";
    maker::SaveDescription(*model, saved);
    gwpack::DocumentPacking packing{.fileLabel = "petals.json", .sceneFolder = folder, .commonModule = CommonModule()};
    EXPECT_NO_THROW(gwpack::PackDocument<DS_SlideShow_Light>(gwpack::ParseSceneFile(saved), packing));
    EXPECT_GE(packing.namedFiles.size(), 3u) << "the photo, the shape and the picture";
}

}  // namespace
