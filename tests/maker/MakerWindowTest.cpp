// The built editor, driven as a user drives it (menu commands, text typed into the property
// panel, Enter, the standard Save dialog): a folder of three pictures opened from the command
// line, a rain added and changed and seen in the preview, undone and redone, a screen saver made
// with Ctrl+B, and that saver played in its test window.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "maker/MakerSettings.h"
#include "maker/MakerWindow.h"
#include "maker/PlainLabels.h"
#include "maker/PropertyPanel.h"
#include "app/SettingsStore.h"
#include "tests/e2e/Picture.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/e2e/StoredSettingOverride.h"
#include "tests/support/SoundCapture.h"
#include "tests/support/TestDevice.h"
#include "tests/support/WaitLimits.h"
#include "scene/SlideShow.h"
#include "tools/FieldSlots.h"
#include "tools/JsonFields.h"
#include "tools/PackError.h"
#include "tools/SceneDocument.h"
#include "tests/maker/MakerTestSupport.h"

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

// The first control of class `className` after the label that shows `label` in the panel. A
// section's field ("Top edge: At this edge") is shown under its section's heading by its own
// words: the heading first, then the row.
HWND ControlAfterLabel(HWND panel, const std::wstring& label, const std::wstring& className) {
    const size_t colon = label.rfind(L": ");
    HWND first = GetWindow(panel, GW_CHILD);
    std::wstring rowLabel = label;
    if (colon != std::wstring::npos) {
        const std::wstring heading = label.substr(0, colon);
        rowLabel = label.substr(colon + 2);
        while (first && !(e2e::WindowClassName(first) == L"Static" && e2e::WindowText(first) == heading)) first = GetWindow(first, GW_HWNDNEXT);
    }
    for (HWND child = first; child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (e2e::WindowClassName(child) != L"Static" || e2e::WindowText(child) != rowLabel) continue;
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
    makertest::WriteBmp(folder / L"1_red.bmp", 320, 200, 210, 40, 40, true);
    makertest::WriteBmp(folder / L"2_green.bmp", 320, 200, 40, 210, 40, true);
    makertest::WriteBmp(folder / L"3_blue.bmp", 320, 200, 40, 40, 210, true);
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
    makertest::WriteBmp(folder / L"here.bmp", 64, 40, 200, 200, 200, true);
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

namespace {

// Memory in another process, for the list view's messages that take a pointer (a test reads
// the editor's storyboard rows this way; no list view message carries its data across).
class RemoteBuffer {
public:
    RemoteBuffer(HWND window, size_t size) : size_(size) {
        DWORD id = 0;
        GetWindowThreadProcessId(window, &id);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
        if (process_) at_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
    ~RemoteBuffer() {
        if (at_) VirtualFreeEx(process_, at_, 0, MEM_RELEASE);
        if (process_) CloseHandle(process_);
    }
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;
    bool Usable() const { return at_ != nullptr; }
    void* At(size_t offset = 0) const { return static_cast<char*>(at_) + offset; }
    bool Write(const void* data, size_t size, size_t offset = 0) const {
        return offset + size <= size_ && WriteProcessMemory(process_, At(offset), data, size, nullptr);
    }
    bool Read(void* data, size_t size, size_t offset = 0) const {
        return offset + size <= size_ && ReadProcessMemory(process_, At(offset), data, size, nullptr);
    }

private:
    HANDLE process_ = nullptr;
    void* at_ = nullptr;
    size_t size_;
};

// The rows of the storyboard as shown, in order.
std::vector<std::wstring> StoryboardRows(HWND list) {
    std::vector<std::wstring> rows;
    RemoteBuffer remote(list, sizeof(LVITEMW) + 512 * sizeof(wchar_t));
    if (!remote.Usable()) return rows;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        LVITEMW item{};
        item.iSubItem = 0;
        item.cchTextMax = 511;
        item.pszText = static_cast<wchar_t*>(remote.At(sizeof(LVITEMW)));
        remote.Write(&item, sizeof item);
        SendMessageW(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(remote.At()));
        wchar_t text[512] = {};
        remote.Read(text, 511 * sizeof(wchar_t), sizeof(LVITEMW));
        rows.emplace_back(text);
    }
    return rows;
}

// The pictures of the slides in storyboard order: "rgb" for red, green, blue.
std::string SlideColours(HWND list) {
    std::string order;
    for (const std::wstring& row : StoryboardRows(list)) {
        order += row.find(L"red") != std::wstring::npos ? 'r' : row.find(L"green") != std::wstring::npos ? 'g'
               : row.find(L"blue") != std::wstring::npos ? 'b' : '?';
    }
    return order;
}

// A row of the storyboard on the screen.
RECT StoryboardRow(HWND list, int row) {
    RECT rect{LVIR_BOUNDS, 0, 0, 0};
    RemoteBuffer remote(list, sizeof rect);
    remote.Write(&rect, sizeof rect);
    SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(remote.At()));
    remote.Read(&rect, sizeof rect);
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The mouse as a user moves it: Wine takes the input as the desktop's and delivers it to the
// window under the pointer.
void MouseTo(POINT screen) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
    Sleep(30);
}

void MouseButton(bool down) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof input);
    Sleep(80);
}

// Presses the button at `from`, moves to `to` in steps and lets go there (after `beforeRelease`).
void DragMouse(POINT from, POINT to, const std::function<void()>& beforeRelease = {}) {
    MouseTo(from);
    MouseButton(true);
    for (int step = 1; step <= 12; ++step) {
        MouseTo(POINT{from.x + (to.x - from.x) * step / 12, from.y + (to.y - from.y) * step / 12});
    }
    Sleep(100);
    if (beforeRelease) beforeRelease();
    MouseButton(false);
}

