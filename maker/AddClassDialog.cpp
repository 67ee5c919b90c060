/*
 * Lets the user pick a class to add from a tree of families, with a picture and a description
 * beside it. Choose makes the window, has Fill and Layout set it up, then runs its own message
 * loop until Finish sets done_. Tree items carry an index into entries_, which SelectedEntry turns
 * back into the class that ShowEntry explains and Finish returns. entries_ must therefore stay
 * unchanged while the tree exists. AddMenuByFamily uses the same grouping for a popup menu,
 * without making the dialog's window.
 */
#include "maker/AddClassDialog.h"

#include <commctrl.h>

#include <algorithm>

#include "maker/PlainLabels.h"
#include "maker/UiMetrics.h"
#include "tools/PlainWords.h"
#include "tools/WideText.h"

namespace maker {
namespace {

// Design units.
constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 200;
constexpr int kMargin = 10;
constexpr int kButtonWidth = 90;

// A null pointer or text that cannot be converted gives an empty string, so a bad table entry
// leaves a blank instead of stopping the dialog.
std::wstring Wide(const char* text) {
    try {
        return gwpack::WideFromUtf8(text ? text : "");
    } catch (...) {
        return L"";
    }
}

// The families in the order the list shows them: what a person adds most first, the kinds of
// slide background last; a class no table describes goes under "Other".
constexpr gw::ClassFamily kShownFamilies[] = {
    gw::ClassFamily::WeatherAndFlows, gw::ClassFamily::SwimmersAndFliers, gw::ClassFamily::Atmosphere,
    gw::ClassFamily::StaticObjectsAndGlow, gw::ClassFamily::Generators, gw::ClassFamily::Text,
    gw::ClassFamily::ScreenEffects, gw::ClassFamily::Objects3D, gw::ClassFamily::Sound};

// The layer flag wins over the table, so a layer lands in the layers family whatever its own words
// say.
std::wstring FamilyOf(const std::wstring& className, bool layer) {
    if (layer) return Wide(gw::FamilyName(gw::ClassFamily::Layers));
    const gw::ClassWords* words = gwpack::ClassWordsFor(gwpack::Utf8FromWide(className));
    return words ? Wide(gw::FamilyName(words->family)) : L"Other";
}

// Groups matches these texts against FamilyOf, so both must build them the same way. A family left
// out of this order has no group, and its classes would appear in neither the tree nor the menu.
std::vector<std::wstring> FamilyOrder() {
    std::vector<std::wstring> order;
    for (gw::ClassFamily family : kShownFamilies) order.push_back(Wide(gw::FamilyName(family)));
    order.push_back(L"Other");
    order.push_back(Wide(gw::FamilyName(gw::ClassFamily::Layers)));
    return order;
}

}  // namespace

// The resource name is the file name in capitals, with anything but A-Z and 0-9 turned into an
// underscore: "rain-1.png" is looked up as RAIN_1_PNG. Names that differ only in case or
// punctuation share one resource. An empty name or a missing resource gives nullopt.
std::optional<std::vector<uint8_t>> GalleryPicture(const std::wstring& fileName) {
    if (fileName.empty()) return std::nullopt;
    std::wstring name = fileName;
    for (wchar_t& c : name) {
        if (c >= L'a' && c <= L'z') {
            c = static_cast<wchar_t>(c - L'a' + L'A');
        } else if (!((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'))) {
            c = L'_';
        }
    }
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!found) return std::nullopt;
    HGLOBAL loaded = LoadResource(module, found);
    const auto* bytes = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    if (!bytes) return std::nullopt;
    // The bytes are copied, so the caller's vector does not depend on the module's resource
    // memory.
    return std::vector<uint8_t>(bytes, bytes + SizeofResource(module, found));
}

// A command is firstCommand plus the class's position in the classes passed in, not its place in
// the menu: with firstCommand 100 the third class is 102 wherever sorting puts it. The caller can
// so subtract firstCommand to find the class. The caller owns the menu; destroying it destroys the
// submenus too.
HMENU AddMenuByFamily(const std::vector<std::wstring>& classes, int firstCommand) {
    AddClassDialog grouping(classes, {});
    HMENU menu = CreatePopupMenu();
    for (const auto& [family, names] : grouping.Groups()) {
        HMENU sub = CreatePopupMenu();
        for (const std::wstring& name : names) {
            const auto at = std::find(classes.begin(), classes.end(), name) - classes.begin();
            AppendMenuW(sub, MF_STRING, static_cast<UINT_PTR>(firstCommand + at), ClassLabel(name).c_str());
        }
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), family.c_str());
    }
    return menu;
}

