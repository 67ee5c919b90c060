/*
 * Keeps a report-style list view in step with the scene's slides and turns mouse drags into slide
 * moves. Fill rebuilds the rows from the model, one per slide in slide order, so a row's index is
 * the slide's index wherever it is selected, dragged or dropped. SetDpi replaces the image list
 * and forgets the cached thumbnails, so Fill has to run after it. A drag runs from BeginDrag
 * through TrackDrag to Drop or CancelDrag, sharing the dragged slide and the marked gap. ListProc
 * paints that gap over the list's own drawing.
 */
#include "maker/Storyboard.h"

#include <algorithm>
#include <string>

#include "maker/MediaFacts.h"
#include "tools/WideText.h"

namespace maker {

Storyboard::Storyboard(HWND parent, int id, const UiMetrics& metrics) {
    list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"Slides",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                            0, 0, 10, 10, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                            nullptr);
    ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    // The subclass keeps this object's address for ListProc, so the storyboard must stay where it
    // was built for as long as the subclass is installed.
    SetWindowSubclass(list_, ListProc, 0, reinterpret_cast<DWORD_PTR>(this));
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = const_cast<wchar_t*>(L"Slide");
    ListView_InsertColumn(list_, 0, &column);
    column.pszText = const_cast<wchar_t*>(L"Times (s)");
    ListView_InsertColumn(list_, 1, &column);
    // Both columns must exist by now, because SetDpi sets their widths; it also makes the first
    // image list.
    SetDpi(metrics);
}

// Sizes follow the metrics: at 144 DPI the columns become 333 and 129 pixels wide and a thumbnail
// 144 by 81.
void Storyboard::SetDpi(const UiMetrics& metrics) {
    SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(metrics.MessageFont()), FALSE);
    ListView_SetColumnWidth(list_, 0, metrics.Scale(222));
    ListView_SetColumnWidth(list_, 1, metrics.Scale(86));
    // Thumbnails decoded at the new size, rather than a bitmap stretched: the old ones go.
    thumbnail_ = SIZE{metrics.Scale(kThumbWidth), metrics.Scale(kThumbHeight)};
    HIMAGELIST old = images_;
    images_ = ImageList_Create(thumbnail_.cx, thumbnail_.cy, ILC_COLOR32, 8, 8);
    // The new image list is attached before the old one is destroyed, so the control never refers
    // to a destroyed list.
    ListView_SetImageList(list_, images_, LVSIL_SMALL);
    if (old) ImageList_Destroy(old);
    // The cached numbers are positions in the old image list and would pick wrong or absent images
    // in the new, empty one.
    thumbnails_.clear();
}

Storyboard::~Storyboard() {
    if (list_) {
        // The subclass goes first, so that messages sent while the window is destroyed no longer
        // reach ListProc with this object.
        RemoveWindowSubclass(list_, ListProc, 0);
        DestroyWindow(list_);
    }
    if (images_) ImageList_Destroy(images_);
}

// Deleting the rows also drops the selection, so a caller that wants to keep it reads Selected
// before and calls Select after. Redrawing is off meanwhile, to avoid painting half-filled lists.
void Storyboard::Fill(SceneModel& model) {
    SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(list_);
    for (size_t s = 0; s < model.SlideCount(); ++s) {
        DS_SlideContainer& slide = model.Slide(s);
        int image = -1;
        const auto slots = model.SlotsOf({s, ItemRole::Layer, 0});
        if (const FieldSlot* picture = SceneModel::Find(slots, "Picture"); picture && picture->link) {
            // Each picture is decoded once: the list is filled again after every structural edit.
            const LinkKey key = picture->link();
            const auto known = thumbnails_.find(key);
            if (known != thumbnails_.end()) {
                image = known->second;
            } else if (auto bytes = LinkedBytes(key, model.Folder(), model.CommonModule())) {
                // ImageList_Add copies the pixels, so the bitmap is needed only within this block.
                GdiObject bitmap(MakeThumbnail(*bytes, thumbnail_.cx, thumbnail_.cy));
                if (bitmap) image = ImageList_Add(images_, static_cast<HBITMAP>(bitmap.Get()), nullptr);
                // Only successes are remembered: a picture that could not be read or decoded is
                // tried again at the next Fill.
                if (image >= 0) thumbnails_[key] = image;
            }
        }
        std::wstring name = std::to_wstring(s + 1) + L". " + slide.Name().Value();
        if (model.ItemHasMissingFile({s, ItemRole::Layer, 0})) name += L"  (picture missing)";
        // One index runs over the visuals and then the sounds: with 2 visuals and 1 sound, i = 2
        // is sound 0. The first missing file ends the search, so a row carries this note once,
        // however many are missing.
        for (size_t i = 0; i < model.ObjectCount(s, ItemRole::Visual) + model.ObjectCount(s, ItemRole::Sound); ++i) {
            const bool sound = i >= model.ObjectCount(s, ItemRole::Visual);
            const size_t index = sound ? i - model.ObjectCount(s, ItemRole::Visual) : i;
            if (model.ItemHasMissingFile({s, sound ? ItemRole::Sound : ItemRole::Visual, index})) {
                name += L"  (file missing)";
                break;
            }
        }
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = static_cast<int>(s);
        item.iImage = image;
        item.pszText = name.data();
        ListView_InsertItem(list_, &item);
        std::wstring times = std::to_wstring(slide.FadeInSeconds()) + L" + " + std::to_wstring(slide.DisplaySeconds()) + L" + " +
                             std::to_wstring(slide.FadeOutSeconds());
        // Inserting a row sets only its first column; the times go in as a subitem once the row
        // exists.
        ListView_SetItemText(list_, static_cast<int>(s), 1, times.data());
    }
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    // Nothing was drawn while redrawing was off, so the whole list is marked for painting.
    InvalidateRect(list_, nullptr, TRUE);
}

