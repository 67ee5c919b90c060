// Points and rectangles on the preview without the editor's window: the places the word tables
// give every class against its field lists, their values read as picture pixels and written back
// as a description holds them, the player's placement of the picture in the pane, a drag by mouse
// messages made one edit (or given up), and the edit of several fields at once.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "maker/Commands.h"
#include "maker/PictureMapping.h"
#include "maker/PreviewHandles.h"
#include "maker/PreviewPlaces.h"
#include "maker/SceneModel.h"
#include "scene/SceneView.h"
#include "tools/PackError.h"
#include "tools/PlainWords.h"
#include "tools/WideText.h"
#include "tests/maker/MakerTestSupport.h"

namespace {

namespace fs = std::filesystem;
using gw::PlaceShape;
using gwpack::Json;
using maker::ItemAddress;
using maker::ItemRole;
using maker::SceneModel;

using makertest::CommonModule;

// Names each declaring class once, in the order the slots first mention it. A set would sort the
// names and lose that order, which is handed on to PlacesFor.
std::vector<std::string> DeclaringClasses(const std::vector<gwpack::FieldSlot>& slots) {
    std::vector<std::string> classes;
    for (const auto& slot : slots) {
        if (std::find(classes.begin(), classes.end(), slot.declaredBy) == classes.end()) classes.push_back(slot.declaredBy);
    }
    return classes;
}

TEST(PreviewPlaces, EveryMarkedPlaceNamesFieldsOfTheKindItsShapeNeeds) {
    SceneModel model(CommonModule());
    // Faults are gathered and reported together at the end, so one run shows every wrong entry of
    // the tables.
    std::vector<std::string> faults;
    // Places are remembered by address and looked up again in the second pass. This works only
    // while PlacesFor hands out the entries of the word tables themselves; copies would all count
    // as unreached.
    std::set<const gw::PlaceWords*> reached;
    for (const auto& [wide, make] : gwpack::PackableFamily<DS_ABObj_Constructor>::Classes()) {
        const std::string name = gwpack::Utf8FromWide(wide);
        auto object = model.MakeObject(wide);
        const auto slots = gwpack::FieldSlotsOf<DS_ABObj_Constructor>(*object);
        const auto places = gwpack::PlacesFor(name, DeclaringClasses(slots));
        for (const gw::PlaceWords& place : places) {
            reached.insert(&place);
            const size_t count = maker::PlaceFieldCount(place.shape);
            // All four field names are looked at whatever the shape: those below its count must be
            // given, and those from the count on must be null.
            for (size_t i = 0; i < 4; ++i) {
                if (i >= count) {
                    if (place.fields[i]) faults.push_back(name + " " + place.label + ": more fields than its shape takes");
                    continue;
                }
                if (!place.fields[i]) {
                    faults.push_back(name + " " + place.label + ": field " + std::to_string(i) + " missing");
                    // Without a name there is nothing to look up, so the remaining checks are
                    // passed over for this field.
                    continue;
                }
                const gwpack::FieldSlot* slot = SceneModel::Find(slots, place.fields[i]);
                if (!slot) {
                    faults.push_back(name + " " + place.label + ": no field " + place.fields[i]);
                } else if (!maker::FieldFitsPlace(place.shape, i, slot->kind)) {
                    faults.push_back(name + " " + place.label + ": " + place.fields[i] + " is not of the kind its place needs");
                }
            }
            if (!place.label || !*place.label) faults.push_back(name + ": a place without a label");
        }
        // PlacesOf joins the table's places to real slots. An equal count shows that it dropped
        // none of them on the way.
        EXPECT_EQ(maker::PlacesOf(name, slots).size(), places.size()) << name << ": a place left out";
    }
    // Places no class reaches (marked on a class whose own places, or a nearer base's, replace them).
    for (const auto& table : gwpack::WordTables()) {
        for (const gw::ClassWords& words : table) {
            for (const gw::PlaceWords& place : words.places) {
                // Matching by address tells two entries apart even when their label and fields are
                // the same.
                if (!reached.count(&place)) faults.push_back(std::string(words.className) + " " + place.label + ": reached by no class");
            }
        }
    }
    // The text after << is built only when the check fails, one fault to a line.
    EXPECT_TRUE(faults.empty()) << [&] {
        std::string all;
        for (const auto& fault : faults) all += "\n  " + fault;
        return all;
    }();
}

// The places are compared as a list, so their order counts. An empty list says that the class must
// show none.
struct ExpectedPlaces {
    const wchar_t* className;
    std::vector<std::pair<PlaceShape, std::string>> places;
};

TEST(PreviewPlaces, AClassShowsItsOwnPlacesOrItsNearestBasesOnes) {
    // The cases cover one place, two of the same shape, two of different shapes as for DS_BendFX,
    // and none as for DS_WavesFX.
    const ExpectedPlaces cases[] = {
        {L"DS_StaticTextConstructor", {{PlaceShape::Box, "Text box"}}},
        {L"DS_DischargeFXConstructor", {{PlaceShape::Point, "Start"}, {PlaceShape::Point, "End"}}},
        {L"DS_LightningGN", {{PlaceShape::Point, "Start"}, {PlaceShape::Point, "End"}}},
        {L"DS_FlowConstructor", {{PlaceShape::Shares, "Area"}}},
        {L"DS_ButterflyConstructor", {{PlaceShape::Shares, "Area"}}},
        {L"DS_ExplosionConstructor", {{PlaceShape::Point, "Position"}}},
        {L"DS_FlowerConstructor", {{PlaceShape::RectangleCentre, "Centre"}}},
        {L"DS_ClockConstructor", {{PlaceShape::RectangleCentre, "Clock"}}},
        {L"DS_Plant", {{PlaceShape::Corners, "Corners"}}},
        {L"DS_Smoke", {{PlaceShape::Point, "Position"}}},
        {L"DS_RadialWaveFX", {{PlaceShape::Point, "Centre"}}},
        {L"DS_BendFX", {{PlaceShape::Point, "Centre"}, {PlaceShape::Corners, "Region"}}},
        {L"DS_FireFX", {{PlaceShape::Corners, "Region"}}},
        {L"DS_BackgroundCopy", {{PlaceShape::Rectangle, "Copy"}}},
        {L"DS_WavesFX", {}},
        {L"DS_WAV_Constructor", {}},
    };
    SceneModel model(CommonModule());
    for (const ExpectedPlaces& expected : cases) {
        const std::string name = gwpack::Utf8FromWide(expected.className);
        auto object = model.MakeObject(expected.className);
        const auto places = maker::PlacesOf(name, gwpack::FieldSlotsOf<DS_ABObj_Constructor>(*object));
        std::vector<std::pair<PlaceShape, std::string>> got;
        for (const auto& place : places) got.emplace_back(place.shape, place.label);
        EXPECT_EQ(got, expected.places) << name;
    }
}

// A scene of one slide holding `visual`, for reading and writing its places.
std::unique_ptr<SceneModel> SceneWith(const Json& visual) {
    // One slide whose only visual has index 0, which is the item kFirstVisual addresses. The layer
    // gives nothing but its class.
    const Json scene = {{"Slides", Json::array({{{"Layer", {{"Class", "DS_2D_Light"}}}, {"Visuals", Json::array({visual})}}})}};
    return SceneModel::FromJson(scene, fs::temp_directory_path() / L"gw_preview_places" / L"scene.json", CommonModule());
}

// Slide 0, visual 0: the one item SceneWith puts into the scene. The helpers below work on this
// address alone.
constexpr ItemAddress kFirstVisual{0, ItemRole::Visual, 0};

// Gives the last place of the visual, which for a class with several is not its first. With no
// place at all it throws, so the test fails here and not on an empty list.
maker::ItemPlace OnlyPlace(SceneModel& model) {
    const auto places = maker::PlacesOf(gwpack::Utf8FromWide(model.ClassOf(kFirstVisual)), model.SlotsOf(kFirstVisual));
    if (places.empty()) throw std::runtime_error("no place");
    return places.back();
}

// Takes the slots from the model anew at each call, so a value changed by an edit is seen. The
// list is held in a local because Find returns a pointer to a slot in it. The class must have the
// field.
Json Value(SceneModel& model, const std::string& field) {
    const auto slots = model.SlotsOf(kFirstVisual);
    return SceneModel::Find(slots, field)->value();
}

// The values written, set as one edit: what a description would hold, accepted by the packer.
void Apply(SceneModel& model, const std::vector<maker::FieldValue>& values) {
    std::vector<std::pair<std::string, Json>> fields;
    for (const auto& value : values) fields.emplace_back(value.field, value.value);
    // Runs the command directly, outside a history, so nothing here can be undone. A value the
    // packer refuses throws and fails the test.
    maker::SetFieldsCommand(kFirstVisual, "drag", fields).Do(model);
}

TEST(PreviewPlaces, ATextBoxIsCentredOnItsPositionAndWrittenBackInWholePixels) {
    // Position is the middle of the box: 400 less and plus half of 300 gives 250 to 550 across,
    // and 300 less and plus half of 100 gives 250 to 350 down.
    auto model = SceneWith({{"Class", "DS_StaticTextConstructor"}, {"Position", {400, 300, 5}}, {"BoxWidth", 300}, {"BoxHeight", 100}});
    const maker::ItemPlace place = OnlyPlace(*model);
    const maker::PlaceGeometry read = place.Read(800, 600);
    ASSERT_TRUE(read.isRect);
    EXPECT_DOUBLE_EQ(read.rect.left, 250);
    EXPECT_DOUBLE_EQ(read.rect.top, 250);
    EXPECT_DOUBLE_EQ(read.rect.right, 550);
    EXPECT_DOUBLE_EQ(read.rect.bottom, 350);

    maker::PlaceGeometry moved = read;
    // The left edge rounds to 100 and the width of 200.2 to 200, which puts the centre at 200.
    // Rounding the right edge by itself to 301 would make the box 201 wide.
    moved.rect = {100.4, 50.0, 300.6, 150.2};
    Apply(*model, place.Write(moved, 800, 600));
    EXPECT_EQ(Value(*model, "Position"), Json::parse("[200.0, 100.0, 5.0]")) << "z kept, centre of the rounded box";
    EXPECT_EQ(Value(*model, "BoxWidth"), 200);
    EXPECT_EQ(Value(*model, "BoxHeight"), 100);
}

TEST(PreviewPlaces, AnAreaIsSharesOfThePictureKeptBetweenNoneAndAll) {
    // Shares are multiplied by the picture's size: 0.25 and 0.75 of 640 are 160 and 480, and 0.5
    // and 1.0 of 480 are 240 and 480.
    auto model = SceneWith({{"Class", "DS_FlowConstructor"}, {"AreaLeft", 0.25}, {"AreaRight", 0.75}, {"AreaTop", 0.5}, {"AreaBottom", 1.0}});
    const maker::ItemPlace place = OnlyPlace(*model);
    const maker::PlaceGeometry read = place.Read(640, 480);
    EXPECT_DOUBLE_EQ(read.rect.left, 160);
    EXPECT_DOUBLE_EQ(read.rect.right, 480);
    EXPECT_DOUBLE_EQ(read.rect.top, 240);
    EXPECT_DOUBLE_EQ(read.rect.bottom, 480);
    maker::PlaceGeometry moved = read;
    // Goes past the picture on both sides: -10 is held at share 0 and 700 of 640 at share 1. The
    // bottom edge, 120 of 480, becomes 0.25.
    moved.rect = {-10, 0, 700, 120};
    Apply(*model, place.Write(moved, 640, 480));
    EXPECT_EQ(Value(*model, "AreaLeft"), 0.0);
    EXPECT_EQ(Value(*model, "AreaRight"), 1.0);
    EXPECT_EQ(Value(*model, "AreaTop"), 0.0);
    EXPECT_EQ(Value(*model, "AreaBottom"), 0.25);
}

TEST(PreviewPlaces, RectanglesCentresAndCornersKeepTheirOtherValues) {
    {
        // Left is stored greater than Right on purpose. After the write the edges are in order, 31
        // and 90, and the two extra values of the same field are still there.
        auto model = SceneWith({{"Class", "DS_BackgroundCopy"},
                                {"Rectangle", {{"Left", 110}, {"Right", 10}, {"Top", 20}, {"Bottom", 70}, {"ExtraX", 5}, {"ExtraY", 6}}}});
        const maker::ItemPlace place = OnlyPlace(*model);
        maker::PlaceGeometry g = place.Read(640, 480);
        EXPECT_DOUBLE_EQ(g.rect.left, 10) << "edges given the wrong way round are read in order";
        EXPECT_DOUBLE_EQ(g.rect.right, 110);
        g.rect = {30.6, 40, 90, 80};
        Apply(*model, place.Write(g, 640, 480));
        EXPECT_EQ(Value(*model, "Rectangle"),
                  Json::parse(R"({"Left": 31, "Right": 90, "Top": 40, "Bottom": 80, "ExtraX": 5, "ExtraY": 6})"));
    }
    {
        // This place is a single point kept in ExtraX and ExtraY of the rectangle, so the point
        // reads as 50, 60 and the four edges play no part in it.
        auto model = SceneWith({{"Class", "DS_StatObjConstructor"},
                                {"Placement", {{"Left", 1}, {"Right", 2}, {"Top", 3}, {"Bottom", 4}, {"ExtraX", 50}, {"ExtraY", 60}}}});
        const maker::ItemPlace place = OnlyPlace(*model);
        maker::PlaceGeometry g = place.Read(640, 480);
        ASSERT_EQ(g.points.size(), 1u);
        EXPECT_DOUBLE_EQ(g.points[0].x, 50);
        EXPECT_DOUBLE_EQ(g.points[0].y, 60);
        // 120.2 rounds down to 120, and the half in 99.5 rounds up to 100.
        g.points[0] = {120.2, 99.5};
        Apply(*model, place.Write(g, 640, 480));
        const Json placement = Value(*model, "Placement");
        EXPECT_EQ(placement["ExtraX"], 120);
        EXPECT_EQ(placement["ExtraY"], 100);
    }
    {
        // Each corner has a different third value, so a write that mixed up the corners or lost
        // their depth would show.
        auto model = SceneWith({{"Class", "DS_SingleRectGN"}, {"Quad", {{0, 100, 1}, {0, 0, 2}, {100, 100, 3}, {100, 0, 4}}}});
        const maker::ItemPlace place = OnlyPlace(*model);
        maker::PlaceGeometry g = place.Read(640, 480);
        ASSERT_EQ(g.points.size(), 4u);
        EXPECT_DOUBLE_EQ(g.points[3].x, 100);
        EXPECT_DOUBLE_EQ(g.points[3].y, 0);
        // Only the last corner is moved; the other three must come back as they were stored.
        g.points[3] = {150, 10};
        Apply(*model, place.Write(g, 640, 480));
        EXPECT_EQ(Value(*model, "Quad"), Json::parse("[[0.0,100.0,1.0],[0.0,0.0,2.0],[100.0,100.0,3.0],[150.0,10.0,4.0]]"));
    }
}

TEST(SetFieldsCommand, IsOneEditAndTakesBackWhatItDidWhenAValueIsRefused) {
    auto model = SceneWith({{"Class", "DS_StaticTextConstructor"}, {"Position", {400, 300, 0}}, {"BoxWidth", 300}, {"BoxHeight", 100}});
    maker::CommandHistory history;
    // The history takes over the command, which it needs for the undo and redo below. Both fields
    // are in one command, so a single Undo must bring back both.
    history.Execute(std::make_unique<maker::SetFieldsCommand>(
                        kFirstVisual, "Change Text box",
                        std::vector<std::pair<std::string, Json>>{{"Position", Json::parse("[10, 20, 0]")}, {"BoxWidth", 40}}),
                    *model);
    EXPECT_EQ(history.UndoName(), "Change Text box");
    EXPECT_EQ(Value(*model, "BoxWidth"), 40);
    history.Undo(*model);
    EXPECT_EQ(Value(*model, "Position"), Json::parse("[400.0, 300.0, 0.0]"));
    EXPECT_EQ(Value(*model, "BoxWidth"), 300);
    history.Redo(*model);
    EXPECT_EQ(Value(*model, "Position"), Json::parse("[10.0, 20.0, 0.0]"));
    EXPECT_EQ(Value(*model, "BoxWidth"), 40);

    // The order matters: Position is acceptable and set first, then the negative width is refused.
    // The command must therefore put Position back before the error leaves it.
    const std::vector<std::pair<std::string, Json>> refused{{"Position", Json::parse("[1, 2, 0]")}, {"BoxWidth", -5}};
    EXPECT_THROW(history.Execute(std::make_unique<maker::SetFieldsCommand>(kFirstVisual, "x", refused), *model), gwpack::PackError);
    EXPECT_EQ(Value(*model, "Position"), Json::parse("[10.0, 20.0, 0.0]")) << "the first value stays set";
    // The refused command was not recorded, so the next undo still belongs to the edit before it.
    EXPECT_EQ(history.UndoName(), "Change Text box");
}

// The player's own scene view placing a picture on a pane, and the mapping made from it.
maker::PictureMapping Placed(int32_t position, UINT pictureWidth, UINT pictureHeight, UINT paneWidth, UINT paneHeight) {
    // The mapping is built from the view the player itself uses, so a change in how the player
    // places pictures reaches these tests too.
    DS_SceneView view;
    view.PlacePicture(pictureWidth, pictureHeight, static_cast<float>(paneWidth), static_cast<float>(paneHeight), position, false,
                      paneWidth, paneHeight);
    view.SetCamera(1.0f, 0.0f, 0.0f);
    D3DXMATRIX identity;
    // An identity matrix adds no transformation of its own, so only the placement and the camera
    // decide where the picture lands.
    D3DXMatrixIdentity(&identity);
    return maker::PictureMapping(view.PictureToClip(identity), paneWidth, paneHeight, pictureWidth, pictureHeight);
}

// The expected corners are in pane pixels and may lie outside the pane when the picture is cut.
struct PlacementCase {
    const char* what;
    int32_t position;
    UINT pictureWidth, pictureHeight, paneWidth, paneHeight;
    maker::PicturePoint topLeft, bottomRight;  // where the picture's corners land in the pane
};

TEST(PictureMapping, FollowsThePlayersPlacementAndGoesBack) {
    // Fitting takes the smaller scale: 320 × 480 in 640 × 400 is scaled by 400/480 to about 266.7
    // wide, from 186.7 to 453.3. Filling takes the larger one, 2, so the height is 960 around the
    // middle at 200, from -280 to 680.
    const PlacementCase cases[] = {
        {"fitted, bars left and right", kFit, 320, 480, 640, 400, {640.0 / 2 - 320 * (400.0 / 480) / 2, 0}, {320 + 320 * (400.0 / 480) / 2, 400}},
        {"fitted, bars above and below", kFit, 640, 200, 640, 400, {0, 100}, {640, 300}},
        {"stretched", kStretch, 320, 480, 640, 400, {0, 0}, {640, 400}},
        {"filled, cut above and below", kFill, 320, 480, 640, 400, {0, 200 - 480}, {640, 200 + 480}},
    };
    for (const PlacementCase& c : cases) {
        const maker::PictureMapping mapping = Placed(c.position, c.pictureWidth, c.pictureHeight, c.paneWidth, c.paneHeight);
        const auto topLeft = mapping.ToClient({0, 0});
        const auto bottomRight = mapping.ToClient({static_cast<double>(c.pictureWidth), static_cast<double>(c.pictureHeight)});
        ASSERT_TRUE(topLeft && bottomRight) << c.what;
        EXPECT_NEAR(topLeft->x, c.topLeft.x, 0.01) << c.what;
        EXPECT_NEAR(topLeft->y, c.topLeft.y, 0.01) << c.what;
        EXPECT_NEAR(bottomRight->x, c.bottomRight.x, 0.01) << c.what;
        EXPECT_NEAR(bottomRight->y, c.bottomRight.y, 0.01) << c.what;
        // A point off the centre with unequal coordinates shows swapped or mirrored axes. The
        // limit is tighter than for the corners because small errors in the placement apply both
        // ways and cancel out.
        const auto back = mapping.ToPicture(*mapping.ToClient({123, 45}));
        ASSERT_TRUE(back) << c.what;
        EXPECT_NEAR(back->x, 123, 1e-6) << c.what;
        EXPECT_NEAR(back->y, 45, 1e-6) << c.what;
    }
}

// The handles driven by mouse messages as the pane gets them, over a 320 × 480 picture fitted
// into a 640 × 480 pane (bars of 160 pixels left and right).
class HandlesDrag : public ::testing::Test {
protected:
    // The pane is never shown: the tests hand messages straight to the handles. Its 640 × 480 must
    // agree with the pane size in `mapping_`.
    void SetUp() override {
        pane_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(pane_);
    }
    void TearDown() override {
        // The handles were given the pane's window, so they go before it is destroyed.
        handles_.reset();
        if (pane_) DestroyWindow(pane_);
    }