POINT Middle(const RECT& rect) { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

struct OpenFolder {
    explicit OpenFolder(const std::string& name)
        : folder(TestFolder(name)),
          editor((makertest::WriteBmp(folder / L"1_red.bmp", 160, 100, 210, 40, 40, true), makertest::WriteBmp(folder / L"2_green.bmp", 160, 100, 40, 210, 40, true),
                  makertest::WriteBmp(folder / L"3_blue.bmp", 160, 100, 40, 40, 210, true), MakerPath()),
                 L"\"" + folder.wstring() + L"\"") {
        main = editor.WaitForWindow(IsMakerWindow);
        if (main) storyboard = Child(main, maker::kStoryboardId);
    }
    ~OpenFolder() {
        if (!main || !IsWindow(main)) return;
        PostMessageW(main, WM_CLOSE, 0, 0);
        if (HWND ask = DialogOf(editor, maker::kProductName)) PostMessageW(ask, WM_COMMAND, IDNO, 0);
        editor.WaitForExit();
    }
    fs::path folder;
    e2e::RunningProgram editor;
    HWND main = nullptr;
    HWND storyboard = nullptr;
};

// A slide dragged in the storyboard with the mouse lands in the gap it is dropped in, as one
// edit that undo takes back; dropped onto its own place it stays.
TEST(MakerWindow, SlidesAreReorderedByDraggingThem) {
    const DWORD limit = gwtest::ScaledLimitMs(30000);
    OpenFolder scene("drag");
    ASSERT_TRUE(scene.main && scene.storyboard);
    ASSERT_TRUE(WaitUntil([&] { return SlideColours(scene.storyboard) == "rgb"; }, limit)) << SlideColours(scene.storyboard);
    // The window is up and playing; a click on the first slide makes it the active window.
    ASSERT_TRUE(WaitUntil([&] { return DominantPicture(OfWindow(Child(scene.main, maker::kPreviewId))) == 0; }, limit));
    SetForegroundWindow(scene.main);
    MouseTo(Middle(StoryboardRow(scene.storyboard, 0)));
    MouseButton(true);
    MouseButton(false);
    Sleep(300);

    // The first slide dropped on the lower half of the last: after it.
    DragMouse(Middle(StoryboardRow(scene.storyboard, 0)),
              POINT{Middle(StoryboardRow(scene.storyboard, 2)).x, StoryboardRow(scene.storyboard, 2).bottom - 4},
              [&] { OfWindow(scene.main).SavePng(gwtest::ArtefactPath(L"maker-window-dragging-slide.png")); });
    const bool moved = WaitUntil([&] { return SlideColours(scene.storyboard) == "gbr"; }, limit);
    if (!moved) OfWindow(scene.main).SavePng(gwtest::ArtefactPath(L"maker-window-drag.png"));
    ASSERT_TRUE(moved) << "order after the drag: " << SlideColours(scene.storyboard);
    EXPECT_EQ(e2e::WindowText(scene.main).rfind(L"*", 0), 0u) << "no modified marker";

    // The last slide dropped on the upper half of the first: before it.
    DragMouse(Middle(StoryboardRow(scene.storyboard, 2)), POINT{Middle(StoryboardRow(scene.storyboard, 0)).x,
                                                                StoryboardRow(scene.storyboard, 0).top + 4});
    ASSERT_TRUE(WaitUntil([&] { return SlideColours(scene.storyboard) == "rgb"; }, limit)) << SlideColours(scene.storyboard);

    // Dropped in the gap on either side of itself, the slide stays where it is (no edit).
    const RECT middle = StoryboardRow(scene.storyboard, 1);
    DragMouse(POINT{Middle(middle).x, middle.top + 6}, POINT{Middle(middle).x, middle.bottom - 3});
    Sleep(500);
    EXPECT_EQ(SlideColours(scene.storyboard), "rgb");

    // Each drag was one edit.
    PostMessageW(scene.main, WM_COMMAND, maker::kUndo, 0);
    EXPECT_TRUE(WaitUntil([&] { return SlideColours(scene.storyboard) == "gbr"; }, limit)) << SlideColours(scene.storyboard);
    PostMessageW(scene.main, WM_COMMAND, maker::kUndo, 0);
    EXPECT_TRUE(WaitUntil([&] { return SlideColours(scene.storyboard) == "rgb"; }, limit)) << SlideColours(scene.storyboard);
}

// Every object (of `className`, or of any class when it is empty) that holds `key` with `value`,
// anywhere in a description.
size_t CountMembers(const gwpack::Json& json, const std::string& className, const std::string& key, const gwpack::Json& value) {
    size_t count = 0;
    if (json.is_object()) {
        if ((className.empty() || json.value("Class", std::string()) == className) && json.contains(key) && json[key] == value) ++count;
        for (const auto& item : json.items()) count += CountMembers(item.value(), className, key, value);
    } else if (json.is_array()) {
        for (const auto& item : json) count += CountMembers(item, className, key, value);
    }
    return count;
}

gwpack::Json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    try {
        return gwpack::Json::parse(in);
    } catch (const gwpack::Json::exception&) {
        return gwpack::Json();
    }
}

// A field with named values is a drop-down of them, in its own class's words and in a member
// section's; picking one stores its value, and undo takes it back.
TEST(MakerWindow, ChoicesArePickedFromADropDown) {
    const DWORD limit = gwtest::ScaledLimitMs(30000);
    OpenFolder scene("choices");
    ASSERT_TRUE(scene.main);
    HWND panel = Child(scene.main, maker::kPanelId);
    PostMessageW(scene.main, WM_COMMAND, AddCommandFor(L"DS_FlowConstructor"), 0);
    HWND turning = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (turning = ControlAfterLabel(panel, Label(L"DS_FlowConstructor", "Orientation"), L"ComboBox")) != nullptr; }, limit))
        << "no drop-down for the flow's turning";
    EXPECT_EQ(SendMessageW(turning, CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessageW(turning, CB_GETCURSEL, 0, 0), 0);
    // Sections: an edge's mode and the timeline's.
    HWND edge = ControlAfterLabel(panel, Label(L"DS_FlowConstructor", "EdgeTop.EdgeMode"), L"ComboBox");
    ASSERT_TRUE(edge) << "no drop-down for the top edge";
    EXPECT_EQ(SendMessageW(edge, CB_GETCOUNT, 0, 0), 3);
    HWND showing = ControlAfterLabel(panel, Label(L"DS_FlowConstructor", "Timeline.Mode"), L"ComboBox");
    ASSERT_TRUE(showing) << "no drop-down for the timeline's mode";
    EXPECT_EQ(SendMessageW(showing, CB_GETCOUNT, 0, 0), 3);
    // For looking at: the drop-down of the turning, opened.
    Sleep(1500);
    SendMessageW(turning, CB_SHOWDROPDOWN, TRUE, 0);
    Sleep(500);
    OfWindow(scene.main).SavePng(gwtest::ArtefactPath(L"maker-window-choices.png"));
    SendMessageW(turning, CB_SHOWDROPDOWN, FALSE, 0);

    // Picked as the drop-down tells its owner: "flip as they rise or fall" and "bounce back".
    auto pick = [&](HWND box, int item) {
        SendMessageW(box, CB_SETCURSEL, item, 0);
        SendMessageW(panel, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
    };
    pick(turning, 3);
    ASSERT_TRUE(WaitUntil([&] { return (edge = ControlAfterLabel(panel, Label(L"DS_FlowConstructor", "EdgeTop.EdgeMode"), L"ComboBox")) != nullptr; }, limit));
    pick(edge, 1);
    const fs::path saved = scene.folder / L"chosen.json";
    PostMessageW(scene.main, WM_COMMAND, maker::kSaveAs, 0);
    HWND dialog = DialogOf(scene.editor, L"Save As");
    ASSERT_TRUE(dialog) << "no Save dialog";
    ASSERT_TRUE(AnswerSaveDialog(dialog, saved.wstring()));
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(saved) && !ReadJson(saved).is_null(); }, limit)) << "not saved";
    const gwpack::Json description = ReadJson(saved);
    EXPECT_EQ(CountMembers(description, "DS_FlowConstructor", "Orientation", 3), 1u) << description.dump();
    EXPECT_EQ(CountMembers(description, "", "EdgeMode", 1), 1u) << description.dump();

    // Undo gives back the earlier choices, shown in the drop-downs.
    PostMessageW(scene.main, WM_COMMAND, maker::kUndo, 0);
    EXPECT_TRUE(WaitUntil([&] {
        HWND box = ControlAfterLabel(panel, Label(L"DS_FlowConstructor", "EdgeTop.EdgeMode"), L"ComboBox");
        return box && SendMessageW(box, CB_GETCURSEL, 0, 0) == 0;
    }, limit));
    PostMessageW(scene.main, WM_COMMAND, maker::kUndo, 0);
    EXPECT_TRUE(WaitUntil([&] {
        HWND box = ControlAfterLabel(panel, Label(L"DS_FlowConstructor", "Orientation"), L"ComboBox");
        return box && SendMessageW(box, CB_GETCURSEL, 0, 0) == 0;
    }, limit));
}