// Objects come first and layers after them, so with three objects the first layer has index 3. No
// window is made until Choose.
AddClassDialog::AddClassDialog(std::vector<std::wstring> objectClasses, std::vector<std::wstring> layerClasses)
    : metrics_(std::make_unique<UiMetrics>()) {
    for (auto& name : objectClasses) entries_.push_back({std::move(name), false});
    for (auto& name : layerClasses) entries_.push_back({std::move(name), true});
}

// The window procedure works through this object, so a window that is still open must not outlive
// it.
AddClassDialog::~AddClassDialog() {
    if (window_) DestroyWindow(window_);
}

// Members are sorted by label, and by class name where labels are equal; the comparison is by
// character code, so capitals come before small letters. Families without members are left out.
std::vector<std::pair<std::wstring, std::vector<std::wstring>>> AddClassDialog::Groups() const {
    std::vector<std::pair<std::wstring, std::vector<std::wstring>>> groups;
    for (const std::wstring& family : FamilyOrder()) {
        std::vector<std::pair<std::wstring, std::wstring>> members;  // label, name
        for (const Entry& entry : entries_) {
            if (FamilyOf(entry.className, entry.layer) == family) members.emplace_back(ClassLabel(entry.className), entry.className);
        }
        if (members.empty()) continue;
        std::sort(members.begin(), members.end());
        std::vector<std::wstring> names;
        for (auto& member : members) names.push_back(member.second);
        groups.emplace_back(family, std::move(names));
    }
    return groups;
}

// Returns nullopt when the user cancels or the window cannot be made. done_ and chosen_ are not
// reset here, so use a new dialog for each call.
std::optional<AddChoice> AddClassDialog::Choose(HWND owner) {
    RegisterWindowClass(kAddDialogClass, WindowProc, GetSysColorBrush(COLOR_BTNFACE));
    // Made at the owner's DPI, where it is shown first.
    metrics_->SetDpi(WindowDpi(owner));

    RECT place{};
    GetWindowRect(owner, &place);
    // The panes get their designed room at this DPI, whatever the frame around them takes.
    constexpr DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    constexpr DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    const SIZE frame = FrameSizeFor(SIZE{metrics_->Scale(712), metrics_->Scale(433)}, style, exStyle, false, metrics_->Dpi());
    const int width = frame.cx, height = frame.cy;
    // Centred over the owner. A dialog larger than the owner would get a negative offset, which
    // becomes 0, so it starts at the owner's left or top edge.
    const int x = place.left + std::max(0L, (place.right - place.left - width) / 2);
    const int y = place.top + std::max(0L, (place.bottom - place.top - height) / 2);
    window_ = CreateWindowExW(exStyle, kAddDialogClass, L"Add to the slide", style, x, y, width, height, owner, nullptr,
                              GetModuleHandleW(nullptr), this);
    if (!window_) return std::nullopt;
    Fill();
    Layout();
    EnableWindow(owner, FALSE);
    ShowWindow(window_, SW_SHOW);
    SetFocus(tree_);
    MSG message{};
    while (!done_ && GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Escape and Enter in the tree are taken before IsDialogMessageW sees them. Enter on a
        // family heading leaves the dialog open, because Finish refuses it.
        if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
            Finish(false);
            continue;
        }
        if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && message.hwnd == tree_) {
            Finish(true);
            continue;
        }
        if (IsDialogMessageW(window_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // This loop has swallowed the quit message, so it is posted again for the loop outside.
    if (message.message == WM_QUIT) PostQuitMessage(static_cast<int>(message.wParam));
    // The owner is enabled before the dialog is destroyed; otherwise Windows would hand activation
    // to some other window.
    EnableWindow(owner, TRUE);
    SetActiveWindow(owner);
    DestroyWindow(window_);
    window_ = nullptr;
    return chosen_;
}

void AddClassDialog::Fill() {
    auto child = [&](const wchar_t* className, const wchar_t* text, DWORD style, int id, DWORD exStyle = 0) {
        // The size is a placeholder until Layout runs. Creation order is also the Tab order: tree,
        // Add, Cancel.
        HWND made = CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, window_,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
        SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(metrics_->MessageFont()), FALSE);
        return made;
    };
    tree_ = child(WC_TREEVIEWW, L"", TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_HASLINES | WS_TABSTOP | WS_VSCROLL,
                  kTreeId, WS_EX_CLIENTEDGE);
    pictureBox_ = child(WC_STATICW, L"", SS_BITMAP | SS_CENTERIMAGE, kPictureId);
    title_ = child(WC_STATICW, L"", SS_LEFT | SS_ENDELLIPSIS, kTitleId);
    SendMessageW(title_, WM_SETFONT, reinterpret_cast<WPARAM>(metrics_->TitleFont()), FALSE);
    description_ = child(WC_STATICW, L"", SS_LEFT, kDescriptionId);
    addButton_ = child(WC_BUTTONW, L"&Add", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK);
    cancelButton_ = child(WC_BUTTONW, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL);

    for (const auto& [family, names] : Groups()) {
        TVINSERTSTRUCTW group{};
        group.hParent = TVI_ROOT;
        group.hInsertAfter = TVI_LAST;
        group.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
        group.item.pszText = const_cast<wchar_t*>(family.c_str());
        // -1 marks a heading; SelectedEntry and Select rely on it to tell headings from classes.
        group.item.lParam = -1;
        group.item.state = group.item.stateMask = TVIS_BOLD;
        auto parent = reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&group)));
        for (const std::wstring& name : names) {
            const auto at = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.className == name; });
            const std::wstring label = ClassLabel(name);
            TVINSERTSTRUCTW item{};
            item.hParent = parent;
            item.hInsertAfter = TVI_LAST;
            item.item.mask = TVIF_TEXT | TVIF_PARAM;
            item.item.pszText = const_cast<wchar_t*>(label.c_str());
            // The index is the position in entries_, not the place in the sorted tree. The control
            // copies the text, so label may go out of scope.
            item.item.lParam = at - entries_.begin();
            SendMessageW(tree_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
        TreeView_Expand(tree_, parent, TVE_EXPAND);
    }
    // The first class is selected, so that the panes explain something from the start.
    HTREEITEM first = TreeView_GetChild(tree_, TreeView_GetRoot(tree_));
    if (first) TreeView_SelectItem(tree_, first);
    TreeView_EnsureVisible(tree_, TreeView_GetRoot(tree_));
    // Called directly as well, so that the panes and the Add button are also set when there is
    // nothing to select.
    ShowEntry(SelectedEntry());
}

