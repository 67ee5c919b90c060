// The editor's model and commands without a window: scenes opened with the packer's reader,
// every field kind of every class set, undone and redone, the structure edited and restored.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "maker/Commands.h"
#include "maker/DescriptionSave.h"
#include "maker/SceneModel.h"
#include "tools/PackError.h"
#include "tools/SceneDocument.h"
#include "tools/WideText.h"
#include "tests/maker/MakerTestSupport.h"

namespace {

namespace fs = std::filesystem;
using maker::ItemAddress;
using maker::ItemRole;
using maker::SceneModel;
using gwpack::FieldKind;
using gwpack::Json;

using makertest::ScenesDir;
using makertest::CommonModule;

// A folder of its own for one test, emptied first.
fs::path TestFolder(const std::string& name) {
    // The name keeps the tests apart: two tests given the same one would empty each other's
    // folder.
    const fs::path folder = fs::temp_directory_path() / L"gw_maker_tests" / gwpack::WideFromUtf8(name);
    std::error_code ignored;
    // Emptying reports its errors into a code that is not looked at, while creating the folder
    // throws, so a test does not go on without its folder.
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    return folder;
}

void WriteText(const fs::path& file, const std::string& text) {
    // Binary mode writes the bytes as given, with no change of line ends.
    std::ofstream out(file, std::ios::binary);
    out << text;
}

std::unique_ptr<SceneModel> OpenJson(const Json& json, const fs::path& folder) {
    // No scene.json is written here. The path only tells the model which folder the scene's
    // relative file names start from.
    return SceneModel::FromJson(json, folder / L"scene.json", CommonModule());
}

const gwpack::FieldSlot& SlotNamed(const std::vector<gwpack::FieldSlot>& slots, const std::string& name) {
    // Find gives null for an unknown name. Throwing turns a misspelt or renamed field into a test
    // failure that names it, instead of a null dereference.
    const gwpack::FieldSlot* slot = SceneModel::Find(slots, name);
    if (!slot) throw std::runtime_error("no slot " + name);
    return *slot;
}

Json ValueOf(SceneModel& model, const ItemAddress& item, const std::string& field) {
    // The slots are asked for anew on each call, so the value is the one the model holds now,
    // after whatever commands have run.
    return SlotNamed(model.SlotsOf(item), field).value();
}

TEST(SceneModelOpen, ReadsADescriptionThroughThePackersReader) {
    auto model = SceneModel::Open(ScenesDir() / L"gallery" / L"rain.json", CommonModule());
    ASSERT_EQ(model->SlideCount(), 1u);
    EXPECT_EQ(model->ClassOf({0, ItemRole::Layer, 0}), L"DS_2D_Light");
    ASSERT_EQ(model->ObjectCount(0, ItemRole::Visual), 1u);
    // An address is the slide's number, the role, and the place among that slide's items of the
    // role. For the slide itself and its layer the last number is 0.
    const ItemAddress rain{0, ItemRole::Visual, 0};
    EXPECT_EQ(model->ClassOf(rain), L"DS_RainConstructor");
    EXPECT_EQ(ValueOf(*model, rain, "Count"), Json(420));
    EXPECT_EQ(ValueOf(*model, rain, "Colour"), Json("#DDE6FF"));
    EXPECT_EQ(ValueOf(*model, {0, ItemRole::Slide, 0}, "Display"), Json(30));
    EXPECT_EQ(model->Title({0, ItemRole::Slide, 0}), "Rain at night");
    EXPECT_TRUE(model->MissingFiles().empty());
}

TEST(SceneModelOpen, TheDefaultSceneOpensAndGivesThePackersDocument) {
    auto model = SceneModel::Open(ScenesDir() / L"default.json", CommonModule());
    EXPECT_GT(model->SlideCount(), 1u);
    // The same file goes straight through the packer, without the model. Equal bytes show that
    // opening a scene in the editor neither adds nor loses anything the player would see.
    const std::vector<uint8_t> packed = gwpack::PackDocument<DS_SlideShow_Light>(
        gwpack::ParseSceneFile(ScenesDir() / L"default.json"),
        {.fileLabel = "default.json", .sceneFolder = ScenesDir(), .commonModule = CommonModule()});
    EXPECT_EQ(model->Document(), packed);
}

TEST(SceneModelOpen, DamagedDescriptionsNameTheProblem) {
    const fs::path folder = TestFolder("damaged");
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{\"Slides\": [", "not valid JSON"},
        {"{\"Slides\": [{\"Layer\": {\"Class\": \"DS_2D_Light\"}, \"Display\": -3}]}", "field Display"},
        {"{\"Slides\": [{\"Layer\": {\"Class\": \"NoSuchLayer\"}}]}", "unknown class"},
        {"{\"Slides\": []}", "no slide"},
        {"{\"Slides\": [{\"Name\": \"x\"}]}", "Layer"},
        {"{\"Sliides\": []}", "unknown field"},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same file. ADD_FAILURE records the failure without throwing, so
        // the handler below sees only what Open throws, and the expected text need only be a part
        // of the message.
        WriteText(folder / L"scene.json", c.text);
        try {
            SceneModel::Open(folder / L"scene.json", CommonModule());
            ADD_FAILURE() << "opened: " << c.text;
        } catch (const gwpack::PackError& problem) {
            EXPECT_NE(std::string(problem.what()).find(c.expected), std::string::npos) << problem.what();
        }
    }
    // A file that is not there has to end in the same exception type as a damaged one, so that a
    // caller needs one handler for both.
    try {
        SceneModel::Open(folder / L"absent.json", CommonModule());
        ADD_FAILURE() << "opened a file that is not there";
    } catch (const gwpack::PackError& problem) {
        EXPECT_NE(std::string(problem.what()).find("cannot open"), std::string::npos) << problem.what();
    }
}

