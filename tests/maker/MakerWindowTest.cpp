// The built editor, driven as a user drives it (menu commands, text typed into the property
// panel, Enter, the standard Save dialog): a folder of three pictures opened from the command
// line, a rain added and changed and seen in the preview, undone and redone, a screen saver made
// with Ctrl+B, and that saver played in its test window.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "maker/MakerWindow.h"
#include "maker/PlainLabels.h"
#include "maker/PropertyPanel.h"
#include "tests/e2e/Picture.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/support/TestDevice.h"
#include "tests/support/WaitLimits.h"
#include "tools/FieldSlots.h"
#include "tools/JsonFields.h"

namespace {

namespace fs = std::filesystem;
using e2e::Picture;

fs::path TestFolder(const std::string& name) {
    const fs::path folder = fs::temp_directory_path() / L"gw_maker_window_tests" / std::wstring(name.begin(), name.end());
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    return folder;
}

// A 24-bit BMP of one colour with a darker band across its lower third (written by hand).
void WriteBmp(const fs::path& file, int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    const int stride = (width * 3 + 3) & ~3;
    const uint32_t imageSize = static_cast<uint32_t>(stride * height);
    std::vector<uint8_t> bytes(54 + imageSize, 0);
    auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<uint32_t>(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    bytes[26] = 1;
    bytes[28] = 24;
    put32(34, imageSize);
    for (int y = 0; y < height; ++y) {
        const bool band = y < height / 3;  // bottom-up rows: the lower third
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = &bytes[54 + static_cast<size_t>(y) * stride + x * 3];
            pixel[0] = band ? b / 2 : b;
            pixel[1] = band ? g / 2 : g;
            pixel[2] = band ? r / 2 : r;
        }
    }
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Waits, taking the window's messages meanwhile, until `done` or the limit.
bool WaitUntil(const std::function<bool()>& done, DWORD limitMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > limitMs) return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(100);
    }
    return true;
}

Picture OfWindow(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return Picture::OfScreenRect(rect);
}

struct Colour {
    double r = 0, g = 0, b = 0;
};

Colour MeanOf(const Picture& picture) {
    Colour mean;
    const double n = std::max(1, picture.Width() * picture.Height());
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const uint32_t p = picture.Pixel(x, y);
            mean.r += (p >> 16) & 0xFF;
            mean.g += (p >> 8) & 0xFF;
            mean.b += p & 0xFF;
        }
    }
    return {mean.r / n, mean.g / n, mean.b / n};
}

// Which of the three pictures fills most of it: 0 red, 1 green, 2 blue; -1 none (black, a fade).
int DominantPicture(const Picture& picture) {
    const Colour mean = MeanOf(picture);
    const double top = std::max({mean.r, mean.g, mean.b});
    if (top < 60) return -1;
    if (mean.r == top && mean.r > mean.g * 1.8 && mean.r > mean.b * 1.8) return 0;
    if (mean.g == top && mean.g > mean.r * 1.8 && mean.g > mean.b * 1.8) return 1;
    if (mean.b == top && mean.b > mean.r * 1.8 && mean.b > mean.g * 1.8) return 2;
    return -1;
}

// Pixels of the yellow rain over the red, green or blue pictures.
size_t YellowPixels(const Picture& picture) {
    size_t count = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const uint32_t p = picture.Pixel(x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (r > 150 && g > 150 && b < 110) ++count;
        }
    }
    return count;
}

HWND Child(HWND parent, int id) { return GetDlgItem(parent, id); }

// A control's text in another process (GetWindowText does not ask other processes' controls).
std::wstring ControlText(HWND control) {
    if (!control) return L"";
    wchar_t text[512] = {};
    SendMessageW(control, WM_GETTEXT, 511, reinterpret_cast<LPARAM>(text));
    return text;
}