    // Puts one visual in a new scene and builds handles for it. The callbacks hold `this`, which
    // is sound because the handles are members of the same fixture and are reset in TearDown.
    void Select(const Json& visual) {
        model_ = SceneWith(visual);
        maker::PreviewHandles::Edits edits;
        // Read from the model at each call, so after a commit the handles get the new values and
        // not those from the start.
        edits.selection = [this] {
            return maker::PreviewHandles::Selection{gwpack::Utf8FromWide(model_->ClassOf(kFirstVisual)), model_->SlotsOf(kFirstVisual)};
        };
        // Only records the values and leaves the model alone, so a change seen in the model can
        // only come from a commit.
        edits.preview = [this](const std::vector<maker::FieldValue>& values) { previews_.push_back(values); };
        edits.commit = [this](const std::string& name, const std::vector<maker::FieldValue>& values) {
            commits_.push_back(name);
            Apply(*model_, values);
        };
        edits.cancel = [this] { ++cancels_; };
        handles_ = std::make_unique<maker::PreviewHandles>(pane_, std::move(edits));
        // Painting is the one call that hands the handles the mapping, so it must come before the
        // first GripAt or mouse message.
        Paint();
    }
    void Paint() {
        HDC screen = GetDC(nullptr);
        // The bitmap is made from the screen's context and not from this one, since a new memory
        // context holds a monochrome bitmap and would pass that format on.
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 640, 480);
        HGDIOBJ old = SelectObject(dc, bitmap);
        handles_->Paint(dc, mapping_);
        // The old bitmap goes back first, because one still selected into a context cannot be
        // deleted.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
    }
    // Turns picture pixels into pane pixels. The picture is shown at scale 1 behind a bar of 160,
    // so (60, 120) becomes (220, 120). Rounding to the nearest keeps a tiny error in the mapping
    // from moving the point by a pixel.
    POINT At(double pictureX, double pictureY) const {
        const auto client = mapping_.ToClient({pictureX, pictureY});
        return POINT{static_cast<LONG>(std::lround(client->x)), static_cast<LONG>(std::lround(client->y))};
    }
    // Tells whether the handles took the message and drops its result. For a key message `keys` is
    // the key code and `at` has no meaning.
    bool Send(UINT message, POINT at, WPARAM keys = 0) {
        LRESULT result = 0;
        return handles_->OnMessage(message, keys, MAKELPARAM(at.x, at.y), result);
    }
    void Drag(POINT from, POINT to, WPARAM keys = 0) {
        ASSERT_TRUE(Send(WM_LBUTTONDOWN, from, MK_LBUTTON | keys));
        // A stop halfway makes the drag more than one move, so `preview` can be called before the
        // final position.
        Send(WM_MOUSEMOVE, POINT{(from.x + to.x) / 2, (from.y + to.y) / 2}, MK_LBUTTON | keys);
        Send(WM_MOUSEMOVE, to, MK_LBUTTON | keys);
        // The released button is no longer among the keys, as Windows reports it; Shift, if held,
        // still is.
        Send(WM_LBUTTONUP, to, keys);
        // Drawn again, as the pane would be after an edit, so the next grip is looked for with the
        // marks in their new place.
        Paint();
    }