// Saved into another folder, the scene stays open with its history: a rain added from the menu
// (with its starter values) is undone and redone, and each description saved on the way packs
// with the scene's pictures found from the new folder.
TEST(MakerWindow, SavedAsIntoAnotherFolderItsEditsAreStillUndoneAndTheDescriptionPacks) {
    const DWORD limit = gwtest::ScaledLimitMs(30000);
    OpenFolder scene("save_as_elsewhere");
    ASSERT_TRUE(scene.main);
    HWND panel = Child(scene.main, maker::kPanelId);
    PostMessageW(scene.main, WM_COMMAND, AddCommandFor(L"DS_RainConstructor"), 0);
    ASSERT_TRUE(WaitUntil([&] { return ControlAfterLabel(panel, Label(L"DS_RainConstructor", "Orientation"), L"ComboBox") != nullptr; },
                          limit))
        << "no rain added";
    const fs::path elsewhere = scene.folder / L"elsewhere";
    fs::create_directories(elsewhere);
    const fs::path saved = elsewhere / L"moved.json";
    PostMessageW(scene.main, WM_COMMAND, maker::kSaveAs, 0);
    HWND dialog = DialogOf(scene.editor, L"Save As");
    ASSERT_TRUE(dialog) << "no Save dialog";
    ASSERT_TRUE(AnswerSaveDialog(dialog, saved.wstring()));
    const auto savedWith = [&](size_t rains) {
        return WaitUntil([&] {
            const gwpack::Json description = ReadJson(saved);
            return !description.is_null() && CountMembers(description, "DS_RainConstructor", "Count", 420) == rains;
        }, limit);
    };
    const auto packs = [&] {
        gwpack::DocumentPacking packing{.fileLabel = "moved.json", .sceneFolder = elsewhere,
                                        .commonModule = fs::path(e2e::BuildFolder()) / L"common_res.dll"};
        try {
            gwpack::PackDocument<DS_SlideShow_Light>(gwpack::ParseSceneFile(saved), packing);
        } catch (const gwpack::PackError& problem) {
            ADD_FAILURE() << problem.what();
        }
        size_t pictures = 0;
        for (const fs::path& file : packing.namedFiles) pictures += file.extension() == L".bmp" && fs::exists(file);
        EXPECT_EQ(pictures, 3u) << "the scene's three pictures are found from the new folder";
    };
    ASSERT_TRUE(savedWith(1)) << "not saved with the rain's starter values";
    packs();

    PostMessageW(scene.main, WM_COMMAND, maker::kUndo, 0);
    EXPECT_TRUE(WaitUntil([&] { return ControlAfterLabel(panel, Label(L"DS_RainConstructor", "Orientation"), L"ComboBox") == nullptr; },
                          limit))
        << "the rain is still there";
    PostMessageW(scene.main, WM_COMMAND, maker::kSave, 0);
    ASSERT_TRUE(savedWith(0)) << "the undone scene is not saved where it went";
    packs();
    PostMessageW(scene.main, WM_COMMAND, maker::kRedo, 0);
    PostMessageW(scene.main, WM_COMMAND, maker::kSave, 0);
    ASSERT_TRUE(savedWith(1)) << "the redone rain is not saved";
    packs();
}

// A part of the editor's status bar (the bar's window text is only its first part).
std::wstring StatusPart(HWND status, int part) {
    RemoteBuffer remote(status, 512 * sizeof(wchar_t));
    if (!remote.Usable()) return L"";
    const LRESULT length = SendMessageW(status, SB_GETTEXTLENGTHW, part, 0);
    if (LOWORD(length) >= 511) return L"";
    SendMessageW(status, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(remote.At()));
    wchar_t text[512] = {};
    remote.Read(text, static_cast<size_t>(LOWORD(length)) * sizeof(wchar_t));
    return text;
}

// What the sink heard over a second, after a settling margin (what the mixer has queued reaches
// the file later than it was decided).
gwtest::SoundCapture::Level HeardNow(const gwtest::SoundCapture& capture) {
    const uint64_t start = capture.WaitBeyond(capture.Size(), capture.ByteRate() * 3 / 4);
    const uint64_t end = capture.WaitBeyond(start, capture.ByteRate());
    return capture.LevelBetween(start, end);
}

// The preview plays the slide's sound while it plays, is silent while paused, and plays it again
// when it goes on.
TEST(MakerWindow, ThePreviewPlaysTheSlidesSoundAndIsSilentWhilePaused) {
    gwtest::SoundCapture capture;
    if (!capture.Configured()) GTEST_SKIP() << "no ALSA file sink (run through scripts/wine-env.sh)";
    const DWORD limit = gwtest::ScaledLimitMs(30000);
    e2e::RunningProgram editor(MakerPath(), L"\"" + (fs::path(GW_SCENES_DIR) / L"gallery" / L"sound.json").wstring() + L"\"");
    HWND main = editor.WaitForWindow(IsMakerWindow);
    ASSERT_TRUE(main);
    HWND status = Child(main, maker::kStatusId);
    ASSERT_TRUE(WaitUntil([&] { return StatusPart(status, 2).find(L"Playing") != std::wstring::npos; }, limit));
    ASSERT_TRUE(capture.WaitForHeader()) << "the sink wrote no WAV header";
    SCOPED_TRACE(capture.Describe());

    const gwtest::SoundCapture::Level playing = HeardNow(capture);
    PostMessageW(main, WM_COMMAND, maker::kPlayPause, 0);
    ASSERT_TRUE(WaitUntil([&] { return StatusPart(status, 2).find(L"Paused") != std::wstring::npos; }, limit));
    const gwtest::SoundCapture::Level paused = HeardNow(capture);
    // The slide started again while paused stays silent too.
    PostMessageW(main, WM_COMMAND, maker::kRestartSlide, 0);
    const gwtest::SoundCapture::Level restarted = HeardNow(capture);
    EXPECT_NE(StatusPart(status, 2).find(L"Paused"), std::wstring::npos);
    PostMessageW(main, WM_COMMAND, maker::kPlayPause, 0);
    ASSERT_TRUE(WaitUntil([&] { return StatusPart(status, 2).find(L"Playing") != std::wstring::npos; }, limit));
    const gwtest::SoundCapture::Level again = HeardNow(capture);
    std::printf("preview sound (rms): playing %.4f, paused peak %.6f, playing again %.4f\n", playing.rms, paused.peak, again.rms);
    EXPECT_GT(playing.rms, 0.005) << "the rain is heard while the preview plays";
    EXPECT_GE(paused.peak, 0.0) << "nothing could be read";
    EXPECT_LT(paused.peak, 0.002) << "the rain went on while paused";
    EXPECT_GE(restarted.peak, 0.0) << "nothing could be read";
    EXPECT_LT(restarted.peak, 0.002) << "the rain started with the slide, paused";
    EXPECT_GT(again.rms, 0.005) << "the rain is heard again after the pause";

    PostMessageW(main, WM_CLOSE, 0, 0);
    if (HWND ask = DialogOf(editor, maker::kProductName)) PostMessageW(ask, WM_COMMAND, IDNO, 0);
    EXPECT_TRUE(editor.WaitForExit());
}