TEST(SceneModelOpen, MissingFilesAreMarkedOnTheirItemsAndTheSceneStillPlays) {
    const fs::path folder = TestFolder("missing");
    // Only meadow.png is put in the folder, so the first slide is complete and the second has two
    // names without a file.
    fs::copy_file(ScenesDir() / L"media" / L"meadow.png", folder / L"meadow.png");
    const Json json = {{"Slides",
                        {{{"Name", "One"}, {"Layer", {{"Class", "DS_2D_Light"}, {"Picture", "meadow.png"}}}},
                         {{"Name", "Two"},
                          {"Layer", {{"Class", "DS_2D_Light"}, {"Picture", "gone.png"}}},
                          {"Sounds", {{{"Class", "DS_WAV_Constructor"}, {"Wav", "gone.wav"}}}}}}}};
    auto model = OpenJson(json, folder);
    const auto missing = model->MissingFiles();
    // An ASSERT, since the lines after it index into the list and must not run on a shorter one.
    ASSERT_EQ(missing.size(), 2u);
    // Within a slide the layer's file is listed before the sound's.
    EXPECT_EQ(missing[0].item, (ItemAddress{1, ItemRole::Layer, 0}));
    EXPECT_EQ(missing[0].field, "Picture");
    EXPECT_EQ(missing[0].path, "gone.png");
    EXPECT_EQ(missing[1].item, (ItemAddress{1, ItemRole::Sound, 0}));
    EXPECT_EQ(missing[1].field, "Wav");
    EXPECT_FALSE(model->ItemHasMissingFile({0, ItemRole::Layer, 0}));
    EXPECT_TRUE(model->ItemHasMissingFile({1, ItemRole::Layer, 0}));
    // The player gets a document without them.
    EXPECT_FALSE(model->Document().empty());
}

TEST(SceneModelOpen, AFolderOfPicturesGivesOneSlideEachInNameOrder) {
    const fs::path folder = TestFolder("folder");
    // The files are copied in an order other than that of their names, so the slides cannot come
    // out right by order of creation alone. The text file must not become a fourth slide.
    fs::copy_file(ScenesDir() / L"media" / L"meadow.png", folder / L"b_meadow.png");
    fs::copy_file(ScenesDir() / L"media" / L"moor.png", folder / L"A_moor.png");
    fs::copy_file(ScenesDir() / L"media" / L"gorge.png", folder / L"c_gorge.png");
    WriteText(folder / L"notes.txt", "not a picture");
    auto model = SceneModel::FromPictureFolder(folder, CommonModule());
    ASSERT_EQ(model->SlideCount(), 3u);
    // A slide made from a picture takes the file's name without its ending as its title.
    EXPECT_EQ(model->Title({0, ItemRole::Slide, 0}), "A_moor");
    EXPECT_EQ(ValueOf(*model, {1, ItemRole::Layer, 0}, "Picture"), Json("b_meadow.png"));
    EXPECT_EQ(ValueOf(*model, {2, ItemRole::Layer, 0}, "Picture"), Json("c_gorge.png"));
    EXPECT_TRUE(model->MissingFiles().empty());
    // A scene made from pictures has no description file until it is saved.
    EXPECT_TRUE(model->Description().empty());
    // A folder without pictures is refused, in keeping with the rule that a scene has at least one
    // slide.
    EXPECT_THROW(SceneModel::FromPictureFolder(TestFolder("empty"), CommonModule()), gwpack::PackError);
}