// The first control of class `className` after the label that shows `label` in the panel.
HWND ControlAfterLabel(HWND panel, const std::wstring& label, const std::wstring& className) {
    for (HWND child = GetWindow(panel, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (e2e::WindowClassName(child) != L"Static" || e2e::WindowText(child) != label) continue;
        for (HWND next = GetWindow(child, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT)) {
            if (_wcsicmp(e2e::WindowClassName(next).c_str(), className.c_str()) == 0) return next;
        }
    }
    return nullptr;
}

// The label the panel shows a field of an item of `className` with (its plain words).
std::wstring Label(const wchar_t* className, const std::string& field) {
    maker::SceneModel model{fs::path(e2e::BuildFolder()) / L"common_res.dll"};
    std::vector<gwpack::FieldSlot> slots;
    std::unique_ptr<DS_ABObj_Constructor> object;
    SharedHandle<DS_2D_Light> layer;
    if (gwpack::PackableFamily<DS_2D_Light>::Classes().count(className)) {
        layer = model.MakeLayer(className);
        slots = gwpack::FieldSlotsOf<DS_2D_Light>(*layer);
    } else {
        object = model.MakeObject(className);
        slots = gwpack::FieldSlotsOf<DS_ABObj_Constructor>(*object);
    }
    for (const auto& slot : slots) {
        if (slot.name == field) return maker::FieldLabel(slot, gwpack::Utf8FromWide(className));
    }
    ADD_FAILURE() << "no field " << field;
    return L"";
}

// Types a value into a field's box of the panel and presses Enter, as a user does: the key
// comes through the editor's message loop (posted) or straight to the box (sent, so that the
// edit is made when this returns).
enum class Key { Posted, Sent };
bool TypeField(HWND panel, const std::wstring& field, const std::wstring& value, Key key = Key::Sent) {
    // The panel may still be making its rows for a new selection.
    HWND edit = nullptr;
    if (!WaitUntil([&] { return (edit = ControlAfterLabel(panel, field, L"Edit")) != nullptr; }, gwtest::ScaledLimitMs(10000))) {
        return false;
    }
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
    if (key == Key::Posted) {
        PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    } else {
        SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    }
    return true;
}

int AddCommandFor(const wchar_t* className) {
    int k = 0;
    for (const auto& [name, make] : gwpack::PackableFamily<DS_ABObj_Constructor>::Classes()) {
        if (name == className) return maker::kAddObjectBase + k;
        ++k;
    }
    return -1;
}

// The dialog of the program whose title is `title`, once it shows.
HWND DialogOf(const e2e::RunningProgram& program, const std::wstring& title) {
    return program.WaitForWindow([&](HWND window) { return e2e::WindowClassName(window) == L"#32770" && e2e::WindowText(window) == title; });
}

// The Save dialog answered with `file`: its file name box (explorer style or old style) filled
// and OK pressed.
bool AnswerSaveDialog(HWND dialog, const std::wstring& file) {
    HWND name = nullptr;
    for (int id : {1148 /* cmb13 */, 1152 /* edt1 */}) {
        if ((name = GetDlgItem(dialog, id)) != nullptr) break;
    }
    if (!name) return false;
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(file.c_str()));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    return true;
}

std::wstring MakerPath() { return e2e::BuildFolder() + L"\\GlimmerwickMaker.exe"; }

bool IsMakerWindow(HWND window) { return e2e::WindowClassName(window) == maker::kMainWindowClass; }