    HWND pane_ = nullptr;
    maker::PictureMapping mapping_ = Placed(kFit, 320, 480, 640, 480);
    std::unique_ptr<SceneModel> model_;
    std::unique_ptr<maker::PreviewHandles> handles_;
    std::vector<std::vector<maker::FieldValue>> previews_;
    std::vector<std::string> commits_;
    int cancels_ = 0;
};

TEST_F(HandlesDrag, APointFollowsTheMouseStaysOnThePictureAndKeepsToAnAxisWithShift) {
    Select({{"Class", "DS_DischargeFXConstructor"}, {"Start", {60, 120, 0}}, {"End", {240, 360, 0}}});
    using Grip = maker::PreviewHandles::Grip;
    EXPECT_EQ(handles_->GripAt(At(60, 120)), Grip::Point);
    // Halfway between the two points: nothing there can be gripped, so Start and End are moved
    // singly.
    EXPECT_EQ(handles_->GripAt(At(150, 240)), Grip::None);

    Drag(At(60, 120), At(120, 60));
    ASSERT_EQ(commits_, std::vector<std::string>{"Move Start"});
    EXPECT_FALSE(previews_.empty()) << "the preview saw the drag";
    EXPECT_EQ(Value(*model_, "Start"), Json::parse("[120.0, 60.0, 0.0]"));
    // End belongs to the same visual but to another place, so moving Start must leave it alone.
    EXPECT_EQ(Value(*model_, "End"), Json::parse("[240.0, 360.0, 0.0]"));

    // Dragged off the picture, into the bar beside it: it stops at the picture's edge.
    Drag(At(240, 360), POINT{630, 500});
    // Pane x 630 less the bar of 160 is 470 in the picture, held at its width of 320; y 500 is
    // held at its height of 480.
    EXPECT_EQ(Value(*model_, "End"), Json::parse("[320.0, 480.0, 0.0]"));

    // Shift: along the axis moved most.
    Drag(At(120, 60), At(200, 80), MK_SHIFT);
    // The mouse went 80 across and 20 down, so the move across is kept and y stays at 60.
    EXPECT_EQ(Value(*model_, "Start"), Json::parse("[200.0, 60.0, 0.0]"));
    EXPECT_EQ(cancels_, 0);
}