// A new value of each kind, written as a description writes it, for a field whose current value
// is `current`; null where the kind takes no file the test has.
Json NewValueFor(const gwpack::FieldSlot& slot, const Json& current, const fs::path& folder) {
    // The callers require the stored bytes to change, so a value returned here must differ from
    // the current one. The kinds with a fixed answer rely on the field not holding that value
    // already.
    switch (slot.kind) {
        case FieldKind::Integer: {
            // A current value that is not an integer starts from the slot's lowest. At the top of
            // the range the step goes down, so the result stays allowed: with a high of 10, 9
            // becomes 10 and 10 becomes 9.
            const int64_t now = current.is_number_integer() ? current.get<int64_t>() : slot.low;
            return now < slot.high ? now + 1 : now - 1;
        }
        case FieldKind::Duration: return current.get<int64_t>() + 25;
        case FieldKind::Number: return current.get<double>() + 0.5;
        case FieldKind::Switch: return !current.get<bool>();
        case FieldKind::Character: return "q";
        case FieldKind::Text: return "edited text";
        // Two colours are enough to guarantee a change: whichever the field holds, the other is
        // given. Pictures and effects below work the same way.
        case FieldKind::Colour: return current == Json("#123456") ? "#654321" : "#123456";
        case FieldKind::Point: return Json::array({current[0].get<int>() + 3, current[1].get<int>() + 4});
        case FieldKind::Vector:
            return Json::array({current[0].get<double>() + 1, current[1].get<double>() + 2, current[2].get<double>() + 3});
        case FieldKind::Sector:
            return {{"Direction", current["Direction"].get<int64_t>() + 10}, {"Spread", current["Spread"].get<int64_t>() + 5}};
        case FieldKind::Rectangle: {
            Json changed = current;
            // One edge moves and the rest is copied, so the test also shows that a partly changed
            // rectangle is taken whole.
            changed["Left"] = current["Left"].get<int64_t>() + 7;
            return changed;
        }
        case FieldKind::Quad: {
            Json changed = current;
            changed[0][0] = current[0][0].get<double>() + 2;
            return changed;
        }
        case FieldKind::Font: return {{"Height", 33}, {"Weight", 700}, {"Italic", 1}, {"Face", "Tahoma"}};
        case FieldKind::Picture: return current == Json("meadow.png") ? Json("moor.png") : Json("meadow.png");
        case FieldKind::Mask: return "lake_mask.png";
        case FieldKind::Sound: return "rain_loop.wav";
        case FieldKind::Effect: return current == Json{{"Common", 76}} ? Json{{"Common", 77}} : Json{{"Common", 76}};
        case FieldKind::Mesh: return "leaf.x";
        case FieldKind::File: return "meadow.png";
        case FieldKind::Pictures: {
            // A field without a list yet starts from an empty one, as push_back needs an array
            // here.
            Json pictures = current.is_array() ? current : Json::array();
            pictures.push_back("meadow.png");
            return pictures;
        }
        case FieldKind::List: {
            Json list = current.is_array() ? current : Json::array();
            // The last entry is repeated because an entry of the list's own form is sure to be
            // accepted: [4, 9] becomes [4, 9, 9], and an empty list becomes [1].
            list.push_back(list.empty() ? Json(1) : list.back());
            return list;
        }
        // Returned unchanged; both tests that call this skip the kind beforehand.
        case FieldKind::Values: return current;
    }
    (void)folder;
    return nullptr;
}

