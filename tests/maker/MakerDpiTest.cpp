// The editor at its monitor's DPI, as a per-monitor aware program sees it: made at the DPI Wine
// gives the window (ctest runs these once in the usual prefix, at 96, and once in a prefix of its
// own set to 144 DPI, scripts/high-dpi.sh), then moved to the other DPI by WM_DPICHANGED as
// Windows sends it when a window goes to a monitor of another scale. The panes' widths, the
// panel's rows, the fonts, the thumbnails and the Add list follow; the registry keeps the widths
// in design units, so that a session at 150 % leaves sizes that are right at 100 %.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "maker/AddClassDialog.h"
#include "maker/MakerSettings.h"
#include "maker/MakerWindow.h"
#include "maker/UiMetrics.h"
#include "tests/e2e/Picture.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/support/TestDevice.h"
#include "tests/support/WaitLimits.h"
#include "tools/FieldSlots.h"
#include "tools/WideText.h"
#include "tests/maker/MakerTestSupport.h"

namespace {

namespace fs = std::filesystem;

// The DPI the prefix was set to, when the run says so.
std::optional<UINT> ExpectedDpi() {
    // Unset and empty both mean that no DPI is expected, and the test then skips that comparison.
    // Text that is not a number becomes 0, which fails it.
    const char* value = std::getenv("GW_EXPECT_DPI");
    if (!value || !*value) return std::nullopt;
    return static_cast<UINT>(std::atoi(value));
}

// Keeps this thread's windows working for at least `ms`. The queue is emptied once even for 0,
// since the time is looked at after the first pass.
void Pump(DWORD ms) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    const DWORD start = GetTickCount();
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(20);
    } while (GetTickCount() - start < ms);
}

// Asks `done` before it looks at the clock, so a condition that comes true during the last wait
// still counts. The messages are pumped between the questions, because the editor runs on this
// same thread.
bool PumpUntil(const std::function<bool()>& done, DWORD limitMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > limitMs) return false;
        Pump(50);
    }
    return true;
}

// The child's outer frame in the client coordinates of `parent`, which need not be its direct
// parent.
RECT RectIn(HWND parent, HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    // The RECT is handed over as its two corner points, hence the count of 2.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// MulDiv rounds to the nearest pixel. At 144 DPI 200 becomes 300 and 6 becomes 9; at 96 the number
// stays as it is.
int Scaled(int design, UINT dpi) { return MulDiv(design, static_cast<int>(dpi), 96); }

// The registry values of the editor's layout, put back as they were at the end.
class KeptLayout {
public:
    // Notes each value as it is now. A missing one becomes nullopt, so that the destructor deletes
    // it instead of writing a 0 that was not there.
    KeptLayout() {
        for (const wchar_t* name : kNames) {
            // The size is set again for each name, because RegGetValueW writes the size it found
            // into it.
            DWORD value = 0, size = sizeof value;
            const bool had = RegGetValueW(HKEY_CURRENT_USER, maker::kMakerKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size) ==
                             ERROR_SUCCESS;
            kept_.push_back(had ? std::optional<DWORD>(value) : std::nullopt);
        }
    }
    // Runs also when an ASSERT leaves the test early. The object has to be made before the editor:
    // locals are destroyed in reverse order, so the editor is gone before the old values are put
    // back.
    ~KeptLayout() {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, maker::kMakerKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
            return;
        }
        // kept_ and kNames go by the same index; the constructor pushed one entry for each name,
        // in order.
        for (size_t i = 0; i < std::size(kNames); ++i) {
            if (kept_[i]) {
                RegSetValueExW(key, kNames[i], 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*kept_[i]), sizeof(DWORD));
            } else {
                RegDeleteValueW(key, kNames[i]);
            }
        }
        RegCloseKey(key);
    }
    // A failed ASSERT here returns from this function only, and the test that called it goes on.
    static void Write(const wchar_t* name, DWORD value) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, maker::kMakerKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }
    // Gives nullopt when the value is missing or is not a DWORD, so a test can tell that from a
    // stored 0.
    static std::optional<DWORD> Read(const wchar_t* name) {
        DWORD value = 0, size = sizeof value;
        if (RegGetValueW(HKEY_CURRENT_USER, maker::kMakerKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        return value;
    }

private:
    // A layout value that the test changes must be named here, or it stays changed after the run.
    static constexpr const wchar_t* kNames[] = {L"WindowLeft", L"WindowTop", L"WindowWidth", L"WindowHeight", L"WindowDpi",
                                                L"Maximized", L"StoryboardWidth", L"PanelWidth", L"ItemsHeight"};
    std::vector<std::optional<DWORD>> kept_;
};

// Gives 0 when the control has no font of its own. lfHeight is negative when it stands for the
// character height, so the sign is dropped before sizes are compared.
int FontHeightOf(HWND control) {
    LOGFONTW font{};
    HFONT handle = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    if (!handle || !GetObjectW(handle, sizeof font, &font)) return 0;
    return std::abs(font.lfHeight);
}

// A line of text in a control's font, in pixels.
int TextHeightOf(HWND control) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    HDC dc = GetDC(control);
    // A fresh device context holds the system font; without this the metrics would not be those of
    // the control.
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // The control still owns its font, so it is taken out of the context before the context goes
    // back.
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return metrics.tmHeight;
}