// A DWORD of the editor's registry key, kept as it was and put back at the end of a test.
class KeptMakerValue {
public:
    explicit KeptMakerValue(const wchar_t* name) : name_(name) { old_ = Read(); }
    ~KeptMakerValue() {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, maker::kMakerKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
        if (old_) {
            RegSetValueExW(key, name_, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*old_), sizeof(DWORD));
        } else {
            RegDeleteValueW(key, name_);
        }
        RegCloseKey(key);
    }
    std::optional<DWORD> Read() const {
        DWORD value = 0, size = sizeof value, type = 0;
        if (RegGetValueW(HKEY_CURRENT_USER, maker::kMakerKey, name_, RRF_RT_REG_DWORD, &type, &value, &size) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        return value;
    }

private:
    const wchar_t* name_;
    std::optional<DWORD> old_;
};

RECT ScreenRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

int Width(const RECT& rect) { return rect.right - rect.left; }

// The borders between the storyboard, the panel and the preview, dragged with the mouse, change
// their widths; the widths are there again in the next session.
TEST(MakerWindow, PaneBordersAreDraggedAndRemembered) {
    KeptMakerValue storyboardWidth(L"StoryboardWidth");
    KeptMakerValue panelWidth(L"PanelWidth");
    int storyboardAfter = 0, panelAfter = 0;
    {
        OpenFolder scene("splitters");
        ASSERT_TRUE(scene.main);
        ShowWindow(scene.main, SW_RESTORE);
        HWND panel = Child(scene.main, maker::kPanelId);
        HWND preview = Child(scene.main, maker::kPreviewId);
        ASSERT_TRUE(WaitUntil([&] { return SlideColours(scene.storyboard) == "rgb"; }, gwtest::ScaledLimitMs(30000)));
        // Up and playing; a click on the panel's empty part makes it the active window.
        ASSERT_TRUE(WaitUntil([&] { return DominantPicture(OfWindow(preview)) == 0; }, gwtest::ScaledLimitMs(30000)));
        SetForegroundWindow(scene.main);
        MouseTo(POINT{(ScreenRect(panel).left + ScreenRect(panel).right) / 2, ScreenRect(panel).bottom - 20});
        MouseButton(true);
        MouseButton(false);
        Sleep(300);
        const RECT storyboardBefore = ScreenRect(scene.storyboard);
        const RECT panelBefore = ScreenRect(panel);
        const RECT previewBefore = ScreenRect(preview);
        ASSERT_GT(panelBefore.left, storyboardBefore.right) << "no border between the storyboard and the panel";

        // The storyboard's border 60 pixels to the left: the storyboard narrower, the panel as wide, further left.
        const int border = (storyboardBefore.right + panelBefore.left) / 2;
        const int y = (panelBefore.top + panelBefore.bottom) / 2;
        DragMouse(POINT{border, y}, POINT{border - 60, y});
        ASSERT_TRUE(WaitUntil([&] { return Width(ScreenRect(scene.storyboard)) <= Width(storyboardBefore) - 50; }, 3000))
            << "storyboard " << Width(storyboardBefore) << " -> " << Width(ScreenRect(scene.storyboard));
        EXPECT_NEAR(Width(ScreenRect(scene.storyboard)), Width(storyboardBefore) - 60, 2);
        EXPECT_EQ(Width(ScreenRect(panel)), Width(panelBefore));
        EXPECT_NEAR(ScreenRect(panel).left, panelBefore.left - 60, 2);

        // The panel's border 40 pixels to the right: the panel wider, the preview narrower.
        const RECT panelNow = ScreenRect(panel);
        const int panelBorder = (panelNow.right + ScreenRect(preview).left) / 2;
        DragMouse(POINT{panelBorder, y}, POINT{panelBorder + 40, y});
        ASSERT_TRUE(WaitUntil([&] { return Width(ScreenRect(panel)) >= Width(panelBefore) + 30; }, 3000))
            << "panel " << Width(panelBefore) << " -> " << Width(ScreenRect(panel));
        EXPECT_NEAR(Width(ScreenRect(panel)), Width(panelBefore) + 40, 2);
        EXPECT_NEAR(ScreenRect(preview).right, previewBefore.right, 2) << "the preview keeps its right edge";
        OfWindow(scene.main).SavePng(gwtest::ArtefactPath(L"maker-window-splitters.png"));
        storyboardAfter = Width(ScreenRect(scene.storyboard));
        panelAfter = Width(ScreenRect(panel));
    }
    // The list's and the panel's frames are inside the widths the layout gives them.
    ASSERT_TRUE(storyboardWidth.Read() && panelWidth.Read());
    EXPECT_EQ(static_cast<int>(*storyboardWidth.Read()), storyboardAfter);
    EXPECT_EQ(static_cast<int>(*panelWidth.Read()), panelAfter);

    OpenFolder again("splitters");
    ASSERT_TRUE(again.main);
    EXPECT_EQ(Width(ScreenRect(again.storyboard)), storyboardAfter);
    EXPECT_EQ(Width(ScreenRect(Child(again.main, maker::kPanelId))), panelAfter);
}

// A row of one of the editor's lists selected, as a click selects it.
void SelectRow(HWND list, int row) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    RemoteBuffer remote(list, sizeof item);
    remote.Write(&item, sizeof item);
    SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(remote.At()));
}