// Every field of every class the player knows, set from the field panel's value, undone and
// redone: the stored bytes come back exactly, and the value shows what was set.
TEST(SceneModelCommands, EveryFieldOfEveryClassIsSetUndoneAndRedone) {
    const fs::path folder = TestFolder("fields");
    // These are the files NewValueFor names. They must lie in the scene's folder, since a chosen
    // file that is not found is refused.
    for (const wchar_t* file : {L"meadow.png", L"moor.png", L"lake_mask.png", L"rain_loop.wav", L"leaf.x"}) {
        fs::copy_file(ScenesDir() / L"media" / file, folder / file);
    }
    auto model = OpenJson({{"Slides", {{{"Layer", {{"Class", "DS_2D_Light"}}}}}}}, folder);
    maker::CommandHistory history;
    std::vector<ItemAddress> items{{0, ItemRole::Slide, 0}, {0, ItemRole::Layer, 0}};
    // The classes come from the packer's own table, so a class added there is tested without a
    // change here. Only the name is used, as the model makes the object.
    for (const auto& [name, make] : gwpack::PackableFamily<DS_ABObj_Constructor>::Classes()) {
        auto object = model->MakeObject(name);
        // The role has to be found before the object is moved into the command below.
        const ItemRole role = SceneModel::IsSound(*object) ? ItemRole::Sound : ItemRole::Visual;
        // The current count is the place after the last object of that role. Appending leaves the
        // earlier objects where they are, so the addresses already collected in items stay right.
        const size_t at = model->ObjectCount(0, role);
        history.Execute(std::make_unique<maker::InsertObjectCommand>(0, role, at, std::move(object)), *model);
        items.push_back({0, role, at});
    }
    std::set<FieldKind> kindsSeen;
    size_t fields = 0;
    // Serves only as a landmark: its address tells where this function's stack frame lies.
    const char here = 0;
    for (const ItemAddress& item : items) {
        const std::string where = gwpack::Utf8FromWide(model->ClassOf(item));
        const auto slots = model->SlotsOf(item);
        ASSERT_FALSE(slots.empty()) << where;
        // A slot keeps its field, not a wrapper a field list makes on the stack for its walk.
        for (const auto& slot : slots) {
            const auto distance = reinterpret_cast<intptr_t>(slot.address) - reinterpret_cast<intptr_t>(&here);
            // The field must lie more than 1 << 20 = 1,048,576 bytes from the landmark in either
            // direction.
            EXPECT_GT(std::abs(distance), intptr_t{1} << 20) << where << "." << slot.name << " lies on the stack";
        }
        for (const auto& slot : slots) {
            // NewValueFor hands this kind back unchanged, so the check for changed bytes below
            // would fail on it.
            if (slot.kind == FieldKind::Values) continue;
            SCOPED_TRACE(where + "." + slot.name);
            const Json before = slot.value();
            // Undo is judged on stored bytes rather than on the shown value, which could look the
            // same while the bytes differ.
            const std::vector<uint8_t> storedBefore = slot.stored();
            const Json wanted = NewValueFor(slot, before, folder);
            history.Execute(std::make_unique<maker::SetFieldCommand>(item, slot.name, wanted), *model);
            const auto& changed = SlotNamed(model->SlotsOf(item), slot.name);
            const std::vector<uint8_t> storedAfter = changed.stored();
            // Without this the undo and redo checks would prove nothing, as a command without
            // effect would pass them too.
            EXPECT_NE(storedAfter, storedBefore);
            // For these five kinds the value read back is not required to equal what was set. The
            // comparisons of stored bytes still cover them.
            if (slot.kind != FieldKind::Mask && slot.kind != FieldKind::File && slot.kind != FieldKind::Number &&
                slot.kind != FieldKind::Vector && slot.kind != FieldKind::Quad) {
                EXPECT_EQ(changed.value(), wanted);
            }
            ASSERT_TRUE(history.Undo(*model));
            EXPECT_EQ(SlotNamed(model->SlotsOf(item), slot.name).stored(), storedBefore);
            // After the redo the field keeps its new value, so when the loops end the scene holds
            // all the edits at once, and that scene is what the document check at the end packs.
            ASSERT_TRUE(history.Redo(*model));
            EXPECT_EQ(SlotNamed(model->SlotsOf(item), slot.name).stored(), storedAfter);
            kindsSeen.insert(slot.kind);
            ++fields;
        }
    }
    // (No class of the player stores a switch or a point yet.)
    for (FieldKind kind : {FieldKind::Integer, FieldKind::Number, FieldKind::Text, FieldKind::Colour,
                           FieldKind::Rectangle, FieldKind::Quad, FieldKind::Font, FieldKind::Duration,
                           FieldKind::Picture, FieldKind::Sound, FieldKind::Effect, FieldKind::Mask}) {
        // Guards the loops above: if a kind dropped out of the field lists, they would pass while
        // testing less.
        EXPECT_TRUE(kindsSeen.count(kind)) << "no field of kind " << static_cast<int>(kind);
    }
    EXPECT_GT(fields, 100u);
    // The edited scene, every class in it, is still one the player reads.
    EXPECT_FALSE(model->Document().empty());
    EXPECT_TRUE(model->MissingFiles().empty());
}

TEST(SceneModelCommands, RefusedValuesLeaveTheFieldAndNameTheRange) {
    auto model = SceneModel::Open(ScenesDir() / L"gallery" / L"rain.json", CommonModule());
    maker::CommandHistory history;
    const ItemAddress rain{0, ItemRole::Visual, 0};
    struct Case {
        const char* field;
        Json value;
        const char* expected;
    } cases[] = {
        {"Count", -1, "from 0 to 4294967295"},
        {"Count", "many", "expects an integer"},
        {"Colour", "#12345", "#RRGGBB"},
        {"Picture", "no_such_picture.png", "not found"},
    };
    // Execute has to throw, and the message must give both the reason and the field. For Count the
    // limit is that of an unsigned 32-bit number, 2^32 - 1 = 4294967295; "#12345" is one digit
    // short.
    for (const Case& c : cases) {
        const auto before = SlotNamed(model->SlotsOf(rain), c.field).stored();
        try {
            history.Execute(std::make_unique<maker::SetFieldCommand>(rain, c.field, c.value), *model);
            // A missing picture is accepted in an editor only when opening: a chosen one must exist.
            ADD_FAILURE() << c.field << " accepted " << c.value.dump();
        } catch (const gwpack::PackError& problem) {
            EXPECT_NE(std::string(problem.what()).find(c.expected), std::string::npos) << problem.what();
            EXPECT_NE(std::string(problem.what()).find(c.field), std::string::npos) << problem.what();
        }
        // The bytes must be exactly the earlier ones, so a refusal may not leave a value half
        // written.
        EXPECT_EQ(SlotNamed(model->SlotsOf(rain), c.field).stored(), before);
    }
    // A refused command must not enter the history. Otherwise Undo would be offered for an edit
    // that never took place, and the scene would count as modified.
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.Modified());
}

