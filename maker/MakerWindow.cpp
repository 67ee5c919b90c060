/*
 * Runs the editor's main window, turning menus, keys, drags and property edits into commands on a
 * scene model. Create has to succeed before OpenArgument or Run; Run then handles the waiting
 * messages and draws one preview frame between rounds. Edits go through Execute into the undo
 * history, and AfterChange brings the views up to date, at once for a field of the selected item
 * and by a posted message when the structure or the selection changed. The selected item is shared
 * by the lists, the property panel and the preview. While code fills the lists, filling_ keeps
 * their notifications from being taken for the user's.
 */
#include "maker/MakerWindow.h"

#include <commctrl.h>
#include <windowsx.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <cwchar>

#include "maker/AddClassDialog.h"
#include "maker/DescriptionSave.h"
#include "maker/PlainLabels.h"
#include "maker/PreviewHandles.h"
#include "maker/QuickScene.h"
#include "maker/StarterItems.h"
#include "maker/StoredSceneOpen.h"
#include "maker/UiMetrics.h"
#include "tools/PackError.h"
#include "tools/ScenePreview.h"
#include "tools/ScreenSaverStamp.h"
#include "tools/WideText.h"

namespace maker {

namespace fs = std::filesystem;
using gwpack::Json;

namespace {

constexpr wchar_t kPreviewClass[] = L"GlimmerwickMakerPreview";
constexpr UINT kRefreshViews = WM_APP + 1;  // posted: views follow the model after a structural edit
// Design units (pixels at 96 DPI), as the layout in the registry keeps its widths.
constexpr int kGap = 4;
constexpr int kSplitterWidth = 6;  // the borders between the panes, wide enough to take with the mouse
constexpr int kMinStoryboardWidth = 120;
constexpr int kMinPanelWidth = 200;
constexpr SIZE kFirstFrame{1280, 800};
constexpr SIZE kMinFrame{800, 500};

std::wstring Wide(const std::string& text) {
    try {
        // Text that is not valid UTF-8 is widened byte by byte instead, so that a problem report
        // with odd bytes in it can still be shown.
        return gwpack::WideFromUtf8(text);
    } catch (...) {
        return std::wstring(text.begin(), text.end());
    }
}

// FVIRTKEY makes the letter a key code instead of a character, so the shortcut does not depend on
// Caps Lock and can be combined with Ctrl and Shift.
ACCEL Key(BYTE flags, WORD key, WORD command) { return ACCEL{static_cast<BYTE>(flags | FVIRTKEY), key, command}; }

// One entry of a menu: a command, a submenu (`popup`), or a separator (no text).
struct MenuEntry {
    UINT_PTR id = 0;
    const wchar_t* text = nullptr;
    HMENU popup = nullptr;
};

// An entry written as {} has no text and becomes a separator. A submenu belongs to the menu it is
// appended to and is destroyed with it.
HMENU PopupOf(std::initializer_list<MenuEntry> entries) {
    HMENU menu = CreatePopupMenu();
    for (const MenuEntry& entry : entries) {
        if (!entry.text) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else if (entry.popup) {
            AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(entry.popup), entry.text);
        } else {
            AppendMenuW(menu, MF_STRING, entry.id, entry.text);
        }
    }
    return menu;
}

// The width a push button needs for its text, at least `least` pixels.
int ButtonWidthFor(HWND button, HFONT font, int least, int padding) {
    wchar_t text[64] = {};
    const int length = GetWindowTextW(button, text, 64);
    SIZE extent{0, 0};
    if (HDC dc = GetDC(button)) {
        // A fresh device context measures with the system font, so the button's own font is
        // selected for the measurement and the old one put back before the release.
        HGDIOBJ old = SelectObject(dc, font);
        GetTextExtentPoint32W(dc, text, length, &extent);
        SelectObject(dc, old);
        ReleaseDC(button, dc);
    }
    return std::max<int>(least, extent.cx + padding);
}

// Gives an empty string when the user cancels or the dialog fails. The filter holds pairs of label
// and pattern separated by zeros; the literal's own closing zero supplies the second one that ends
// the list.
std::wstring ChooseFile(HWND owner, bool save, const wchar_t* filter, const wchar_t* extension, const std::wstring& initial,
                        const fs::path& folder) {
    std::wstring file(MAX_PATH * 4, L'\0');
    // At most one character less than the buffer is copied, so the name handed to the dialog stays
    // zero-terminated.
    std::copy(initial.begin(), initial.begin() + std::min(initial.size(), file.size() - 1), file.begin());
    const std::wstring folderText = folder.wstring();
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrDefExt = extension;
    // Null leaves the choice of the starting folder to the dialog, for a scene that has no folder
    // yet.
    dialog.lpstrInitialDir = folderText.empty() ? nullptr : folderText.c_str();
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER |
                   (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!chosen) return {};
    // The buffer is cut at the first zero; otherwise the path would carry its whole length of
    // trailing zeros into file names and comparisons.
    file.resize(wcslen(file.c_str()));
    return file;
}

}  // namespace

MakerWindow::MakerWindow(fs::path programFolder) : programFolder_(std::move(programFolder)) {
    // The position in this list is also the menu command: entry i is kAddObjectBase + i, and
    // OnCommand looks the name up by it. The order therefore has to stay as it was when the menu
    // was built.
    for (const auto& [name, make] : gwpack::PackableFamily<DS_ABObj_Constructor>::Classes()) objectClasses_.push_back(name);
    for (const auto& [name, make] : gwpack::PackableFamily<DS_2D_Light>::Classes()) layerClasses_.push_back(name);
}

MakerWindow::~MakerWindow() {
    // The preview goes first, while the window its device draws on still exists, and the panes go
    // before their parent. After a normal close window_ is already null, so the window is not
    // destroyed twice.
    preview_.reset();
    panel_.reset();
    items_.reset();
    storyboard_.reset();
    if (window_) DestroyWindow(window_);
    if (accelerators_) DestroyAcceleratorTable(accelerators_);
}

fs::path MakerWindow::PlayerPath() const { return programFolder_ / L"Glimmerwick.scr"; }
fs::path MakerWindow::CommonModulePath() const { return programFolder_ / L"common_res.dll"; }

