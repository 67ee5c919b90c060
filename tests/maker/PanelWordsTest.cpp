// The property panel in a real window shows every field of every class the editor can make with
// its plain words: a label that is not the stored name, help in the row's tooltip and in the
// status bar while the field has the focus, and numbers stored in hundredths or milliseconds
// shown and typed in seconds.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cwctype>
#include <filesystem>
#include <string>
#include <vector>

#include "maker/AddClassDialog.h"
#include "maker/PlainLabels.h"
#include "maker/PropertyPanel.h"
#include "maker/SceneModel.h"
#include "tests/e2e/Picture.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/support/TestDevice.h"
#include "tests/support/WindowQueries.h"
#include "tools/FieldSlots.h"
#include "tools/PlainWords.h"
#include "tools/WideText.h"

namespace {

namespace fs = std::filesystem;
using gwpack::FieldKind;
using gwpack::FieldSlot;
using gwpack::Json;

// Keeps what follows the last dot, so a field inside another is judged by its own name:
// "A.BlinkMin" gives "BlinkMin". A name without a dot comes back whole.
std::wstring Leaf(const std::string& name) {
    const size_t dot = name.rfind('.');
    return gwpack::WideFromUtf8(dot == std::string::npos ? name : name.substr(dot + 1));
}

// A stored name that is also a plain word ("Name", "Volume") may be its own label; one made of
// joined words ("SpriteSize", "BlinkMin") may not.
bool IsPlainWord(const std::wstring& name) {
    // Starts at the second character, so the case of the first does not count. "SpriteSize" fails
    // at index 6, the inner capital; a digit or an underscore fails as well, and a name of one
    // letter passes.
    for (size_t i = 1; i < name.size(); ++i) {
        if (!std::iswlower(name[i])) return false;
    }
    return true;
}

// Carries the question and the answer through the single LPARAM of the enumeration. It can live on
// the caller's stack because EnumThreadWindows returns only after its last callback.
struct TooltipSearch {
    HWND owner;
    HWND found = nullptr;
};

// A window procedure's calling convention, which a lambda lacks in 32-bit code.
BOOL CALLBACK FindTooltip(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<TooltipSearch*>(data);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 63);
    // The owner is compared as well as the class, because other tooltip windows of the same thread
    // may be open. The first match ends the enumeration.
    if (_wcsicmp(name, TOOLTIPS_CLASSW) == 0 && GetWindow(window, GW_OWNER) == search->owner && IsWindow(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Sees only top-level windows of the calling thread, so it must run on the thread that made the
// panel. Null means that no tooltip window belongs to `owner`.
HWND TooltipOf(HWND owner) {
    TooltipSearch search{owner};
    EnumThreadWindows(GetCurrentThreadId(), FindTooltip, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A tooltip control knows a tool by the pair of hwnd and uId, here the panel and the control's own
// handle; both must match what was registered. The zeroed buffer makes an unknown tool read as an
// empty text.
std::wstring TipText(HWND tips, HWND panel, HWND control) {
    wchar_t text[1024] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = panel;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text;
    // The limit of 1023 characters leaves the last element of the buffer zero.
    SendMessageW(tips, TTM_GETTEXTW, 1023, reinterpret_cast<LPARAM>(&tool));
    return text;
}

fs::path CommonModule() { return fs::path(e2e::BuildFolder()) / L"common_res.dll"; }

// A top-level window for the panel to sit in, of a system class that needs no registering. Declare
// it before the panel: locals are destroyed in reverse order, so the panel goes while its parent
// still exists.
struct PanelHost {
    HWND window = CreateWindowExW(0, WC_STATICW, L"panel words", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 900, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    ~PanelHost() { DestroyWindow(window); }
};

// The slots are read long after the list is made, so the objects they were taken from stay in the
// caller's containers until the test ends.
struct Item {
    std::wstring className;
    std::vector<FieldSlot> slots;
};

// One of every class: the slide, every layer kind and every object.
std::vector<Item> EveryClass(maker::SceneModel& model, std::vector<std::unique_ptr<DS_ABObj_Constructor>>& objects,
                             std::vector<SharedHandle<DS_2D_Light>>& layers, SharedHandle<DS_SlideContainer>& slide) {
    std::vector<Item> items;
    slide = model.MakePictureSlide(fs::path());
    items.push_back({DS_SlideContainer::kClassName, gwpack::FieldSlotsOf<DS_SlideContainer>(*slide)});
    for (const auto& [name, make] : gwpack::PackableFamily<DS_2D_Light>::Classes()) {
        layers.push_back(model.MakeLayer(name));
        // The slots are taken from the object already held in the vector. When the vector grows it
        // moves the handles and not the objects, so earlier slots still refer to living objects.
        items.push_back({name, gwpack::FieldSlotsOf<DS_2D_Light>(*layers.back())});
    }
    for (const auto& [name, make] : gwpack::PackableFamily<DS_ABObj_Constructor>::Classes()) {
        objects.push_back(model.MakeObject(name));
        items.push_back({name, gwpack::FieldSlotsOf<DS_ABObj_Constructor>(*objects.back())});
    }
    return items;
}

TEST(PanelWords, EveryFieldOfEveryClassShowsItsLabelAndHelp) {
    // The host comes first so that it outlives the panel placed in it.
    PanelHost host;
    maker::PropertyPanel panel(host.window, 1);
    MoveWindow(panel.Window(), 0, 0, 600, 860, TRUE);
    std::wstring statusHelp;
    panel.SetHelpHandler([&](const std::wstring& help) { statusHelp = help; });
    maker::SceneModel model{CommonModule()};
    std::vector<std::unique_ptr<DS_ABObj_Constructor>> objects;
    std::vector<SharedHandle<DS_2D_Light>> layers;
    SharedHandle<DS_SlideContainer> slide;
    size_t fields = 0;
    for (const Item& item : EveryClass(model, objects, layers, slide)) {
        const std::string className = gwpack::Utf8FromWide(item.className);
        EXPECT_NE(maker::ClassLabel(item.className), item.className) << className << " has no label";
        EXPECT_FALSE(maker::ClassDescription(item.className).empty()) << className << " has no description";
        panel.Show(item.className, className, item.slots, {});
        // Asked of the host and not of the panel: Windows makes the top-level window the owner of
        // a popup even when a child was named as its parent.
        HWND tips = TooltipOf(host.window);
        ASSERT_TRUE(tips) << className << ": the panel has no tooltips";
        for (const FieldSlot& slot : item.slots) {
            SCOPED_TRACE(className + "." + slot.name);
            HWND label = panel.LabelOf(slot.name);
            ASSERT_TRUE(label);
            const std::wstring shown = gwtest::WindowText(label);
            EXPECT_FALSE(shown.empty());
            // Only joined names are held to this: a label containing "BlinkMin" fails, while a
            // field called "Volume" may be labelled with that very word.
            if (!IsPlainWord(Leaf(slot.name))) {
                EXPECT_EQ(shown.find(Leaf(slot.name)), std::wstring::npos) << "shown as " << gwpack::Utf8FromWide(shown);
            }
            const std::wstring help = panel.HelpOf(slot.name);
            EXPECT_GT(help.size(), 10u) << "no help";
            // Looks for the help inside the tip, which may hold more text than the help alone.
            EXPECT_NE(TipText(tips, panel.Window(), label).find(help), std::wstring::npos) << "the tooltip lacks the help";
            // A field without an edit box has nothing to give the focus to here, so only its
            // label, help and tooltip are checked.
            if (HWND edit = panel.EditOf(slot.name)) {
                // Emptied first, or the help left by the field before could satisfy the check.
                statusHelp.clear();
                SetFocus(edit);
                EXPECT_NE(statusHelp.find(help), std::wstring::npos) << "focus did not show the help";
            }
            ++fields;
        }
    }
    // Keeps the test from passing on empty class or field lists, where none of the checks above
    // would run.
    EXPECT_GT(fields, 100u);
}

// Values stored in hundredths or milliseconds are shown in seconds, and what is typed in seconds
// is handed on in the stored unit.
TEST(PanelWords, StoredUnitsAreShownAndTypedInSeconds) {
    PanelHost host;
    maker::PropertyPanel panel(host.window, 1);
    MoveWindow(panel.Window(), 0, 0, 600, 860, TRUE);
    Json committed;
    std::string committedField;
    panel.SetHandlers(
        [&](const std::string& field, const Json& value) {
            committedField = field;
            committed = value;
            return true;
        },
        nullptr, nullptr);
    maker::SceneModel model{CommonModule()};
    std::vector<std::unique_ptr<DS_ABObj_Constructor>> objects;
    std::vector<SharedHandle<DS_2D_Light>> layers;
    SharedHandle<DS_SlideContainer> slide;
    size_t checked = 0;
    for (const Item& item : EveryClass(model, objects, layers, slide)) {
        const std::string className = gwpack::Utf8FromWide(item.className);
        for (const FieldSlot& slot : item.slots) {
            const maker::ShownField words = maker::ShownFieldOf(slot, className);
            const bool hundredths = words.stored == gw::Unit::Hundredths;
            const bool milliseconds = words.stored == gw::Unit::Milliseconds;
            if (!(hundredths || milliseconds) || !(slot.kind == FieldKind::Integer || slot.kind == FieldKind::Duration)) continue;
            SCOPED_TRACE(className + "." + slot.name);
            panel.Show(item.className, className, item.slots, {});
            HWND edit = panel.EditOf(slot.name);
            ASSERT_TRUE(edit);
            // Read from the object before anything is typed. A stored 250 must show as 2.5 when it
            // counts hundredths and as 0.25 when it counts milliseconds.
            const double stored = slot.value().get<double>();
            const double perSecond = hundredths ? 100.0 : 1000.0;
            wchar_t* end = nullptr;
            const std::wstring text = gwtest::WindowText(edit);
            // Compared as numbers, so the panel may write 2.5 or 2.50.
            EXPECT_NEAR(std::wcstod(text.c_str(), &end), stored / perSecond, 1e-6) << "shown as " << gwpack::Utf8FromWide(text);
            SetWindowTextW(edit, L"1.25");
            // Enter is what commits the text. SendMessage returns after the panel has handled the
            // key, so the handler's values can be checked on the next line.
            SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
            EXPECT_EQ(committedField, slot.name);
            // 1.25 seconds are 125 hundredths or 1250 milliseconds. 1.25 is exact in binary, so
            // the cast cuts nothing off.
            EXPECT_EQ(committed, Json(static_cast<long long>(1.25 * perSecond)));
            ++checked;
            if (checked > 12) break;
        }
    }
    EXPECT_GT(checked, 0u);
}

// The "Add" list holds every class once, under the families of the word tables in plain words,
// with the family's picture.
TEST(AddList, EveryClassIsListedOnceByFamilyWithItsPicture) {
    std::vector<std::wstring> objects, layers;
    for (const auto& [name, make] : gwpack::PackableFamily<DS_ABObj_Constructor>::Classes()) objects.push_back(name);
    for (const auto& [name, make] : gwpack::PackableFamily<DS_2D_Light>::Classes()) layers.push_back(name);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // the pictures are decoded by the imaging component
    maker::AddClassDialog dialog(objects, layers);
    const auto groups = dialog.Groups();
    std::vector<std::wstring> families;
    size_t listed = 0;
    for (const auto& [family, names] : groups) {
        families.push_back(family);
        listed += names.size();
        EXPECT_NE(family, L"Other") << "a class without words";
        for (const std::wstring& name : names) {
            const gw::ClassWords* words = gwpack::ClassWordsFor(gwpack::Utf8FromWide(name));
            // A class without words or without a named picture has no thumbnail to decode.
            if (!words || !words->gallery || !*words->gallery) continue;
            const auto bytes = maker::GalleryPicture(gwpack::WideFromUtf8(words->gallery));
            ASSERT_TRUE(bytes) << words->gallery << " is not carried";
            maker::GdiObject thumbnail(maker::MakeThumbnail(*bytes, 64, 40));
            EXPECT_TRUE(thumbnail) << words->gallery << " does not decode";
        }
    }
    // A class left out or listed under two families changes the sum.
    EXPECT_EQ(listed, objects.size() + layers.size());

    // Shown over a window, a class chosen with its picture, and cancelled: a screenshot to look at.
    PanelHost owner;
    std::atomic<bool> shot{false};
    // Choose keeps this thread in the dialog until it is closed, so the picture and the cancel
    // must come from a second thread. It looks for the window up to 200 times, 50 ms apart, about
    // ten seconds.
    std::thread look([&] {
        HWND window = nullptr;
        for (int i = 0; i < 200 && !(window = FindWindowW(maker::kAddDialogClass, nullptr)); ++i) Sleep(50);
        if (!window) return;
        Sleep(800);
        shot = e2e::Picture::OfClientArea(window).SavePng(gwtest::ArtefactPath(L"maker-add-list.png"));
        // Posted, so this thread does not wait while the dialog closes.
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_FALSE(dialog.Choose(owner.window)) << "cancelled, nothing is chosen";
    // Joined before `shot` is read, and because destroying a thread that is still joinable ends
    // the program.
    look.join();
    EXPECT_TRUE(shot);
    for (const wchar_t* family : {L"Weather and flows", L"Swimmers and fliers", L"Atmosphere", L"Text", L"Screen effects",
                                  L"3D objects", L"Sound"}) {
        EXPECT_NE(std::find(families.begin(), families.end(), family), families.end()) << gwpack::Utf8FromWide(family);
    }
}

}  // namespace
