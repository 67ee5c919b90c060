#pragma once
// The storyboard: the slides in show order, each with a thumbnail of its layer's picture, its
// name and its times (fade-in, display, fade-out) in seconds. Slides whose files are missing say so.

#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <map>
#include <optional>
#include <utility>

#include "maker/SceneModel.h"
#include "maker/UiMetrics.h"

namespace maker {

class Storyboard {
public:
    Storyboard(HWND parent, int id, const UiMetrics& metrics);
    ~Storyboard();
    Storyboard(const Storyboard&) = delete;
    Storyboard& operator=(const Storyboard&) = delete;

    HWND Window() const { return list_; }
    // Thumbnails and columns for the window's DPI now; the rows are filled again by Fill.
    void SetDpi(const UiMetrics& metrics);
    // Every row again from the model (thumbnails are decoded once per picture and kept; a
    // picture file changed on disk keeps its key only when its time stamp stays).
    void Fill(SceneModel& model);
    void Select(size_t slide);
    std::optional<size_t> Selected() const;

    // Reordering by dragging: the list reports the start (LVN_BEGINDRAG), its owner captures the
    // mouse and hands on where it moves and where the button is let go, in the list's client
    // coordinates. An insertion mark shows the gap the slide would drop into.
    void BeginDrag(size_t slide);
    bool Dragging() const { return dragged_.has_value(); }
    void TrackDrag(POINT inList);
    // The move the drop makes (from, to as the move-slide command takes them), or nothing when
    // the slide would land where it is or no drag was going on.
    std::optional<std::pair<size_t, size_t>> Drop(POINT inList);
    void CancelDrag();
    // The gap (0 before the first slide ... count after the last) a point of the list lies in.
    size_t GapAt(POINT inList) const;

    // The thumbnails' size in design units.
    static constexpr int kThumbWidth = 96;
    static constexpr int kThumbHeight = 54;

private:
    // The line across the list where a dragged slide would land (the list view of some systems
    // draws no insertion mark in its report view, so the storyboard draws its own).
    RECT MarkRect(size_t gap) const;
    void SetMark(std::optional<size_t> gap);
    static LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data);

    HWND list_ = nullptr;
    std::optional<size_t> markGap_;
    HIMAGELIST images_ = nullptr;
    SIZE thumbnail_{kThumbWidth, kThumbHeight};  // in pixels
    std::optional<size_t> dragged_;
    std::map<LinkKey, int> thumbnails_;  // picture -> its image in the list (kept while the window lives)
};

}  // namespace maker
