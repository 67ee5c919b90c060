/*
 * Shows one slide's items in a three-column list view and translates between its rows and item
 * addresses. Fill rebuilds the rows together with items_, in which entry n is the address of row
 * n; Select and Selected rely on that match. Columns are created once, while their widths and the
 * font are set again through SetDpi.
 */
#include "maker/ItemList.h"

#include <string>

#include "maker/PlainLabels.h"
#include "tools/WideText.h"

namespace maker {

namespace {

// One width per heading, in the same order; SetDpi scales them to pixels.
constexpr int kColumnWidths[] = {150, 170, 80};  // design units

}  // namespace

ItemList::ItemList(HWND parent, int id, const UiMetrics& metrics) {
    list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"Items",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                            0, 0, 10, 10, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                            nullptr);
    ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    const wchar_t* headings[] = {L"Item", L"Class", L"Note"};
    for (int i = 0; i < 3; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        // The structure's text pointer is not const because it also serves for reading headings
        // back; inserting a column only reads it.
        column.pszText = const_cast<wchar_t*>(headings[i]);
        ListView_InsertColumn(list_, i, &column);
    }
    // Comes after the columns exist, since it sets their widths.
    SetDpi(metrics);
}

void ItemList::SetDpi(const UiMetrics& metrics) {
    SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(metrics.MessageFont()), TRUE);
    for (int i = 0; i < 3; ++i) ListView_SetColumnWidth(list_, i, metrics.Scale(kColumnWidths[i]));
}

ItemList::~ItemList() {
    if (list_) DestroyWindow(list_);
}

// Rebuilds everything, which also drops the selection, so a caller that wants it kept must call
// Select afterwards. A `slide` past the end leaves the list empty.
void ItemList::Fill(SceneModel& model, size_t slide, const std::set<const void*>& hidden) {
    // Painting is held back while rows are added, to avoid flicker; it must be turned on again at
    // the end.
    SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(list_);
    items_.clear();
    if (slide < model.SlideCount()) {
        items_.push_back({slide, ItemRole::Slide, 0});
        items_.push_back({slide, ItemRole::Layer, 0});
        for (size_t i = 0; i < model.ObjectCount(slide, ItemRole::Visual); ++i) items_.push_back({slide, ItemRole::Visual, i});
        for (size_t i = 0; i < model.ObjectCount(slide, ItemRole::Sound); ++i) items_.push_back({slide, ItemRole::Sound, i});
    }
    for (size_t row = 0; row < items_.size(); ++row) {
        const ItemAddress& address = items_[row];
        std::wstring name;
        switch (address.role) {
            case ItemRole::Slide: name = L"Slide " + std::to_wstring(slide + 1) + L": " + model.Slide(slide).Name().Value(); break;
            case ItemRole::Layer: name = L"Layer"; break;
            case ItemRole::Visual:
            case ItemRole::Sound: {
                // Numbers shown count from 1 within each role: the visual object at index 0, named
                // Moon, reads "Object 1: Moon", and without a name just "Object 1".
                const std::wstring own = model.Object(address)->Name();
                name = (address.role == ItemRole::Sound ? L"Sound " : L"Object ") + std::to_wstring(address.index + 1) +
                       (own.empty() ? L"" : L": " + own);
                break;
            }
        }
        std::wstring className = ClassLabel(model.ClassOf(address));
        std::wstring note;
        if (model.ItemHasMissingFile(address)) note = L"file missing";
        // `hidden` holds the addresses of the objects themselves, so an object stays marked when
        // its index changes. Both notes together read "file missing, hidden".
        if (address.IsObject() && hidden.count(model.Object(address))) note += note.empty() ? L"hidden" : L", hidden";
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(row);
        // The control copies the text, so the local strings may end with this pass of the loop.
        item.pszText = name.data();
        ListView_InsertItem(list_, &item);
        ListView_SetItemText(list_, static_cast<int>(row), 1, className.data());
        ListView_SetItemText(list_, static_cast<int>(row), 2, note.data());
    }
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    // Turning redraw on does not repaint what changed meanwhile, so the whole list is invalidated.
    InvalidateRect(list_, nullptr, TRUE);
}

void ItemList::Select(const ItemAddress& item) {
    // Index -1 applies to all rows, clearing the old selection first; an address not in the list
    // therefore leaves nothing selected.
    ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    for (size_t row = 0; row < items_.size(); ++row) {
        if (items_[row] == item) {
            ListView_SetItemState(list_, static_cast<int>(row), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            ListView_EnsureVisible(list_, static_cast<int>(row), FALSE);
        }
    }
}

std::optional<ItemAddress> ItemList::Selected() const {
    const int selected = ListView_GetNextItem(list_, -1, LVNI_SELECTED);
    // The control answers -1 when no row is selected.
    if (selected < 0 || static_cast<size_t>(selected) >= items_.size()) return std::nullopt;
    return items_[static_cast<size_t>(selected)];
}

}  // namespace maker