// What the window shows at one DPI: the panes, the panel's first rows, the fonts and thumbnails.
struct Measured {
    UINT dpi = 0;
    // These three are in the main window's client coordinates, while the edits and controls below
    // are in the panel's. The two kinds must not be compared with each other.
    RECT storyboard{}, panel{}, preview{};
    std::vector<RECT> edits;  // the panel's edit boxes, top to bottom
    int editFont = 0;         // the height of the edits' font
    int editText = 0;         // a line of text in it
    int labelHeight = 0;
    int labelText = 0;
    SIZE thumbnail{};
    int buttonHeight = 0;
    int buttonText = 0;
    std::vector<std::pair<RECT, std::wstring>> controls;  // every visible control of the panel
};

// Takes one snapshot of the layout. The flow must be selected and its rows shown beforehand, since
// the edits and the Direction label are looked for among the panel's children.
Measured Measure(HWND main) {
    Measured m;
    m.dpi = maker::WindowDpi(main);
    HWND panel = GetDlgItem(main, maker::kPanelId);
    m.storyboard = RectIn(main, GetDlgItem(main, maker::kStoryboardId));
    m.panel = RectIn(main, panel);
    m.preview = RectIn(main, GetDlgItem(main, maker::kPreviewId));
    for (HWND child = GetWindow(panel, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // Hidden children take no room on the screen and would give false overlaps.
        if (!IsWindowVisible(child)) continue;
        wchar_t className[64] = {};
        GetClassNameW(child, className, 64);
        const RECT rect = RectIn(panel, child);
        m.controls.emplace_back(rect, className);
        if (_wcsicmp(className, L"Edit") == 0) {
            m.edits.push_back(rect);
            // The first edit found stands for them all; its font is measured once.
            if (!m.editFont) {
                m.editFont = FontHeightOf(child);
                m.editText = TextHeightOf(child);
            }
        }
        wchar_t text[128] = {};
        GetWindowTextW(child, text, 128);
        // One label with a known text is the sample for label heights. The same text tells
        // flowShown that the rows are there.
        if (_wcsicmp(className, L"Static") == 0 && std::wstring(text) == L"Direction") {
            m.labelHeight = rect.bottom - rect.top;
            m.labelText = TextHeightOf(child);
        }
    }
    // The children come in Z-order, not by place. Sorted by their top edge, neighbours in the list
    // are neighbouring rows, as the row check expects.
    std::sort(m.edits.begin(), m.edits.end(), [](const RECT& a, const RECT& b) { return a.top < b.top; });
    int cx = 0, cy = 0;
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessageW(GetDlgItem(main, maker::kStoryboardId), LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    // With no image list the size stays 0 by 0, and the thumbnail check fails.
    if (images && ImageList_GetIconSize(images, &cx, &cy)) m.thumbnail = SIZE{cx, cy};
    HWND play = GetDlgItem(main, maker::kPlayButtonId);
    const RECT button = RectIn(main, play);
    m.buttonHeight = button.bottom - button.top;
    m.buttonText = TextHeightOf(play);
    return m;
}

// Edges that only touch do not count: a box ending at 20 and one starting at 20 are apart, as
// right and bottom lie just outside a RECT.
bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Everything that must hold at any DPI: the panes where the design widths put them, boxes tall
// enough for their text, rows that do not overlap.
void ExpectLaidOutFor(const Measured& m, UINT dpi, const char* when) {
    // Puts `when` into each failure message below, since the same checks run before and after the
    // move.
    SCOPED_TRACE(when);
    EXPECT_EQ(m.dpi, dpi);
    // At 144 DPI this asks for a storyboard of 300 pixels, a panel of 420, a border of 9 and
    // thumbnails of 144 by 81.
    EXPECT_EQ(m.storyboard.right - m.storyboard.left, Scaled(200, dpi)) << "the storyboard's width in design units";
    EXPECT_EQ(m.panel.right - m.panel.left, Scaled(280, dpi)) << "the panel's width in design units";
    EXPECT_EQ(m.panel.left - m.storyboard.right, Scaled(6, dpi)) << "the border between them";
    EXPECT_EQ(m.thumbnail.cx, Scaled(96, dpi)) << "thumbnails made at this size";
    EXPECT_EQ(m.thumbnail.cy, Scaled(54, dpi));
    // Stops here when rows are missing, because the first box is read next.
    ASSERT_GE(m.edits.size(), 3u) << "the flow's rows";
    const int editHeight = m.edits[0].bottom - m.edits[0].top;
    EXPECT_GE(editHeight, m.editText + 4) << "an edit holds a line of its font";
    EXPECT_GE(m.labelHeight, m.labelText) << "a label holds a line of its font";
    EXPECT_GE(m.buttonHeight, m.buttonText + 6) << "a button holds its text";
    for (size_t i = 1; i < m.edits.size(); ++i) {
        if (m.edits[i].top == m.edits[i - 1].top) continue;  // the boxes of one compound value
        EXPECT_GE(m.edits[i].top, m.edits[i - 1].bottom) << "row " << i << " overlaps the one above";
    }
    auto isSpin = [](const std::wstring& className) { return _wcsicmp(className.c_str(), UPDOWN_CLASSW) == 0; };
    for (size_t i = 0; i < m.controls.size(); ++i) {
        // Starting at i + 1 looks at each pair once and does not compare a control with itself.
        for (size_t j = i + 1; j < m.controls.size(); ++j) {
            // An up-down control stands on its box's border, as it is drawn joined to it.
            const std::wstring& one = m.controls[i].second;
            const std::wstring& other = m.controls[j].second;
            // Either of the two may come first in the Z-order, so both ways round are let through.
            // An up-down control over a label, or over another up-down control, is still an error.
            if ((isSpin(one) && _wcsicmp(other.c_str(), L"Edit") == 0) || (isSpin(other) && _wcsicmp(one.c_str(), L"Edit") == 0)) continue;
            EXPECT_FALSE(Overlap(m.controls[i].first, m.controls[j].first))
                << gwpack::Utf8FromWide(m.controls[i].second) << " at " << m.controls[i].first.top << " overlaps "
                << gwpack::Utf8FromWide(m.controls[j].second) << " at " << m.controls[j].first.top;
        }
    }
}

// Sends what Windows sends when the window has gone to a monitor of `dpi`: the new DPI and the
// frame it suggests (the same place, the size scaled).
RECT MoveToDpi(HWND window, UINT from, UINT dpi) {
    RECT frame{};
    GetWindowRect(window, &frame);
    // The top left corner stays and the size is scaled by dpi / from: 800 by 600 going from 96 to
    // 144 becomes 1200 by 900.
    RECT suggested{frame.left, frame.top, frame.left + MulDiv(frame.right - frame.left, static_cast<int>(dpi), static_cast<int>(from)),
                   frame.top + MulDiv(frame.bottom - frame.top, static_cast<int>(dpi), static_cast<int>(from))};
    // Both halves of wParam carry the DPI, across and down. SendMessageW returns once the window
    // has handled the message, so a pointer to this local rectangle is good for the whole call,
    // even from another thread.
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    return suggested;
}

TEST(MakerDpi, PanesRowsFontsAndThumbnailsFollowTheDpiAndTheRegistryKeepsDesignUnits) {
    makertest::BePerMonitorAware();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    KeptLayout kept;
    // A frame and widths from a session at 100 %.
    KeptLayout::Write(L"WindowLeft", 0);
    KeptLayout::Write(L"WindowTop", 0);
    KeptLayout::Write(L"WindowWidth", 800);
    KeptLayout::Write(L"WindowHeight", 600);
    // Says which DPI the 800 by 600 above was measured at.
    KeptLayout::Write(L"WindowDpi", 96);
    KeptLayout::Write(L"Maximized", 0);
    // This width and the panel's are the 200 and 280 that ExpectLaidOutFor asks for; change them
    // together.
    KeptLayout::Write(L"StoryboardWidth", 200);
    KeptLayout::Write(L"PanelWidth", 280);

    const fs::path folder = fs::temp_directory_path() / L"gw_maker_dpi_tests";
    std::error_code ignored;
    // Clears what a broken-off run may have left. With the error code a missing folder does not
    // throw.
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    makertest::WriteBmp(folder / L"snow.bmp", 320, 200, 0x80, 0x80, 0x80, false);
    // One slide with a layer and one visual gives the three rows that the item list is waited for
    // below.
    std::ofstream(folder / L"snow.json") << R"({"Slides": [{"Name": "Snow", "Layer": {"Class": "DS_2D_Light", "Picture": "snow.bmp"},
        "Visuals": [{"Class": "DS_FlowConstructor", "Name": "Snow", "Count": 60}]}]})";

    maker::MakerWindow editor(e2e::BuildFolder());
    ASSERT_TRUE(editor.Create(SW_SHOWNORMAL));
    HWND main = editor.Window();
    editor.OpenArgument(folder / L"snow.json");
    HWND items = GetDlgItem(main, maker::kItemsId);
    HWND panel = GetDlgItem(main, maker::kPanelId);
    ASSERT_TRUE(PumpUntil([&] { return SendMessageW(items, LVM_GETITEMCOUNT, 0, 0) == 3; }, gwtest::ScaledLimitMs(20000)));
    ListView_SetItemState(items, 2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);  // slide, layer, the flow
    // True once the panel has a child with the text Direction. It is asked again after the move,
    // in case the rows are made anew.
    auto flowShown = [&] {
        for (HWND child = GetWindow(panel, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            wchar_t text[64] = {};
            GetWindowTextW(child, text, 64);
            if (std::wstring(text) == L"Direction") return true;
        }
        return false;
    };
    ASSERT_TRUE(PumpUntil(flowShown, gwtest::ScaledLimitMs(20000))) << "the flow's rows";
    Pump(300);

    const UINT first = maker::WindowDpi(main);
    if (const auto expected = ExpectedDpi()) {
        EXPECT_EQ(first, *expected) << "the prefix's DPI";
    }
    const Measured before = Measure(main);
    ExpectLaidOutFor(before, first, "as made");
    RECT made{};
    GetWindowRect(main, &made);
    e2e::Picture::OfScreenRect(made).SavePng(gwtest::ArtefactPath(L"maker-dpi-" + std::to_wstring(first) + L".png"));

    // To a monitor of the other scale.
    const UINT second = first == 96 ? 144 : 96;
    const RECT suggested = MoveToDpi(main, first, second);
    Pump(500);
    RECT frame{};
    GetWindowRect(main, &frame);
    // The window must take the very rectangle sent with the message, not work out a size of its
    // own.
    EXPECT_EQ(frame.left, suggested.left);
    EXPECT_EQ(frame.right - frame.left, suggested.right - suggested.left) << "the suggested frame is taken";
    EXPECT_EQ(frame.bottom - frame.top, suggested.bottom - suggested.top);
    ASSERT_TRUE(PumpUntil(flowShown, gwtest::ScaledLimitMs(20000))) << "the flow's rows again";
    Measured after = Measure(main);
    after.dpi = second;  // Wine's own answer stays its monitor's: no monitor of the other DPI is there
    ExpectLaidOutFor(after, second, "after WM_DPICHANGED");
    const double ratio = static_cast<double>(second) / first;
    // From 96 to 144 the ratio is 1.5 and 1.2 to 1.8 passes; the other way it is 0.67 and about
    // 0.53 to 0.8 passes. A font left as it was gives 1.0 and fails both ways.
    EXPECT_NEAR(static_cast<double>(after.editFont) / before.editFont, ratio, 0.2 * ratio) << "fonts made for the new DPI";
    // The pitch is the distance from the top of one box to the top of the next, so it covers the
    // gaps between rows as well as the boxes.
    const int pitchBefore = before.edits[1].top - before.edits[0].top, pitchAfter = after.edits[1].top - after.edits[0].top;
    EXPECT_NEAR(static_cast<double>(pitchAfter) / pitchBefore, ratio, 0.15 * ratio) << "rows " << pitchBefore << " -> " << pitchAfter;
    e2e::Picture::OfScreenRect(frame).SavePng(gwtest::ArtefactPath(L"maker-dpi-" + std::to_wstring(first) + L"-to-" +
                                                                   std::to_wstring(second) + L".png"));

    // The storyboard's border dragged 30 pixels to the right at this DPI: kept in design units.
    const int border = (after.storyboard.right + after.panel.left) / 2;
    const int y = (after.panel.top + after.panel.bottom) / 2;
    // Press, move and release are sent straight to the window, in the order of a real drag, so the
    // true mouse pointer plays no part.
    SendMessageW(main, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(border, y));
    SendMessageW(main, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(border + 30, y));
    SendMessageW(main, WM_LBUTTONUP, 0, MAKELPARAM(border + 30, y));
    Pump(200);
    // The left edge is the one measured before the drag; only the right edge is read again.
    const int dragged = RectIn(main, GetDlgItem(main, maker::kStoryboardId)).right - after.storyboard.left;
    EXPECT_NEAR(dragged, Scaled(200, second) + 30, 2);
    const auto stored = KeptLayout::Read(L"StoryboardWidth");
    ASSERT_TRUE(stored);
    // At 144 DPI the 300 pixels dragged by 30 are 330, stored as 220. At 96 they are 230 and
    // stored as 230.
    EXPECT_NEAR(static_cast<int>(*stored), MulDiv(dragged, 96, static_cast<int>(second)), 1) << "stored in design units";
    // The drag moved the storyboard's border only, so the panel keeps its design width. A missing
    // value reads as 0 and fails.
    EXPECT_EQ(KeptLayout::Read(L"PanelWidth").value_or(0), 280u);

    // Closed: the frame is kept with the DPI it was measured at.
    PostMessageW(main, WM_CLOSE, 0, 0);
    // The close was only posted; pumping here delivers it, and the stored values are read after
    // the window is gone.
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(main); }, gwtest::ScaledLimitMs(20000)));
    // Wine still reports the old DPI for the window, so the editor has to remember the one that
    // came with the message.
    EXPECT_EQ(KeptLayout::Read(L"WindowDpi").value_or(0), second);
    // The width is stored in pixels as it stands, not in design units like the panes; the DPI
    // beside it gives it its meaning.
    EXPECT_EQ(KeptLayout::Read(L"WindowWidth").value_or(0), static_cast<DWORD>(frame.right - frame.left));
    fs::remove_all(folder, ignored);
}