void AddClassDialog::Layout() {
    RECT client{};
    GetClientRect(window_, &client);
    const UiMetrics& m = *metrics_;
    const int margin = m.Scale(kMargin);
    const int pictureWidth = m.Scale(kPictureWidth), pictureHeight = m.Scale(kPictureHeight);
    // The buttons and the title are as high as their text needs.
    const int buttonHeight = m.ControlHeight() + m.Scale(4);
    const int titleHeight = m.TextHeight() * 4 / 3 + m.Scale(9);
    const int buttonWidth = m.Scale(kButtonWidth);
    // The tree takes the width the picture leaves, but at least 200 units. For a client 712 wide
    // that is 712 - 320 - 30 = 362; the right-hand panes then start at 382 and end at 702, one
    // margin from the edge.
    const int treeWidth = std::max(m.Scale(200), static_cast<int>(client.right) - pictureWidth - 3 * margin);
    const int right = margin * 2 + treeWidth;
    const int buttonsTop = client.bottom - margin - buttonHeight;
    const int descriptionTop = margin * 2 + pictureHeight + titleHeight + m.Scale(4);
    MoveWindow(tree_, margin, margin, treeWidth, buttonsTop - 2 * margin, TRUE);
    MoveWindow(pictureBox_, right, margin, pictureWidth, pictureHeight, TRUE);
    MoveWindow(title_, right, margin * 2 + pictureHeight, pictureWidth, titleHeight, TRUE);
    MoveWindow(description_, right, descriptionTop, pictureWidth, buttonsTop - margin - descriptionTop, TRUE);
    MoveWindow(addButton_, client.right - 2 * (buttonWidth + margin), buttonsTop, buttonWidth, buttonHeight, TRUE);
    MoveWindow(cancelButton_, client.right - (buttonWidth + margin), buttonsTop, buttonWidth, buttonHeight, TRUE);
}

// Null means no selection or a family heading. The pointer leads into entries_, so it is not to be
// kept beyond the dialog.
const AddClassDialog::Entry* AddClassDialog::SelectedEntry() const {
    HTREEITEM selected = TreeView_GetSelection(tree_);
    if (!selected) return nullptr;
    TVITEMW item{};
    item.mask = TVIF_PARAM;
    item.hItem = selected;
    SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    if (item.lParam < 0 || static_cast<size_t>(item.lParam) >= entries_.size()) return nullptr;
    return &entries_[static_cast<size_t>(item.lParam)];
}