bool MakerWindow::Create(int show) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    RegisterWindowClass(kMainWindowClass, WindowProc, GetSysColorBrush(COLOR_BTNFACE),
                        LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101)));
    RegisterWindowClass(kPreviewClass, PreviewProc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));

    // The settings are read before the window is made, because its first frame comes from them.
    settings_.Load();
    const WindowLayout& layout = settings_.Layout();
    RECT frame = layout.frame;
    // Load leaves the frame empty when nothing usable was stored, also when its monitor is gone,
    // so that case counts as a first start too.
    const bool firstStart = frame.right - frame.left <= 0 || frame.bottom - frame.top <= 0;
    if (firstStart) {
        // First start: 1280 x 800 design units where the work area allows, centred on it.
        const UiMetrics system(SystemDpi());
        // The rectangle holds a usable size beforehand, in case the system does not report its
        // work area.
        RECT work{0, 0, system.Scale(kFirstFrame.cx), system.Scale(kFirstFrame.cy)};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        // Example at 96 DPI: on a work area 1920 wide the width is 1280 and the left edge 320. On
        // one 1024 wide the window takes the full 1024.
        const LONG width = std::min<LONG>(system.Scale(kFirstFrame.cx), work.right - work.left);
        const LONG height = std::min<LONG>(system.Scale(kFirstFrame.cy), work.bottom - work.top);
        frame.left = work.left + (work.right - work.left - width) / 2;
        frame.top = work.top + (work.bottom - work.top - height) / 2;
        frame.right = frame.left + width;
        frame.bottom = frame.top + height;
    }
    // The object travels as the create parameter so that WindowProc can reach it. Messages such as
    // WM_SIZE arrive during this very call, before there are child windows, which is why Layout
    // and the DPI handler test for them.
    window_ = CreateWindowExW(0, kMainWindowClass, kProductName, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, frame.left, frame.top,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, BuildMenu(),
                              GetModuleHandleW(nullptr), this);
    if (!window_) return false;
    metrics_.SetDpi(WindowDpi(window_));
    // A first frame was scaled with the system's DPI already; only a stored one is converted from
    // the DPI it was saved at.
    if (!firstStart && layout.frameDpi != metrics_.Dpi()) FitFrameToDpi(layout.frameDpi);
    // Del is left out on purpose of this table: as an accelerator it would be taken from the edit
    // boxes as well. The two lists report it as a key press, which OnNotify handles.
    ACCEL keys[] = {
        Key(FCONTROL, 'N', kNew),          Key(FCONTROL, 'O', kOpen),         Key(FCONTROL, 'S', kSave),
        Key(FCONTROL | FSHIFT, 'S', kSaveAs), Key(FCONTROL, 'B', kMakeSaver),  Key(FCONTROL, 'Z', kUndo),
        Key(FCONTROL, 'Y', kRedo),         Key(FCONTROL, 'D', kDuplicate),    Key(FCONTROL, VK_UP, kMoveUp),
        Key(FCONTROL, VK_DOWN, kMoveDown), Key(0, VK_F5, kPlayPause),         Key(0, VK_F6, kRestartSlide),
        Key(0, VK_F7, kWholeShow),         Key(0, VK_F9, kTestSaver),         Key(0, VK_INSERT, kAddListCommand),
    };
    accelerators_ = CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));
    CreateChildren();
    DragAcceptFiles(window_, TRUE);
    ShowWindow(window_, layout.maximized ? SW_SHOWMAXIMIZED : show);
    UpdateWindow(window_);
    // The preview's device is made on its window once that is on screen: under Wine a device made
    // on a child window of a window not yet shown drew where nothing showed it.
    preview_ = std::make_unique<LivePreview>(previewWindow_);
    CreatePreviewHandles();
    auto model = std::make_unique<SceneModel>(CommonModulePath());
    // The model gets a slide before UseModel, which selects slide 0 and shows it.
    model->InsertSlide(0, model->MakePictureSlide({}));
    UseModel(std::move(model), {});
    if (!preview_->HasDevice()) SetStatus(L"The preview has no Direct3D device: scenes are edited without it.");
    return true;
}

HMENU MakerWindow::BuildMenu() {
    // The handle is kept because UpdateMenus empties and refills this submenu when a menu opens.
    recentMenu_ = CreatePopupMenu();
    HMENU file = PopupOf({{kNew, L"&New\tCtrl+N"},
                          {kNewFromPictures, L"New from &pictures..."},
                          {kOpen, L"&Open...\tCtrl+O"},
                          {kSave, L"&Save\tCtrl+S"},
                          {kSaveAs, L"Save &As...\tCtrl+Shift+S"},
                          {},
                          {kMakeSaver, L"&Make screen saver...\tCtrl+B"},
                          {kTestSaver, L"&Test screen saver\tF9"},
                          {kInstallSaver, L"&Install as my screen saver..."},
                          {},
                          {0, L"&Recent files", recentMenu_},
                          {},
                          {kExit, L"E&xit"}});
    HMENU edit = PopupOf({{kUndo, L"&Undo\tCtrl+Z"},
                          {kRedo, L"&Redo\tCtrl+Y"},
                          {},
                          {kDuplicate, L"D&uplicate\tCtrl+D"},
                          {kDelete, L"&Delete\tDel"},
                          {kMoveUp, L"Move &up\tCtrl+Up"},
                          {kMoveDown, L"Move do&wn\tCtrl+Down"}});
    HMENU slide = PopupOf({{kAddSlides, L"Add slides from &pictures..."},
                           {kNewSlide, L"&New slide"},
                           {},
                           {kAddMusic, L"Add &music..."},
                           {kAddCaption, L"Add a &caption"}});
    HMENU object = PopupOf({{kAddListCommand, L"&Add...\tIns"},
                            {0, L"Add &quickly", AddMenuByFamily(objectClasses_, kAddObjectBase)},
                            {kHideObject, L"&Hide in preview"}});
    HMENU preview = PopupOf({{kPlayPause, L"&Play / pause\tF5"},
                             {kRestartSlide, L"&Restart slide\tF6"},
                             {kWholeShow, L"Play &whole show\tF7"}});
    HMENU help = PopupOf({{kAbout, L"&About Glimmerwick Maker"}});
    HMENU bar = CreateMenu();
    for (const MenuEntry& entry : {MenuEntry{0, L"&File", file}, MenuEntry{0, L"&Edit", edit}, MenuEntry{0, L"&Slide", slide},
                                   MenuEntry{0, L"&Object", object}, MenuEntry{0, L"&Preview", preview}, MenuEntry{0, L"&Help", help}}) {
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(entry.popup), entry.text);
    }
    return bar;
}

void MakerWindow::CreateChildren() {
    storyboard_ = std::make_unique<Storyboard>(window_, kStoryboardId, metrics_);
    items_ = std::make_unique<ItemList>(window_, kItemsId, metrics_);
    panel_ = std::make_unique<PropertyPanel>(window_, kPanelId);
    // The handlers capture this object, which outlives the panel. The first two tell the panel
    // whether its value was accepted.
    panel_->SetHandlers([this](const std::string& field, const Json& value) { return CommitField(field, value); },
                        [this](const std::string& field, const fs::path& file) { return CommitFile(field, file); },
                        [this](const std::wstring& name) { ChooseLayerClass(name); });
    panel_->SetHelpHandler([this](const std::wstring& help) { SetStatus(help); });
    // The model is looked up when a file is named, so the panel keeps working after UseModel puts
    // another one in its place.
    panel_->SetFileNamer([this](const fs::path& file) { return Json(model_->WrittenPath(file)); });
    auto button = [&](const wchar_t* text, int id) {
        // Position and size are provisional; the call of Layout at the end of CreateChildren
        // places the buttons by their text.
        HWND made = CreateWindowExW(0, WC_BUTTONW, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 10, 10, window_,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
        SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(metrics_.MessageFont()), FALSE);
        return made;
    };
    playButton_ = button(L"Pause", kPlayButtonId);
    restartButton_ = button(L"Restart slide", kRestartButtonId);
    wholeShowButton_ = button(L"Whole show", kWholeShowButtonId);
    testButton_ = button(L"Test", kTestButtonId);
    previewWindow_ = CreateWindowExW(WS_EX_CLIENTEDGE, kPreviewClass, L"Preview", WS_CHILD | WS_VISIBLE, 0, 0, 320, 240, window_,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPreviewId)), GetModuleHandleW(nullptr), nullptr);
    status_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, window_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusId)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(status_, WM_SETFONT, reinterpret_cast<WPARAM>(metrics_.MessageFont()), FALSE);
    Layout();
}

void MakerWindow::FitFrameToDpi(UINT frameDpi) {
    // A frame kept by a session at another DPI: the same size in design units here, on the
    // monitor's work area.
    RECT frame{};
    GetWindowRect(window_, &frame);
    // Example: a frame 1280 wide saved at 96 DPI becomes 1920 at 144. MulDiv rounds and multiplies
    // in 64 bits.
    LONG width = MulDiv(frame.right - frame.left, static_cast<int>(metrics_.Dpi()), static_cast<int>(frameDpi));
    LONG height = MulDiv(frame.bottom - frame.top, static_cast<int>(metrics_.Dpi()), static_cast<int>(frameDpi));
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // The work area limits the new size; if the monitor cannot be queried, the scaled size is used
    // as it is.
    if (GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor)) {
        width = std::min(width, monitor.rcWork.right - monitor.rcWork.left);
        height = std::min(height, monitor.rcWork.bottom - monitor.rcWork.top);
    }
    // SWP_NOMOVE keeps the upper left corner, so the two zeros are not taken as a position.
    SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MakerWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
    // Fonts, thumbnails and the panel's rows are made anew at the monitor's DPI; the panes keep
    // their widths in design units, so they keep their proportions.
    metrics_.SetDpi(dpi);
    // The metrics have to hold the new DPI by now, since the lists and the controls below take
    // their sizes and fonts from them.
    storyboard_->SetDpi(metrics_);
    items_->SetDpi(metrics_);
    panel_->SetDpi(dpi);
    for (HWND control : {playButton_, restartButton_, wholeShowButton_, testButton_, status_}) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(metrics_.MessageFont()), TRUE);
    }
    // Windows suggests a rectangle that fits the new DPI. Setting it may send WM_SIZE, but the
    // panes are laid out again below in case the size did not change.
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left, suggested.bottom - suggested.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    Layout();
    RefreshLists();
    ShowProperties();
    DrawMenuBar(window_);
}