// A stored value that no choice names (a description may say any number) is listed as itself
// and kept until another is picked.
TEST(MakerWindow, AValueNoChoiceNamesIsShownAsItIs) {
    const DWORD limit = gwtest::ScaledLimitMs(30000);
    const fs::path folder = TestFolder("other-choice");
    makertest::WriteBmp(folder / L"here.bmp", 64, 40, 200, 200, 200, true);
    std::ofstream(folder / L"odd.json") << "{\"Slides\": [{\"Name\": \"Odd\", \"Layer\": {\"Class\": \"DS_2D_Light\", \"Picture\": \"here.bmp\"},"
                                           " \"Visuals\": [{\"Class\": \"DS_FlowConstructor\", \"Orientation\": 7}]}]}";
    e2e::RunningProgram editor(MakerPath(), L"\"" + (folder / L"odd.json").wstring() + L"\"");
    HWND main = editor.WaitForWindow(IsMakerWindow);
    ASSERT_TRUE(main);
    HWND items = Child(main, maker::kItemsId);
    HWND panel = Child(main, maker::kPanelId);
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(items, LVM_GETITEMCOUNT, 0, 0) == 3; }, limit));
    SelectRow(items, 2);  // slide, layer, the flow
    HWND turning = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (turning = ControlAfterLabel(panel, Label(L"DS_FlowConstructor", "Orientation"), L"ComboBox")) != nullptr; }, limit));
    EXPECT_EQ(SendMessageW(turning, CB_GETCOUNT, 0, 0), 5) << "the four choices and the stored value";
    EXPECT_EQ(SendMessageW(turning, CB_GETCURSEL, 0, 0), 4);
    EXPECT_EQ(SendMessageW(turning, CB_GETITEMDATA, 4, 0), 7);

    // Another picked: the odd value's entry goes; undone, it comes back.
    SendMessageW(turning, CB_SETCURSEL, 1, 0);
    SendMessageW(panel, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(turning), CBN_SELCHANGE), reinterpret_cast<LPARAM>(turning));
    EXPECT_TRUE(WaitUntil([&] {
        HWND box = ControlAfterLabel(panel, Label(L"DS_FlowConstructor", "Orientation"), L"ComboBox");
        return box && SendMessageW(box, CB_GETCOUNT, 0, 0) == 4 && SendMessageW(box, CB_GETCURSEL, 0, 0) == 1;
    }, limit));
    PostMessageW(main, WM_COMMAND, maker::kUndo, 0);
    EXPECT_TRUE(WaitUntil([&] {
        HWND box = ControlAfterLabel(panel, Label(L"DS_FlowConstructor", "Orientation"), L"ComboBox");
        return box && SendMessageW(box, CB_GETCOUNT, 0, 0) == 5 && SendMessageW(box, CB_GETITEMDATA, SendMessageW(box, CB_GETCURSEL, 0, 0), 0) == 7;
    }, limit));
    PostMessageW(main, WM_CLOSE, 0, 0);
    if (HWND ask = DialogOf(editor, maker::kProductName)) PostMessageW(ask, WM_COMMAND, IDNO, 0);
    EXPECT_TRUE(editor.WaitForExit());
}

}  // namespace

namespace {

// --- points and rectangles dragged on the preview, with the real mouse and keys ---------------

// A picture file of one colour.
void WriteFlatPng(const fs::path& file, int width, int height, COLORREF colour) {
    const Picture flat = Picture::Painted(width, height, [&](HDC dc) {
        HBRUSH brush = CreateSolidBrush(colour);
        const RECT all{0, 0, width, height};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    });
    ASSERT_TRUE(flat.SavePng(file.wstring()));
}

// Input as the user gives it: through the system's input queue to whatever window is under the
// pointer (or holds the mouse), and keys to the window with the focus.
void MouseAt(POINT screen, DWORD buttons = 0) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input{};
    input.type = INPUT_MOUSE;
    // The middle of the pixel, in the 0..65535 units of absolute moves.
    input.mi.dx = static_cast<LONG>((screen.x + 0.5) * 65536.0 / width);
    input.mi.dy = static_cast<LONG>((screen.y + 0.5) * 65536.0 / height);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
    SendInput(1, &input, sizeof input);
    Sleep(60);
}