// The Add list made at the owner's DPI, and again at another: picture, title and buttons follow
// the font.
TEST(MakerDpi, TheAddListIsSizedForItsDpi) {
    makertest::BePerMonitorAware();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::vector<std::wstring> objects, layers;
    // Only the names go to the dialog; the makers paired with them are not used here.
    for (const auto& [name, make] : gwpack::PackableFamily<DS_ABObj_Constructor>::Classes()) objects.push_back(name);
    for (const auto& [name, make] : gwpack::PackableFamily<DS_2D_Light>::Classes()) layers.push_back(name);
    HWND owner = CreateWindowExW(0, WC_STATICW, L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 800, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    const UINT first = maker::WindowDpi(owner);
    const UINT second = first == 96 ? 144 : 96;
    maker::AddClassDialog dialog(objects, layers);

    // What is read from the dialog at one DPI; the driver fills one before the move and one after
    // it.
    struct Look {
        SIZE picture{};
        int buttonHeight = 0, buttonText = 0, titleHeight = 0, titleText = 0, treeItem = 0, treeText = 0;
        RECT description{}, buttons{};
    };
    auto look = [](HWND window) {
        Look seen;
        HWND picture = GetDlgItem(window, maker::AddClassDialog::kPictureId);
        BITMAP bitmap{};
        // Without a picture the bitmap stays zeroed, and the size check below fails on 0 by 0.
        if (HGDIOBJ shown = reinterpret_cast<HGDIOBJ>(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0))) {
            GetObjectW(shown, sizeof bitmap, &bitmap);
        }
        seen.picture = SIZE{bitmap.bmWidth, bitmap.bmHeight};
        HWND add = GetDlgItem(window, IDOK);
        const RECT button = RectIn(window, add);
        seen.buttonHeight = button.bottom - button.top;
        seen.buttonText = TextHeightOf(add);
        seen.buttons = button;
        HWND title = GetDlgItem(window, maker::AddClassDialog::kTitleId);
        const RECT titleRect = RectIn(window, title);
        seen.titleHeight = titleRect.bottom - titleRect.top;
        seen.titleText = TextHeightOf(title);
        HWND tree = GetDlgItem(window, maker::AddClassDialog::kTreeId);
        seen.treeItem = static_cast<int>(SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0));
        seen.treeText = TextHeightOf(tree);
        seen.description = RectIn(window, GetDlgItem(window, maker::AddClassDialog::kDescriptionId));
        return seen;
    };
    Look atFirst, atSecond;
    std::atomic<bool> looked{false};
    // Choose does not return until the dialog is closed, so a second thread has to find it,
    // measure it and close it. No ASSERT may stand between here and the join: leaving the test
    // with the thread unjoined would end the program.
    std::thread driver([&] {
        HWND window = nullptr;
        // Tries up to 200 times with 50 ms between, about 10 seconds in all.
        for (int i = 0; i < 200 && !(window = FindWindowW(maker::kAddDialogClass, nullptr)); ++i) Sleep(50);
        if (!window) return;
        Sleep(500);
        atFirst = look(window);
        // The dialog belongs to the other thread; the call waits until that thread has dealt with
        // the new DPI.
        MoveToDpi(window, first, second);
        Sleep(300);
        atSecond = look(window);
        looked = true;
        // Comes after the second look, since cancelling takes the controls away. It also lets
        // Choose return on the main thread.
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_FALSE(dialog.Choose(owner));
    // After the join both looks are complete and can be read without a lock; `looked` tells
    // whether they were filled at all.
    driver.join();
    DestroyWindow(owner);
    ASSERT_TRUE(looked) << "the list never showed";
    // The same checks for both looks, each with its own DPI; the picture is to be 320 by 200 at 96
    // and 480 by 300 at 144.
    for (const auto& [seen, dpi] : {std::pair{atFirst, first}, std::pair{atSecond, second}}) {
        SCOPED_TRACE(dpi);
        EXPECT_EQ(seen.picture.cx, Scaled(320, dpi)) << "the family picture made at this size";
        EXPECT_EQ(seen.picture.cy, Scaled(200, dpi));
        EXPECT_GE(seen.buttonHeight, seen.buttonText + 6);
        EXPECT_GE(seen.titleHeight, seen.titleText);
        EXPECT_GE(seen.treeItem, seen.treeText) << "the list's rows hold their text";
        EXPECT_LE(seen.description.bottom, seen.buttons.top) << "the description ends above the buttons";
    }
    const double ratio = static_cast<double>(second) / first;
    // The checks above would also pass with a small font in big rows, so the text itself must grow
    // or shrink by about the ratio.
    EXPECT_NEAR(static_cast<double>(atSecond.treeText) / atFirst.treeText, ratio, 0.2 * ratio) << "the list's font follows";
    EXPECT_NEAR(static_cast<double>(atSecond.buttonHeight) / atFirst.buttonHeight, ratio, 0.2 * ratio);
}

}  // namespace