TEST(SceneModelCommands, SlidesAndObjectsAreAddedMovedCopiedAndDeletedAndAllOfItUndone) {
    const fs::path folder = TestFolder("structure");
    for (const wchar_t* file : {L"meadow.png", L"moor.png", L"gorge.png"}) {
        fs::copy_file(ScenesDir() / L"media" / file, folder / file);
    }
    // In name order the slides are gorge, meadow, moor. The slide numbers in the steps below rest
    // on this.
    auto model = SceneModel::FromPictureFolder(folder, CommonModule());
    const std::vector<uint8_t> original = model->StoredShow();
    maker::CommandHistory history;
    // Ownership of the command passes to the history, which needs it again for undo and redo.
    auto run = [&](std::unique_ptr<maker::Command> command) { return history.Execute(std::move(command), *model); };

    run(std::make_unique<maker::InsertObjectCommand>(0, ItemRole::Visual, 0, model->MakeObject(L"DS_RainConstructor")));
    run(std::make_unique<maker::InsertObjectCommand>(0, ItemRole::Visual, 1, model->MakeObject(L"DS_FlowConstructor")));
    run(std::make_unique<maker::SetFieldCommand>(ItemAddress{0, ItemRole::Visual, 0}, "Name", "Drops"));
    // The second argument is the object's place after the move: rain, flow becomes flow, rain.
    run(std::make_unique<maker::MoveObjectCommand>(ItemAddress{0, ItemRole::Visual, 0}, 1));
    EXPECT_EQ(model->ClassOf({0, ItemRole::Visual, 0}), L"DS_FlowConstructor");
    EXPECT_EQ(model->Title({0, ItemRole::Visual, 1}), "Drops (DS_RainConstructor)");
    // The copy takes the name along with the other fields. The visuals are now flow, rain, rain,
    // and the removal of the first leaves the two rains.
    run(std::make_unique<maker::InsertObjectCommand>(0, ItemRole::Visual, 2,
                                                     model->CopyObject(*model->Object({0, ItemRole::Visual, 1}))));
    EXPECT_EQ(model->Title({0, ItemRole::Visual, 2}), "Drops (DS_RainConstructor)");
    run(std::make_unique<maker::RemoveObjectCommand>(ItemAddress{0, ItemRole::Visual, 0}));
    EXPECT_EQ(model->ObjectCount(0, ItemRole::Visual), 2u);

    // With three slides, 3 is the place after the last. The copy of gorge brings its two visuals
    // with it.
    run(std::make_unique<maker::InsertSlideCommand>(3, model->CopySlide(0)));
    EXPECT_EQ(model->ObjectCount(3, ItemRole::Visual), 2u);
    // The order is now gorge, copy of gorge, meadow, moor. Removing slide 0 next leaves the copy
    // in front, and it is the copy whose layer is then replaced.
    run(std::make_unique<maker::MoveSlideCommand>(3, 1));
    EXPECT_EQ(model->Title({1, ItemRole::Slide, 0}), "gorge");
    EXPECT_EQ(model->ObjectCount(1, ItemRole::Visual), 2u);
    run(std::make_unique<maker::RemoveSlideCommand>(0));
    run(std::make_unique<maker::ReplaceLayerCommand>(0, model->MakeLayer(L"DS_MatrixCodeLight")));
    EXPECT_EQ(model->ClassOf({0, ItemRole::Layer, 0}), L"DS_MatrixCodeLight");
    run(std::make_unique<maker::InsertSlideCommand>(0, model->MakePictureSlide(folder / L"moor.png")));
    EXPECT_EQ(ValueOf(*model, {0, ItemRole::Layer, 0}, "Picture"), Json("moor.png"));
    // Three slides, plus the copy, minus the one removed, plus the new picture slide: 3 + 1 - 1 +
    // 1 = 4.
    EXPECT_EQ(model->SlideCount(), 4u);
    EXPECT_TRUE(history.Modified());
    const std::vector<uint8_t> edited = model->StoredShow();

    // Undo returns false once there is nothing left to take back, which ends the loop; Redo below
    // does the same at the other end.
    while (history.Undo(*model)) {
    }
    EXPECT_EQ(model->StoredShow(), original);
    // The state a history starts in counts as saved, although MarkSaved was never called here.
    EXPECT_FALSE(history.Modified());
    while (history.Redo(*model)) {
    }
    // Undo and redo pass the inserted and removed objects back and forth. Equal bytes show that no
    // command lost or altered one on the way.
    EXPECT_EQ(model->StoredShow(), edited);

    // The last slide stays.
    auto single = SceneModel::Open(ScenesDir() / L"gallery" / L"rain.json", CommonModule());
    maker::CommandHistory other;
    // The refusal comes as the same exception a description with an empty slide list gets, so the
    // editor cannot make a scene that the reader would reject.
    EXPECT_THROW(other.Execute(std::make_unique<maker::RemoveSlideCommand>(0), *single), gwpack::PackError);
    EXPECT_EQ(single->SlideCount(), 1u);
}