void Keys(std::initializer_list<WORD> held, WORD key) {
    std::vector<INPUT> inputs;
    auto add = [&](WORD vk, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    for (WORD vk : held) add(vk, false);
    add(key, false);
    add(key, true);
    for (WORD vk : held) add(vk, true);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    Sleep(100);
}

// The numbers in the boxes of a field of the panel (one for a number, three for a vector).
std::vector<double> PanelNumbers(HWND panel, const std::wstring& label, size_t count) {
    std::vector<double> numbers;
    HWND edit = ControlAfterLabel(panel, label, L"Edit");
    for (; edit && numbers.size() < count; edit = GetWindow(edit, GW_HWNDNEXT)) {
        if (_wcsicmp(e2e::WindowClassName(edit).c_str(), L"Edit") != 0) continue;
        numbers.push_back(_wtof(ControlText(edit).c_str()));
    }
    return numbers;
}

bool Near(const std::vector<double>& got, const std::vector<double>& want, double tolerance) {
    if (got.size() < want.size()) return false;
    for (size_t i = 0; i < want.size(); ++i) {
        if (std::fabs(got[i] - want[i]) > tolerance) return false;
    }
    return true;
}

std::string Shown(const std::vector<double>& numbers) {
    std::string text;
    for (double n : numbers) text += std::to_string(n) + " ";
    return text;
}

bool IsLine(uint32_t p) { return e2e::Red(p) > 225 && e2e::Green(p) > 225 && e2e::Blue(p) > 225; }
bool IsHalo(uint32_t p) { return e2e::Red(p) < 40 && e2e::Green(p) < 40 && e2e::Blue(p) < 40; }

// A handle's outline (white over a black halo) passes within a few pixels of (x, y).
bool OutlineNear(const Picture& shown, int x, int y) {
    const RECT around{x - 3, y - 3, x + 4, y + 4};
    return e2e::CountWhere(shown, around, IsLine) > 0 && e2e::CountWhere(shown, around, IsHalo) > 0;
}

// Where the picture lies in the pane, found from its pixels (it is one colour; bars are black).
struct Placement {
    double left = 0, top = 0, scale = 0;
    POINT Client(double x, double y) const {
        return POINT{static_cast<LONG>(std::lround(left + x * scale)), static_cast<LONG>(std::lround(top + y * scale))};
    }
};

std::optional<Placement> PictureIn(const Picture& shown, COLORREF colour, int pictureWidth, int pictureHeight) {
    const auto bounds = e2e::BoundsWhere(shown, [&](uint32_t p) {
        return std::abs(e2e::Red(p) - GetRValue(colour)) < 12 && std::abs(e2e::Green(p) - GetGValue(colour)) < 12 &&
               std::abs(e2e::Blue(p) - GetBValue(colour)) < 12;
    });
    if (!bounds) return std::nullopt;
    const double scale = static_cast<double>(bounds->bottom - bounds->top) / pictureHeight;
    // The whole picture, at its own proportions.
    if (std::fabs((bounds->right - bounds->left) - pictureWidth * scale) > 3) return std::nullopt;
    return Placement{static_cast<double>(bounds->left), static_cast<double>(bounds->top), scale};
}

POINT OnScreen(HWND window, POINT client) {
    ClientToScreen(window, &client);
    return client;
}

// A scene of two tall pictures, a light one with a caption and a dark one with an electric spark,
// fitted into the wide preview with bars left and right. The caption's text box is sized by its
// corner and moved with the real mouse, live in the preview; the release is one edit that Ctrl+Z
// takes back and Ctrl+Y makes again; Esc gives a drag up. The spark's start point is dragged with
// Shift along one axis.
TEST(MakerWindow, PointsAndRectanglesAreDraggedOnTheLetterboxedPreview) {
    const DWORD limit = gwtest::ScaledLimitMs(30000);
    const fs::path folder = TestFolder("drag");
    constexpr COLORREF kLight = RGB(224, 214, 188), kDark = RGB(22, 26, 44);
    WriteFlatPng(folder / L"light.png", 320, 480, kLight);
    WriteFlatPng(folder / L"dark.png", 320, 480, kDark);
    std::ofstream(folder / L"drag.json") << R"({"Slides": [
        {"Name": "Light", "Layer": {"Class": "DS_2D_Light", "Picture": "light.png"},
         "Visuals": [{"Class": "DS_StaticTextConstructor", "Text": "Hello", "Position": [160, 240, 0], "BoxWidth": 200, "BoxHeight": 80}]},
        {"Name": "Dark", "Layer": {"Class": "DS_2D_Light", "Picture": "dark.png"},
         "Visuals": [{"Class": "DS_DischargeFXConstructor", "Start": [60, 100, 0], "End": [260, 380, 0]}]}]})";
    e2e::StoredSettingOverride fitted(gwsettings::kPicturePositionName, gwsettings::kFit);
    ASSERT_TRUE(fitted.ok());
    e2e::RunningProgram editor(MakerPath(), L"\"" + (folder / L"drag.json").wstring() + L"\"");
    HWND main = editor.WaitForWindow(IsMakerWindow);
    ASSERT_TRUE(main);
    SetForegroundWindow(main);
    HWND preview = Child(main, maker::kPreviewId);
    HWND panel = Child(main, maker::kPanelId);
    HWND items = Child(main, maker::kItemsId);
    const std::wstring position = Label(L"DS_StaticTextConstructor", "Position");
    const std::wstring boxWidth = Label(L"DS_StaticTextConstructor", "BoxWidth");
    const std::wstring boxHeight = Label(L"DS_StaticTextConstructor", "BoxHeight");
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(items, LVM_GETITEMCOUNT, 0, 0) == 3; }, limit));
    SelectRow(items, 2);  // slide, layer, the caption
    ASSERT_TRUE(WaitUntil([&] { return ControlAfterLabel(panel, boxWidth, L"Edit") != nullptr; }, limit));

    // The picture fitted into the pane, with bars beside it, and the box's outline over it.
    std::optional<Placement> light;
    ASSERT_TRUE(WaitUntil([&] { return (light = PictureIn(Picture::OfClientArea(preview), kLight, 320, 480)).has_value(); }, limit))
        << "the light picture was not fitted into the pane";
    RECT pane{};
    GetClientRect(preview, &pane);
    EXPECT_GT(light->left, 20) << "bars beside the picture";
    EXPECT_NEAR(light->left * 2 + 320 * light->scale, pane.right, 3) << "the picture in the middle";
    auto boxShownAt = [&](double left, double top, double right, double bottom) {
        const Picture shown = Picture::OfClientArea(preview);
        const POINT a = light->Client(left + (right - left) / 4, top), b = light->Client(right, top + (bottom - top) / 4);
        const POINT c = light->Client(left + (right - left) / 4, bottom), d = light->Client(left, top + (bottom - top) / 4);
        return OutlineNear(shown, a.x, a.y) && OutlineNear(shown, b.x, b.y) && OutlineNear(shown, c.x, c.y) && OutlineNear(shown, d.x, d.y);
    };
    const bool boxShown = WaitUntil([&] { return boxShownAt(60, 200, 260, 280); }, limit);
    Picture::OfClientArea(preview).SavePng(gwtest::ArtefactPath(L"maker-handles-text-box.png"));
    ASSERT_TRUE(boxShown) << "no outline of the text box (60, 200)-(260, 280) over the picture";

    // The bottom-right corner dragged by the real mouse: the preview follows before the release.
    const POINT corner = light->Client(260, 280), dropped = light->Client(290, 300);
    MouseAt(OnScreen(preview, corner));
    MouseAt(OnScreen(preview, corner), MOUSEEVENTF_LEFTDOWN);
    MouseAt(OnScreen(preview, light->Client(275, 290)));
    MouseAt(OnScreen(preview, dropped));
    EXPECT_TRUE(WaitUntil([&] { return boxShownAt(60, 200, 290, 300); }, limit)) << "the preview did not follow the drag";
    EXPECT_TRUE(Near(PanelNumbers(panel, boxWidth, 1), {200}, 0.1)) << "the panel changed before the release";
    MouseAt(OnScreen(preview, dropped), MOUSEEVENTF_LEFTUP);
    // Where the mouse let go, in picture pixels (the pane's pixels are not the picture's).
    const double right = (dropped.x - light->left) / light->scale, bottom = (dropped.y - light->top) / light->scale;
    const double tolerance = 1.0 + 1.0 / light->scale;
    const bool committed = WaitUntil([&] { return Near(PanelNumbers(panel, boxWidth, 1), {right - 60}, tolerance); }, limit);
    ASSERT_TRUE(committed) << "box width after the drag: " << Shown(PanelNumbers(panel, boxWidth, 1)) << "wanted " << right - 60;
    EXPECT_TRUE(Near(PanelNumbers(panel, boxHeight, 1), {bottom - 200}, tolerance));
    EXPECT_TRUE(Near(PanelNumbers(panel, position, 3), {(60 + right) / 2, (200 + bottom) / 2, 0}, tolerance))
        << Shown(PanelNumbers(panel, position, 3));
    EXPECT_EQ(e2e::WindowText(main).rfind(L"*", 0), 0u) << "modified marker";
    const std::vector<double> draggedWidth = PanelNumbers(panel, boxWidth, 1), draggedPosition = PanelNumbers(panel, position, 3);

    // The whole drag is one edit: Ctrl+Z gives back every value, Ctrl+Y the dragged ones.
    Keys({VK_CONTROL}, 'Z');
    EXPECT_TRUE(WaitUntil([&] { return Near(PanelNumbers(panel, boxWidth, 1), {200}, 0.01) && Near(PanelNumbers(panel, boxHeight, 1), {80}, 0.01) &&
                                       Near(PanelNumbers(panel, position, 3), {160, 240, 0}, 0.01); }, limit))
        << "Ctrl+Z: " << Shown(PanelNumbers(panel, boxWidth, 1)) << Shown(PanelNumbers(panel, position, 3));
    EXPECT_TRUE(WaitUntil([&] { return boxShownAt(60, 200, 260, 280); }, limit)) << "the handles did not go back";
    Keys({VK_CONTROL}, 'Y');
    EXPECT_TRUE(WaitUntil([&] { return Near(PanelNumbers(panel, boxWidth, 1), draggedWidth, 0.01) &&
                                       Near(PanelNumbers(panel, position, 3), draggedPosition, 0.01); }, limit))
        << "Ctrl+Y: " << Shown(PanelNumbers(panel, boxWidth, 1));

    // The box taken by its middle and moved, then Esc: nothing changes.
    const POINT middle = light->Client((60 + right) / 2, (200 + bottom) / 2);
    MouseAt(OnScreen(preview, middle));
    MouseAt(OnScreen(preview, middle), MOUSEEVENTF_LEFTDOWN);
    MouseAt(OnScreen(preview, POINT{middle.x, middle.y + 20}));
    MouseAt(OnScreen(preview, POINT{middle.x, middle.y + 40}));
    const double shift = 40 / light->scale;
    EXPECT_TRUE(WaitUntil([&] { return boxShownAt(60, 200 + shift, right, bottom + shift); }, limit)) << "the moved box did not show";
    Keys({}, VK_ESCAPE);
    MouseAt(OnScreen(preview, POINT{middle.x, middle.y + 40}), MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(WaitUntil([&] { return boxShownAt(60, 200, right, bottom); }, limit)) << "Esc left the box moved";
    Sleep(500);
    EXPECT_TRUE(Near(PanelNumbers(panel, position, 3), draggedPosition, 0.01)) << "Esc changed the position";
    Keys({VK_CONTROL}, 'Z');
    EXPECT_TRUE(WaitUntil([&] { return Near(PanelNumbers(panel, boxWidth, 1), {200}, 0.01); }, limit))
        << "the cancelled drag made an edit of its own";

    // The second slide, dark, and its spark: two points, each labelled.
    SelectRow(Child(main, maker::kStoryboardId), 1);
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(items, LVM_GETITEMCOUNT, 0, 0) == 3; }, limit));
    SelectRow(items, 2);
    const std::wstring start = Label(L"DS_DischargeFXConstructor", "Start");
    ASSERT_TRUE(WaitUntil([&] { return ControlAfterLabel(panel, start, L"Edit") != nullptr; }, limit));
    std::optional<Placement> dark;
    ASSERT_TRUE(WaitUntil([&] { return (dark = PictureIn(Picture::OfClientArea(preview), kDark, 320, 480)).has_value(); }, limit));
    auto pointShownAt = [&](double x, double y) {
        const POINT at = dark->Client(x, y);
        // The ring around the point: its left and right sides.
        const Picture shown = Picture::OfClientArea(preview);
        return OutlineNear(shown, at.x - 6, at.y) && OutlineNear(shown, at.x + 6, at.y);
    };
    const bool pointsShown = WaitUntil([&] { return pointShownAt(60, 100) && pointShownAt(260, 380); }, limit);
    Picture::OfClientArea(preview).SavePng(gwtest::ArtefactPath(L"maker-handles-two-points.png"));
    ASSERT_TRUE(pointsShown) << "no marks on the start and end points";
    // Shift with the mouse's own flags: under Wine's X11 driver a Shift given as input is
    // undone at once by the X server's keyboard state, where nothing holds it.
    const POINT from = dark->Client(60, 100), to = dark->Client(140, 112);
    auto mouse = [&](UINT message, WPARAM keys, POINT at) { PostMessageW(preview, message, keys, MAKELPARAM(at.x, at.y)); Sleep(60); };
    mouse(WM_MOUSEMOVE, 0, from);
    mouse(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, from);
    mouse(WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, dark->Client(100, 106));
    mouse(WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, to);
    mouse(WM_LBUTTONUP, MK_SHIFT, to);
    const double startX = 60 + (to.x - from.x) / dark->scale;
    EXPECT_TRUE(WaitUntil([&] { return Near(PanelNumbers(panel, start, 3), {startX, 100, 0}, 1.0 + 1.0 / dark->scale); }, limit))
        << "Shift keeps the start point's height: " << Shown(PanelNumbers(panel, start, 3));
    Sleep(500);
    Picture::OfClientArea(preview).SavePng(gwtest::ArtefactPath(L"maker-handles-two-points-dragged.png"));
    PostMessageW(main, WM_CLOSE, 0, 0);
    if (HWND ask = DialogOf(editor, maker::kProductName)) PostMessageW(ask, WM_COMMAND, IDNO, 0);
    EXPECT_TRUE(editor.WaitForExit());
}