TEST_F(HandlesDrag, EscGivesTheDragUpAndAClickWithoutAMoveChangesNothing) {
    Select({{"Class", "DS_DischargeFXConstructor"}, {"Start", {60, 120, 0}}, {"End", {240, 360, 0}}});
    // Sent one by one because Drag would also release the button, and here the drag must still be
    // open when Esc arrives.
    ASSERT_TRUE(Send(WM_LBUTTONDOWN, At(60, 120), MK_LBUTTON));
    Send(WM_MOUSEMOVE, At(100, 100), MK_LBUTTON);
    EXPECT_TRUE(handles_->Dragging());
    LRESULT code = 0;
    EXPECT_TRUE(handles_->OnMessage(WM_GETDLGCODE, 0, 0, code));
    EXPECT_EQ(code, DLGC_WANTALLKEYS) << "Esc reaches the pane through the dialog keys";
    EXPECT_TRUE(Send(WM_KEYDOWN, POINT{}, VK_ESCAPE));
    EXPECT_FALSE(handles_->Dragging());
    EXPECT_EQ(cancels_, 1);
    // The button still comes up after Esc. With the drag already given up, this release must not
    // commit anything.
    Send(WM_LBUTTONUP, At(100, 100));
    EXPECT_TRUE(commits_.empty());
    EXPECT_EQ(Value(*model_, "Start"), Json::parse("[60.0, 120.0, 0.0]"));

    // Moves are sent here too, but they end where they began; an edit needs a changed position and
    // not just a mouse move.
    Drag(At(60, 120), At(60, 120));
    EXPECT_TRUE(commits_.empty()) << "a click is no edit";
}