TEST(MakerWindow, AFolderOfPicturesBecomesAScreenSaverWithAnEditedRain) {
    const DWORD limit = gwtest::ScaledLimitMs(30000);
    const fs::path folder = TestFolder("folder");
    WriteBmp(folder / L"1_red.bmp", 320, 200, 210, 40, 40);
    WriteBmp(folder / L"2_green.bmp", 320, 200, 40, 210, 40);
    WriteBmp(folder / L"3_blue.bmp", 320, 200, 40, 40, 210);
    e2e::RunningProgram editor(MakerPath(), L"\"" + folder.wstring() + L"\"");
    ASSERT_TRUE(editor.started());
    HWND main = editor.WaitForWindow(IsMakerWindow);
    ASSERT_TRUE(main) << "no editor window";
    HWND preview = Child(main, maker::kPreviewId);
    HWND panel = Child(main, maker::kPanelId);
    ASSERT_TRUE(preview && panel);

    // The first slide's picture plays in the preview.
    ASSERT_TRUE(WaitUntil([&] { return DominantPicture(OfWindow(preview)) == 0; }, limit)) << "the red picture never showed";
    EXPECT_EQ(YellowPixels(OfWindow(preview)), 0u);
    HWND storyboard = Child(main, maker::kStoryboardId);
    EXPECT_EQ(SendMessageW(storyboard, LVM_GETITEMCOUNT, 0, 0), 3);

    // A rain, then many large yellow drops: seen in the preview.
    PostMessageW(main, WM_COMMAND, AddCommandFor(L"DS_RainConstructor"), 0);
    ASSERT_TRUE(WaitUntil([&] { return ControlAfterLabel(panel, Label(L"DS_RainConstructor", "Count"), L"Edit") != nullptr; }, limit)) << "no rain in the panel";
    const std::wstring title = e2e::WindowText(main);
    EXPECT_EQ(title.rfind(L"*", 0), 0u) << "modified marker: " << title;
    ASSERT_TRUE(TypeField(panel, Label(L"DS_RainConstructor", "Count"), L"400"));
    ASSERT_TRUE(TypeField(panel, Label(L"DS_RainConstructor", "SpriteSize"), L"48"));
    ASSERT_TRUE(TypeField(panel, Label(L"DS_RainConstructor", "Colour"), L"#FFFF00"));
    size_t yellow = 0;
    const bool rainShown = WaitUntil([&] { return (yellow = YellowPixels(OfWindow(preview))) > 300; }, limit);
    if (!rainShown) OfWindow(main).SavePng(gwtest::ArtefactPath(L"maker-window-no-rain.png"));
    ASSERT_TRUE(rainShown) << "the yellow rain did not show in the preview (" << yellow << " yellow pixels); the panel shows Count "
                           << std::string(ControlText(ControlAfterLabel(panel, Label(L"DS_RainConstructor", "Count"), L"Edit")).size(), '#') << " SpriteSize "
                           << std::string(ControlText(ControlAfterLabel(panel, Label(L"DS_RainConstructor", "SpriteSize"), L"Edit")).size(), '#') << " Colour "
                           << std::string(ControlText(ControlAfterLabel(panel, Label(L"DS_RainConstructor", "Colour"), L"Edit")).size(), '#') << "; title "
                           << std::string(e2e::WindowText(main).size(), '#');
    OfWindow(main).SavePng(gwtest::ArtefactPath(L"maker-window-rain-selected.png"));

    // A value out of range is refused; the field keeps its value.
    // Enter through the window's own message loop, as typed.
    ASSERT_TRUE(TypeField(panel, Label(L"DS_RainConstructor", "Count"), L"-5", Key::Posted));
    HWND status = Child(main, maker::kStatusId);
    EXPECT_TRUE(WaitUntil([&] { return ControlText(status).find(L"field Count: value -5 is out of range: expects an integer from 0 to 4294967295") != std::wstring::npos; }, limit))
        << "no refusal in the status bar";
    const bool kept = WaitUntil([&] { return ControlText(ControlAfterLabel(panel, Label(L"DS_RainConstructor", "Count"), L"Edit")) == L"400"; }, limit);
    if (!kept) OfWindow(main).SavePng(gwtest::ArtefactPath(L"maker-window-refused.png"));
    ASSERT_TRUE(kept) << "the refused count stays in its box";

    // Undone, the earlier pixels come back: no yellow; redone, the rain is yellow again.
    for (int i = 0; i < 3; ++i) PostMessageW(main, WM_COMMAND, maker::kUndo, 0);
    EXPECT_TRUE(WaitUntil([&] { return YellowPixels(OfWindow(preview)) < 50; }, limit)) << "undo left the yellow rain";
    EXPECT_TRUE(WaitUntil([&] { return DominantPicture(OfWindow(preview)) == 0; }, limit));
    for (int i = 0; i < 3; ++i) PostMessageW(main, WM_COMMAND, maker::kRedo, 0);
    EXPECT_TRUE(WaitUntil([&] { return YellowPixels(OfWindow(preview)) > 300; }, limit)) << "redo did not bring it back";

    // Ctrl+B: the standard Save dialog, answered with a file name.
    const fs::path saver = folder / L"Rainy.scr";
    SetForegroundWindow(main);
    PostMessageW(main, WM_COMMAND, maker::kMakeSaver, 0);
    HWND dialog = DialogOf(editor, L"Save As");
    ASSERT_TRUE(dialog) << "no Save dialog";
    ASSERT_TRUE(AnswerSaveDialog(dialog, saver.wstring()));
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(saver); }, limit)) << "no screen saver written";
    PostMessageW(main, WM_CLOSE, 0, 0);
    // The unsaved scene: the prompt, answered No.
    if (HWND ask = DialogOf(editor, maker::kProductName)) PostMessageW(ask, WM_COMMAND, IDNO, 0);
    EXPECT_TRUE(editor.WaitForExit());

    // The saver in its test window: the three pictures in turn, the first with the rain.
    e2e::RunningProgram test(saver.wstring(), L"/t");
    HWND window = test.WaitForWindow(e2e::IsSaverWindow);
    ASSERT_TRUE(window) << "no test window";
    std::vector<int> seen;
    size_t rainOverRed = 0;
    WaitUntil(
        [&] {
            RECT client{};
            GetClientRect(window, &client);
            MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
            const Picture shown = Picture::OfScreenRect(client);
            const int picture = DominantPicture(shown);
            if (picture == 0) rainOverRed = std::max(rainOverRed, YellowPixels(shown));
            if (picture >= 0 && (seen.empty() || seen.back() != picture)) seen.push_back(picture);
            return seen.size() >= 3;
        },
        gwtest::ScaledLimitMs(60000));
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[1], 1);
    EXPECT_EQ(seen[2], 2);
    EXPECT_GT(rainOverRed, 300u) << "the rain over the first picture";
}