// A flow's built-in picture (a resource of common_res.dll, as "Common 202") shows its thumbnail
// in the panel, as a picture file does.
TEST(MakerWindow, ABuiltInPictureShowsItsThumbnail) {
    const DWORD limit = gwtest::ScaledLimitMs(30000);
    const fs::path folder = TestFolder("built-in-picture");
    makertest::WriteBmp(folder / L"here.bmp", 64, 40, 200, 200, 200, true);
    std::ofstream(folder / L"snow.json") << "{\"Slides\": [{\"Name\": \"Snow\", \"Layer\": {\"Class\": \"DS_2D_Light\", \"Picture\": \"here.bmp\"},"
                                            " \"Visuals\": [{\"Class\": \"DS_FlowConstructor\", \"Picture\": {\"Common\": 202}}]}]}";
    e2e::RunningProgram editor(MakerPath(), L"\"" + (folder / L"snow.json").wstring() + L"\"");
    HWND main = editor.WaitForWindow(IsMakerWindow);
    ASSERT_TRUE(main);
    HWND items = Child(main, maker::kItemsId);
    HWND panel = Child(main, maker::kPanelId);
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(items, LVM_GETITEMCOUNT, 0, 0) == 3; }, limit));
    const std::wstring label = Label(L"DS_FlowConstructor", "Picture");
    auto thumbnail = [&] {
        HWND picture = ControlAfterLabel(panel, label, L"Static");
        return picture ? SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0) : 0;
    };
    // The layer's picture file has one; then the flow's built-in one.
    SelectRow(items, 1);
    EXPECT_TRUE(WaitUntil([&] { return ControlText(ControlAfterLabel(panel, label, L"Edit")) == L"here.bmp" && thumbnail() != 0; }, limit));
    SelectRow(items, 2);
    EXPECT_TRUE(WaitUntil([&] { return ControlText(ControlAfterLabel(panel, label, L"Edit")) == L"Common 202"; }, limit));
    EXPECT_TRUE(WaitUntil([&] { return thumbnail() != 0; }, limit)) << "no thumbnail for Common 202";
    // As the window shows it, scrolled into view: the glow and the grey behind it, not the
    // panel's white (the glow is white, its shape all in its transparency).
    HWND picture = ControlAfterLabel(panel, label, L"Static");
    RECT shown{}, visible{};
    for (int line = 0; line < 200; ++line) {
        GetWindowRect(picture, &shown);
        GetWindowRect(panel, &visible);
        if (shown.top >= visible.top && shown.bottom <= visible.bottom) break;
        SendMessageW(panel, WM_VSCROLL, shown.top < visible.top ? SB_LINEUP : SB_LINEDOWN, 0);
    }
    WaitUntil([] { return false; }, 800);
    const Picture seen = OfWindow(picture);
    size_t dark = 0, bright = 0;
    for (int y = 0; y < seen.Height(); ++y) {
        for (int x = 0; x < seen.Width(); ++x) {
            const uint32_t p = seen.Pixel(x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            dark += r < 0x80 && g < 0x80 && b < 0x80;
            bright += r > 0xC0 && g > 0xC0 && b > 0xC0;
        }
    }
    EXPECT_GT(dark, static_cast<size_t>(seen.Width() * seen.Height() / 4)) << "the thumbnail is not seen";
    EXPECT_GT(bright, 4u) << "the glow is not seen";
    seen.SavePng(gwtest::ArtefactPath(L"maker-window-built-in-thumbnail.png"));
    PostMessageW(main, WM_CLOSE, 0, 0);
    if (HWND ask = DialogOf(editor, maker::kProductName)) PostMessageW(ask, WM_COMMAND, IDNO, 0);
    EXPECT_TRUE(editor.WaitForExit());
}

// The pictures the preview shows of the pure red and green pictures.
size_t PixelsOf(const Picture& picture, bool red) {
    size_t count = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const uint32_t p = picture.Pixel(x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            count += red ? (r > 180 && g < 80 && b < 80) : (g > 180 && r < 80 && b < 80);
        }
    }
    return count;
}

// The button of a row whose text is `text`.
HWND RowButton(HWND panel, const std::wstring& label, const std::wstring& text) {
    for (HWND child = ControlAfterLabel(panel, label, L"Button"); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (e2e::WindowClassName(child) == L"Button" && e2e::WindowText(child) == text) return child;
    }
    return nullptr;
}