TEST(SceneModelCommands, TheModifiedMarkFollowsTheSavedState) {
    auto model = SceneModel::Open(ScenesDir() / L"gallery" / L"rain.json", CommonModule());
    maker::CommandHistory history;
    const ItemAddress rain{0, ItemRole::Visual, 0};
    EXPECT_FALSE(history.Modified());
    history.Execute(std::make_unique<maker::SetFieldCommand>(rain, "Count", 100), *model);
    EXPECT_TRUE(history.Modified());
    // The saved state is now the one with Count at 100. Undo leaves it and Redo returns to it, and
    // the mark follows both ways.
    history.MarkSaved();
    EXPECT_FALSE(history.Modified());
    history.Undo(*model);
    EXPECT_TRUE(history.Modified());
    history.Redo(*model);
    EXPECT_FALSE(history.Modified());
    history.Undo(*model);
    // A new edit after undoing past the saved state: that state cannot come back.
    history.Execute(std::make_unique<maker::SetFieldCommand>(rain, "Count", 200), *model);
    // The saved state and this one both lie one edit after the start, so comparing the number of
    // edits alone would wrongly call the scene saved.
    EXPECT_TRUE(history.Modified());
    // This goes back to the scene as opened, which is not the state that was saved.
    history.Undo(*model);
    EXPECT_TRUE(history.Modified());
}

}  // namespace