TEST_F(HandlesDrag, ATextBoxIsMovedAndSizedByItsMarksAndShiftKeepsItsProportions) {
    Select({{"Class", "DS_StaticTextConstructor"}, {"Position", {160, 240, 0}}, {"BoxWidth", 120}, {"BoxHeight", 60}});
    using Grip = maker::PreviewHandles::Grip;
    // The box: 100..220 across, 210..270 down.
    EXPECT_EQ(handles_->GripAt(At(100, 210)), Grip::TopLeft);
    EXPECT_EQ(handles_->GripAt(At(160, 270)), Grip::Bottom);
    EXPECT_EQ(handles_->GripAt(At(220, 240)), Grip::Right);
    // Inside the box and away from its marks, so the whole box is taken.
    EXPECT_EQ(handles_->GripAt(At(140, 230)), Grip::Move);

    // The right edge alone: the left one stays, the centre follows.
    Drag(At(220, 240), At(280, 240));
    EXPECT_EQ(commits_.back(), "Change Text box");
    // The right edge goes from 220 to 280 while the left stays at 100: 180 wide, with the centre
    // at 190.
    EXPECT_EQ(Value(*model_, "BoxWidth"), 180);
    EXPECT_EQ(Value(*model_, "BoxHeight"), 60);
    EXPECT_EQ(Value(*model_, "Position"), Json::parse("[190.0, 240.0, 0.0]"));

    // The whole box, stopped at the picture's top.
    Drag(At(190, 240), At(190, 0));
    EXPECT_EQ(commits_.back(), "Move Text box");
    // Following the mouse all the way would put the top at -30. The box stops at 0 with its height
    // of 60 kept, so its centre is at 30.
    EXPECT_EQ(Value(*model_, "Position"), Json::parse("[190.0, 30.0, 0.0]"));

    // The bottom-right corner with Shift: 180 × 60 grows by the larger move to 210 × 70.
    Drag(At(280, 60), At(310, 62), MK_SHIFT);
    // The mouse asks for 210/180, about 1.17, across and 62/60, about 1.03, down. The larger
    // factor is used for both sides, which makes the height 70.
    EXPECT_EQ(Value(*model_, "BoxWidth"), 210);
    EXPECT_EQ(Value(*model_, "BoxHeight"), 70);
    EXPECT_EQ(Value(*model_, "Position"), Json::parse("[205.0, 35.0, 0.0]")) << "the top-left corner stays";
    // As far as the picture's right edge allows: 220 wide at most from the left edge at 100.
    Drag(At(310, 70), At(400, 80), MK_SHIFT);
    EXPECT_EQ(Value(*model_, "BoxWidth"), 220);
    // The width stops at 320 less 100, and the height follows the proportions: 220 × 70 / 210 is
    // 73.3, rounded to 73.
    EXPECT_EQ(Value(*model_, "BoxHeight"), 73);
}

}  // namespace