// A generator's list of pictures edited as a user does: two pictures added at once with Add...,
// moved to the top, removed, each step undone and redone; the preview draws the list's first
// picture. A 0/1 field is a check box, clicked and undone.
TEST(MakerWindow, AGeneratorsPicturesAreAddedMovedAndRemoved) {
    const DWORD limit = gwtest::ScaledLimitMs(30000);
    const fs::path folder = TestFolder("picture-list");
    makertest::WriteBmp(folder / L"here.bmp", 1024, 768, 30, 30, 30, true);
    makertest::WriteBmp(folder / L"red.bmp", 32, 32, 255, 0, 0, true);
    makertest::WriteBmp(folder / L"green.bmp", 32, 32, 0, 255, 0, true);
    std::ofstream(folder / L"list.json")
        << "{\"Slides\": [{\"Name\": \"List\", \"Layer\": {\"Class\": \"DS_2D_Light\", \"Picture\": \"here.bmp\"},"
           " \"Visuals\": [{\"Class\": \"DS_SingleRectGN\", \"Pictures\": [{\"Common\": 230}], \"Colour\": \"#FFFFFF\","
           " \"Quad\": [[312, 568, 0], [312, 200, 0], [712, 568, 0], [712, 200, 0]]}]}]}";
    e2e::RunningProgram editor(MakerPath(), L"\"" + (folder / L"list.json").wstring() + L"\"");
    HWND main = editor.WaitForWindow(IsMakerWindow);
    ASSERT_TRUE(main);
    HWND items = Child(main, maker::kItemsId);
    HWND panel = Child(main, maker::kPanelId);
    HWND preview = Child(main, maker::kPreviewId);
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(items, LVM_GETITEMCOUNT, 0, 0) == 3; }, limit));
    SelectRow(items, 2);
    const std::wstring label = Label(L"DS_SingleRectGN", "Pictures");
    HWND list = nullptr;
    auto entries = [&] {
        list = ControlAfterLabel(panel, label, WC_LISTVIEWW);
        return list ? StoryboardRows(list) : std::vector<std::wstring>{};
    };
    using Entries = std::vector<std::wstring>;
    ASSERT_TRUE(WaitUntil([&] { return entries() == Entries{L"Common 230"}; }, limit)) << "no list of pictures";
    auto redShown = [&] { return PixelsOf(OfWindow(preview), true) > 500 && PixelsOf(OfWindow(preview), false) < 50; };
    auto greenShown = [&] { return PixelsOf(OfWindow(preview), false) > 500 && PixelsOf(OfWindow(preview), true) < 50; };
    EXPECT_LT(PixelsOf(OfWindow(preview), true) + PixelsOf(OfWindow(preview), false), 100u);
    auto click = [&](const std::wstring& text) {
        HWND button = RowButton(panel, label, text);
        ASSERT_TRUE(button) << gwpack::Utf8FromWide(text);
        PostMessageW(button, BM_CLICK, 0, 0);
    };

    // Two at once, from the scene's folder: after the built-in one, the first of them selected.
    click(L"Add...");
    HWND open = DialogOf(editor, L"Open");
    ASSERT_TRUE(open) << "no file chooser";
    ASSERT_TRUE(AnswerSaveDialog(open, L"\"red.bmp\" \"green.bmp\""));
    ASSERT_TRUE(WaitUntil([&] { return entries() == Entries{L"Common 230", L"red.bmp", L"green.bmp"}; }, limit))
        << "added: " << entries().size();
    click(L"Move up");
    EXPECT_TRUE(WaitUntil([&] { return entries() == Entries{L"red.bmp", L"Common 230", L"green.bmp"}; }, limit));
    const bool redDrawn = WaitUntil(redShown, limit);
    EXPECT_TRUE(redDrawn) << "the red picture is not drawn";
    RedrawWindow(main, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    WaitUntil([] { return false; }, 800);
    OfWindow(main).SavePng(gwtest::ArtefactPath(L"maker-window-picture-list.png"));
    SelectRow(list, 2);
    click(L"Move up");
    ASSERT_TRUE(WaitUntil([&] { return entries() == Entries{L"red.bmp", L"green.bmp", L"Common 230"}; }, limit));
    click(L"Move up");
    EXPECT_TRUE(WaitUntil([&] { return entries() == Entries{L"green.bmp", L"red.bmp", L"Common 230"}; }, limit));
    EXPECT_TRUE(WaitUntil(greenShown, limit)) << "the green picture is not drawn";
    click(L"Remove");
    EXPECT_TRUE(WaitUntil([&] { return entries() == Entries{L"red.bmp", L"Common 230"}; }, limit));
    EXPECT_TRUE(WaitUntil(redShown, limit));
    PostMessageW(main, WM_COMMAND, maker::kUndo, 0);
    EXPECT_TRUE(WaitUntil([&] { return entries() == Entries{L"green.bmp", L"red.bmp", L"Common 230"}; }, limit));
    EXPECT_TRUE(WaitUntil(greenShown, limit));
    PostMessageW(main, WM_COMMAND, maker::kRedo, 0);
    EXPECT_TRUE(WaitUntil([&] { return entries() == Entries{L"red.bmp", L"Common 230"}; }, limit));
    EXPECT_TRUE(WaitUntil(redShown, limit));

    // A switch: clicked on, saved as 1, undone.
    const std::wstring mirrorLabel = Label(L"DS_SingleRectGN", "FlipHorizontal");
    auto mirror = [&] { return ControlAfterLabel(panel, mirrorLabel, L"Button"); };
    ASSERT_TRUE(mirror());
    EXPECT_EQ(SendMessageW(mirror(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    PostMessageW(mirror(), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return mirror() && SendMessageW(mirror(), BM_GETCHECK, 0, 0) == BST_CHECKED; }, limit));
    const fs::path saved = folder / L"edited.json";
    PostMessageW(main, WM_COMMAND, maker::kSaveAs, 0);
    HWND dialog = DialogOf(editor, L"Save As");
    ASSERT_TRUE(dialog) << "no Save dialog";
    ASSERT_TRUE(AnswerSaveDialog(dialog, saved.wstring()));
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(saved) && !ReadJson(saved).is_null(); }, limit)) << "not saved";
    const gwpack::Json description = ReadJson(saved);
    EXPECT_EQ(CountMembers(description, "DS_SingleRectGN", "FlipHorizontal", 1), 1u) << description.dump();
    EXPECT_EQ(CountMembers(description, "DS_SingleRectGN", "Pictures", gwpack::Json::array({"red.bmp", {{"Common", 230}}})), 1u)
        << description.dump();
    PostMessageW(main, WM_COMMAND, maker::kUndo, 0);
    EXPECT_TRUE(WaitUntil([&] { return mirror() && SendMessageW(mirror(), BM_GETCHECK, 0, 0) == BST_UNCHECKED; }, limit));
    PostMessageW(main, WM_CLOSE, 0, 0);
    if (HWND ask = DialogOf(editor, maker::kProductName)) PostMessageW(ask, WM_COMMAND, IDNO, 0);
    EXPECT_TRUE(editor.WaitForExit());
}

}  // namespace