// The whole window with a particle system selected, and with a screen effect selected, for
// looking at (build folder artefacts).
TEST(MakerWindow, ScreenshotsWithAParticleSystemAndAScreenEffectSelected) {
    const DWORD limit = gwtest::ScaledLimitMs(30000);
    e2e::RunningProgram editor(MakerPath(), L"\"" + fs::path(GW_SCENES_DIR).wstring() + L"\\gallery\\effects-waves.json\"");
    HWND main = editor.WaitForWindow(IsMakerWindow);
    ASSERT_TRUE(main);
    HWND panel = Child(main, maker::kPanelId);
    PostMessageW(main, WM_COMMAND, AddCommandFor(L"DS_FlowConstructor"), 0);
    ASSERT_TRUE(WaitUntil([&] { return ControlAfterLabel(panel, Label(L"DS_FlowConstructor", "Count"), L"Edit") != nullptr; }, limit));
    Sleep(1500);
    EXPECT_TRUE(OfWindow(main).SavePng(gwtest::ArtefactPath(L"maker-window-particle-system.png")));
    PostMessageW(main, WM_COMMAND, AddCommandFor(L"DS_WavesFX"), 0);
    ASSERT_TRUE(WaitUntil([&] { return ControlAfterLabel(panel, Label(L"DS_WavesFX", "Mask"), L"Edit") != nullptr; }, limit));
    Sleep(1500);
    EXPECT_TRUE(OfWindow(main).SavePng(gwtest::ArtefactPath(L"maker-window-screen-effect.png")));

    // "Test": the packed saver in its test window, ended with the editor.
    PostMessageW(main, WM_COMMAND, maker::kTestSaver, 0);
    EXPECT_TRUE(WaitUntil([] { return FindWindowW(L"D3DSaverWndClass", nullptr) != nullptr; }, limit)) << "no test window";
    PostMessageW(main, WM_CLOSE, 0, 0);
    if (HWND ask = DialogOf(editor, maker::kProductName)) PostMessageW(ask, WM_COMMAND, IDNO, 0);
    EXPECT_TRUE(editor.WaitForExit());
    EXPECT_TRUE(WaitUntil([] { return FindWindowW(L"D3DSaverWndClass", nullptr) == nullptr; }, limit)) << "the test window stayed";
}

}  // namespace