void MakerWindow::Layout() {
    // WM_SIZE comes while the main window is still being created; without the status bar there is
    // nothing to lay out yet.
    if (!window_ || !status_) return;
    RECT client{};
    GetClientRect(window_, &client);
    // A status bar works out its own place when it gets WM_SIZE, so it is sent first and its
    // height measured after.
    SendMessageW(status_, WM_SIZE, 0, 0);
    RECT statusRect{};
    GetWindowRect(status_, &statusRect);
    const int statusHeight = statusRect.bottom - statusRect.top;
    // The numbers are the right edges of the three parts. At 96 DPI and a client width of 1280
    // they are 920, 1080 and -1, which stands for the window's edge.
    const int parts[] = {std::max<int>(metrics_.Scale(100), client.right - metrics_.Scale(360)),
                         std::max<int>(metrics_.Scale(140), client.right - metrics_.Scale(200)), -1};
    SendMessageW(status_, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(parts));
    const int height = std::max(metrics_.Scale(100), static_cast<int>(client.bottom) - statusHeight);
    const WindowLayout& layout = settings_.Layout();
    const int gap = metrics_.Scale(kGap);
    const int splitter = metrics_.Scale(kSplitterWidth);
    // The remembered widths are limited for this window but not changed, so they return when it
    // grows. At 96 DPI a client width of 1280 allows the default 330 and 440; one of 800 gives 266
    // for the storyboard and 267 for the panel.
    const int storyboardWidth =
        std::min(metrics_.Scale(layout.storyboardWidth), std::max(metrics_.Scale(kMinStoryboardWidth), static_cast<int>(client.right) / 3));
    const int panelWidth = std::min(metrics_.Scale(layout.panelWidth),
                                    std::max(metrics_.Scale(kMinPanelWidth), static_cast<int>(client.right) / 2 - storyboardWidth / 2));
    // Storyboard | property panel | preview over the slide's items.
    int x = gap;
    MoveWindow(storyboard_->Window(), x, gap, storyboardWidth, height - 2 * gap, TRUE);
    x += storyboardWidth;
    // The left edges of the two strips are recorded here; SplitterAt and OnSplitterDrag work from
    // them, so a drag follows the layout last made.
    splitterLeft_[0] = x;
    x += splitter;
    MoveWindow(panel_->Window(), x, gap, panelWidth, height - 2 * gap, TRUE);
    x += panelWidth;
    splitterLeft_[1] = x;
    x += splitter;
    const int previewWidth = std::max(metrics_.Scale(80), static_cast<int>(client.right) - x - gap);
    // The buttons above the preview: as high as their text needs, as wide as their words.
    const int buttonHeight = metrics_.ControlHeight() + metrics_.Scale(6);
    const int toolbarHeight = buttonHeight + gap;
    int bx = x;
    for (HWND button : {playButton_, restartButton_, wholeShowButton_, testButton_}) {
        // The width follows the words, but at least 70 units for the Test button and 100 for the
        // others.
        const int width = ButtonWidthFor(button, metrics_.MessageFont(), metrics_.Scale(button == testButton_ ? 70 : 100),
                                         metrics_.Scale(16));
        MoveWindow(button, bx, gap, width, buttonHeight, TRUE);
        bx += width + gap;
    }
    // The preview keeps the shape of a 16:10 screen; the items take the rest, at least their
    // remembered height.
    const int availableHeight = height - toolbarHeight - 2 * gap;
    // Example at 96 DPI: with a preview width of 480 and 640 pixels to share, 16:10 asks for 300,
    // which would leave the items 336. Half of the height caps them at 320, and the preview gets
    // 316.
    const int itemsHeight =
        std::min(std::max(metrics_.Scale(layout.itemsHeight), availableHeight - previewWidth * 10 / 16 - gap), availableHeight / 2);
    const int previewHeight = std::max(metrics_.Scale(60), availableHeight - itemsHeight - gap);
    MoveWindow(previewWindow_, x, gap + toolbarHeight, previewWidth, previewHeight, TRUE);
    MoveWindow(items_->Window(), x, gap + toolbarHeight + previewHeight + gap, previewWidth, itemsHeight, TRUE);
    // The device's back buffer follows the pane's new size. During creation there is no preview
    // yet.
    if (preview_) preview_->Resize();
}

void MakerWindow::OpenArgument(const fs::path& argument) {
    std::error_code error;
    try {
        // With the error code the test gives false instead of throwing for a path that cannot be
        // examined; it then goes to OpenFile, which reports the problem.
        if (fs::is_directory(argument, error)) {
            UseModel(SceneModel::FromPictureFolder(argument, CommonModulePath()), {});
            SetStatus(L"New scene from the pictures of " + argument.wstring());
        } else {
            OpenFile(argument);
        }
    } catch (const gwpack::PackError& problem) {
        ReportProblem(problem.what(), true);
    }
}

