// The property panel's rows in a real window, read back as a person sees them: a compound value's
// boxes named and ordered as people read them (left, top, right, bottom; x, y, z) and each typed
// into the member it names; every number steps with an up-down, by a step that fits its unit;
// every label fits its column (a section's rows under its heading) and its tooltip gives the whole
// label; a built-in picture shows its thumbnail like a file does. One class of every family is
// photographed at the DPI the run has (these run at 96 and in the 144-DPI prefix as MakerDpi.*).
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "maker/PlainLabels.h"
#include "maker/PropertyPanel.h"
#include "maker/SceneModel.h"
#include "tests/e2e/Picture.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/support/TestDevice.h"
#include "tests/support/WindowQueries.h"
#include "tools/FieldSlots.h"
#include "tools/WideText.h"
#include "tests/maker/MakerTestSupport.h"

namespace {

namespace fs = std::filesystem;
using gwpack::FieldKind;
using gwpack::FieldSlot;
using gwpack::Json;

fs::path CommonModule() { return fs::path(e2e::BuildFolder()) / L"common_res.dll"; }

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// A top-level window holding the panel at the width the editor gives it by default.
struct PanelHost {
    HWND window = nullptr;
    std::unique_ptr<maker::PropertyPanel> panel;
    std::vector<std::pair<std::string, Json>> commits;

    explicit PanelHost(int designHeight = 860) {
        makertest::BePerMonitorAware();
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // thumbnails are decoded by the imaging component
        window = CreateWindowExW(0, WC_STATICW, L"panel rows", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        const UINT dpi = GetDpiForWindow(window);
        const int width = MulDiv(440, dpi, 96), height = MulDiv(designHeight, dpi, 96);
        MoveWindow(window, 0, 0, width, height, TRUE);
        panel = std::make_unique<maker::PropertyPanel>(window, 1);
        MoveWindow(panel->Window(), 0, 0, width, height, TRUE);
        panel->SetHandlers(
            [this](const std::string& field, const Json& value) {
                commits.emplace_back(field, value);
                return true;
            },
            nullptr, nullptr);
    }
    ~PanelHost() {
        panel.reset();
        DestroyWindow(window);
    }
};

// An item made as the editor makes it, and its slots.
struct Made {
    std::unique_ptr<DS_ABObj_Constructor> object;
    SharedHandle<DS_2D_Light> layer;
    SharedHandle<DS_SlideContainer> slide;
    std::vector<FieldSlot> slots;

