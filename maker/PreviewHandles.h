#pragma once
// The handles drawn over the preview for the selected item's points and rectangles, and their
// dragging: a point, a rectangle's corner or edge, or a whole rectangle follows the mouse, the
// preview shows each new value at once, and the release makes the whole drag one edit (Esc, or
// losing the mouse, gives the drag up). Shift keeps a rectangle's proportions while a corner is
// dragged, and keeps a point or a moved rectangle to the axis it has moved along most. Dragged
// places stay on the picture.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "maker/MediaFacts.h"
#include "maker/PictureMapping.h"
#include "maker/PreviewPlaces.h"

namespace maker {

class PreviewHandles {
public:
    // The item whose places are shown: its class and its fields (empty when nothing is to be
    // shown, for example while the preview plays another slide).
    struct Selection {
        std::string className;
        std::vector<FieldSlot> slots;
    };
    struct Edits {
        std::function<Selection()> selection;
        // While dragging: the values to show in the preview (the scene itself is not changed).
        std::function<void(const std::vector<FieldValue>&)> preview;
        // At the release: the drag as one edit, named for the undo menu.
        std::function<void(const std::string& name, const std::vector<FieldValue>&)> commit;
        // The drag given up: the preview shows the scene's own values again.
        std::function<void()> cancel;
    };

    PreviewHandles(HWND pane, Edits edits);
    PreviewHandles(const PreviewHandles&) = delete;
    PreviewHandles& operator=(const PreviewHandles&) = delete;

    // Reads the selection again (unless a drag is going on) and draws the handles over a frame
    // whose picture lies where `mapping` says.
    void Paint(HDC dc, const std::optional<PictureMapping>& mapping);
    // The pane's mouse, key and cursor messages; true (with the result) when they were the handles'.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool Dragging() const { return drag_.has_value(); }
    // Gives up a drag that is going on.
    void Cancel();

    // What a mouse at a pane point would take hold of (for tests and the cursor).
    enum class Grip { None, Point, Move, Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };
    Grip GripAt(POINT client) const;

private:
    struct Hit {
        size_t place = 0;
        Grip grip = Grip::None;
        size_t point = 0;  // which point of a place with several (corners)
    };
    struct Drag {
        Hit hit;
        PicturePoint start;
        PlaceGeometry before;
        bool moved = false;
    };

    void Refresh();
    std::optional<Hit> HitAt(POINT client) const;
    PlaceGeometry Dragged(const Drag& drag, PicturePoint now, bool shift) const;
    void OnDrag(POINT client, bool shift);
    void Finish(bool keep);
    double Scale() const;
    int Px(double logical) const;

    HWND pane_;
    Edits edits_;
    std::vector<ItemPlace> places_;
    std::vector<PlaceGeometry> geometry_;  // as shown: the values being dragged while a drag goes on
    std::optional<PictureMapping> mapping_;
    std::optional<Hit> hover_;
    std::optional<Drag> drag_;
    GdiObject font_;  // the labels' font, made for fontDpi_
    int fontDpi_ = 0;
};

}  // namespace maker