// Waiting messages are handled until the queue is empty, then one frame is drawn, then the loop
// sleeps until input comes or 15 milliseconds pass. The preview's speed does not hang on this
// pace, since it reads its own clock.
int MakerWindow::Run() {
    MSG message{};
    for (;;) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
            // Shortcuts are tried before dialog keys, so F5 or Ctrl+S work whichever control has
            // the focus. IsDialogMessageW then handles Tab between the panes.
            if (TranslateAcceleratorW(window_, accelerators_, &message)) continue;
            if (IsDialogMessageW(window_, &message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // A minimized window draws no frames, and the null tests cover the time after the window
        // has closed.
        if (preview_ && window_ && !IsIconic(window_)) {
            preview_->Frame();
            wchar_t text[64];
            std::swprintf(text, 64, L"%ls %.1f s", preview_->Playing() ? L"Playing" : L"Paused", preview_->SceneTime());
            SendMessageW(status_, SB_SETTEXTW, 2, reinterpret_cast<LPARAM>(text));
        }
        // MWMO_INPUTAVAILABLE also ends the wait for input that is in the queue but was seen
        // before; without it such input could sit until the timeout.
        MsgWaitForMultipleObjectsEx(0, nullptr, 15, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

LRESULT CALLBACK MakerWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = WindowOwner(window, message, lParam, &MakerWindow::window_);
    // This has to happen while the window's non-client area is being created, thus at WM_NCCREATE.
    if (message == WM_NCCREATE) EnableNonClientScaling(window);
    // Some messages, WM_GETMINMAXINFO among them, come before WM_NCCREATE, when no object is tied
    // to the window yet.
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

LRESULT CALLBACK MakerWindow::PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The preview window keeps no pointer of its own: the object is found through its parent, the
    // main window. PreviewMessage sees the message first, and the code below runs when it
    // declines.
    if (auto* self = reinterpret_cast<MakerWindow*>(GetWindowLongPtrW(GetParent(window), GWLP_USERDATA))) {
        LRESULT result = 0;
        if (self->PreviewMessage(message, wParam, lParam, result)) return result;
    }
    if (message == WM_PAINT) {
        // Frames come from the idle loop; painting only validates.
        PAINTSTRUCT paint;
        // The pair clears the update region; without it Windows would keep sending WM_PAINT.
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    // A nonzero answer says that the background is done, so the black class brush does not flash
    // over a frame already in the pane.
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT MakerWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE: Layout(); return 0;
        case WM_DROPFILES: AddDropped(reinterpret_cast<HDROP>(wParam)); return 0;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize = POINT{metrics_.Scale(kMinFrame.cx), metrics_.Scale(kMinFrame.cy)};
            return 0;
        }
        case WM_DPICHANGED:
            // The change can arrive while the main window is being created; Create reads the DPI
            // itself afterwards.
            if (storyboard_) OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_COMMAND: OnCommand(LOWORD(wParam)); return 0;
        case WM_SETCURSOR:
            if (reinterpret_cast<HWND>(wParam) == window_ && LOWORD(lParam) == HTCLIENT) {
                POINT cursor{};
                GetCursorPos(&cursor);
                ScreenToClient(window_, &cursor);
                // During a drag the pointer may leave the narrow strip, and the sizing cursor
                // stays all the same.
                if (draggedSplitter_ || SplitterAt(cursor.x)) {
                    SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
                    return TRUE;
                }
            }
            break;
        case WM_LBUTTONDOWN:
            // The value is 1 or 2 for a splitter and 0 for none. The capture keeps the mouse
            // messages coming when the pointer moves over a child window or outside.
            if ((draggedSplitter_ = SplitterAt(GET_X_LPARAM(lParam))) != 0) {
                SetCapture(window_);
                return 0;
            }
            break;
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            // Both kinds of drag use the main window's capture and the same three messages. A
            // slide being dragged is asked about first, then a splitter.
            if (storyboard_ && storyboard_->Dragging()) {
                OnSlideDrag(message, lParam);
                return 0;
            }
            if (draggedSplitter_) {
                OnSplitterDrag(message, lParam);
                return 0;
            }
            break;
        case WM_NOTIFY: OnNotify(*reinterpret_cast<const NMHDR*>(lParam)); return 0;
        case WM_INITMENUPOPUP: UpdateMenus(); return 0;
        case kRefreshViews: RefreshLists(); ShowProperties(); ReloadPreview(); return 0;
        case WM_CLOSE:
            // False means that the user cancelled or that saving did not succeed; the window then
            // stays open.
            if (!ConfirmDiscard()) return 0;
            {
                WINDOWPLACEMENT placement{};
                placement.length = sizeof placement;
                GetWindowPlacement(window_, &placement);
                // The placement's normal position is the frame the window has when not maximized,
                // so a maximized session still remembers the size to return to.
                settings_.Layout().frame = placement.rcNormalPosition;
                settings_.Layout().maximized = placement.showCmd == SW_SHOWMAXIMIZED;
                settings_.Layout().frameDpi = metrics_.Dpi();
                settings_.SaveLayout();
            }
            // Boxes that lose the focus as the window goes commit nothing.
            closing_ = true;
            handles_.reset();
            // The preview's device draws on a child of this window, so it is released before the
            // window is destroyed.
            preview_.reset();
            DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            // With this null the destructor does not destroy the window a second time and Run
            // draws no further frame.
            window_ = nullptr;
            PostQuitMessage(0);
            return 0;
        default: break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void MakerWindow::OnCommand(int id) {
    // A command in the middle of a drag on the preview (Ctrl+Z, Del...) ends the drag first.
    if (handles_ && handles_->Dragging()) handles_->Cancel();
    // The ranges of generated command numbers are tested before the fixed ones. The distance from
    // the base is the index into objectClasses_, the list the menu was built from.
    if (id >= kAddObjectBase && static_cast<size_t>(id - kAddObjectBase) < objectClasses_.size()) {
        AddObject(objectClasses_[static_cast<size_t>(id - kAddObjectBase)]);
        return;
    }
    if (id >= kRecentBase && id < kRecentBase + static_cast<int>(MakerSettings::kRecentCount)) {
        const size_t index = static_cast<size_t>(id - kRecentBase);
        // The number may lie in the reserved range without a file behind it, so the index is
        // checked first; the question about unsaved changes comes before the opening.
        if (index < settings_.Recent().size() && ConfirmDiscard()) OpenFile(settings_.Recent()[index]);
        return;
    }
    switch (id) {
        case kNew: NewScene(); break;
        case kOpen: OpenDialog(); break;
        case kSave: Save(); break;
        case kSaveAs: SaveAs(); break;
        case kMakeSaver: MakeScreenSaver(); break;
        case kTestSaver:
        case kTestButtonId: TestSaver(); break;
        // Leaving by the menu posts WM_CLOSE, so it passes the same question and the same saving
        // of the layout as the window's close button.
        case kExit: PostMessageW(window_, WM_CLOSE, 0, 0); break;
        case kUndo:
            try {
                // Undo gives back the change it made, or nothing when there was nothing to undo.
                // The views follow that change as they would a fresh edit.
                if (auto change = history_.Undo(*model_)) AfterChange(*change);
            } catch (const std::exception& problem) {
                ReportProblem(problem.what(), false);
            }
            break;
        case kRedo:
            try {
                if (auto change = history_.Redo(*model_)) AfterChange(*change);
            } catch (const std::exception& problem) {
                ReportProblem(problem.what(), false);
            }
            break;
        case kDelete: DeleteSelected(); break;
        case kDuplicate: DuplicateSelected(); break;
        case kMoveUp: MoveSelected(-1); break;
        case kMoveDown: MoveSelected(1); break;
        case kAddSlides: AddSlidesFromPictures(); break;
        case kAddListCommand: ShowAddList(); break;
        case kNewFromPictures: NewFromPictures(); break;
        case kAddMusic: ChooseMusic(); break;
        case kAddCaption: AddCaption(); break;
        case kFocusText: FocusText(); break;
        case kInstallSaver: InstallSaver(); break;
        case kNewSlide:
            Execute(std::make_unique<InsertSlideCommand>(selected_.slide + 1, model_->MakePictureSlide({})));
            break;
        case kHideObject: ToggleHidden(); break;
        case kPlayPause:
        case kPlayButtonId:
            if (preview_) {
                preview_->SetPlaying(!preview_->Playing());
                // The button names what the next click does, not the present state.
                SetWindowTextW(playButton_, preview_->Playing() ? L"Pause" : L"Play");
            }
            break;
        case kRestartSlide:
        case kRestartButtonId:
            // Restarting a slide leaves the whole-show mode, so the document loaded next holds
            // just the selected slide.
            wholeShow_ = false;
            SetWindowTextW(wholeShowButton_, L"Whole show");
            ReloadPreview();
            break;
        case kWholeShow:
        case kWholeShowButtonId:
            wholeShow_ = !wholeShow_;
            SetWindowTextW(wholeShowButton_, wholeShow_ ? L"This slide" : L"Whole show");
            ReloadPreview();
            break;
        case kAbout:
            MessageBoxW(window_,
                        L"Glimmerwick Maker\n\nMakes Glimmerwick screen savers: slides, particle systems, screen effects, "
                        L"3D objects, text and sound, played as the screen saver plays them.",
                        kProductName, MB_OK | MB_ICONINFORMATION);
            break;
        default: break;
    }
}

void MakerWindow::OnNotify(const NMHDR& header) {
    // Filling and selecting in code raises the same notifications as the user's clicks. Without
    // this test a refresh would change the selection and start further refreshes.
    if (filling_) return;
    if (header.idFrom == kStoryboardId && header.code == LVN_ITEMCHANGED) {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        // The list reports changes of focus and of deselected rows too; only a row going from
        // unselected to selected counts.
        if ((change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED) && change.iItem >= 0) {
            SelectSlide(static_cast<size_t>(change.iItem));
        }
    } else if (header.idFrom == kItemsId && header.code == LVN_ITEMCHANGED) {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        if ((change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED)) {
            if (auto item = items_->Selected()) {
                // The item belongs to the slide already playing, so the panel and menus follow but
                // the preview is not loaded again.
                selected_ = *item;
                ShowProperties();
                UpdateMenus();
            }
        }
    } else if (header.idFrom == kStoryboardId && header.code == LVN_BEGINDRAG) {
        const auto& drag = reinterpret_cast<const NMLISTVIEW&>(header);
        if (drag.iItem >= 0) {
            storyboard_->BeginDrag(static_cast<size_t>(drag.iItem));
            // From here the moves and the button release come to the main window, where
            // OnSlideDrag picks them up.
            SetCapture(window_);
        }
    } else if ((header.idFrom == kStoryboardId || header.idFrom == kItemsId) && header.code == LVN_KEYDOWN) {
        const auto& key = reinterpret_cast<const NMLVKEYDOWN&>(header);
        if (key.wVKey == VK_ESCAPE && storyboard_->Dragging()) {
            storyboard_->CancelDrag();
            ReleaseCapture();
        } else if (key.wVKey == VK_DELETE) {
            // Del in the storyboard means the slide, even while one of its objects is the selected
            // item; without this line DeleteSelected would remove that object.
            if (header.idFrom == kStoryboardId) selected_ = ItemAddress{selected_.slide, ItemRole::Slide, 0};
            DeleteSelected();
        }
    }
}

// --- files ------------------------------------------------------------------------------------

void MakerWindow::UseModel(std::unique_ptr<SceneModel> model, const fs::path& recent) {
    // What was tied to the old model goes with it: the undo history, the marks of hidden objects,
    // which are kept by address, and the selection.
    model_ = std::move(model);
    unpacked_.reset();
    history_.Clear();
    hidden_.clear();
    selected_ = ItemAddress{0, ItemRole::Slide, 0};
    // An empty path stands for a scene without a file, new or made from pictures, which has no
    // place in the recent list.
    if (!recent.empty()) {
        settings_.AddRecent(recent);
        settings_.SaveRecent();
    }
    RefreshLists();
    ShowProperties();
    ReloadPreview();
    UpdateTitle();
    // This comes last so that the note about missing files is what stays in the status bar.
    // OpenFile leaves its own message out when there are such files.
    const auto missing = model_->MissingFiles();
    if (!missing.empty()) {
        SetStatus(std::to_wstring(missing.size()) + (missing.size() == 1 ? L" file is missing: " : L" files are missing, first: ") +
                  Wide(PlaceOf(missing.front().item, missing.front().field)) + L" (\"" + Wide(missing.front().path) + L"\")");
    }
}

bool MakerWindow::ConfirmDiscard() {
    // True lets the caller go on. An unmodified scene asks nothing, and answering No goes on
    // without saving.
    if (!model_ || !history_.Modified()) return true;
    const std::wstring name = model_->Description().empty() ? L"the new scene" : model_->Description().filename().wstring();
    const int answer = MessageBoxW(window_, (L"Save the changes to " + name + L"?").c_str(), kProductName,
                                   MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer == IDCANCEL) return false;
    // The caller goes on only if the save worked: a cancelled file dialog or a write error keeps
    // the scene open.
    if (answer == IDYES) return Save();
    return true;
}

void MakerWindow::NewScene() {
    if (!ConfirmDiscard()) return;
    auto model = std::make_unique<SceneModel>(CommonModulePath());
    model->InsertSlide(0, model->MakePictureSlide({}));
    UseModel(std::move(model), {});
    SetStatus(L"New scene");
}

void MakerWindow::OpenDialog() {
    // The question comes before the file dialog, so no file is chosen in vain if the user cancels
    // here.
    if (!ConfirmDiscard()) return;
    const std::wstring file = ChooseFile(window_, false, L"Scenes and screen savers (*.json;*.scr;*.dds)\0*.json;*.scr;*.dds\0Scene descriptions (*.json)\0*.json\0"
                                         L"Screen savers (*.scr)\0*.scr\0Documents (*.dds)\0*.dds\0All files (*.*)\0*.*\0", L"json",
                                         L"", model_ ? model_->Folder() : fs::path());
    if (!file.empty()) OpenFile(file);
}

bool MakerWindow::OpenFile(const fs::path& file) {
    // Stored scenes, as opposed to descriptions, take a path of their own.
    if (IsStoredSceneFile(file)) return OpenStored(file);
    return OpenedOrReported([&] {
        // The open scene stays as it was unless the new one is read completely.
        auto model = SceneModel::Open(fs::absolute(file), CommonModulePath());
        unpacked_.reset();
        // The absolute path keeps the recent entry valid when a later session starts in another
        // folder.
        UseModel(std::move(model), fs::absolute(file));
        if (model_->MissingFiles().empty()) SetStatus(L"Opened " + file.wstring());
    });
}

bool MakerWindow::OpenedOrReported(const std::function<void()>& open) {
    // Runs the opening and turns an exception into a message and a false result. PackError is
    // caught first, because its text is shown as it is, while other exceptions get a few words in
    // front.
    try {
        open();
        return true;
    } catch (const gwpack::PackError& problem) {
        ReportProblem(problem.what(), true);
    } catch (const std::exception& problem) {
        ReportProblem(std::string("the scene cannot be opened: ") + problem.what(), true);
    }
    return false;
}

bool MakerWindow::Save() {
    // A scene that was unpacked goes through SaveUnpackedAs, and one without a description file
    // has to be given a name by SaveAs first.
    if (unpacked_) return SaveUnpackedAs();
    if (model_->Description().empty()) return SaveAs();
    try {
        SaveDescription(*model_, model_->Description());
        // The mark is set after the writing has succeeded; an exception jumps past it, and the
        // scene still counts as modified.
        history_.MarkSaved();
        UpdateTitle();
        settings_.AddRecent(model_->Description());
        settings_.SaveRecent();
        SetStatus(L"Saved " + model_->Description().wstring());
        return true;
    } catch (const std::exception& problem) {
        ReportProblem(problem.what(), true);
        return false;
    }
}

bool MakerWindow::SaveAs() {
    if (unpacked_) return SaveUnpackedAs();
    const std::wstring initial = model_->Description().empty() ? L"scene.json" : model_->Description().filename().wstring();
    const std::wstring file = ChooseFile(window_, true, L"Scene descriptions (*.json)\0*.json\0", L"json", initial, model_->Folder());
    // Cancelling the dialog counts as not saved, which ConfirmDiscard needs in order to keep the
    // scene open.
    if (file.empty()) return false;
    try {
        // Also into another folder the scene and its undo history stay: the description names
        // the same files from there.
        SaveDescription(*model_, file);
        history_.MarkSaved();
        UpdateTitle();
        settings_.AddRecent(file);
        settings_.SaveRecent();
        SetStatus(L"Saved " + file);
        return true;
    } catch (const std::exception& problem) {
        ReportProblem(problem.what(), true);
        return false;
    }
}

std::string MakerWindow::PlaceOf(const ItemAddress& item, const std::string& field) {
    gwpack::PackPlace place(model_->Label());
    // The slide is named only if it exists; for an index past the end the place is described
    // without it.
    if (item.slide < model_->SlideCount()) {
        place.EnterSlide(item.slide, gwpack::Utf8FromWide(model_->Slide(item.slide).Name().Value()));
    }
    std::string path;
    switch (item.role) {
        case ItemRole::Slide: path = field; break;
        // The path is written as in the description: the field Picture of a layer becomes
        // Layer.Picture, and an object's field has its list and index in front.
        case ItemRole::Layer: path = "Layer." + field; break;
        case ItemRole::Visual: path = "Visuals" + gwpack::IndexSegment(item.index) + "." + field; break;
        case ItemRole::Sound: path = "Sounds" + gwpack::IndexSegment(item.index) + "." + field; break;
    }
    place.Enter(path);
    return place.Describe();
}

void MakerWindow::MakeScreenSaver() {
    // Everything the packer would refuse is found before the file is asked for.
    const auto missing = model_->MissingFiles();
    if (!missing.empty()) {
        // SelectSlide comes first because it fills the item list and selects the slide itself; the
        // other way round it would take the selection away from the item. The edit box below
        // exists once the panel shows that item.
        SelectSlide(missing.front().item.slide);
        SelectItem(missing.front().item);
        if (HWND edit = panel_->EditOf(missing.front().field)) SetFocus(edit);
        ReportProblem(PlaceOf(missing.front().item, missing.front().field) + ": file \"" + missing.front().path + "\" not found",
                      true);
        return;
    }
    std::vector<uint8_t> document;
    try {
        // The document is packed before the dialog opens, so a scene that cannot be packed is
        // reported without asking for a file name.
        document = model_->Document();
    } catch (const gwpack::PackError& problem) {
        ReportProblem(problem.what(), true);
        return;
    }
    // A scene saved as beach.json suggests beach.scr; one without a file suggests MySaver.scr.
    const std::wstring initial =
        (model_->Description().empty() ? std::wstring(L"MySaver") : model_->Description().stem().wstring()) + L".scr";
    const std::wstring file =
        ChooseFile(window_, true, L"Screen savers (*.scr)\0*.scr\0", L"scr", initial, model_->Folder());
    if (file.empty()) return;
    try {
        gwpack::StampScreenSaver(PlayerPath(), file, document);
        SetStatus(L"Screen saver written: " + file);
    } catch (const gwpack::PackError& problem) {
        ReportProblem(problem.what(), true);
    }
}

void MakerWindow::TestSaver() {
    try {
        // Packing comes before the earlier test is ended, so a scene that cannot be packed leaves
        // that test running.
        const std::vector<uint8_t> document = model_->Document();
        wchar_t base[MAX_PATH + 1] = {};
        if (!GetTempPathW(MAX_PATH + 1, base)) throw gwpack::PackError("no temporary folder for the test");
        const fs::path folder = fs::path(base) / L"GlimmerwickMaker";
        fs::create_directories(folder);
        test_.reset();
        // Earlier tests' copies go; one still running (of another editor) stays until it ends.
        std::error_code ignored;
        // Windows refuses to delete a program that is running; the error is passed over and the
        // file is left for a later test to remove.
        for (const auto& entry : fs::directory_iterator(folder, ignored)) fs::remove(entry.path(), ignored);
        // Each test gets a file of its own: the one still running keeps its own open.
        static unsigned tests = 0;
        // The process id keeps two editors apart and the counter keeps one editor's tests apart:
        // process 1234 writes Test1234_1.scr and then Test1234_2.scr.
        const fs::path saver = folder / (L"Test" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++tests) + L".scr");
        test_.reset();
        gwpack::StampScreenSaver(PlayerPath(), saver, document);
        test_ = std::make_unique<gwpack::PreviewProcess>(saver, L"/t");
        SetStatus(test_->Started() ? L"Testing the screen saver in its test window" : L"The test window could not be started");
    } catch (const std::exception& problem) {
        ReportProblem(problem.what(), true);
    }
}

// --- edits ------------------------------------------------------------------------------------

// The files an item's fields name, in the order of its fields.
std::vector<LinkKey> MakerWindow::LinksOf(const std::vector<gwpack::FieldSlot>& slots) {
    std::vector<LinkKey> links;
    for (const auto& slot : slots) {
        // A field may name one file, a list of files or none, and the functions it lacks are
        // empty. The order is kept because AfterChange compares whole lists.
        if (slot.link) links.push_back(slot.link());
        if (slot.links) {
            const auto listed = slot.links();
            links.insert(links.end(), listed.begin(), listed.end());
        }
    }
    return links;
}

// The common way for an edit: the history runs the command on the model and the views follow the
// change it returns. An exception is shown in the status bar with a beep, and the caller gets
// false.
bool MakerWindow::Execute(std::unique_ptr<Command> command) {
    try {
        const ModelChange change = history_.Execute(std::move(command), *model_);
        AfterChange(change);
        return true;
    } catch (const gwpack::PackError& problem) {
        ReportProblem(problem.what(), false);
    } catch (const std::exception& problem) {
        ReportProblem(problem.what(), false);
    }
    return false;
}

void MakerWindow::AfterChange(const ModelChange& change) {
    UpdateTitle();
    // Adding, removing or moving something shifts indices, so the lists, the panel and the preview
    // are all renewed from the posted message.
    if (change.kind == ModelChange::Kind::Structure) {
        selected_ = change.item;
        // Controls that started the change may still be inside their own notification.
        PostMessageW(window_, kRefreshViews, 0, 0);
        return;
    }
    // Undo can change a field of an item that is not selected. The selection then moves to that
    // item, which needs the same full renewal.
    const bool itemChanged = !(change.item == selected_);
    selected_ = change.item;
    if (itemChanged) {
        PostMessageW(window_, kRefreshViews, 0, 0);
        return;
    }
    // For a field of the item already shown, the panel's values are renewed in place.
    panel_->Refresh(model_->SlotsOf(selected_));
    if (selected_.IsObject()) {
        // Only the changed object is made anew; the rest of the slide keeps playing.
        const size_t slide = wholeShow_ ? selected_.slide : 0;
        // A file the object did not name before is not in the preview's document yet: the
        // document is made again, with it.
        std::vector<LinkKey> links = LinksOf(model_->SlotsOf(selected_));
        // The comparison is with the files listed when the panel was last filled or the object
        // last edited. Changing a number leaves the list equal, so Rebuild suffices; naming
        // another picture makes it differ.
        const bool newFiles = links != shownLinks_;
        shownLinks_ = std::move(links);
        if (newFiles || !preview_ || !preview_->Rebuild(slide, selected_.role == ItemRole::Sound, selected_.index, *model_->Object(selected_))) {
            ReloadPreview();
        }
        // The object just made anew does not carry the hidden state given to the one it replaced.
        ApplyHidden();
        filling_ = true;
        items_->Fill(*model_, selected_.slide, hidden_);
        items_->Select(selected_);
        filling_ = false;
    } else {
        // A slide's or a layer's field (times, picture, camera): the slide plays again.
        RefreshLists();
        ReloadPreview();
    }
}

bool MakerWindow::CommitField(const std::string& field, const Json& value) {
    // Closing the window takes the focus from an edit box, which would otherwise commit its text
    // while the window is being torn down.
    if (closing_) return false;
    const bool done = Execute(std::make_unique<SetFieldCommand>(selected_, field, value));
    // A refused value leaves the model unchanged, so the panel goes back to the model's value.
    if (!done) panel_->Refresh(model_->SlotsOf(selected_));
    return done;
}

bool MakerWindow::CommitFile(const std::string& field, const fs::path& file) {
    return CommitField(field, Json(model_->WrittenPath(file)));
}

void MakerWindow::ChooseLayerClass(const std::wstring& className) {
    // Choosing the class the layer already has must not make a new layer, which would lose its
    // settings and add a step to undo.
    if (className == model_->ClassOf({selected_.slide, ItemRole::Layer, 0})) return;
    try {
        auto layer = MakeStarterLayer(*model_, className, selected_.slide);
        // The slide keeps its picture in the new layer when that layer shows one.
        const auto oldSlots = model_->SlotsOf({selected_.slide, ItemRole::Layer, 0});
        const FieldSlot* oldPicture = SceneModel::Find(oldSlots, "Picture");
        const auto newSlots = gwpack::FieldSlotsOf<DS_2D_Light>(*layer);
        const FieldSlot* newPicture = SceneModel::Find(newSlots, "Picture");
        // Either layer may lack a picture, and the value is carried over only between fields of
        // the same kind, since what one stored need not fit another.
        if (oldPicture && newPicture && oldPicture->kind == newPicture->kind) newPicture->restore(oldPicture->stored());
        // The new layer already holds the picture when it enters the command, so one undo brings
        // back the old layer.
        Execute(std::make_unique<ReplaceLayerCommand>(selected_.slide, std::move(layer)));
    } catch (const std::exception& problem) {
        ReportProblem(problem.what(), false);
    }
}

void MakerWindow::AddObject(const std::wstring& className) {
    // A sound plays nothing until it has a file: the user chooses it first, as for music.
    if (className == L"DS_WAV_Constructor") {
        ChooseMusic();
        return;
    }
    try {
        auto object = MakeStarterObject(*model_, className, selected_.slide);
        const ItemRole role = SceneModel::IsSound(*object) ? ItemRole::Sound : ItemRole::Visual;
        // A new object goes after the selected one of its list, else at the end.
        size_t at = model_->ObjectCount(selected_.slide, role);
        // Example: with visual 2 selected a new visual goes in at 3. With a sound, a layer or the
        // slide selected it goes to the end of the visuals.
        if (selected_.role == role) at = selected_.index + 1;
        Execute(std::make_unique<InsertObjectCommand>(selected_.slide, role, at, std::move(object)));
    } catch (const std::exception& problem) {
        ReportProblem(problem.what(), false);
    }
}

void MakerWindow::AddSlidesFromPictures() {
    // Several names share this one buffer, so it is far larger than a single path needs; if they
    // do not fit, the dialog fails and nothing is added.
    std::wstring buffer(64 * 1024, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window_;
    dialog.lpstrFilter = L"Pictures (*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.dds)\0*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.dds\0";
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    const std::wstring folder = model_->Folder().wstring();
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ALLOWMULTISELECT;
    if (!GetOpenFileNameW(&dialog)) return;
    // One name: the whole path; several: the folder, then each name, ended by an empty one.
    std::vector<fs::path> pictures;
    const std::wstring first(buffer.c_str());
    // The position just after the first zero tells the two forms apart: another zero there means a
    // single path, a character means the first name in the folder.
    size_t at = first.size() + 1;
    if (buffer[at] == L'\0') {
        pictures.emplace_back(first);
    } else {
        while (at < buffer.size() && buffer[at] != L'\0') {
            const std::wstring name(buffer.c_str() + at);
            pictures.push_back(fs::path(first) / name);
            at += name.size() + 1;
        }
    }
    // The slides are added in the order of their paths, whatever order the dialog returned.
    std::sort(pictures.begin(), pictures.end());
    // The position is counted separately, since each executed command moves the selection. With
    // slide 2 selected, three pictures become slides 3, 4 and 5, counted from 0.
    size_t insertAt = selected_.slide + 1;
    for (const fs::path& picture : pictures) {
        try {
            // Each picture is a command of its own, undone one at a time. The first failure stops
            // the rest, and the slides already added stay.
            if (!Execute(std::make_unique<InsertSlideCommand>(insertAt, model_->MakePictureSlide(picture)))) break;
            ++insertAt;
        } catch (const std::exception& problem) {
            ReportProblem(problem.what(), true);
            break;
        }
    }
}

void MakerWindow::DeleteSelected() {
    // What is not an object stands for its slide, so with the layer selected the whole slide is
    // removed.
    if (selected_.IsObject()) {
        Execute(std::make_unique<RemoveObjectCommand>(selected_));
    } else {
        Execute(std::make_unique<RemoveSlideCommand>(selected_.slide));
    }
}

void MakerWindow::DuplicateSelected() {
    try {
        if (selected_.IsObject()) {
            // The copy goes directly behind its original.
            Execute(std::make_unique<InsertObjectCommand>(selected_.slide, selected_.role, selected_.index + 1,
                                                          model_->CopyObject(*model_->Object(selected_))));
        } else {
            Execute(std::make_unique<InsertSlideCommand>(selected_.slide + 1, model_->CopySlide(selected_.slide)));
        }
    } catch (const std::exception& problem) {
        ReportProblem(problem.what(), false);
    }
}

void MakerWindow::MoveSelected(int by) {
    if (selected_.IsObject()) {
        // The sum is signed and wider than an index, so moving item 0 up gives -1 and is dropped;
        // unsigned arithmetic would wrap to a huge number. A move past either end makes no command
        // and no undo step.
        const long long to = static_cast<long long>(selected_.index) + by;
        if (to < 0 || to >= static_cast<long long>(model_->ObjectCount(selected_.slide, selected_.role))) return;
        Execute(std::make_unique<MoveObjectCommand>(selected_, static_cast<size_t>(to)));
    } else {
        const long long to = static_cast<long long>(selected_.slide) + by;
        if (to < 0 || to >= static_cast<long long>(model_->SlideCount())) return;
        Execute(std::make_unique<MoveSlideCommand>(selected_.slide, static_cast<size_t>(to)));
    }
}

void MakerWindow::OnSlideDrag(UINT message, LPARAM lParam) {
    // The capture has been lost, to another window for example, so the drag ends without moving a
    // slide.
    if (message == WM_CAPTURECHANGED) {
        storyboard_->CancelDrag();
        return;
    }
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // The main window holds the capture, so the point is in its coordinates and has to be turned
    // into the storyboard's.
    MapWindowPoints(window_, storyboard_->Window(), &point, 1);
    if (message == WM_MOUSEMOVE) {
        storyboard_->TrackDrag(point);
        return;
    }
    // The drop comes before the release of the capture: releasing sends WM_CAPTURECHANGED at once,
    // and a drag still under way would be cancelled by it.
    const auto move = storyboard_->Drop(point);
    ReleaseCapture();
    if (move) Execute(std::make_unique<MoveSlideCommand>(move->first, move->second));
}

int MakerWindow::SplitterAt(int x) const {
    for (int i = 0; i < 2; ++i) {
        // The strip includes its left edge but not its right one. At 96 DPI, with a gap of 4 and a
        // storyboard of 330, the first strip covers 334 to 339.
        if (x >= splitterLeft_[i] && x < splitterLeft_[i] + metrics_.Scale(kSplitterWidth)) return i + 1;
    }
    return 0;
}

void MakerWindow::OnSplitterDrag(UINT message, LPARAM lParam) {
    if (message == WM_MOUSEMOVE) {
        RECT client{};
        GetClientRect(window_, &client);
        WindowLayout& layout = settings_.Layout();
        // The same bounds as the layout keeps, so that the remembered width is the one shown; it
        // is remembered in design units, which keep their proportions at another DPI.
        const int gap = metrics_.Scale(kGap);
        const int splitter = metrics_.Scale(kSplitterWidth);
        // Half of the strip is taken off so that its middle follows the pointer: at 96 DPI a
        // pointer at 337 puts the edge at 334, a storyboard width of 330.
        const int x = GET_X_LPARAM(lParam) - splitter / 2;
        if (draggedSplitter_ == 1) {
            const int least = metrics_.Scale(kMinStoryboardWidth);
            // In a narrow window a third of the width can fall below the minimum. The inner max
            // keeps the upper bound from dropping under the lower one, which std::clamp requires.
            layout.storyboardWidth = metrics_.Unscale(std::clamp(x - gap, least, std::max(least, static_cast<int>(client.right) / 3)));
        } else {
            const int panelLeft = splitterLeft_[0] + splitter;
            // The width on screen is used rather than the remembered one, which may be larger than
            // this window allows.
            const int storyboardWidth = splitterLeft_[0] - gap;
            const int least = metrics_.Scale(kMinPanelWidth);
            layout.panelWidth =
                metrics_.Unscale(std::clamp(x - panelLeft, least, std::max(least, static_cast<int>(client.right) / 2 - storyboardWidth / 2)));
        }
        Layout();
        return;
    }
    const bool ended = draggedSplitter_ != 0;
    // This is cleared before the capture is released, so the WM_CAPTURECHANGED that follows finds
    // no drag and does not save again. A drag that loses the capture ends here too and keeps its
    // width.
    draggedSplitter_ = 0;
    if (message == WM_LBUTTONUP) ReleaseCapture();
    if (ended) settings_.SaveLayout();
}

void MakerWindow::ToggleHidden() {
    // Only visuals can be hidden. The mark belongs to the editor and not to the scene, so it makes
    // no command and leaves the scene unmodified.
    if (selected_.role != ItemRole::Visual) return;
    const void* object = model_->Object(selected_);
    // erase returns how many entries it removed, so an object not in the set gives 0 and is
    // inserted.
    if (!hidden_.erase(object)) hidden_.insert(object);
    ApplyHidden();
    filling_ = true;
    items_->Fill(*model_, selected_.slide, hidden_);
    items_->Select(selected_);
    filling_ = false;
}

// --- views ------------------------------------------------------------------------------------

void MakerWindow::SelectSlide(size_t slide) {
    if (slide >= model_->SlideCount()) return;
    // The comparison has to come before selected_ is overwritten in the next line.
    const bool other = slide != selected_.slide;
    selected_ = ItemAddress{slide, ItemRole::Slide, 0};
    filling_ = true;
    storyboard_->Select(slide);
    items_->Fill(*model_, slide, hidden_);
    items_->Select(selected_);
    filling_ = false;
    ShowProperties();
    // The whole show plays on, since its document does not depend on the selection; a single-slide
    // preview loads the newly chosen slide.
    if (other && !wholeShow_) ReloadPreview();
    UpdateMenus();
}

void MakerWindow::SelectItem(const ItemAddress& item) {
    // The storyboard and the preview are left alone here, so for an item of another slide
    // SelectSlide has to be called first.
    if (!model_->Exists(item)) return;
    selected_ = item;
    filling_ = true;
    items_->Select(item);
    filling_ = false;
    ShowProperties();
}

void MakerWindow::RefreshLists() {
    // After a removal the selection may point at nothing. If the last of four slides went, index 3
    // becomes 2; if an object went, its slide is selected.
    if (!model_->Exists(selected_)) selected_ = ItemAddress{std::min(selected_.slide, model_->SlideCount() - 1), ItemRole::Slide, 0};
    filling_ = true;
    storyboard_->Fill(*model_);
    storyboard_->Select(selected_.slide);
    items_->Fill(*model_, selected_.slide, hidden_);
    items_->Select(selected_);
    filling_ = false;
    std::wstring count = std::to_wstring(model_->SlideCount()) + (model_->SlideCount() == 1 ? L" slide" : L" slides");
    SendMessageW(status_, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(count.c_str()));
}

void MakerWindow::ShowProperties() {
    if (!model_->Exists(selected_)) {
        panel_->Clear();
        return;
    }
    const MediaPlace media{model_->Folder(), model_->CommonModule()};
    // The heading names an object by its own name and its kind in plain words.
    std::wstring title = Wide(model_->Title(selected_));
    if (selected_.IsObject()) {
        // An object with a name of its own is headed by that name with its kind in brackets, one
        // without by its kind alone.
        const std::wstring own = model_->Object(selected_)->Name();
        const std::wstring kind = ClassLabel(model_->ClassOf(selected_));
        title = own.empty() ? kind : own + L" (" + kind + L")";
    }
    switch (selected_.role) {
        case ItemRole::Slide: title = L"Slide " + std::to_wstring(selected_.slide + 1) + L": " + title; break;
        case ItemRole::Layer: title = L"Layer of slide " + std::to_wstring(selected_.slide + 1); break;
        case ItemRole::Visual: title = L"Object " + std::to_wstring(selected_.index + 1) + L": " + title; break;
        case ItemRole::Sound: title = L"Sound " + std::to_wstring(selected_.index + 1) + L": " + title; break;
    }
    if (selected_.role == ItemRole::Layer) {
        // Only a layer gets the list of classes to choose from, which leads back to
        // ChooseLayerClass.
        panel_->Show(title, gwpack::Utf8FromWide(model_->ClassOf(selected_)), model_->SlotsOf(selected_), media, layerClasses_,
                     model_->ClassOf(selected_));
    } else {
        panel_->Show(title, gwpack::Utf8FromWide(model_->ClassOf(selected_)), model_->SlotsOf(selected_), media);
    }
    // This list is the baseline AfterChange compares with to see whether an edit brought in
    // another file.
    shownLinks_ = LinksOf(model_->SlotsOf(selected_));
}

void MakerWindow::ReloadPreview() {
    if (!preview_ || !preview_->HasDevice()) return;
    try {
        // A single-slide document has its slide at index 0, whatever its number in the scene. The
        // callers of Rebuild and SetVisualHidden translate the index accordingly.
        preview_->Show(wholeShow_ ? model_->Document() : model_->SlideDocument(selected_.slide));
        ApplyHidden();
    } catch (const std::exception& problem) {
        // No message box here, since the preview is loaded again after many edits and a box each
        // time would stop the work.
        ReportProblem(problem.what(), false);
    }
}

void MakerWindow::ApplyHidden() {
    if (!preview_) return;
    for (size_t s = 0; s < model_->SlideCount(); ++s) {
        // Without the whole show just the selected slide is in the preview, so the marks of the
        // other slides have nothing to act on.
        if (!wholeShow_ && s != selected_.slide) continue;
        for (size_t i = 0; i < model_->ObjectCount(s, ItemRole::Visual); ++i) {
            const bool hidden = hidden_.count(model_->Object({s, ItemRole::Visual, i})) != 0;
            if (hidden || !hidden_.empty()) preview_->SetVisualHidden(wholeShow_ ? s : 0, i, hidden);
        }
    }
}

void MakerWindow::UpdateTitle() {
    std::wstring name = model_->Description().empty() ? L"Untitled" : model_->Description().filename().wstring();
    // An unpacked scene is named after the file it came from, in place of its description.
    if (unpacked_) name = unpacked_->Input().filename().wstring() + (IsStoredSceneFile(unpacked_->Input()) && unpacked_->Input().extension() == L".dds" ? L" (document)" : L" (screen saver)");
    const std::wstring title = (history_.Modified() ? L"*" : L"") + name + L" - " + kProductName;
    SetWindowTextW(window_, title.c_str());
}

void MakerWindow::UpdateMenus() {
    HMENU menu = GetMenu(window_);
    if (!menu) return;
    EnableMenuItem(menu, kUndo, history_.CanUndo() ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(menu, kRedo, history_.CanRedo() ? MF_ENABLED : MF_GRAYED);
    const std::wstring undo = L"&Undo " + Wide(history_.UndoName()) + L"\tCtrl+Z";
    const std::wstring redo = L"&Redo " + Wide(history_.RedoName()) + L"\tCtrl+Y";
    // Setting the text replaces the item's state as well, so the grey state has to be given again
    // with it.
    ModifyMenuW(menu, kUndo, MF_BYCOMMAND | MF_STRING | (history_.CanUndo() ? 0 : MF_GRAYED), kUndo, undo.c_str());
    ModifyMenuW(menu, kRedo, MF_BYCOMMAND | MF_STRING | (history_.CanRedo() ? 0 : MF_GRAYED), kRedo, redo.c_str());
    // The role is tested first, so the model is not asked for an object while a slide or layer is
    // selected.
    CheckMenuItem(menu, kHideObject,
                  selected_.role == ItemRole::Visual && hidden_.count(model_->Object(selected_)) ? MF_CHECKED : MF_UNCHECKED);
    EnableMenuItem(menu, kHideObject, selected_.role == ItemRole::Visual ? MF_ENABLED : MF_GRAYED);
    CheckMenuItem(menu, kWholeShow, wholeShow_ ? MF_CHECKED : MF_UNCHECKED);
    while (GetMenuItemCount(recentMenu_) > 0) DeleteMenu(recentMenu_, 0, MF_BYPOSITION);
    const auto& recent = settings_.Recent();
    for (size_t i = 0; i < recent.size(); ++i) {
        // The ampersand makes the digit the item's key. With at most eight files one digit is
        // enough.
        const std::wstring text = L"&" + std::to_wstring(i + 1) + L" " + recent[i].wstring();
        // The number added to the base is the index that OnCommand uses to find the file again.
        AppendMenuW(recentMenu_, MF_STRING, kRecentBase + i, text.c_str());
    }
    if (recent.empty()) AppendMenuW(recentMenu_, MF_STRING | MF_GRAYED, 0, L"(none)");
}

void MakerWindow::SetStatus(const std::wstring& text) {
    // Before the children are created there is no status bar, and the text is dropped.
    if (status_) SendMessageW(status_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void MakerWindow::ReportProblem(const std::string& text, bool box) {
    const std::wstring wide = Wide(text);
    SetStatus(wide);
    // The text stays in the status bar either way. The box is for actions the user must notice
    // failing, such as opening or saving; smaller refusals just beep.
    if (box) {
        MessageBoxW(window_, wide.c_str(), kProductName, MB_OK | MB_ICONWARNING);
    } else {
        MessageBeep(MB_ICONWARNING);
    }
}

}  // namespace maker