// A class without a gallery picture still reaches the STM_SETIMAGE below, so the box does not go
// on showing the previous class. Add is disabled for a null entry, in line with Finish, which
// refuses a heading.
void AddClassDialog::ShowEntry(const Entry* entry) {
    picture_.Reset();
    if (entry) {
        const gw::ClassWords* words = gwpack::ClassWordsFor(gwpack::Utf8FromWide(entry->className));
        if (words && words->gallery) {
            if (const auto bytes = GalleryPicture(Wide(words->gallery))) {
                picture_.Reset(MakeThumbnail(*bytes, metrics_->Scale(kPictureWidth), metrics_->Scale(kPictureHeight)));
            }
        }
        SetWindowTextW(title_, ClassLabel(entry->className).c_str());
        std::wstring text = ClassDescription(entry->className);
        if (entry->layer) text += L"\r\n\r\nChosen, it becomes the background of the selected slide.";
        SetWindowTextW(description_, text.c_str());
    } else {
        SetWindowTextW(title_, L"");
        SetWindowTextW(description_, L"Choose a kind of thing to add.");
    }
    SendMessageW(pictureBox_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture_.Get()));
    EnableWindow(addButton_, entry != nullptr);
}

// Matches the class name, not the label shown, and returns false when no item has it. The tree
// must already be filled. A changed selection notifies the window, which updates the panes.
bool AddClassDialog::Select(const std::wstring& className) {
    for (HTREEITEM group = TreeView_GetRoot(tree_); group; group = TreeView_GetNextSibling(tree_, group)) {
        for (HTREEITEM item = TreeView_GetChild(tree_, group); item; item = TreeView_GetNextSibling(tree_, item)) {
            TVITEMW data{};
            data.mask = TVIF_PARAM;
            data.hItem = item;
            SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data));
            if (data.lParam >= 0 && entries_[static_cast<size_t>(data.lParam)].className == className) {
                TreeView_SelectItem(tree_, item);
                return true;
            }
        }
    }
    return false;
}

// Sets the flag that ends the loop in Choose and leaves destroying the window to it. The choice is
// copied into chosen_ first; cancelling leaves chosen_ as it was.
void AddClassDialog::Finish(bool chosen) {
    if (chosen) {
        const Entry* entry = SelectedEntry();
        if (!entry) return;  // a family heading: nothing to add yet
        chosen_ = AddChoice{entry->className, entry->layer};
    }
    done_ = true;
}

LRESULT CALLBACK AddClassDialog::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* dialog = WindowOwner(window, message, lParam, &AddClassDialog::window_);
    if (message == WM_NCCREATE) EnableNonClientScaling(window);
    // Some messages, such as WM_GETMINMAXINFO, arrive before WM_NCCREATE has tied the window to
    // its dialog, so they get the default handling.
    if (!dialog) return DefWindowProcW(window, message, wParam, lParam);
    return dialog->Handle(message, wParam, lParam);
}

LRESULT AddClassDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) Finish(true);
            if (LOWORD(wParam) == IDCANCEL) Finish(false);
            return 0;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->hwndFrom == tree_ && header->code == TVN_SELCHANGEDW) ShowEntry(SelectedEntry());
            // A double click on a heading is left to the tree, which opens or closes the family.
            if (header->hwndFrom == tree_ && header->code == NM_DBLCLK && SelectedEntry()) Finish(true);
            return 0;
        }
        case WM_SIZE: Layout(); return 0;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize = {metrics_->Scale(560), metrics_->Scale(380)};
            return 0;
        }
        case WM_DPICHANGED: {
            // Moved to a monitor of another DPI: new fonts and picture, and the size Windows suggests.
            metrics_->SetDpi(HIWORD(wParam));
            // The new DPI is set before this because fonts, thumbnail and layout are all taken
            // from metrics_. The title is a child too, so it gets its own font back afterwards.
            SetFontOfChildren(window_, metrics_->MessageFont());
            SendMessageW(title_, WM_SETFONT, reinterpret_cast<WPARAM>(metrics_->TitleFont()), TRUE);
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            ShowEntry(SelectedEntry());
            // Needed even though a new size triggers WM_SIZE: the suggested size may equal the old
            // one while the fonts have changed.
            Layout();
            return 0;
        }
        // Not passed on, since the default handling would destroy the window while Choose is still
        // using it.
        case WM_CLOSE: Finish(false); return 0;
        default: break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace maker
