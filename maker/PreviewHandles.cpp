/*
 * Draws grab marks over the preview pane for the places a selected item has on the picture, and
 * turns mouse drags on them into field values. Paint stores the mapping and calls Refresh, which
 * fills places_ and geometry_ in step; HitAt then finds marks with that same mapping. A button
 * press starts a drag, OnDrag reshapes the geometry through Dragged and previews the values, and
 * Finish either commits them or restores the starting shape. While drag_ is set, Refresh leaves
 * the places alone, so the drag's index stays good.
 */
#include "maker/PreviewHandles.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

#include "maker/UiMetrics.h"

namespace maker {

namespace {

using Grip = PreviewHandles::Grip;

// Light on dark: every line and mark is drawn white over a black halo, so that it reads on
// bright skies and night scenes alike.
constexpr COLORREF kHalo = RGB(0, 0, 0);
constexpr COLORREF kLine = RGB(255, 255, 255);
constexpr COLORREF kActive = RGB(255, 176, 0);
constexpr COLORREF kLabelBack = RGB(24, 24, 24);

// A pen or brush made for one drawing, selected into the device context while it lasts (a stock
// object stands in when none is made).
class SelectedGdiObject {
public:
    SelectedGdiObject(HDC dc, HGDIOBJ made, HGDIOBJ stock = nullptr)
        : dc_(dc), made_(made), old_(SelectObject(dc, made ? made : stock)) {}
    // The old object goes back first, because a GDI object must not be deleted while it is
    // selected. The stock object is not owned and so is not deleted.
    ~SelectedGdiObject() {
        SelectObject(dc_, old_);
        if (made_) DeleteObject(made_);
    }
    // A copy would restore and delete the same object twice. Pen and Brush can still return one by
    // value, since the braces build it in place.
    SelectedGdiObject(const SelectedGdiObject&) = delete;
    SelectedGdiObject& operator=(const SelectedGdiObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ made_;
    HGDIOBJ old_;
};

SelectedGdiObject Pen(HDC dc, int width, COLORREF colour) { return {dc, CreatePen(PS_SOLID, width, colour)}; }

// A solid brush, or none (shapes drawn hollow).
SelectedGdiObject Brush(HDC dc, std::optional<COLORREF> colour) {
    // Without a colour the null brush is selected, so shapes leave their inside untouched.
    return {dc, colour ? CreateSolidBrush(*colour) : nullptr, GetStockObject(NULL_BRUSH)};
}

POINT Rounded(PicturePoint p) {
    return POINT{static_cast<LONG>(std::lround(p.x)), static_cast<LONG>(std::lround(p.y))};
}

// The corner order of the player's quads: (left, bottom), (left, top), (right, bottom), (right,
// top); their outline runs 0, 1, 3, 2.
constexpr size_t kOutlineOrder[] = {0, 1, 3, 2};

// A mark's place as fractions of the rectangle: with left 10 and right 50, x = 0.5 lies at 30.
struct Mark {
    Grip grip;
    double x;  // 0 left, 0.5 middle, 1 right
    double y;  // 0 top, 0.5 middle, 1 bottom
};
// HitAt tries these in order, so where the marks of a tiny rectangle overlap, the earlier one
// wins.
constexpr Mark kRectMarks[] = {
    {Grip::TopLeft, 0, 0},      {Grip::Top, 0.5, 0},      {Grip::TopRight, 1, 0},  {Grip::Right, 1, 0.5},
    {Grip::BottomRight, 1, 1},  {Grip::Bottom, 0.5, 1},   {Grip::BottomLeft, 0, 1}, {Grip::Left, 0, 0.5},
};

// A corner grip answers to one horizontal and one vertical test of these four, so Dragged can
// treat the two axes apart. Point, Move and None answer to none.
bool MovesLeft(Grip g) { return g == Grip::Left || g == Grip::TopLeft || g == Grip::BottomLeft; }
bool MovesRight(Grip g) { return g == Grip::Right || g == Grip::TopRight || g == Grip::BottomRight; }
bool MovesTop(Grip g) { return g == Grip::Top || g == Grip::TopLeft || g == Grip::TopRight; }
bool MovesBottom(Grip g) { return g == Grip::Bottom || g == Grip::BottomLeft || g == Grip::BottomRight; }
bool IsCorner(Grip g) { return (MovesLeft(g) || MovesRight(g)) && (MovesTop(g) || MovesBottom(g)); }

// A displacement kept to the axis it runs along most.
PicturePoint OnAxis(PicturePoint d) { return std::fabs(d.x) >= std::fabs(d.y) ? PicturePoint{d.x, 0} : PicturePoint{0, d.y}; }

std::string NameOfDrag(const ItemPlace& place, Grip grip) {
    return (grip == Grip::Point || grip == Grip::Move ? "Move " : "Change ") + place.label;
}

}  // namespace

// The callbacks in edits may be left empty: each is tested before it is called.
PreviewHandles::PreviewHandles(HWND pane, Edits edits) : pane_(pane), edits_(std::move(edits)) {}

double PreviewHandles::Scale() const { return WindowDpi(pane_) / static_cast<double>(kDesignDpi); }

// At least one pixel, so that pens and marks do not vanish at a small scale. At scale 1.5, Px(3)
// is 4.5 rounded to 5.
int PreviewHandles::Px(double logical) const { return std::max(1, static_cast<int>(std::lround(logical * Scale()))); }

void PreviewHandles::Refresh() {
    // During a drag geometry_ holds a shape that is not committed yet, and drag_ holds an index
    // into places_; reading the selection again would lose the one and could break the other.
    if (drag_) return;
    places_.clear();
    geometry_.clear();
    if (!mapping_ || !edits_.selection) return;
    const Selection selection = edits_.selection();
    if (selection.slots.empty()) return;
    places_ = PlacesOf(selection.className, selection.slots);
    for (const ItemPlace& place : places_) geometry_.push_back(place.Read(mapping_->PictureWidth(), mapping_->PictureHeight()));
    // The new selection may have fewer places than the one the hover was found in.
    if (hover_ && hover_->place >= places_.size()) hover_.reset();
}

std::optional<PreviewHandles::Hit> PreviewHandles::HitAt(POINT client) const {
    if (!mapping_) return std::nullopt;
    // Measured in pane pixels, not picture pixels, so marks are equally easy to grab at any zoom.
    const double reach = Px(7);
    auto within = [&](PicturePoint picture) {
        const auto at = mapping_->ToClient(picture);
        return at && std::fabs(at->x - client.x) <= reach && std::fabs(at->y - client.y) <= reach;
    };
    // Points and corners first (they are small), then a rectangle's marks, then its inside; the
    // place drawn last (on top) wins.
    for (size_t i = places_.size(); i-- > 0;) {
        const PlaceGeometry& g = geometry_[i];
        if (g.isRect) continue;
        for (size_t k = 0; k < g.points.size(); ++k) {
            if (within(g.points[k])) return Hit{i, Grip::Point, k};
        }
    }
    // The test comes before the decrement, so the unsigned index runs from the last place down to
    // 0 and an empty list is skipped.
    for (size_t i = places_.size(); i-- > 0;) {
        const PlaceGeometry& g = geometry_[i];
        if (!g.isRect) continue;
        for (const Mark& mark : kRectMarks) {
            // Interpolated on the picture and mapped afterwards, as Paint does, so the grab area
            // lies where the mark is drawn.
            const PicturePoint at{g.rect.left + (g.rect.right - g.rect.left) * mark.x, g.rect.top + (g.rect.bottom - g.rect.top) * mark.y};
            if (within(at)) return Hit{i, mark.grip, 0};
        }
    }
    // The inside is tested in picture coordinates, where the rectangle has upright sides even if
    // the projection tilts it on the pane.
    const auto picture = mapping_->ToPicture({static_cast<double>(client.x), static_cast<double>(client.y)});
    if (!picture) return std::nullopt;
    for (size_t i = places_.size(); i-- > 0;) {
        const PlaceGeometry& g = geometry_[i];
        if (g.isRect && picture->x >= g.rect.left && picture->x <= g.rect.right && picture->y >= g.rect.top &&
            picture->y <= g.rect.bottom) {
            return Hit{i, Grip::Move, 0};
        }
    }
    return std::nullopt;
}

PreviewHandles::Grip PreviewHandles::GripAt(POINT client) const {
    const auto hit = HitAt(client);
    return hit ? hit->grip : Grip::None;
}

// Works from the shape at the start of the drag and the whole displacement since then, not from
// the last step. Clamping therefore does not add up, and moving the pointer back brings the shape
// back.
PlaceGeometry PreviewHandles::Dragged(const Drag& drag, PicturePoint now, bool shift) const {
    const double W = mapping_->PictureWidth(), H = mapping_->PictureHeight();
    PicturePoint d{now.x - drag.start.x, now.y - drag.start.y};
    PlaceGeometry g = drag.before;
    const Grip grip = drag.hit.grip;
    if (grip == Grip::Point) {
        if (shift) d = OnAxis(d);
        PicturePoint& p = g.points.at(drag.hit.point);
        p = {std::clamp(p.x + d.x, 0.0, W), std::clamp(p.y + d.y, 0.0, H)};
        return g;
    }
    PictureRect& r = g.rect;
    const PictureRect b = drag.before.rect;
    if (grip == Grip::Move) {
        if (shift) d = OnAxis(d);
        // A rectangle that lies on the picture stays on it; one that does not moves freely.
        if (b.left >= 0 && b.right <= W) d.x = std::clamp(d.x, -b.left, W - b.right);
        // Each axis is judged by itself. With H = 600, top 500 and bottom 580, d.y is held to
        // -500..20, so the size does not change at the border.
        if (b.top >= 0 && b.bottom <= H) d.y = std::clamp(d.y, -b.top, H - b.bottom);
        r = {b.left + d.x, b.top + d.y, b.right + d.x, b.bottom + d.y};
        return g;
    }
    // Edges stay on the picture and at least a pixel apart.
    constexpr double kLeast = 1.0;
    // With the right edge at 100 the left one may go from 0 to 99. The inner max and min in these
    // four lines keep the lower bound from passing the upper one, which std::clamp requires, when
    // the rectangle reaches beyond the picture.
    if (MovesLeft(grip)) r.left = std::clamp(b.left + d.x, 0.0, std::max(0.0, b.right - kLeast));
    if (MovesRight(grip)) r.right = std::clamp(b.right + d.x, std::min(W, b.left + kLeast), W);
    if (MovesTop(grip)) r.top = std::clamp(b.top + d.y, 0.0, std::max(0.0, b.bottom - kLeast));
    if (MovesBottom(grip)) r.bottom = std::clamp(b.bottom + d.y, std::min(H, b.top + kLeast), H);
    const double bw = b.right - b.left, bh = b.bottom - b.top;
    if (shift && IsCorner(grip) && bw > 0 && bh > 0) {
        // Proportions kept: the larger of the two scales, as far as the picture allows, about the
        // corner that stays.
        const double anchorX = MovesLeft(grip) ? b.right : b.left, anchorY = MovesTop(grip) ? b.bottom : b.top;
        // The room runs from the fixed corner to the picture's border, on the side the dragged
        // corner is on.
        const double roomX = MovesLeft(grip) ? anchorX : W - anchorX, roomY = MovesTop(grip) ? anchorY : H - anchorY;
        // A 100 x 50 rectangle pulled to 150 x 60 has scales 1.5 and 1.2, so it becomes 150 x 75.
        // If only 70 is free vertically, the next line lowers the scale to 1.4 and it becomes 140
        // x 70.
        double s = std::max((r.right - r.left) / bw, (r.bottom - r.top) / bh);
        s = std::min({s, roomX / bw, roomY / bh});
        // Keeps the shorter side at least one pixel long: for 100 x 50 the scale stays at 0.02 or
        // more. It comes last, so it outranks the room.
        s = std::max(s, kLeast / std::min(bw, bh));
        const double w = bw * s, h = bh * s;
        if (MovesLeft(grip)) r.left = anchorX - w; else r.right = anchorX + w;
        if (MovesTop(grip)) r.top = anchorY - h; else r.bottom = anchorY + h;
    }
    return g;
}

void PreviewHandles::OnDrag(POINT client, bool shift) {
    if (!drag_ || !mapping_) return;
    const auto now = mapping_->ToPicture({static_cast<double>(client.x), static_cast<double>(client.y)});
    // Where the pointer has no picture point, the last shape stays and the drag goes on.
    if (!now) return;
    const size_t i = drag_->hit.place;
    const double W = mapping_->PictureWidth(), H = mapping_->PictureHeight();
    // The field values are compared, not the shapes, so a move that alters no value causes no
    // preview and no repaint. The loop below relies on Write giving the same fields in the same
    // order for both shapes.
    const std::vector<FieldValue> before = places_[i].Write(geometry_[i], W, H);
    geometry_[i] = Dragged(*drag_, *now, shift);
    const std::vector<FieldValue> values = places_[i].Write(geometry_[i], W, H);
    bool changed = false;
    for (size_t k = 0; k < values.size(); ++k) changed = changed || values[k].value != before[k].value;
    if (!changed) return;
    // Stays set even if the pointer returns to its start, because a preview has already been sent
    // and must be ended by a commit or a cancel.
    drag_->moved = true;
    if (edits_.preview) edits_.preview(values);
    InvalidateRect(pane_, nullptr, FALSE);
}

void PreviewHandles::Finish(bool keep) {
    if (!drag_) return;
    Drag drag = std::move(*drag_);
    // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED at once,
    // which comes back here and must find no drag, or it would cancel the edit about to be
    // committed.
    drag_.reset();
    if (GetCapture() == pane_) ReleaseCapture();
    const size_t i = drag.hit.place;
    // A click without a change calls neither commit nor cancel. If the mapping has gone meanwhile,
    // a moved drag is cancelled even when keep is true.
    if (keep && drag.moved && mapping_) {
        const std::vector<FieldValue> values = places_[i].Write(geometry_[i], mapping_->PictureWidth(), mapping_->PictureHeight());
        if (edits_.commit) edits_.commit(NameOfDrag(places_[i], drag.hit.grip), values);
    } else if (drag.moved) {
        geometry_[i] = drag.before;
        if (edits_.cancel) edits_.cancel();
    }
}

void PreviewHandles::Cancel() { Finish(false); }

// Returns true when the message is dealt with and result is its answer; false leaves it to the
// caller.
bool PreviewHandles::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // Meaningful just for the mouse messages below. The macros keep the sign, so a captured
    // pointer left of or above the pane gives negative coordinates.
    const POINT client{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // The key's state as this thread last saw it too: Shift pressed after the button went down
    // reaches the pane as a key, and not every system folds it into the mouse's own flags.
    const bool shift = (wParam & MK_SHIFT) != 0 || GetKeyState(VK_SHIFT) < 0;
    result = 0;
    switch (message) {
        case WM_LBUTTONDOWN: {
            // Tested before the focus is taken, so a click beside the handles has no effect here.
            if (!HitAt(client)) return false;
            // Esc comes to the pane while it is dragged. A box of the panel that loses the focus
            // may make its edit now, so the places are read again before the drag starts.
            SetFocus(pane_);
            Refresh();
            const auto hit = HitAt(client);
            const auto start = mapping_ ? mapping_->ToPicture({static_cast<double>(client.x), static_cast<double>(client.y)})
                                        : std::nullopt;
            // The refreshed places may no longer have a handle here. The click still counts as
            // handled, since the focus has moved, but no drag starts.
            if (!hit || !start) return true;
            drag_ = Drag{*hit, *start, geometry_[hit->place], false};
            hover_ = hit;
            // Moves and the button's release now reach the pane even when the pointer is outside
            // it.
            SetCapture(pane_);
            return true;
        }
        case WM_MOUSEMOVE:
            if (drag_) {
                OnDrag(client, shift);
                return true;
            }
            hover_ = HitAt(client);
            if (hover_) {
                // Told when the mouse leaves, so that no mark stays lit.
                TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, pane_, 0};
                // The request ends once the leave message is sent, so it is renewed on each move
                // over a handle.
                TrackMouseEvent(&track);
            }
            return false;
        case WM_MOUSELEAVE:
            if (!drag_) hover_.reset();
            return false;
        case WM_LBUTTONUP:
            if (!drag_) return false;
            // The release may be at another spot than the last move, so its position is applied
            // before the commit.
            OnDrag(client, shift);
            Finish(true);
            return true;
        case WM_CAPTURECHANGED:
            // Another window took the mouse (a message box, a switch to another program).
            if (drag_ && reinterpret_cast<HWND>(lParam) != pane_) Finish(false);
            return false;
        case WM_KEYDOWN:
            if (drag_ && wParam == VK_ESCAPE) {
                Finish(false);
                return true;
            }
            return false;
        case WM_GETDLGCODE:
            if (!drag_) return false;
            // Lets Esc reach the pane instead of closing a dialog around it. Asked for only during
            // a drag, so that Tab and the like keep their usual meaning otherwise.
            result = DLGC_WANTALLKEYS;
            return true;
        case WM_SETCURSOR: {
            POINT cursor{};
            GetCursorPos(&cursor);
            ScreenToClient(pane_, &cursor);
            // A drag keeps its own grip, so the cursor does not change when the pointer runs ahead
            // of a clamped handle.
            const Grip grip = drag_ ? drag_->hit.grip : GripAt(cursor);
            const wchar_t* shape = nullptr;
            switch (grip) {
                case Grip::None: return false;
                case Grip::Point:
                case Grip::Move: shape = IDC_SIZEALL; break;
                case Grip::Left:
                case Grip::Right: shape = IDC_SIZEWE; break;
                case Grip::Top:
                case Grip::Bottom: shape = IDC_SIZENS; break;
                case Grip::TopLeft:
                case Grip::BottomRight: shape = IDC_SIZENWSE; break;
                case Grip::TopRight:
                case Grip::BottomLeft: shape = IDC_SIZENESW; break;
            }
            SetCursor(LoadCursorW(nullptr, shape));
            result = TRUE;
            return true;
        }
        default: return false;
    }
}

void PreviewHandles::Paint(HDC dc, const std::optional<PictureMapping>& mapping) {
    // Kept for the mouse messages that follow, so they are measured against the picture as last
    // painted.
    mapping_ = mapping;
    Refresh();
    if (!mapping_ || places_.empty()) return;
    const int dpi = static_cast<int>(WindowDpi(pane_));
    // The font is made again only when the pane's DPI changes. Nine points are 12 pixels at 96 DPI
    // and 18 at 144; the negative height asks for character height without the internal leading.
    if (!font_ || fontDpi_ != dpi) {
        font_.Reset(CreateFontW(-MulDiv(9, dpi, 72), 0, 0, 0, FW_SEMIBOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Segoe UI"));
        fontDpi_ = dpi;
    }
    const int halo = Px(3), line = Px(1), mark = Px(4), ring = Px(6), arm = Px(10);
    auto client = [&](PicturePoint p) { return mapping_->ToClient(p); };
    auto polyline = [&](const std::vector<POINT>& points) {
        {
            // The inner scope puts the halo pen away before the thin line is drawn over it. At
            // scale 1 that leaves one dark pixel on either side.
            const auto pen = Pen(dc, halo, kHalo);
            Polyline(dc, points.data(), static_cast<int>(points.size()));
        }
        const auto pen = Pen(dc, line, kLine);
        Polyline(dc, points.data(), static_cast<int>(points.size()));
    };
    auto square = [&](POINT at, bool active) {
        const auto pen = Pen(dc, line, kHalo);
        const auto brush = Brush(dc, active ? kActive : kLine);
        // Rectangle leaves out its right and bottom edges, so the added 1 keeps the mark centred:
        // with mark = 4 it covers 9 pixels.
        Rectangle(dc, at.x - mark, at.y - mark, at.x + mark + 1, at.y + mark + 1);
    };
    auto target = [&](POINT at, bool active) {
        // A ring with a cross through its middle: the exact spot stays visible.
        const COLORREF colour = active ? kActive : kLine;
        // The whole halo is drawn before the coloured strokes, so no stroke's halo covers another
        // stroke.
        for (int pass = 0; pass < 2; ++pass) {
            const auto pen = Pen(dc, pass == 0 ? halo : line, pass == 0 ? kHalo : colour);
            const auto none = Brush(dc, std::nullopt);
            Ellipse(dc, at.x - ring, at.y - ring, at.x + ring + 1, at.y + ring + 1);
            // The arms stop half a ring short of the centre, which leaves the spot itself open.
            // LineTo omits its last pixel, hence the 1 added at the outer ends.
            MoveToEx(dc, at.x - arm, at.y, nullptr);
            LineTo(dc, at.x - ring / 2, at.y);
            MoveToEx(dc, at.x + ring / 2, at.y, nullptr);
            LineTo(dc, at.x + arm + 1, at.y);
            MoveToEx(dc, at.x, at.y - arm, nullptr);
            LineTo(dc, at.x, at.y - ring / 2);
            MoveToEx(dc, at.x, at.y + ring / 2, nullptr);
            LineTo(dc, at.x, at.y + arm + 1);
        }
    };
    auto label = [&](const std::string& text, POINT at) {
        const std::wstring wide(text.begin(), text.end());
        HGDIOBJ oldFont = SelectObject(dc, font_.Get());
        SIZE size{};
        GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
        const int pad = Px(3);
        RECT box{at.x, at.y, at.x + size.cx + 2 * pad, at.y + size.cy + pad};
        // Kept inside the pane.
        RECT pane{};
        GetClientRect(pane_, &pane);
        if (box.right > pane.right) OffsetRect(&box, pane.right - box.right, 0);
        if (box.bottom > pane.bottom) OffsetRect(&box, 0, pane.bottom - box.bottom);
        // Left and top are corrected last, so a box larger than the pane still shows where its
        // text begins.
        if (box.left < 0) OffsetRect(&box, -box.left, 0);
        if (box.top < 0) OffsetRect(&box, 0, -box.top);
        {
            const auto pen = Pen(dc, line, RGB(160, 160, 160));
            const auto brush = Brush(dc, kLabelBack);
            Rectangle(dc, box.left, box.top, box.right, box.bottom);
        }
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kLine);
        TextOutW(dc, box.left + pad, box.top + pad / 2, wide.c_str(), static_cast<int>(wide.size()));
        // Deselects font_, which a later change of DPI deletes.
        SelectObject(dc, oldFont);
    };
    const bool labelled = places_.size() > 1;
    // During a drag the grabbed mark stays lit, wherever the pointer is.
    const std::optional<Hit> active = drag_ ? std::optional<Hit>(drag_->hit) : hover_;
    for (size_t i = 0; i < places_.size(); ++i) {
        const PlaceGeometry& g = geometry_[i];
        const bool placeActive = active && active->place == i;
        if (g.isRect) {
            const PictureRect& r = g.rect;
            const auto a = client({r.left, r.top}), b = client({r.right, r.top}), c = client({r.right, r.bottom}),
                       d = client({r.left, r.bottom});
            // One corner without a pane position drops the whole rectangle, marks and label
            // included.
            if (!a || !b || !c || !d) continue;
            polyline({Rounded(*a), Rounded(*b), Rounded(*c), Rounded(*d), Rounded(*a)});
            for (const Mark& m : kRectMarks) {
                const auto at = client({r.left + (r.right - r.left) * m.x, r.top + (r.bottom - r.top) * m.y});
                // Over the inside all eight marks light up, since the drag would move the whole
                // rectangle.
                if (at) square(Rounded(*at), placeActive && (active->grip == m.grip || active->grip == Grip::Move));
            }
            if (labelled) label(places_[i].label, POINT{Rounded(*a).x + Px(6), Rounded(*a).y + Px(6)});
            continue;
        }
        if (g.points.size() == 4) {
            std::vector<POINT> outline;
            for (size_t k : kOutlineOrder) {
                if (const auto at = client(g.points[k])) outline.push_back(Rounded(*at));
            }
            // An outline with a corner missing would join the wrong points, so it is left out; the
            // corners that do have a position are still drawn below.
            if (outline.size() == 4) {
                outline.push_back(outline.front());
                polyline(outline);
            }
        }
        for (size_t k = 0; k < g.points.size(); ++k) {
            const auto at = client(g.points[k]);
            if (!at) continue;
            const bool pointActive = placeActive && active->grip == Grip::Point && active->point == k;
            if (g.points.size() == 4) {
                square(Rounded(*at), pointActive);
            } else {
                target(Rounded(*at), pointActive);
            }
            if (labelled && k == 0) label(places_[i].label, POINT{Rounded(*at).x + arm, Rounded(*at).y + arm});
        }
    }
}

}  // namespace maker