namespace {

// The text of a message box of another process (its static control with text).
std::wstring MessageText(HWND box) {
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (e2e::WindowClassName(child) == L"Static" && !ControlText(child).empty()) return ControlText(child);
    }
    return L"";
}

// A damaged description on the command line is reported and a new scene stays open; a scene
// with a missing picture opens with the picture marked, and making its screen saver names the
// slide and field and selects the item.
TEST(MakerWindow, BadInputIsReportedWithItsPlace) {
    const DWORD limit = gwtest::ScaledLimitMs(30000);
    const fs::path folder = TestFolder("bad");
    std::ofstream(folder / L"damaged.json") << "{\"Slides\": [{\"Layer\": {\"Class\": \"DS_2D_Light\"}, \"Display\": \"long\"}]}";
    {
        e2e::RunningProgram editor(MakerPath(), L"\"" + (folder / L"damaged.json").wstring() + L"\"");
        HWND box = DialogOf(editor, maker::kProductName);
        ASSERT_TRUE(box) << "no message about the damaged description";
        const std::wstring text = MessageText(box);
        EXPECT_NE(text.find(L"damaged.json: slide 1: field Display"), std::wstring::npos) << std::string(text.begin(), text.end());
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        HWND main = editor.WaitForWindow(IsMakerWindow);
        ASSERT_TRUE(main);
        EXPECT_EQ(e2e::WindowText(main), L"Untitled - Glimmerwick Maker");
        PostMessageW(main, WM_CLOSE, 0, 0);
        EXPECT_TRUE(editor.WaitForExit());
    }
    WriteBmp(folder / L"here.bmp", 64, 40, 200, 200, 200);
    std::ofstream(folder / L"missing.json")
        << "{\"Slides\": [{\"Name\": \"Here\", \"Layer\": {\"Class\": \"DS_2D_Light\", \"Picture\": \"here.bmp\"}},"
           " {\"Name\": \"Gone\", \"Layer\": {\"Class\": \"DS_2D_Light\", \"Picture\": \"gone.png\"}}]}";
    e2e::RunningProgram editor(MakerPath(), L"\"" + (folder / L"missing.json").wstring() + L"\"");
    HWND main = editor.WaitForWindow(IsMakerWindow);
    ASSERT_TRUE(main);
    HWND storyboard = Child(main, maker::kStoryboardId);
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(storyboard, LVM_GETITEMCOUNT, 0, 0) == 2; }, limit));
    PostMessageW(main, WM_COMMAND, maker::kMakeSaver, 0);
    HWND box = DialogOf(editor, maker::kProductName);
    ASSERT_TRUE(box) << "no message about the missing picture";
    const std::wstring text = MessageText(box);
    EXPECT_NE(text.find(L"missing.json: slide 2 (\"Gone\"): field Layer.Picture: file \"gone.png\" not found"), std::wstring::npos)
        << std::string(text.begin(), text.end());
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    // The missing picture's layer is the item shown in the panel.
    HWND panel = Child(main, maker::kPanelId);
    EXPECT_TRUE(WaitUntil([&] { return ControlText(ControlAfterLabel(panel, Label(L"DS_2D_Light", "Picture"), L"Edit")) == L"gone.png"; }, limit));
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(editor.WaitForExit());
}

}  // namespace