namespace {

// Saved through the description writer and opened again: the same objects, stored byte for byte.
TEST(SceneModelSave, EditedScenesSaveAndOpenAgainAsTheSameObjects) {
    const fs::path folder = TestFolder("save");
    for (const wchar_t* file : {L"meadow.png", L"moor.png", L"lake_mask.png", L"rain_loop.wav", L"leaf.x"}) {
        fs::copy_file(ScenesDir() / L"media" / file, folder / file);
    }
    // Pictures alone become slides, in name order, so slide 0 shows lake_mask.png. The check of
    // the written description below depends on that.
    auto model = SceneModel::FromPictureFolder(folder, CommonModule());
    maker::CommandHistory history;
    // Every class, each with every field changed.
    for (const auto& [name, make] : gwpack::PackableFamily<DS_ABObj_Constructor>::Classes()) {
        auto object = model->MakeObject(name);
        const ItemRole role = SceneModel::IsSound(*object) ? ItemRole::Sound : ItemRole::Visual;
        const size_t at = model->ObjectCount(0, role);
        history.Execute(std::make_unique<maker::InsertObjectCommand>(0, role, at, std::move(object)), *model);
        const ItemAddress item{0, role, at};
        // The slots are taken once for the whole walk, and each reads its value when its turn
        // comes. Setting one field therefore must not replace the object the remaining slots refer
        // to.
        for (const auto& slot : model->SlotsOf(item)) {
            if (slot.kind == FieldKind::Values) continue;
            history.Execute(std::make_unique<maker::SetFieldCommand>(item, slot.name, NewValueFor(slot, slot.value(), folder)),
                            *model);
        }
    }
    // A changed layer and a slide field on the second slide let the save cover more than the
    // objects of the first.
    history.Execute(std::make_unique<maker::ReplaceLayerCommand>(1, model->MakeLayer(L"DS_GlassBallLight")), *model);
    history.Execute(std::make_unique<maker::SetFieldCommand>(ItemAddress{1, ItemRole::Slide, 0}, "Display", 4), *model);

    const fs::path saved = folder / L"edited.json";
    maker::SaveDescription(*model, saved);
    // Saving makes the new file the model's description.
    EXPECT_EQ(model->Description(), saved);
    auto reopened = SceneModel::Open(saved, CommonModule());
    // The same description again; the same objects stored byte for byte, except the keys a
    // masked effect's picture is kept under (numbered anew when a description is read), so a
    // second save and open gives the very same bytes.
    EXPECT_EQ(maker::DescribeModel(*reopened, saved), maker::DescribeModel(*model, saved));
    const fs::path again = folder / L"again.json";
    maker::SaveDescription(*reopened, again);
    auto second = SceneModel::Open(again, CommonModule());
    EXPECT_EQ(second->StoredShow(), reopened->StoredShow());
    EXPECT_EQ(second->Document(), reopened->Document());
    EXPECT_TRUE(reopened->MissingFiles().empty());

    // The description names the scene's files as an author would, beside it.
    const Json written = gwpack::ParseSceneFile(saved);
    EXPECT_FALSE(written.contains("Document"));
    EXPECT_EQ(written["Slides"][0]["Layer"]["Picture"], Json("lake_mask.png"));
    EXPECT_TRUE(fs::exists(folder / L"edited.json"));

    // Saved elsewhere, the same files are named from there: relative below it, absolute outside.
    const Json above = maker::DescribeModel(*reopened, folder.parent_path() / L"above.json");
    // The test folder is called save and the description would lie one level above it, hence the
    // folder's name in front of the file's.
    EXPECT_EQ(above["Slides"][0]["Layer"]["Picture"], Json("save/lake_mask.png"));
    // The picture lies above this description's folder. It is then named by its full path with
    // forward slashes, not by a way up through "..".
    const Json beside = maker::DescribeModel(*reopened, folder / L"sub" / L"beside.json");
    EXPECT_EQ(beside["Slides"][0]["Layer"]["Picture"], Json(gwpack::Utf8FromWide((folder / L"lake_mask.png").generic_wstring())));
}

// Saved into another folder, the scene goes on being edited with its undo history: every edit
// before and after the save is undone and redone, and every description saved on the way packs
// with each of its files found, the same files the scene was made of.
TEST(SceneModelSave, SavedIntoAnotherFolderTheHistoryStaysAndTheFilesAreStillFound) {
    // The files lie one level below the scene's folder, so every name has a folder part that a
    // wrong starting point would break.
    const fs::path folder = TestFolder("save_elsewhere");
    fs::create_directories(folder / L"media");
    for (const wchar_t* file : {L"meadow.png", L"moor.png", L"lake_mask.png", L"rain_loop.wav", L"leaf.x", L"autumn_leaf.png"}) {
        fs::copy_file(ScenesDir() / L"media" / file, folder / L"media" / file);
    }
    // The scene uses five files: meadow.png, lake_mask.png, leaf.x, autumn_leaf.png and
    // rain_loop.wav. The sixth, moor.png, is there for the edit below.
    const Json json = {{"Slides",
                        {{{"Layer", {{"Class", "DS_2D_Light"}, {"Picture", "media/meadow.png"}}},
                          {"Visuals",
                           {{{"Class", "DS_WaterFX"}, {"Mask", "media/lake_mask.png"}},
                            {{"Class", "DS_3D_in_2D_array_Constructor"}, {"Count", 4},
                             {"MeshFile", "media/leaf.x"}, {"TextureFile", "media/autumn_leaf.png"}}}},
                          {"Sounds", {{{"Class", "DS_WAV_Constructor"}, {"Wav", "media/rain_loop.wav"}}}}}}}};
    auto model = OpenJson(json, folder);
    const std::vector<uint8_t> original = model->StoredShow();
    maker::CommandHistory history;
    auto run = [&](std::unique_ptr<maker::Command> command) { history.Execute(std::move(command), *model); };
    const ItemAddress layer{0, ItemRole::Layer, 0};
    // WrittenPath turns a full path into the form the scene itself uses, here media/moor.png.
    run(std::make_unique<maker::SetFieldCommand>(layer, "Picture", model->WrittenPath(folder / L"media" / L"moor.png")));
    run(std::make_unique<maker::RemoveObjectCommand>(ItemAddress{0, ItemRole::Sound, 0}));
    const std::vector<uint8_t> beforeSave = model->StoredShow();

    // Saved below another folder, as Save As does.
    const fs::path elsewhere = TestFolder("save_elsewhere_target") / L"deeper";
    fs::create_directories(elsewhere);
    // The target lies outside the scene's folder, so none of the files can be named relative to it
    // by going down alone.
    const fs::path saved = elsewhere / L"moved.json";
    maker::SaveDescription(*model, saved);
    // Saving is given the model and not the history, so the saved state has to be marked as a step
    // of its own.
    history.MarkSaved();
    EXPECT_EQ(model->Description(), saved);
    EXPECT_EQ(model->Folder(), folder) << "the scene's own paths still start where they were read";
    // Packs a description from the folder it lies in, without the model, so names that only work
    // from the scene's old folder are caught. A PackError becomes a failure of the test, and the
    // set returned is the one the packer filled with the files it read.
    const auto packs = [&](const fs::path& description) {
        SCOPED_TRACE(gwpack::Utf8FromWide(description.wstring()));
        gwpack::DocumentPacking packing{.fileLabel = "moved.json", .sceneFolder = description.parent_path(),
                                        .commonModule = CommonModule()};
        try {
            gwpack::PackDocument<DS_SlideShow_Light>(gwpack::ParseSceneFile(description), packing);
        } catch (const gwpack::PackError& problem) {
            ADD_FAILURE() << problem.what();
        }
        return packing.namedFiles;
    };
    // Each file the packer read is one of the scene's own.
    const auto namesFile = [](const std::set<fs::path>& named, const fs::path& file) {
        // With the error code, a path that cannot be compared counts as no match instead of
        // throwing.
        std::error_code ignored;
        return std::any_of(named.begin(), named.end(), [&](const fs::path& n) { return fs::equivalent(n, file, ignored); });
    };
    const std::set<fs::path> named = packs(saved);
    // The picture was exchanged for another and the sound was deleted, which leaves four of the
    // five files.
    EXPECT_EQ(named.size(), 4u);
    for (const wchar_t* file : {L"moor.png", L"lake_mask.png", L"leaf.x", L"autumn_leaf.png"}) {
        EXPECT_TRUE(namesFile(named, folder / L"media" / file)) << gwpack::Utf8FromWide(file) << " is not named";
    }

    // Undone past the save, all the way, and redone: the scene as it was, and as it was edited.
    EXPECT_FALSE(history.Modified());
    // The last edit goes first: this step brings back the sound, the next one the first picture.
    ASSERT_TRUE(history.Undo(*model));
    EXPECT_TRUE(history.Modified());
    EXPECT_EQ(model->ObjectCount(0, ItemRole::Sound), 1u) << "the deleted sound comes back";
    ASSERT_TRUE(history.Undo(*model));
    EXPECT_EQ(model->StoredShow(), original);
    EXPECT_TRUE(model->MissingFiles().empty());
    // Saved now, the first picture and the sound are named from the new folder and found.
    maker::SaveDescription(*model, saved);
    const Json undone = gwpack::ParseSceneFile(saved);
    // Joining with / keeps the right side alone when it is an absolute path, so the check holds
    // whether the name was written relative or in full.
    const fs::path picture = elsewhere / gwpack::WideFromUtf8(undone["Slides"][0]["Layer"]["Picture"].get<std::string>());
    EXPECT_TRUE(fs::equivalent(picture, folder / L"media" / L"meadow.png")) << undone.dump();
    const std::set<fs::path> namedUndone = packs(saved);
    // Four files as before, with meadow.png in place of moor.png, and the sound's file as the
    // fifth.
    EXPECT_EQ(namedUndone.size(), 5u);
    EXPECT_TRUE(namesFile(namedUndone, folder / L"media" / L"rain_loop.wav")) << "the sound comes back with its file";
    while (history.Redo(*model)) {
    }
    EXPECT_EQ(model->StoredShow(), beforeSave);
    // Edits after the save name files as the scene does.
    run(std::make_unique<maker::SetFieldCommand>(ItemAddress{0, ItemRole::Visual, 0}, "Mask",
                                                 model->WrittenPath(folder / L"media" / L"meadow.png")));
    maker::SaveDescription(*model, saved);
    // The returned set is not needed; the call is made for the failure it reports if a file is not
    // found.
    packs(saved);
    auto reopened = SceneModel::Open(saved, CommonModule());
    EXPECT_TRUE(reopened->MissingFiles().empty());
    // Read back from where it was saved, it shows the pictures the edits chose.
    const Json reread = maker::DescribeModel(*reopened, saved);
    EXPECT_TRUE(fs::equivalent(elsewhere / gwpack::WideFromUtf8(reread["Slides"][0]["Visuals"][0]["Mask"].get<std::string>()),
                               folder / L"media" / L"meadow.png"))
        << reread.dump();
    // Saved into its own folder it names its files as before (relative there).
    EXPECT_EQ(maker::DescribeModel(*model, folder / L"scene.json")["Slides"][0]["Layer"]["Picture"], Json("media/moor.png"));
}

TEST(SceneModelSave, MissingFilesStayNamedByTheirPaths) {
    const fs::path folder = TestFolder("save_missing");
    const Json json = {{"Slides", {{{"Layer", {{"Class", "DS_2D_Light"}, {"Picture", "gone.png"}}}}}}};
    auto model = OpenJson(json, folder);
    // Saving neither refuses a scene with a missing file nor drops the name, so the author can
    // supply the file later.
    maker::SaveDescription(*model, folder / L"scene.json");
    const Json written = gwpack::ParseSceneFile(folder / L"scene.json");
    EXPECT_EQ(written["Slides"][0]["Layer"]["Picture"], Json("gone.png"));
    auto reopened = SceneModel::Open(folder / L"scene.json", CommonModule());
    // The name has to come back as a missing file of the reopened scene, and the ASSERT keeps the
    // next line from indexing into an empty list.
    ASSERT_EQ(reopened->MissingFiles().size(), 1u);
    EXPECT_EQ(reopened->MissingFiles()[0].path, "gone.png");
}

}  // namespace