void Storyboard::Select(size_t slide) {
    // Index -1 addresses every row: the old selection and focus are cleared before the new row
    // gets them.
    ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(list_, static_cast<int>(slide), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list_, static_cast<int>(slide), FALSE);
}

std::optional<size_t> Storyboard::Selected() const {
    const int selected = ListView_GetNextItem(list_, -1, LVNI_SELECTED);
    if (selected < 0) return std::nullopt;
    return static_cast<size_t>(selected);
}

// The range check also turns away a row number of -1 cast to size_t, which becomes a huge value;
// no drag starts then.
void Storyboard::BeginDrag(size_t slide) {
    if (slide >= static_cast<size_t>(ListView_GetItemCount(list_))) return;
    dragged_ = slide;
}

// With rows at 0 to 60 and 60 to 120, y = 20 gives gap 0, y = 30 gives gap 1 and y = 100 gives gap
// 2. Rows scrolled off the top have negative coordinates and are passed over; an empty list gives
// 0.
size_t Storyboard::GapAt(POINT inList) const {
    const int count = ListView_GetItemCount(list_);
    // Rows are one below the other: the gap is before the first row whose middle lies below the point.
    for (int i = 0; i < count; ++i) {
        RECT row{};
        if (!ListView_GetItemRect(list_, i, &row, LVIR_BOUNDS)) continue;
        if (inList.y < (row.top + row.bottom) / 2) return static_cast<size_t>(i);
    }
    return static_cast<size_t>(count);
}

void Storyboard::TrackDrag(POINT inList) {
    if (!dragged_) return;
    SetMark(GapAt(inList));
    // A drag near the top or bottom edge scrolls the list a row at a time.
    RECT client{};
    GetClientRect(list_, &client);
    // A 54-pixel thumbnail makes the edge zone 7 pixels deep. Points outside the list count as
    // well, since a captured mouse can report a negative y or one beyond the bottom.
    const int edge = thumbnail_.cy / 7;
    if (inList.y < edge) ListView_Scroll(list_, 0, -thumbnail_.cy / 2);
    if (inList.y > client.bottom - edge) ListView_Scroll(list_, 0, thumbnail_.cy / 2);
}

void Storyboard::CancelDrag() {
    dragged_.reset();
    SetMark(std::nullopt);
}

// A gap before a row lies at that row's top; the gap after the last row has no row of its own and
// uses the last one's bottom. With 3 rows, gap 3 is clamped to row 2 and takes its bottom. The
// strip reaches 2 pixels to either side, and an empty list puts it at y = 0.
RECT Storyboard::MarkRect(size_t gap) const {
    RECT client{};
    GetClientRect(list_, &client);
    const int count = ListView_GetItemCount(list_);
    RECT row{};
    int y = 0;
    if (count > 0 && ListView_GetItemRect(list_, static_cast<int>(std::min<size_t>(gap, static_cast<size_t>(count - 1))), &row, LVIR_BOUNDS)) {
        y = gap < static_cast<size_t>(count) ? row.top : row.bottom;
    }
    return RECT{client.left, y - 2, client.right, y + 2};
}

// The strip left behind is erased and repainted by the list, which removes the old mark. The new
// gap must be stored before UpdateWindow, because that paints at once and ListProc reads markGap_
// while it does.
void Storyboard::SetMark(std::optional<size_t> gap) {
    if (gap == markGap_) return;
    if (markGap_) {
        const RECT old = MarkRect(*markGap_);
        InvalidateRect(list_, &old, TRUE);
    }
    markGap_ = gap;
    if (markGap_) {
        const RECT now = MarkRect(*markGap_);
        InvalidateRect(list_, &now, FALSE);
    }
    UpdateWindow(list_);
}

LRESULT CALLBACK Storyboard::ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    // The list paints first, since it would otherwise cover the mark. Its paint handling has
    // already validated the update region, so the mark is drawn through GetDC rather than
    // BeginPaint.
    const LRESULT result = DefSubclassProc(list, message, wParam, lParam);
    const auto* storyboard = reinterpret_cast<const Storyboard*>(data);
    if (message == WM_PAINT && storyboard->markGap_) {
        const RECT mark = storyboard->MarkRect(*storyboard->markGap_);
        if (HDC dc = GetDC(list)) {
            FillRect(dc, &mark, GetSysColorBrush(COLOR_HIGHLIGHT));
            ReleaseDC(list, dc);
        }
    }
    return result;
}

std::optional<std::pair<size_t, size_t>> Storyboard::Drop(POINT inList) {
    if (!dragged_) return std::nullopt;
    // Copied out before CancelDrag empties dragged_.
    const size_t from = *dragged_;
    const size_t gap = GapAt(inList);
    CancelDrag();
    // Taking the slide out first closes its gap: a gap after it is one place earlier.
    const size_t to = gap > from ? gap - 1 : gap;
    // Dragging slide 1 to gap 3 gives the move (1, 2), while gaps 1 and 2 both lead back to place
    // 1 and give no move. A target past the last row is refused too.
    if (to == from || to >= static_cast<size_t>(ListView_GetItemCount(list_))) return std::nullopt;
    return std::make_pair(from, to);
}

}  // namespace maker