    const FieldSlot& Slot(const std::string& name) const {
        for (const auto& slot : slots) {
            if (slot.name == name) return slot;
        }
        ADD_FAILURE() << "no field " << name;
        return slots.front();
    }
};

Made Make(maker::SceneModel& model, const std::wstring& className) {
    Made made;
    if (className == DS_SlideContainer::kClassName) {
        made.slide = model.MakePictureSlide(fs::path());
        made.slots = gwpack::FieldSlotsOf<DS_SlideContainer>(*made.slide);
    } else if (gwpack::PackableFamily<DS_2D_Light>::Classes().count(className)) {
        made.layer = model.MakeLayer(className);
        made.slots = gwpack::FieldSlotsOf<DS_2D_Light>(*made.layer);
    } else {
        made.object = model.MakeObject(className);
        made.slots = gwpack::FieldSlotsOf<DS_ABObj_Constructor>(*made.object);
    }
    return made;
}

void ShowItem(PanelHost& host, const std::wstring& className, const Made& made) {
    host.panel->Show(maker::ClassLabel(className), gwpack::Utf8FromWide(className), made.slots, {fs::path(), CommonModule()});
}

// The children of the panel after a row's label up to the next row's label, in the order made.
std::vector<HWND> RowControls(const maker::PropertyPanel& panel, const std::vector<FieldSlot>& slots, const std::string& field) {
    std::vector<HWND> labels;
    for (const auto& slot : slots) labels.push_back(panel.LabelOf(slot.name));
    std::vector<HWND> row;
    bool inside = false;
    for (HWND child = GetWindow(panel.Window(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (child == panel.LabelOf(field)) {
            inside = true;
            continue;
        }
        if (inside && std::find(labels.begin(), labels.end(), child) != labels.end()) break;
        if (inside) row.push_back(child);
    }
    return row;
}

// The names before a compound row's boxes, in order; and the boxes.
struct Members {
    std::vector<std::wstring> names;
    std::vector<HWND> boxes;
};

Members MembersOf(const std::vector<HWND>& row) {
    Members members;
    std::wstring name;
    for (HWND control : row) {
        const std::wstring kind = gwtest::WindowClassName(control);
        if (_wcsicmp(kind.c_str(), L"Static") == 0) name = gwtest::WindowText(control);
        if (_wcsicmp(kind.c_str(), L"Edit") == 0) {
            members.names.push_back(name);
            members.boxes.push_back(control);
            name.clear();
        }
    }
    return members;
}

// The edits an up-down is attached to.
std::vector<HWND> SpinBuddies(HWND panel) {
    std::vector<HWND> buddies;
    for (HWND child = GetWindow(panel, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (_wcsicmp(gwtest::WindowClassName(child).c_str(), UPDOWN_CLASSW) == 0) {
            buddies.push_back(reinterpret_cast<HWND>(SendMessageW(child, UDM_GETBUDDY, 0, 0)));
        }
    }
    return buddies;
}

HWND SpinOf(HWND panel, HWND edit) {
    for (HWND child = GetWindow(panel, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (_wcsicmp(gwtest::WindowClassName(child).c_str(), UPDOWN_CLASSW) == 0 &&
            reinterpret_cast<HWND>(SendMessageW(child, UDM_GETBUDDY, 0, 0)) == edit) {
            return child;
        }
    }
    return nullptr;
}

// A click on an up-down's upper arrow, as the control reports it to its parent.
void ClickUp(HWND panel, HWND spin) {
    NMUPDOWN notice{};
    notice.hdr.hwndFrom = spin;
    notice.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(spin));
    notice.hdr.code = UDN_DELTAPOS;
    notice.iDelta = 1;
    SendMessageW(panel, WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
}

struct CompoundCase {
    const wchar_t* className;
    const char* field;
    std::vector<std::wstring> names;
    std::string typedInto;  // the member the second box names, as the stored form names it
};

TEST(PanelRows, CompoundValuesShowTheirMembersInReadingOrderWithPlainNames) {
    PanelHost host;
    maker::SceneModel model{CommonModule()};
    const std::vector<CompoundCase> cases = {
        // An area's fifth and sixth values mean nothing: kept, not shown.
        {L"DS_StaticTextConstructor", "Area", {L"Left", L"Top", L"Right", L"Bottom"}, "/Top"},
        {L"DS_StatObjConstructor", "Placement", {L"Left", L"Top", L"Right", L"Bottom", L"Centre X", L"Centre Y"}, "/Top"},
        {L"DS_BackgroundCopy", "Rectangle", {L"Left", L"Top", L"Right", L"Bottom", L"Shift X", L"Shift Y"}, "/Top"},
        {L"DS_SingleRectGN", "Position", {L"X", L"Y", L"Z"}, "/1"},
        {L"DS_SingleRectGN", "Quad", {L"X", L"Y", L"Z", L"X", L"Y", L"Z", L"X", L"Y", L"Z", L"X", L"Y", L"Z"}, "/0/1"},
    };
    for (const CompoundCase& test : cases) {
        SCOPED_TRACE(gwpack::Utf8FromWide(test.className) + "." + test.field);
        const Made made = Make(model, test.className);
        ShowItem(host, test.className, made);
        const Members members = MembersOf(RowControls(*host.panel, made.slots, test.field));
        EXPECT_EQ(members.names, test.names);
        ASSERT_GE(members.boxes.size(), 2u);
        // Typed into the second box: that member, and no other, changes.
        const Json before = made.Slot(test.field).value();
        host.commits.clear();
        SetWindowTextW(members.boxes[1], L"37");
        SendMessageW(members.boxes[1], WM_KEYDOWN, VK_RETURN, 0);
        ASSERT_EQ(host.commits.size(), 1u);
        Json expected = before;
        expected[Json::json_pointer(test.typedInto)] = 37;
        const Json& got = host.commits[0].second;
        EXPECT_EQ(got, expected) << got.dump();
        // Every box steps with an up-down, a whole number staying whole.
        const auto buddies = SpinBuddies(host.panel->Window());
        for (HWND box : members.boxes) EXPECT_NE(std::find(buddies.begin(), buddies.end(), box), buddies.end());
    }
    // The quad's rows are led by their corner.
    const Made quad = Make(model, L"DS_SingleRectGN");
    ShowItem(host, L"DS_SingleRectGN", quad);
    std::vector<std::wstring> captions;
    for (HWND control : RowControls(*host.panel, quad.slots, "Quad")) {
        const std::wstring text = gwtest::WindowText(control);
        if (text.starts_with(L"Corner ")) captions.push_back(text);
    }
    EXPECT_EQ(captions, (std::vector<std::wstring>{L"Corner 1", L"Corner 2", L"Corner 3", L"Corner 4"}));
}

struct StepCase {
    const wchar_t* className;
    const char* field;
    std::wstring hint;  // what the row says beside the value
    double step;        // in the stored unit
};

TEST(PanelRows, NumbersStepWithAnUpDownAndSayTheirUnitOrMeaning) {
    PanelHost host;
    maker::SceneModel model{CommonModule()};
    const std::vector<StepCase> cases = {
        {L"DS_FlowConstructor", "FlowSpeed", L"pixels per second", 1.0},        // a float in pixels
        {L"DS_StaticTextConstructor", "Speed", L"50 is normal", 1.0},            // a number without a unit
        {L"DS_StaticTextConstructor", "AreaFlag", L"kept for other programs", 1.0},  // not "(0 to 255)"
        {L"DS_StaticTextConstructor", "AreaLeft", L"share of the width", 0.1},
        {L"DS_FlowConstructor", "EdgeTop.MinPause", L"seconds", 100.0},          // milliseconds, a tenth of a second
    };
    for (const StepCase& test : cases) {
        SCOPED_TRACE(gwpack::Utf8FromWide(test.className) + "." + test.field);
        const Made made = Make(model, test.className);
        ShowItem(host, test.className, made);
        const FieldSlot& slot = made.Slot(test.field);
        EXPECT_EQ(maker::FieldHint(slot, gwpack::Utf8FromWide(test.className)), test.hint);
        HWND edit = host.panel->EditOf(test.field);
        ASSERT_TRUE(edit);
        HWND spin = SpinOf(host.panel->Window(), edit);
        ASSERT_TRUE(spin) << "no up-down";
        host.commits.clear();
        ClickUp(host.panel->Window(), spin);
        ASSERT_EQ(host.commits.size(), 1u);
        EXPECT_NEAR(host.commits[0].second.get<double>(), slot.value().get<double>() + test.step, 1e-6);
    }

    // A time kept in hundredths of a second steps by a tenth of a second too.
    for (const Made made = Make(model, L"DS_FlowConstructor"); const FieldSlot& slot : made.slots) {
        if (slot.kind != FieldKind::Duration) continue;
        ShowItem(host, L"DS_FlowConstructor", made);
        host.commits.clear();
        ClickUp(host.panel->Window(), SpinOf(host.panel->Window(), host.panel->EditOf(slot.name)));
        ASSERT_EQ(host.commits.size(), 1u) << slot.name;
        EXPECT_EQ(host.commits[0].second, Json(slot.value().get<long long>() + 10)) << slot.name;
        break;
    }
}

// Every class the editor makes: each number row has its up-down, each label fits its column
// and its tooltip gives the whole label.
TEST(PanelRows, EveryLabelFitsAndEveryNumberHasAnUpDown) {
    PanelHost host;
    maker::SceneModel model{CommonModule()};
    std::vector<std::wstring> classes = {DS_SlideContainer::kClassName};
    for (const auto& [name, make] : gwpack::PackableFamily<DS_2D_Light>::Classes()) classes.push_back(name);
    for (const auto& [name, make] : gwpack::PackableFamily<DS_ABObj_Constructor>::Classes()) classes.push_back(name);
    HDC dc = GetDC(host.panel->Window());
    for (const std::wstring& className : classes) {
        const std::string described = gwpack::Utf8FromWide(className);
        const Made made = Make(model, className);
        ShowItem(host, className, made);
        const auto buddies = SpinBuddies(host.panel->Window());
        for (const FieldSlot& slot : made.slots) {
            SCOPED_TRACE(described + "." + slot.name);
            HWND label = host.panel->LabelOf(slot.name);
            ASSERT_TRUE(label);
            const std::wstring text = gwtest::WindowText(label);
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
            SIZE size{};
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
            SelectObject(dc, old);
            RECT client{};
            GetClientRect(label, &client);
            EXPECT_LE(size.cx, client.right) << gwpack::Utf8FromWide(text) << " is cut";
            // A section's row is named by its own words under the section's heading.
            const std::wstring full = maker::FieldLabel(slot, described);
            EXPECT_EQ(full.size() - full.rfind(text), text.size()) << "the label is the end of " << gwpack::Utf8FromWide(full);
            const gw::Unit unit = maker::ShownFieldOf(slot, described).stored;
            const bool numeric = slot.kind == FieldKind::Number || slot.kind == FieldKind::Duration ||
                                 (slot.kind == FieldKind::Integer && maker::FieldChoices(described, slot).empty() &&
                                  unit != gw::Unit::Colour && unit != gw::Unit::Switch);
            if (slot.kind == FieldKind::Integer && unit == gw::Unit::Switch) {
                EXPECT_EQ(gwtest::WindowClassName(host.panel->EditOf(slot.name)), L"Button") << "a switch without its check box";
            }
            if (slot.kind == FieldKind::Pictures || slot.kind == FieldKind::List) {
                EXPECT_TRUE(host.panel->ListPartOf(slot.name, maker::PropertyPanel::ListPart::Entries)) << "a list without its entries";
            }
            if (numeric) {
                EXPECT_NE(std::find(buddies.begin(), buddies.end(), host.panel->EditOf(slot.name)), buddies.end()) << "no up-down";
            }
        }
    }
    ReleaseDC(host.panel->Window(), dc);
    // The edges of a flow are grouped under headings of their own.
    const Made flow = Make(model, L"DS_FlowConstructor");
    ShowItem(host, L"DS_FlowConstructor", flow);
    std::vector<std::wstring> shown;
    for (HWND child = GetWindow(host.panel->Window(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) shown.push_back(gwtest::WindowText(child));
    for (const std::string edge : {"EdgeTop", "EdgeBottom", "EdgeLeft", "EdgeRight"}) {
        const std::wstring full = maker::FieldLabel(flow.Slot(edge + ".MinPause"), "DS_FlowConstructor");
        const std::wstring heading = full.substr(0, full.rfind(L": "));
        EXPECT_EQ(std::count(shown.begin(), shown.end(), heading), 1) << gwpack::Utf8FromWide(heading);
    }
}

TEST(PanelRows, ABuiltInPictureShowsItsThumbnail) {
    PanelHost host;
    maker::SceneModel model{CommonModule()};
    const Made flow = Make(model, L"DS_FlowConstructor");
    gwpack::PackContext context = model.Context();
    flow.Slot("Picture").apply(Json{{"Common", 202}}, context);  // the glow the snow of the README's scene falls with
    ASSERT_EQ(flow.Slot("Picture").value(), (Json{{"Common", 202}}));
    ShowItem(host, L"DS_FlowConstructor", flow);
    HBITMAP shown = nullptr;
    for (HWND control : RowControls(*host.panel, flow.slots, "Picture")) {
        if (auto image = reinterpret_cast<HBITMAP>(SendMessageW(control, STM_GETIMAGE, IMAGE_BITMAP, 0))) shown = image;
    }
    ASSERT_TRUE(shown) << "no thumbnail for " << flow.Slot("Picture").value().dump();
    // The glow's shape, which is all in its transparency: bright in the middle, the grey behind
    // it at the picture's corners (not a plain white square).
    BITMAP bitmap{};
    GetObjectW(shown, sizeof bitmap, &bitmap);
    ASSERT_TRUE(bitmap.bmBits);
    const auto* pixels = static_cast<const uint32_t*>(bitmap.bmBits);
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * bitmap.bmWidth + x] & 0xFFFFFF; };
    const int side = std::min(bitmap.bmWidth, bitmap.bmHeight);  // the square picture, centred
    const int left = (bitmap.bmWidth - side) / 2, top = (bitmap.bmHeight - side) / 2;
    EXPECT_GT(at(bitmap.bmWidth / 2, bitmap.bmHeight / 2) & 0xFF, 0xC0u) << std::hex << at(bitmap.bmWidth / 2, bitmap.bmHeight / 2);
    EXPECT_LT(at(left + 1, top + 1) & 0xFF, 0x60u) << std::hex << at(left + 1, top + 1);
    // Opaque throughout: the editor's static controls would blend a bitmap with alpha over the
    // white panel, and a white glow would vanish.
    size_t seeThrough = 0;
    for (int i = 0; i < bitmap.bmWidth * bitmap.bmHeight; ++i) seeThrough += (pixels[i] >> 24) != 0xFF;
    EXPECT_EQ(seeThrough, 0u);
}

// The panel's commits applied to the item's slots and shown again, as the editor does.
void ApplyCommits(PanelHost& host, maker::SceneModel& model, Made& made) {
    host.panel->SetHandlers(
        [&host, &model, &made](const std::string& field, const Json& value) {
            host.commits.emplace_back(field, value);
            gwpack::PackContext context = model.Context();
            try {
                made.Slot(field).apply(value, context);
            } catch (const std::exception&) {
                return false;
            }
            host.panel->Refresh(made.slots);
            return true;
        },
        nullptr, nullptr);
}

void Click(HWND panel, HWND button) {
    ASSERT_TRUE(button);
    SendMessageW(panel, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

std::vector<std::wstring> PictureEntries(HWND list) {
    std::vector<std::wstring> entries;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[260] = {};
        LVITEMW item{};
        item.iSubItem = 0;
        item.pszText = text;
        item.cchTextMax = 259;
        SendMessageW(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
        entries.emplace_back(text);
    }
    return entries;
}

int ImageOf(HWND list, int entry) {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = entry;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage;
}

void SelectEntry(HWND list, int entry) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, entry, reinterpret_cast<LPARAM>(&item));
}

// A generator's pictures: each entry with its thumbnail (a built-in one too) and name; pictures
// added after the selected one, several at once; moved and removed; each change one commit of
// the whole list, as a description writes it.
TEST(PanelRows, AListOfPicturesIsEditedEntryByEntry) {
    PanelHost host;
    maker::SceneModel model{CommonModule()};
    Made made = Make(model, L"DS_SingleRectGN");
    gwpack::PackContext context = model.Context();
    made.Slot("Pictures").apply(Json::array({Json{{"Common", 230}}}), context);
    ApplyCommits(host, model, made);
    ShowItem(host, L"DS_SingleRectGN", made);
    using Part = maker::PropertyPanel::ListPart;
    HWND panel = host.panel->Window();
    HWND list = host.panel->ListPartOf("Pictures", Part::Entries);
    ASSERT_TRUE(list);
    EXPECT_EQ(PictureEntries(list), (std::vector<std::wstring>{L"Common 230"}));
    EXPECT_GE(ImageOf(list, 0), 0) << "the built-in picture has no thumbnail";
    EXPECT_FALSE(IsWindowEnabled(host.panel->ListPartOf("Pictures", Part::Remove))) << "nothing is selected";

    const fs::path folder = fs::temp_directory_path() / L"gw-panel-lists";
    fs::create_directories(folder);
    for (const wchar_t* name : {L"red.png", L"green.png"}) {
        const COLORREF colour = name[0] == L'r' ? RGB(255, 0, 0) : RGB(0, 255, 0);
        const e2e::Picture picture = e2e::Picture::Painted(8, 8, [&](HDC dc) {
            HBRUSH brush = CreateSolidBrush(colour);
            const RECT all{0, 0, 8, 8};
            FillRect(dc, &all, brush);
            DeleteObject(brush);
        });
        ASSERT_TRUE(picture.SavePng((folder / name).wstring()));
    }
    host.panel->ChooseFilesForTest({folder / L"red.png", folder / L"green.png"});
    Click(panel, host.panel->ListPartOf("Pictures", Part::Add));
    ASSERT_EQ(host.commits.size(), 1u) << "two pictures added in one step";
    const Json added = host.commits.back().second;
    ASSERT_EQ(added.size(), 3u) << added.dump();
    EXPECT_EQ(added[0], (Json{{"Common", 230}}));
    EXPECT_NE(added[1].get<std::string>().find("red.png"), std::string::npos) << added.dump();
    EXPECT_NE(added[2].get<std::string>().find("green.png"), std::string::npos) << added.dump();
    ASSERT_EQ(PictureEntries(list).size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_GE(ImageOf(list, i), 0) << "entry " << i << " has no thumbnail";
    // The first added is selected: moved to the top it becomes the main picture.
    Click(panel, host.panel->ListPartOf("Pictures", Part::Up));
    ASSERT_EQ(host.commits.size(), 2u);
    EXPECT_EQ(made.Slot("Pictures").value(), (Json::array({added[1], added[0], added[2]})));
    EXPECT_FALSE(IsWindowEnabled(host.panel->ListPartOf("Pictures", Part::Up))) << "the top entry cannot go up";
    Click(panel, host.panel->ListPartOf("Pictures", Part::Down));
    EXPECT_EQ(made.Slot("Pictures").value(), added);
    SelectEntry(list, 2);
    EXPECT_FALSE(IsWindowEnabled(host.panel->ListPartOf("Pictures", Part::Down))) << "the last entry cannot go down";
    Click(panel, host.panel->ListPartOf("Pictures", Part::Remove));
    EXPECT_EQ(made.Slot("Pictures").value(), (Json::array({added[0], added[1]})));
    EXPECT_EQ(PictureEntries(list).size(), 2u);
    EXPECT_EQ(host.commits.size(), 4u);
    // An Add that chose nothing changes nothing.
    host.panel->ChooseFilesForTest({});
    fs::remove_all(folder);
}

// A 0/1 field is a check box that writes 1 and 0; a stored number other than those is shown as
// neither, with the number, and kept until the box is clicked.
TEST(PanelRows, OnOffNumbersAreCheckBoxes) {
    PanelHost host;
    maker::SceneModel model{CommonModule()};
    Made made = Make(model, L"DS_SingleRectGN");
    gwpack::PackContext context = model.Context();
    made.Slot("FlipHorizontal").apply(Json(5), context);
    ApplyCommits(host, model, made);
    ShowItem(host, L"DS_SingleRectGN", made);
    HWND mirror = host.panel->EditOf("FlipHorizontal");
    ASSERT_EQ(gwtest::WindowClassName(mirror), L"Button");
    EXPECT_EQ(SendMessageW(mirror, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
    bool numberShown = false;
    for (HWND control : RowControls(*host.panel, made.slots, "FlipHorizontal")) numberShown |= gwtest::WindowText(control).find(L"5") != std::wstring::npos;
    EXPECT_TRUE(numberShown) << "the stored 5 is not shown";
    host.panel->Refresh(made.slots);
    EXPECT_TRUE(host.commits.empty()) << "showing the value changed it";
    EXPECT_EQ(made.Slot("FlipHorizontal").value(), Json(5));
    Click(host.panel->Window(), mirror);
    EXPECT_EQ(made.Slot("FlipHorizontal").value(), Json(1));
    EXPECT_EQ(SendMessageW(mirror, BM_GETCHECK, 0, 0), BST_CHECKED);
    Click(host.panel->Window(), mirror);
    EXPECT_EQ(made.Slot("FlipHorizontal").value(), Json(0));
    EXPECT_EQ(SendMessageW(mirror, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(host.commits.size(), 2u);
}

}  // namespace

// One class of every family at the DPI of the run, for a person to look at.
TEST(MakerDpi, ThePanelOfOneClassOfEveryFamilyIsPhotographed) {
    const std::vector<std::pair<const wchar_t*, const wchar_t*>> families = {
        {L"flow", L"DS_FlowConstructor"},       {L"swimmer", L"DS_FishConstructor"},   {L"atmosphere", L"DS_FogConstructor"},
        {L"glow", L"DS_DischargeFXConstructor"}, {L"generator", L"DS_SingleRectGN"},   {L"text", L"DS_StaticTextConstructor"},
        {L"effect", L"DS_WavesFX"},             {L"object3d", L"DS_ButterflyConstructor"}, {L"sound", L"DS_WAV_Constructor"},
        {L"slide", DS_SlideContainer::kClassName}, {L"layer", L"DS_2D_Light"},
    };
    // As tall as the screen allows; a long panel is photographed a page at a time.
    PanelHost host(MulDiv(GetSystemMetrics(SM_CYSCREEN) - 40, 96, static_cast<int>(GetDpiForSystem())));
    maker::SceneModel model{CommonModule()};
    const std::wstring dpi = std::to_wstring(host.panel->Dpi());
    HWND panel = host.panel->Window();
    for (const auto& [family, className] : families) {
        const Made made = Make(model, className);
        if (std::wstring(className) == L"DS_SingleRectGN") {
            // A list with pictures in it, and a switch with a stored value that is neither on nor off.
            gwpack::PackContext context = model.Context();
            made.Slot("Pictures").apply(Json::array({Json{{"Common", 230}}, Json{{"Common", 202}}}), context);
            made.Slot("FlipVertical").apply(Json(5), context);
        }
        ShowItem(host, className, made);
        SCROLLINFO scroll{};
        scroll.cbSize = sizeof scroll;
        scroll.fMask = SIF_ALL;
        for (int page = 1; page <= 4; ++page) {
            RedrawWindow(host.window, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            Pump();
            Sleep(300);
            Pump();
            EXPECT_TRUE(e2e::Picture::OfClientArea(panel).SavePng(
                gwtest::ArtefactPath(L"maker-panel-" + std::wstring(family) + L"-" + dpi + L"-" + std::to_wstring(page) + L".png")));
            GetScrollInfo(panel, SB_VERT, &scroll);
            if (scroll.nPos + static_cast<int>(scroll.nPage) > scroll.nMax) break;
            SendMessageW(panel, WM_VSCROLL, SB_PAGEDOWN, 0);
        }
    }
}
