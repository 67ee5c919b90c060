/*
 * Builds a scrolling column of Win32 controls, a row for each field slot, and turns what the user
 * does in them into new field values. Show clears the panel, adds the rows and lets Refresh fill
 * them through ShowValue; later Refresh calls update the same controls. Input arrives through
 * EditProc and Handle, passes through CommitRow, StepRow, ChangeList or a picker, and leaves by
 * the handlers set with SetHandlers, as the panel does not write to a slot itself. While showing_
 * is set the panel is changing its own controls, and the notifications this causes must not be
 * taken for edits.
 */
#include "maker/PropertyPanel.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <utility>

#include "maker/PlainLabels.h"
#include "maker/UiMetrics.h"
#include "tools/PlainWords.h"
#include "tools/WideText.h"

namespace maker {

using gwpack::FieldKind;
using gwpack::FieldSlot;
using gwpack::Json;

namespace {

constexpr wchar_t kPanelClass[] = L"GlimmerwickMakerProperties";
// A row control's id is kRowBase + row * kPartsPerRow + part, which Handle takes apart again. The
// button of row 3 has 2000 + 3 * 16 + 12 = 2060, and (2060 - 2000) / 16 gives 3 with 12 left over.
// WM_COMMAND carries only 16 bits of an id, so the ids must stay below 65536.
constexpr int kRowBase = 2000;
constexpr int kPartsPerRow = 16;
// Parts 0 to 11 are the edit boxes of a compound value, so this number is also the limit on how
// many boxes such a row gets. A quad's four corners of three members use them all.
constexpr int kButtonPart = 12;
constexpr int kCheckPart = 13;
constexpr int kSwatchPart = 14;
constexpr int kSpinPart = 15;
// A list row's parts; its entry edit is part 0.
constexpr int kListPart = 1;
// The four button parts must stay consecutive and in this order: AddListRow counts up from
// kAddPart, and Handle tests the range from kAddPart to kDownPart. They share numbers with the
// member boxes of compound rows, which is no clash because a row is one or the other.
constexpr int kAddPart = 2;
constexpr int kRemovePart = 3;
constexpr int kUpPart = 4;
constexpr int kDownPart = 5;
constexpr int kListThumbWidth = 48;
constexpr int kListThumbHeight = 27;
constexpr int kListLines = 4;
// Lies below kRowBase so that Handle cannot mistake it for a part of a row.
constexpr int kClassChoiceId = 1990;
constexpr int kThumbWidth = 80;
constexpr int kThumbHeight = 45;
// Widths and gaps in design units; heights follow the font's.
constexpr int kLabelMin = 100;
// A longer label is cut with an ellipsis, and its tooltip still gives the full text.
constexpr int kLabelMax = 170;
constexpr int kLabelGap = 6;
constexpr int kMargin = 8;

// Text that the conversion refuses is widened character by character, so a badly encoded value
// shows as something instead of stopping the panel from being filled.
std::wstring Wide(const std::string& text) {
    try {
        return gwpack::WideFromUtf8(text);
    } catch (...) {
        return std::wstring(text.begin(), text.end());
    }
}

std::string Narrow(const std::wstring& text) { return gwpack::Utf8FromWide(text); }

std::wstring TextOf(HWND control) {
    // The reported length leaves out the terminating null, which needs the extra place, and may be
    // larger than the real text. The string is therefore cut at the first null afterwards.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
    text.resize(wcslen(text.c_str()));
    return text;
}

std::wstring NumberText(double value) {
    wchar_t text[40];
    // Nine significant digits are enough to tell any two 32-bit floats apart, and %g drops
    // trailing zeros: 1.50 shows as 1.5.
    std::swprintf(text, 40, L"%.9g", value);
    return text;
}

// A number typed by the user: an integer when it is one, else a floating-point number; nothing
// when the text is not a number at all.
std::optional<Json> NumberFrom(const std::wstring& typed) {
    std::wstring text = typed;
    text.erase(0, text.find_first_not_of(L" \t"));
    text.erase(text.find_last_not_of(L" \t") + 1);
    if (text.empty()) return std::nullopt;
    wchar_t* end = nullptr;
    // wcstoll sets errno only when it fails, so an old error must be cleared or a good integer
    // would be refused.
    errno = 0;
    const long long integer = std::wcstoll(text.c_str(), &end, 10);
    // The whole text must have been used. "12" ends here as an integer, while "1.5" stops at the
    // point and is read again below. An integer too large for 64 bits sets errno and becomes a
    // floating-point number.
    if (end && *end == L'\0' && errno == 0) return Json(integer);
    const double number = std::wcstod(text.c_str(), &end);
    if (end && *end == L'\0') return Json(number);
    // Text with something left over, such as "12px", is not a number.
    return std::nullopt;
}

using Members = std::vector<std::pair<Json::json_pointer, std::wstring>>;

// The leaves of a value of unknown shape, in the order its form lists them, named by its keys.
void CollectLeaves(const Json& value, const std::string& label, std::vector<std::pair<Json::json_pointer, std::string>>& leaves,
                   Json::json_pointer at = Json::json_pointer()) {
    // Array elements get no label of their own, only a path: {"A": [1, 2]} gives /A/0 and /A/1,
    // both unnamed. Empty arrays and objects give no leaf.
    if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i) CollectLeaves(value[i], "", leaves, at / i);
    } else if (value.is_object()) {
        for (auto item = value.begin(); item != value.end(); ++item) CollectLeaves(item.value(), item.key(), leaves, at / item.key());
    } else {
        // Everything that is neither array nor object counts as a leaf, null and text included.
        leaves.emplace_back(at, label);
    }
}

// How a compound value's members are laid out: in rows of `perLine`, each box with its label
// before it, a row optionally led by a caption ("Corner 1").
struct MemberLayout {
    // Each member pairs the path to it inside the value with the label shown before its box.
    Members members;
    int perLine = 3;
    int labelWidth = 0;  // design units
    int boxWidth = 60;
    std::vector<std::wstring> captions;  // one per row, or none
};

// The members of a compound value in the order a person reads them (left, top, right, bottom;
// x, y, z), with plain names; only those the value holds. A rectangle's fifth and sixth values
// are shown only where the field gives them a meaning.
MemberLayout MembersOf(FieldKind kind, const Json& value, const ShownField& shown) {
    MemberLayout layout;
    auto add = [&](Json::json_pointer at, const std::wstring& label) {
        // A member that the value lacks gets no box, so a point of two elements shows X and Y but
        // no Z.
        if (value.contains(at)) layout.members.emplace_back(std::move(at), label);
    };
    const Json::json_pointer root;
    switch (kind) {
        case FieldKind::Point:
        case FieldKind::Vector:
            add(root / 0, L"X");
            add(root / 1, L"Y");
            add(root / 2, L"Z");
            layout.labelWidth = 12;
            layout.boxWidth = 56;
            break;
        case FieldKind::Sector:
            add(root / "Direction", L"Direction");
            add(root / "Spread", L"Spread");
            layout.perLine = 2;
            layout.labelWidth = 50;
            layout.boxWidth = 56;
            break;
        case FieldKind::Rectangle:
            add(root / "Left", L"Left");
            add(root / "Top", L"Top");
            add(root / "Right", L"Right");
            add(root / "Bottom", L"Bottom");
            if (shown.extraMembers.size() == 2) {
                add(root / "ExtraX", shown.extraMembers[0]);
                add(root / "ExtraY", shown.extraMembers[1]);
            }
            layout.perLine = 2;
            layout.labelWidth = 50;
            layout.boxWidth = 56;
            break;
        case FieldKind::Quad:
            // Each corner adds three members and one caption, which fits the default of three
            // boxes per line, so caption n stands before corner n's boxes.
            for (size_t corner = 0; corner < 4; ++corner) {
                add(root / corner / 0, L"X");
                add(root / corner / 1, L"Y");
                add(root / corner / 2, L"Z");
                layout.captions.push_back(L"Corner " + std::to_wstring(corner + 1));
            }
            layout.labelWidth = 10;
            layout.boxWidth = 46;
            break;
        default: break;
    }
    // A quad must have all twelve members, because one missing box would shift the later ones
    // under the wrong corner's caption. An incomplete quad is laid out leaf by leaf instead,
    // without captions.
    if (layout.members.empty() || (kind == FieldKind::Quad && layout.members.size() != 12)) {
        // A form this panel does not know: every leaf under the name its form gives it.
        layout = MemberLayout{};
        std::vector<std::pair<Json::json_pointer, std::string>> leaves;
        CollectLeaves(value, "", leaves);
        for (auto& [at, name] : leaves) layout.members.emplace_back(at, Wide(name));
        layout.labelWidth = 56;
    }
    return layout;
}

// Values of these kinds are shown in a box per member, laid out by MembersOf. CommitRow puts them
// together again from the row's shape, and StepRow steps them by member.
bool IsCompound(FieldKind kind) {
    switch (kind) {
        case FieldKind::Point:
        case FieldKind::Vector:
        case FieldKind::Sector:
        case FieldKind::Rectangle:
        case FieldKind::Quad: return true;
        default: return false;
    }
}

// A list of pictures is not among these: it has a list row, with its own way of showing and
// changing links.
bool IsFileKind(FieldKind kind) {
    switch (kind) {
        case FieldKind::Picture:
        case FieldKind::Sound:
        case FieldKind::Effect:
        case FieldKind::Mesh:
        case FieldKind::Mask:
        case FieldKind::File: return true;
        default: return false;
    }
}

// What a file field's edit shows: the path as written, "Common N" for a common resource, or
// another resource form as JSON.
std::wstring LinkText(const Json& value) {
    if (value.is_string()) return Wide(value.get<std::string>());
    if (value.is_null()) return L"";
    // Only an object with this single key is shortened. One with further keys is shown as JSON,
    // since "Common N" would lose them when the text is read back.
    if (value.is_object() && value.size() == 1 && value.contains("Common") && value["Common"].is_number_integer()) {
        return L"Common " + std::to_wstring(value["Common"].get<long long>());
    }
    return Wide(value.dump());
}

// What the user typed into a file field's edit: "Common N", a resource form in JSON, or a path.
Json LinkFromText(const std::wstring& text) {
    // Undoes LinkText: "Common 12" becomes {"Common": 12}. When no whole number follows the word,
    // the text goes on to be read as a path.
    if (text.rfind(L"Common ", 0) == 0) {
        if (const auto id = NumberFrom(text.substr(7)); id && id->is_number_integer()) return Json{{"Common", *id}};
    }
    if (!text.empty() && text[0] == L'{') {
        // Text that begins with a brace but does not parse is kept as a path, as a file name may
        // begin that way.
        try {
            return Json::parse(Narrow(text));
        } catch (const Json::exception&) {
        }
    }
    return Json(Narrow(text));
}

std::optional<COLORREF> ColourFrom(const std::wstring& text) {
    // Takes exactly a # and six more characters; short forms and names are refused.
    if (text.size() != 7 || text[0] != L'#') return std::nullopt;
    wchar_t* end = nullptr;
    const unsigned long rgb = std::wcstoul(text.c_str() + 1, &end, 16);
    if (!end || *end != L'\0') return std::nullopt;
    // A COLORREF keeps red in its lowest byte, the reverse of the typed order, so the bytes are
    // picked out one at a time: #FF8000 gives red 255, green 128 and blue 0.
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

std::wstring ColourText(COLORREF colour) {
    // Seven characters and the terminating null.
    wchar_t text[8];
    std::swprintf(text, 8, L"#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

// The text of a list entry: a link as its field's edit shows it, a text as itself, a number as
// written.
std::wstring EntryText(FieldKind kind, const Json& entry) {
    // Links go through LinkText so that an entry reads the same here as in a file field's edit.
    if (kind == FieldKind::Pictures) return LinkText(entry);
    if (entry.is_string()) return Wide(entry.get<std::string>());
    if (entry.is_number_float()) return NumberText(entry.get<double>());
    return Wide(entry.dump());
}

// Owns the thumbnails of a list of pictures; the view shares it (LVS_SHAREIMAGELISTS) and is
// destroyed before its row.
class ImageListOwner {
public:
    ImageListOwner() = default;
    ~ImageListOwner() { Reset(); }
    // A copy would lead to the same image list being destroyed twice.
    ImageListOwner(const ImageListOwner&) = delete;
    ImageListOwner& operator=(const ImageListOwner&) = delete;
    // Takes ownership of the new list and destroys the one held before. A view that still uses the
    // old list must be given the new one first, as ShowList does.
    void Reset(HIMAGELIST list = nullptr) {
        if (list_) ImageList_Destroy(list_);
        list_ = list;
    }
    HIMAGELIST Get() const { return list_; }

private:
    HIMAGELIST list_ = nullptr;
};

}  // namespace

std::wstring FieldLabel(const FieldSlot& slot, const std::string& describedClass) {
    return ShownFieldOf(slot, describedClass).label;
}

// Gives the words shown beside a number: its unit, or what its scale means, and for an integer the
// allowed range when that tells a person something.
std::wstring FieldHint(const FieldSlot& slot, const std::string& describedClass) {
    const ShownField shown = ShownFieldOf(slot, describedClass);
    switch (slot.kind) {
        case FieldKind::Integer: {
            std::wstring low = std::to_wstring(slot.low), high = std::to_wstring(slot.high);
            // The range is stored in the field's own unit, so it is converted to the unit the box
            // shows.
            if (ShownInOtherUnit(shown.stored)) {
                low = Wide(gw::FormatForDisplay(shown.stored, static_cast<double>(slot.low)));
                high = Wide(gw::FormatForDisplay(shown.stored, static_cast<double>(slot.high)));
            }
            // A range that is only the stored type's (a byte's 0 to 255 as much as a long's) says
            // nothing a person needs: the unit or what the values mean does.
            const bool typeRange = (slot.low == 0 && (slot.high == 255 || slot.high == 65535 || slot.high >= 4294967295LL)) ||
                                   (slot.low == -128 && slot.high == 127) || (slot.low == -32768 && slot.high == 32767) ||
                                   (slot.low <= -2147483647LL && slot.high >= 2147483647LL);
            // The unit comes first, and the words about the scale stand in only when there is no
            // unit.
            const std::wstring meaning = shown.unit.empty() ? shown.scale : shown.unit;
            if (typeRange) return meaning;
            // A range of 1 to 10 with the unit "pixels" reads "pixels (1 to 10)", and without a
            // unit "(1 to 10)".
            return (meaning.empty() ? L"" : meaning + L" ") + L"(" + low + L" to " + high + L")";
        }
        // Durations are stored in hundredths of a second but typed and shown in seconds.
        case FieldKind::Duration: return L"seconds";
        default: return shown.unit.empty() ? shown.scale : shown.unit;
    }
}

// Only integers can have named values. AddRow keeps the returned span in the row, so the words it
// refers to must outlive the rows.
std::span<const gw::ChoiceWords> FieldChoices(const std::string& className, const FieldSlot& slot) {
    if (slot.kind != FieldKind::Integer) return {};
    return gwpack::FieldChoicesFor(className, slot.declaredBy, slot.name);
}

// The controls of one field with the facts needed to fill and read them. The window handles are
// null where the field has no such part, and they are not owned here: MakeChild records each in
// children_, and Clear destroys them.
struct PropertyPanel::Row {
    FieldSlot slot;  // the kind, name and range; values are read from the slots given each time
    ShownField shown;
    HWND label = nullptr;
    std::span<const gw::ChoiceWords> choices;
    HWND choice = nullptr;  // the drop-down of a field with named values
    Json shape;      // a compound value as last shown
    Members leaves;  // the members of a compound value that have a box, in the boxes' order
    std::vector<HWND> edits;
    // Worked out once, when the row is added, so it does not change as the value grows or shrinks.
    double step = 1;  // what one click of a number's up-down adds, in the unit shown
    HWND button = nullptr;
    HWND check = nullptr;
    HWND swatch = nullptr;
    HWND info = nullptr;
    HWND picture = nullptr;
    // The static control only borrows its bitmap, so the row holds it for as long as the control
    // shows it.
    GdiObject thumbnail;
    COLORREF colour = 0;
    Json fontValue;
    // A list row: its entries, the buttons that change them, and the entry they act on.
    HWND list = nullptr;
    HWND listButtons[4] = {};  // add, remove, up, down
    // An index into entries, or -1 when none is selected.
    int selected = -1;
    Json entries = Json::array();
    ImageListOwner images;
    // A 0/1 field shown as a check box (its stored value may be another number: kept, shown).
    bool onOff = false;
};

// The metrics are made first, from the parent's DPI, as the panel's own window does not exist yet.
PropertyPanel::PropertyPanel(HWND parent, int id) : metrics_(std::make_unique<UiMetrics>(WindowDpi(parent))) {
    RegisterWindowClass(kPanelClass, WindowProc, GetSysColorBrush(COLOR_WINDOW));
    // The panel passes itself as the creation parameter, from which WindowProc finds its owner.
    // WS_EX_CONTROLPARENT lets the Tab key of the surrounding dialog navigation reach the controls
    // inside. The small starting size is a placeholder until the parent lays the panel out.
    window_ = CreateWindowExW(WS_EX_CLIENTEDGE | WS_EX_CONTROLPARENT, kPanelClass, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_CLIPCHILDREN, 0, 0, 10,
                              10, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), this);
}

// The window is destroyed while the members still exist, because its last messages come through
// Handle.
PropertyPanel::~PropertyPanel() {
    Clear();
    if (window_) DestroyWindow(window_);
}

void PropertyPanel::SetDpi(UINT dpi) {
    // Nothing is rebuilt for the same DPI. After a real change the panel stays empty until Show is
    // called again.
    if (dpi == metrics_->Dpi()) return;
    // The rows hold the old fonts: they go before the fonts do.
    Clear();
    metrics_->SetDpi(dpi);
}

UINT PropertyPanel::Dpi() const { return metrics_->Dpi(); }

// Widths and gaps are written in design units and must go through S to become pixels. The line and
// text heights come from the font instead, so a larger font makes the rows taller without new
// numbers.
int PropertyPanel::S(int design) const { return metrics_->Scale(design); }
int PropertyPanel::LineHeight() const { return metrics_->ControlHeight(); }
int PropertyPanel::RowPitch() const { return LineHeight() + S(4); }
int PropertyPanel::TextHeight() const { return metrics_->TextHeight() + S(2); }

// A handler may be left empty: each is tested before it is called, and without it the matching
// input has no effect.
void PropertyPanel::SetHandlers(Commit commit, CommitFile commitFile, ChooseClass chooseClass) {
    commit_ = std::move(commit);
    commitFile_ = std::move(commitFile);
    chooseClass_ = std::move(chooseClass);
}

// Takes y as a position in the whole content and subtracts the scrolled distance, so a control
// lands correctly even when the panel is scrolled. Controls that need no id of their own pass -1.
HWND PropertyPanel::MakeChild(const wchar_t* className, const std::wstring& text, DWORD style, int x, int y, int width,
                              int height, int id) {
    const DWORD exStyle = (std::wcscmp(className, WC_EDITW) == 0) ? WS_EX_CLIENTEDGE : 0;
    HWND child = CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y - scrolled_, width, height,
                                 window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(metrics_->MessageFont()), FALSE);
    // Recorded so that Clear destroys it. A control made without this would stay behind when
    // another item is shown.
    children_.push_back(child);
    return child;
}

void PropertyPanel::Clear() {
    // The tooltip is a popup and not in children_, so it needs its own step. It watches the
    // controls by subclassing them and therefore goes before they do.
    if (tips_) DestroyWindow(tips_);
    tips_ = nullptr;
    // Controls go before the rows, because they still use the rows' bitmaps and image lists.
    for (HWND child : children_) DestroyWindow(child);
    children_.clear();
    rows_.clear();
    classChoice_ = nullptr;
    contentHeight_ = 0;
    scrolled_ = 0;
    if (window_) {
        // The content is gone, so the scroll position returns to the top and the range shrinks
        // with it.
        SetScrollPos(window_, SB_VERT, 0, TRUE);
        UpdateScrollRange();
    }
}

void PropertyPanel::Show(const std::wstring& title, const std::string& className, const std::vector<FieldSlot>& slots,
                         const MediaPlace& media, const std::vector<std::wstring>& classChoices, const std::wstring& currentClass) {
    // Set before Clear: destroying a box that has the focus makes it lose the focus, which would
    // otherwise commit its text while the panel is being taken down.
    showing_ = true;
    // Drawing is held back while the controls are replaced, so the user does not see the rows
    // appear one by one.
    SendMessageW(window_, WM_SETREDRAW, FALSE, 0);
    Clear();
    media_ = media;
    describedClass_ = className;
    group_.clear();
    // Measured after the class is set, since the labels depend on it, and before any row is added,
    // since every row places its box by this width.
    labelWidth_ = LabelColumn(slots);
    RECT client{};
    GetClientRect(window_, &client);
    // From here contentHeight_ is the position where the next control goes. Each part adds its own
    // height, and the final value is the length that can be scrolled.
    contentHeight_ = S(kMargin);
    const int headingHeight = TextHeight() + S(5);
    HWND heading = MakeChild(WC_STATICW, title, SS_LEFT | SS_ENDELLIPSIS, S(kMargin), contentHeight_, client.right - 2 * S(kMargin),
                             headingHeight, -1);
    SendMessageW(heading, WM_SETFONT, reinterpret_cast<WPARAM>(metrics_->BoldFont()), FALSE);
    contentHeight_ += headingHeight + S(4);
    if (!classChoices.empty()) {
        MakeChild(WC_STATICW, L"Kind", SS_LEFT, S(kMargin), contentHeight_ + (LineHeight() - TextHeight()) / 2, labelWidth_,
                  TextHeight(), -1);
        classChoice_ = MakeChild(WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, S(kMargin + kLabelGap) + labelWidth_,
                                 contentHeight_, S(220), S(300), kClassChoiceId);
        // Shown in plain words, in the order given: the item data is the index of the stored name.
        classNames_ = classChoices;
        // The drop-down is not sorted, so entry i stays classNames_[i]. Handle relies on this to
        // get from the selected position back to the stored name.
        for (size_t i = 0; i < classChoices.size(); ++i) {
            const std::wstring label = ClassLabel(classChoices[i]);
            SendMessageW(classChoice_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
            if (classChoices[i] == currentClass) SendMessageW(classChoice_, CB_SETCURSEL, i, 0);
        }
        contentHeight_ += RowPitch() + S(4);
    }
    for (const FieldSlot& slot : slots) AddRow(slot);
    contentHeight_ += S(kMargin);
    // AddRow makes the controls but leaves their values blank, so the rows must all exist before
    // this fills them.
    Refresh(slots);
    UpdateScrollRange();
    SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
    // Turning drawing on again does not repaint what was missed, so the window, its frame and all
    // children are invalidated.
    RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
    showing_ = false;
}

namespace {

// A section's rows are put under a heading with the section's words ("Bottom edge"), each row
// named by its own ("Pause at least"): the full label reads "Bottom edge: Pause at least".
std::pair<std::wstring, std::wstring> GroupAndLabel(const std::wstring& label) {
    // Splits at the last colon and space, so "Edge: Bottom: Pause" gives the heading "Edge:
    // Bottom" and the label "Pause".
    const size_t colon = label.rfind(L": ");
    if (colon == std::wstring::npos) return {L"", label};
    return {label.substr(0, colon), label.substr(colon + 2)};
}

// What one click of a number's up-down adds, in the unit the box shows: a tenth of a second for
// times, one for whole numbers and for pixels, degrees and percent, a tenth for small fractions.
double StepOf(FieldKind kind, gw::Unit unit, const Json& value) {
    // Time units come before the test for integers, because a time stored as a whole number of
    // hundredths is still shown in seconds and should step by a tenth.
    if (kind == FieldKind::Duration || unit == gw::Unit::Hundredths || unit == gw::Unit::Milliseconds ||
        unit == gw::Unit::FloatSeconds) {
        return 0.1;
    }
    if (kind == FieldKind::Integer) return 1;
    switch (unit) {
        case gw::Unit::Pixels:
        case gw::Unit::Degrees:
        case gw::Unit::Percent:
        case gw::Unit::PixelsPerSecond:
        case gw::Unit::Seconds: return 1;
        case gw::Unit::PerSecond: return 0.1;
        // Without a telling unit the size of the value decides: 12.5 steps by 1, and 0.5 by 0.1.
        default: return value.is_number() && std::abs(value.get<double>()) > 10 ? 1 : 0.1;
    }
}

}  // namespace

// Finds the widest label, without its group words as those go in a heading, and keeps the result
// between the two limits.
int PropertyPanel::LabelColumn(const std::vector<FieldSlot>& slots) const {
    HDC dc = GetDC(window_);
    // Text is measured in whatever font the device context holds, so the panel's font is selected
    // first. The old one goes back before the context is released.
    HGDIOBJ old = SelectObject(dc, metrics_->MessageFont());
    int widest = 0;
    for (const FieldSlot& slot : slots) {
        const std::wstring label = GroupAndLabel(ShownFieldOf(slot, describedClass_).label).second;
        SIZE size{};
        if (GetTextExtentPoint32W(dc, label.c_str(), static_cast<int>(label.size()), &size)) widest = std::max<int>(widest, size.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(window_, dc);
    return std::clamp(widest + S(2), S(kLabelMin), S(kLabelMax));
}

// Adds its height to contentHeight_, so AddRow must call it before taking the row's own position.
void PropertyPanel::AddGroupHeading(const std::wstring& group) {
    contentHeight_ += S(4);
    HWND heading = MakeChild(WC_STATICW, group, SS_LEFT | SS_ENDELLIPSIS, S(kMargin), contentHeight_, S(300), TextHeight(), -1);
    SendMessageW(heading, WM_SETFONT, reinterpret_cast<WPARAM>(metrics_->BoldFont()), FALSE);
    contentHeight_ += TextHeight() + S(4);
}

void PropertyPanel::AddSpin(HWND edit, int id) {
    // Made without a size: with UDS_ALIGNRIGHT the up-down places itself inside the right edge of
    // the box once that is set as its buddy. UDS_SETBUDDYINT is left out, so it does not write
    // numbers into the box on its own.
    HWND spin = MakeChild(UPDOWN_CLASSW, L"", UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0, 0, 0, 0, id);
    SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    // The low end is given first so that the up arrow counts upwards. The range is not the
    // field's: Handle refuses each change of position, and StepRow applies the real limits.
    SendMessageW(spin, UDM_SETRANGE32, static_cast<WPARAM>(-1000000), 1000000);
}

// Makes the label and the controls that suit the slot's kind, and moves contentHeight_ past them.
// The values are filled in later by ShowValue.
void PropertyPanel::AddRow(const FieldSlot& slot) {
    // The row joins rows_ at the very end, so this is the index it will have. The control ids and
    // the edit subclass are built on it.
    const size_t index = rows_.size();
    auto row = std::make_unique<Row>();
    row->slot = slot;
    const int id = kRowBase + static_cast<int>(index) * kPartsPerRow;
    row->shown = ShownFieldOf(slot, describedClass_);
    const auto [group, shortLabel] = GroupAndLabel(row->shown.label);
    // Compares with the row before, so a heading appears where a run of rows of one group begins.
    // A row without a group ends the run.
    if (group != group_ && !group.empty()) AddGroupHeading(group);
    group_ = group;
    // Every box is one line of the font high; a label or a hint sits in the middle of its line.
    const int x = S(kMargin + kLabelGap) + labelWidth_;
    const int y = contentHeight_;
    const int line = LineHeight();
    const int text = TextHeight();
    const int textTop = (line - text) / 2;
    int height = RowPitch();
    // SS_NOTIFY is needed for the tooltip: without it a static control lets the mouse pass through
    // to the window behind.
    row->label = MakeChild(WC_STATICW, shortLabel, SS_LEFT | SS_ENDELLIPSIS | SS_NOTIFY, S(kMargin), y + textTop, labelWidth_, text, -1);
    row->step = StepOf(slot.kind, row->shown.stored, slot.value());
    row->choices = FieldChoices(describedClass_, slot);
    if (!row->choices.empty()) {
        row->choice = MakeChild(WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, x, y, S(240), S(200), id);
        for (const gw::ChoiceWords& choice : row->choices) {
            const std::wstring text = Wide(choice.label);
            const LRESULT item = SendMessageW(row->choice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            // The stored number travels with the entry, so CommitRow can read it back without
            // looking at the words.
            SendMessageW(row->choice, CB_SETITEMDATA, item, static_cast<LPARAM>(choice.value));
        }
    }
    // The range must allow both 0 and 1, since a click stores one of the two.
    row->onOff = slot.kind == FieldKind::Integer && row->shown.stored == gw::Unit::Switch && slot.low <= 0 && slot.high >= 1;
    if (row->onOff) {
        // Three states, set by the panel: a stored value other than 0 or 1 shows as neither,
        // with the number beside it, until the box is clicked.
        row->check = MakeChild(WC_BUTTONW, L"", BS_3STATE | BS_NOTIFY | WS_TABSTOP, x, y, S(20), line, id + kCheckPart);
        row->info = MakeChild(WC_STATICW, L"", SS_LEFT | SS_ENDELLIPSIS, x + S(26), y + textTop, S(214), text, -1);
    }
    // A row that already has a drop-down or an on/off box is sent to the Values case, which adds
    // nothing more to it.
    switch (row->choice || row->onOff ? FieldKind::Values : slot.kind) {
        case FieldKind::Pictures:
        // A list row is taller than the others, so AddListRow sets the height itself.
        case FieldKind::List: AddListRow(*row, id, x, y, height); break;
        case FieldKind::Values:
            if (row->choice || row->onOff) break;
            row->edits.push_back(MakeChild(WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP, x, y, S(240), line, id));
            break;
        case FieldKind::Integer: {
            HWND edit = MakeChild(WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP, x, y, S(100), line, id);
            row->edits.push_back(edit);
            // A colour typed as #RRGGBB has no next value to step to.
            if (row->shown.stored != gw::Unit::Colour) AddSpin(edit, id + kSpinPart);
            row->info = MakeChild(WC_STATICW, FieldHint(slot, describedClass_), SS_LEFT | SS_ENDELLIPSIS, x + S(106), y + textTop, S(170),
                                  text, -1);
            break;
        }
        case FieldKind::Number:
        case FieldKind::Duration: {
            HWND edit = MakeChild(WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP, x, y, S(100), line, id);
            row->edits.push_back(edit);
            AddSpin(edit, id + kSpinPart);
            row->info = MakeChild(WC_STATICW, FieldHint(slot, describedClass_), SS_LEFT | SS_ENDELLIPSIS, x + S(106), y + textTop, S(170),
                                  text, -1);
            break;
        }
        case FieldKind::Character:
            row->edits.push_back(MakeChild(WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP, x, y, S(100), line, id));
            break;
        case FieldKind::Text:
            row->edits.push_back(MakeChild(WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP, x, y, S(240), line, id));
            break;
        case FieldKind::Switch:
            row->check = MakeChild(WC_BUTTONW, L"", BS_AUTOCHECKBOX | BS_NOTIFY | WS_TABSTOP, x, y, S(20), line, id + kCheckPart);
            break;
        case FieldKind::Colour:
            // Drawn by the panel in WM_DRAWITEM from the row's colour; a click on it opens the
            // colour dialog.
            row->swatch = MakeChild(WC_BUTTONW, L"", BS_OWNERDRAW | BS_NOTIFY | WS_TABSTOP, x, y, S(36), line, id + kSwatchPart);
            row->edits.push_back(MakeChild(WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP, x + S(42), y, S(80), line, id));
            break;
        case FieldKind::Font:
            row->button = MakeChild(WC_BUTTONW, L"", BS_PUSHBUTTON | BS_NOTIFY | WS_TABSTOP, x, y, S(240), line + S(2), id + kButtonPart);
            break;
        case FieldKind::Picture:
        case FieldKind::Mask:
            // Framed, so that a field without a picture shows where one would be.
            row->picture = MakeChild(WC_STATICW, L"", SS_BITMAP | SS_CENTERIMAGE | WS_BORDER, x, y, S(kThumbWidth), S(kThumbHeight), -1);
            row->edits.push_back(MakeChild(WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP, x + S(86), y, S(154), line, id));
            row->button = MakeChild(WC_BUTTONW, L"Browse...", BS_PUSHBUTTON | BS_NOTIFY | WS_TABSTOP, x + S(86), y + line + S(2), S(80), line,
                                    id + kButtonPart);
            // The row is as tall as the larger of the thumbnail and the two lines beside it, the
            // path and the button.
            height = std::max(2 * line + S(2), S(kThumbHeight)) + S(6);
            break;
        case FieldKind::Sound:
        case FieldKind::Effect:
        case FieldKind::Mesh:
        case FieldKind::File:
            row->edits.push_back(MakeChild(WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP, x, y, S(160), line, id));
            row->button = MakeChild(WC_BUTTONW, L"Browse...", BS_PUSHBUTTON | BS_NOTIFY | WS_TABSTOP, x + S(164), y, S(76), line,
                                    id + kButtonPart);
            // A sound gets a second line for its length, which ShowValue fills in.
            if (slot.kind == FieldKind::Sound) {
                row->info = MakeChild(WC_STATICW, L"", SS_LEFT, x, y + line + S(4), S(240), text, -1);
                height = line + S(4) + text + S(7);
            }
            break;
        default: {
            // Compound values: one number box per member with an up-down, named and ordered as a
            // person reads them, in rows (a quad's led by its corner), the unit after the first.
            const Json value = slot.value();
            // The layout follows the value held now. A member that appears later gets its box only
            // when Show builds the rows again.
            const MemberLayout layout = MembersOf(slot.kind, value, row->shown);
            const int pitch = line + S(2);
            const int captionWidth = layout.captions.empty() ? 0 : 58;
            // The distance from one box to the next in design units. For a point it is 12 + 2 + 56
            // + 6 = 76, so the Y part starts 76 to the right of the X part.
            const int cell = layout.labelWidth + (layout.labelWidth ? 2 : 0) + layout.boxWidth + 6;
            int lines = 0;
            // Stops before kButtonPart so that a box's id cannot run into the parts with a fixed
            // meaning. Leaves beyond the twelfth get no box, and CommitRow keeps their values.
            for (size_t leaf = 0; leaf < layout.members.size() && leaf < kButtonPart; ++leaf) {
                const int column = static_cast<int>(leaf) % layout.perLine;
                // Holds the index of the last line used, so the row's height below is worked out
                // from lines + 1.
                lines = static_cast<int>(leaf) / layout.perLine;
                const int top = y + lines * pitch;
                if (column == 0 && static_cast<size_t>(lines) < layout.captions.size()) {
                    MakeChild(WC_STATICW, layout.captions[lines], SS_LEFT, x, top + textTop, S(captionWidth - 2), text, -1);
                }
                const int left = x + S(captionWidth + column * cell);
                int editLeft = left;
                const std::wstring& name = layout.members[leaf].second;
                if (!name.empty()) {
                    MakeChild(WC_STATICW, name, SS_LEFT | SS_ENDELLIPSIS, left, top + textTop, S(layout.labelWidth), text, -1);
                    editLeft = left + S(layout.labelWidth + 2);
                }
                HWND edit = MakeChild(WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP, editLeft, top, S(layout.boxWidth), line,
                                      id + static_cast<int>(leaf));
                row->edits.push_back(edit);
                // Kept in step with edits: box i shows and changes leaf i.
                row->leaves.push_back(layout.members[leaf]);
                // The boxes use up parts 0 to 11, which leaves no id for each up-down. None is
                // needed, because StepRow finds the row by the box's handle.
                AddSpin(edit, -1);
            }
            const std::wstring unit = FieldHint(slot, describedClass_);
            if (!unit.empty() && layout.captions.empty()) {
                // A row with fewer boxes than a full line has its unit moved up to the last box.
                const int perLine = std::min<int>(layout.perLine, static_cast<int>(row->leaves.size()));
                row->info = MakeChild(WC_STATICW, unit, SS_LEFT | SS_ENDELLIPSIS, x + S(captionWidth + perLine * cell), y + textTop, S(90),
                                      text, -1);
            } else if (!unit.empty()) {
                // Captioned rows fill the width: the unit goes under the row's label.
                row->info = MakeChild(WC_STATICW, L"in " + unit, SS_LEFT | SS_ENDELLIPSIS, S(kMargin), y + pitch + textTop, labelWidth_, text, -1);
            }
            height = (lines + 1) * pitch + S(2);
            break;
        }
    }
    // The subclass carries the row's index and the panel, from which EditProc knows what to
    // commit. Rows are not removed singly, so the index holds until Clear destroys the box.
    for (HWND edit : row->edits) SetWindowSubclass(edit, EditProc, index, reinterpret_cast<DWORD_PTR>(this));
    const std::wstring tip = row->shown.help.empty() ? row->shown.label : row->shown.label + L": " + row->shown.help;
    AddTip(row->label, tip);
    for (HWND control : row->edits) AddTip(control, tip);
    for (HWND control : {row->check, row->button, row->swatch, row->list}) {
        if (control) AddTip(control, tip);
    }
    // Moves on by what the row really took, since several kinds changed the height above.
    contentHeight_ += height + S(4);
    rows_.push_back(std::move(row));
}

void PropertyPanel::Refresh(const std::vector<FieldSlot>& slots) {
    // Show calls this with the flag already set, so the old state is put back at the end and not
    // simply cleared.
    const bool wasShowing = showing_;
    showing_ = true;
    for (auto& row : rows_) {
        for (const FieldSlot& slot : slots) {
            // Rows and slots are paired by field name. A row whose name is not among the slots
            // keeps its old slot and what it shows.
            if (slot.name == row->slot.name) {
                // The slot is replaced along with the value, because the old one may read from an
                // object that an edit has since replaced.
                row->slot = slot;
                ShowValue(*row, slot.value());
                break;
            }
        }
    }
    showing_ = wasShowing;
}

// Fills the controls that AddRow made for this kind. It must run with showing_ set, as Refresh
// does, or the changes it makes could be taken for the user's.
void PropertyPanel::ShowValue(Row& row, const Json& value) {
    const FieldKind kind = row.slot.kind;
    auto setEdit = [&](size_t i, const std::wstring& text) {
        // Writes only text that differs, as setting a box's text would move the caret and drop the
        // selection even when nothing changed.
        if (i < row.edits.size() && TextOf(row.edits[i]) != text) SetWindowTextW(row.edits[i], text.c_str());
    };
    if (row.choice) {
        ShowChoice(row, value.is_number_integer() ? value.get<long long>() : 0);
        return;
    }
    if (row.onOff) {
        // Only a stored 0 or 1 shows as off or on. A stored 5 leaves the box in its third state
        // with the note "stored as 5" beside it.
        const bool off = value == Json(0), on = value == Json(1);
        SendMessageW(row.check, BM_SETCHECK, on ? BST_CHECKED : off ? BST_UNCHECKED : BST_INDETERMINATE, 0);
        const std::wstring other = on || off ? L"" : L"stored as " + Wide(value.dump()) + L": click to choose on or off";
        if (TextOf(row.info) != other) SetWindowTextW(row.info, other.c_str());
        return;
    }
    switch (kind) {
        case FieldKind::Pictures:
        case FieldKind::List: ShowList(row, value); break;
        case FieldKind::Integer:
        case FieldKind::Number:
            if (ShownInOtherUnit(row.shown.stored) && value.is_number()) {
                setEdit(0, Wide(gw::FormatForDisplay(row.shown.stored, value.get<double>())));
            } else {
                // Integers are shown in full, other numbers with nine digits, and a value that is
                // no number as its JSON text.
                setEdit(0, value.is_number_integer() ? Wide(value.dump()) : value.is_number() ? NumberText(value.get<double>()) : Wide(value.dump()));
            }
            break;
        // Undone by CommitRow: a stored 250 shows as 2.5.
        case FieldKind::Duration: setEdit(0, NumberText(value.get<double>() / 100.0)); break;
        case FieldKind::Character:
            // A positive number is taken as a character code and shown as that character, so 65
            // shows as A. Otherwise a text is shown as it is, and anything else as empty.
            setEdit(0, value.is_number_integer() && value.get<int>() > 0 ? std::wstring(1, static_cast<wchar_t>(value.get<int>()))
                                                                          : Wide(value.is_string() ? value.get<std::string>() : ""));
            break;
        case FieldKind::Text: setEdit(0, Wide(value.is_string() ? value.get<std::string>() : value.dump())); break;
        case FieldKind::Values: setEdit(0, Wide(value.dump())); break;
        case FieldKind::Switch:
            SendMessageW(row.check, BM_SETCHECK, value.is_boolean() && value.get<bool>() ? BST_CHECKED : BST_UNCHECKED, 0);
            break;
        case FieldKind::Colour: {
            const std::wstring text = value.is_string() ? Wide(value.get<std::string>()) : L"#000000";
            setEdit(0, text);
            // Text that is not a colour stays readable in the box while the swatch falls back to
            // black.
            row.colour = ColourFrom(text).value_or(0);
            InvalidateRect(row.swatch, nullptr, TRUE);
            break;
        }
        case FieldKind::Font: {
            // The whole value is kept, not just what the button's text mentions, because PickFont
            // starts from it.
            row.fontValue = value;
            std::wstring text = Wide(value.value("Face", std::string("(default)"))) + L", " +
                                std::to_wstring(value.value("Height", 0)) + L" px";
            // Weights of 600 and above read as bold; 400 is the normal weight, assumed when none
            // is stored.
            if (value.value("Weight", 400) >= 600) text += L", bold";
            if (value.value("Italic", 0) != 0) text += L", italic";
            SetWindowTextW(row.button, text.c_str());
            break;
        }
        default:
            if (IsFileKind(kind)) {
                setEdit(0, LinkText(value));
                // The file is read only when there is a thumbnail or a sound's length to show.
                // Rows for effects, meshes and other files have neither and skip the work.
                if (row.picture || row.info) {
                    std::optional<std::vector<uint8_t>> bytes;
                    if (row.slot.link) bytes = LinkedBytes(row.slot.link(), media_.sceneFolder, media_.commonModule);
                    if (row.picture) {
                        // The row takes the new bitmap and lets go of the previous one. Without
                        // bytes there is none, and the frame is left empty.
                        row.thumbnail.Reset(bytes ? MakeThumbnail(*bytes, S(kThumbWidth), S(kThumbHeight)) : nullptr);
                        SendMessageW(row.picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(row.thumbnail.Get()));
                    }
                    if (row.info) {
                        const auto seconds = bytes ? WavSeconds(*bytes) : std::nullopt;
                        // The length is rounded to hundredths of a second, so 3.14159 shows as
                        // 3.14.
                        std::wstring text = seconds ? L"length " + NumberText(std::round(*seconds * 100) / 100) + L" s"
                                                    : (value.is_null() ? L"no sound" : L"missing: the file is not there");
                        SetWindowTextW(row.info, text.c_str());
                    }
                }
            } else if (IsCompound(kind)) {
                // Kept as the base from which CommitRow builds the new value, so that members
                // without a box are not lost.
                row.shape = value;
                for (size_t i = 0; i < row.leaves.size() && i < row.edits.size(); ++i) {
                    const Json& leaf = value.contains(row.leaves[i].first) ? value.at(row.leaves[i].first) : Json();
                    setEdit(i, leaf.is_number_integer() ? Wide(leaf.dump()) : leaf.is_number() ? NumberText(leaf.get<double>())
                                                                                                  : Wide(leaf.dump()));
                }
            }
            break;
    }
}

// A stored value that none of the choices names (a description may hold any number) is listed as
// itself, so that it is shown as it is and kept until another choice is picked.
void PropertyPanel::ShowChoice(Row& row, long long value) {
    const int count = static_cast<int>(SendMessageW(row.choice, CB_GETCOUNT, 0, 0));
    // At most one entry can stand beyond the choices, the "Other" one of an earlier call, and it
    // is removed before anything is selected. With three choices and a stored 7 the list gets a
    // fourth entry; when a named value is shown next, that entry is gone.
    if (count > static_cast<int>(row.choices.size())) SendMessageW(row.choice, CB_DELETESTRING, row.choices.size(), 0);
    for (size_t i = 0; i < row.choices.size(); ++i) {
        if (row.choices[i].value == value) {
            SendMessageW(row.choice, CB_SETCURSEL, i, 0);
            return;
        }
    }
    const std::wstring text = L"Other: " + std::to_wstring(value);
    const LRESULT item = SendMessageW(row.choice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // The entry carries its number like the named ones, so a commit with it still selected reads
    // the same value back and changes nothing.
    SendMessageW(row.choice, CB_SETITEMDATA, item, static_cast<LPARAM>(value));
    SendMessageW(row.choice, CB_SETCURSEL, item, 0);
}

// Reads the row's controls back into a value of the form the field stores and hands it to the
// owner if it differs from the present one. This also runs whenever a box loses the focus, so
// leaving a box as it was must not count as an edit.
void PropertyPanel::CommitRow(size_t index) {
    if (showing_ || index >= rows_.size() || !commit_) return;
    Row& row = *rows_[index];
    const FieldKind kind = row.slot.kind;
    // Read from the slot now and not remembered from the last display, so the comparison is with
    // what the field holds at this moment.
    const Json current = row.slot.value();
    std::optional<Json> value;
    if (row.choice) {
        const LRESULT selected = SendMessageW(row.choice, CB_GETCURSEL, 0, 0);
        // No entry is selected, so there is nothing to commit.
        if (selected < 0) return;
        const Json picked(static_cast<long long>(SendMessageW(row.choice, CB_GETITEMDATA, selected, 0)));
        if (picked != current) commit_(row.slot.name, picked);
        return;
    }
    if (row.onOff) {
        // Clicked: on unless it was on; a number other than 0 or 1 becomes on.
        const Json picked(SendMessageW(row.check, BM_GETCHECK, 0, 0) == BST_CHECKED ? 0 : 1);
        if (picked != current) commit_(row.slot.name, picked);
        return;
    }
    const std::wstring text = row.edits.empty() ? L"" : TextOf(row.edits[0]);
    switch (kind) {
        case FieldKind::List: {
            // The selected entry as typed: a number where it reads as one, else a text.
            if (row.selected < 0 || !current.is_array() || static_cast<size_t>(row.selected) >= current.size()) return;
            Json list = current;
            const auto number = NumberFrom(text);
            // "12" becomes the number 12 and "abc" a text, and the whole list is then committed
            // with this one entry changed.
            list[static_cast<size_t>(row.selected)] = number ? *number : Json(Narrow(text));
            value = list;
            break;
        }
        case FieldKind::Integer:
        case FieldKind::Number: {
            if (ShownInOtherUnit(row.shown.stored)) {
                // Typed in the unit shown: stored as the field stores it, a whole number where
                // the field holds one.
                if (const auto stored = gw::ParseDisplayed(row.shown.stored, Narrow(text))) {
                    value = kind == FieldKind::Integer ? Json(static_cast<long long>(std::llround(*stored))) : Json(*stored);
                }
            } else {
                value = NumberFrom(text);
            }
            if (!value) value = Json(Narrow(text));  // the conversion says what it expects
            break;
        }
        case FieldKind::Duration: {
            const auto seconds = NumberFrom(text);
            if (seconds) {
                // Rounding matters here: 0.29 * 100 comes out just under 29, and cutting it off
                // would store 28.
                value = Json(static_cast<long long>(std::llround(seconds->get<double>() * 100.0)));
            } else {
                value = Json(Narrow(text));
            }
            break;
        }
        case FieldKind::Character:
        case FieldKind::Text: value = Json(Narrow(text)); break;
        case FieldKind::Values:
            try {
                // The box holds JSON, and what does not parse is passed on as plain text.
                value = Json::parse(Narrow(text));
            } catch (const Json::exception&) {
                value = Json(Narrow(text));
            }
            break;
        case FieldKind::Switch: value = Json(SendMessageW(row.check, BM_GETCHECK, 0, 0) == BST_CHECKED); break;
        case FieldKind::Colour: value = Json(Narrow(text)); break;
        case FieldKind::Font: value = row.fontValue; break;
        default:
            if (IsFileKind(kind)) {
                // An empty box leaves the value unset, so clearing the path commits nothing and
                // the field keeps its file.
                if (!text.empty()) value = LinkFromText(text);
            } else if (IsCompound(kind)) {
                // Starts from the value last shown and overwrites only the members that have a
                // box.
                Json shaped = row.shape;
                for (size_t i = 0; i < row.leaves.size() && i < row.edits.size(); ++i) {
                    const auto number = NumberFrom(TextOf(row.edits[i]));
                    // A box that does not read as a number passes on its text, as the single
                    // number fields do.
                    shaped[row.leaves[i].first] = number ? *number : Json(Narrow(TextOf(row.edits[i])));
                }
                value = shaped;
            }
            break;
    }
    // Numbers compare by value here, so typing 1 over a stored 1.0 is no change and does not reach
    // the owner.
    if (!value || *value == current) return;
    commit_(row.slot.name, *value);
}

// One click of an up-down: the box's value moves by the row's step, within what the field
// stores, and is handed on as if typed.
void PropertyPanel::StepRow(HWND edit, int delta) {
    // Looks for the box in every row, since an up-down of a compound value has no id that would
    // name its row.
    for (size_t index = 0; index < rows_.size(); ++index) {
        Row& row = *rows_[index];
        const auto box = std::find(row.edits.begin(), row.edits.end(), edit);
        if (box == row.edits.end()) continue;
        const size_t member = static_cast<size_t>(box - row.edits.begin());
        const auto typed = NumberFrom(TextOf(edit));
        // A box whose text is not a number steps from 0.
        double shown = typed ? typed->get<double>() : 0.0;
        std::wstring text;
        if (IsCompound(row.slot.kind)) {
            // Members step by one of their unit; a whole-number member stays whole.
            const bool whole = member < row.leaves.size() && row.shape.contains(row.leaves[member].first) &&
                               row.shape.at(row.leaves[member].first).is_number_integer();
            shown += delta;
            text = whole ? std::to_wstring(std::llround(shown)) : NumberText(shown);
        } else {
            // Snaps to a multiple of the step. With a step of 0.1, one click up from 2.54 gives
            // 2.64 and then 2.6, and the next gives 2.7.
            shown = std::round((shown + delta * row.step) / row.step) * row.step;
            const gw::Unit unit = row.shown.stored;
            if (row.slot.kind == FieldKind::Duration) {
                // The slot's limits are in hundredths, so the value is converted before it is
                // limited. With an upper limit of 500, a step to 6 seconds gives 600, then 500,
                // and the box shows 5.
                const long long stored = std::clamp<long long>(std::llround(shown * 100.0), row.slot.low, row.slot.high);
                text = NumberText(static_cast<double>(stored) / 100.0);
            } else if (row.slot.kind == FieldKind::Integer && ShownInOtherUnit(unit)) {
                // Goes from the shown unit to the stored one, where the limits apply, and back to
                // the shown one. The box therefore shows what the whole-number field can really
                // hold, which may differ a little from the exact step.
                const double stored = std::clamp<double>(gw::ParseDisplayed(unit, Narrow(NumberText(shown))).value_or(0.0),
                                                         static_cast<double>(row.slot.low), static_cast<double>(row.slot.high));
                text = Wide(gw::FormatForDisplay(unit, std::round(stored)));
            } else if (row.slot.kind == FieldKind::Integer) {
                text = std::to_wstring(std::clamp<long long>(std::llround(shown), row.slot.low, row.slot.high));
            } else {
                text = NumberText(shown);
            }
        }
        // The text must be in the box before the commit, as CommitRow reads the box.
        SetWindowTextW(edit, text.c_str());
        CommitRow(index);
        return;
    }
}

void PropertyPanel::Browse(size_t index) {
    if (index >= rows_.size()) return;
    Row& row = *rows_[index];
    // Font rows share the button part with file rows, so they part ways here.
    if (row.slot.kind == FieldKind::Font) {
        PickFont(index);
        return;
    }
    // The filter is a run of pairs, words and then pattern, each ended by a null. The literal's
    // own terminator adds the second null that ends the run.
    const wchar_t* filter = L"All files (*.*)\0*.*\0";
    switch (row.slot.kind) {
        case FieldKind::Picture:
        case FieldKind::Mask:
            filter = L"Pictures (*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.dds)\0*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.dds\0All files (*.*)\0*.*\0";
            break;
        case FieldKind::Sound: filter = L"Sounds (*.wav)\0*.wav\0All files (*.*)\0*.*\0"; break;
        case FieldKind::Effect: filter = L"Effects (*.fx)\0*.fx\0All files (*.*)\0*.*\0"; break;
        case FieldKind::Mesh: filter = L"Meshes (*.x)\0*.x\0All files (*.*)\0*.*\0"; break;
        default: break;
    }
    // Filled with nulls, so the dialog opens with an empty name, and long enough for paths well
    // beyond MAX_PATH.
    std::wstring file(MAX_PATH * 4, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = GetAncestor(window_, GA_ROOT);
    dialog.lpstrFilter = filter;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    // Kept in a variable because the dialog structure only points at the text and needs it until
    // the dialog closes.
    const std::wstring folder = media_.sceneFolder.wstring();
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    if (!GetOpenFileNameW(&dialog)) return;
    file.resize(wcslen(file.c_str()));
    // The full path goes to a handler of its own, so how the file becomes a field value is left to
    // the owner. The panel does not change the box itself.
    if (commitFile_) commitFile_(row.slot.name, std::filesystem::path(file));
}

// Lays out the list, then for plain lists the edit for the selected entry, then the four buttons,
// and reports the height through its last parameter.
void PropertyPanel::AddListRow(Row& row, int id, int x, int y, int& height) {
    const int line = LineHeight();
    const bool pictures = row.slot.kind == FieldKind::Pictures;
    int top = y;
    if (pictures) {
        // A thumbnail and the name of each picture, a few rows tall.
        const int entryHeight = S(kListThumbHeight) + S(2);
        // Tall enough for kListLines entries; a longer list scrolls inside the control.
        const int listHeight = kListLines * entryHeight + S(6);
        row.list = MakeChild(WC_LISTVIEWW, L"",
                             LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | WS_BORDER |
                                 WS_TABSTOP,
                             x, y, S(240), listHeight, id + kListPart);
        SendMessageW(row.list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH;
        // Leaves room for the vertical scroll bar, so that its appearing does not bring a
        // horizontal one with it.
        column.cx = S(240) - GetSystemMetricsForDpi(SM_CXVSCROLL, Dpi()) - S(6);
        SendMessageW(row.list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
        top += listHeight + S(4);
    } else {
        const int listHeight = kListLines * TextHeight() + S(6);
        row.list = MakeChild(WC_LISTBOXW, L"", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, x, y, S(240),
                             listHeight, id + kListPart);
        top += listHeight + S(4);
        // The selected entry, typed as the other boxes are (Enter or leaving it commits).
        row.edits.push_back(MakeChild(WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP, x, top, S(240), line, id));
        top += line + S(4);
    }
    // In the order of kAddPart to kDownPart, as each button's id is counted up from the first.
    // SelectEntry and ListPartOf also index listButtons in this order.
    const wchar_t* names[4] = {pictures ? L"Add..." : L"Add", L"Remove", L"Move up", L"Move down"};
    const int widths[4] = {46, 56, 62, 70};
    int left = x;
    for (int i = 0; i < 4; ++i) {
        row.listButtons[i] = MakeChild(WC_BUTTONW, names[i], BS_PUSHBUTTON | BS_NOTIFY | WS_TABSTOP, left, top, S(widths[i]), line + S(2),
                                       id + kAddPart + i);
        left += S(widths[i] + 2);
    }
    // top is where the buttons start, so this runs from the top of the row to just below them.
    height = top + line + S(2) - y + S(4);
}

// Fills the list again from the value and keeps the selection by position. It runs with showing_
// set, so that emptying the list does not count as a choice by the user.
void PropertyPanel::ShowList(Row& row, const Json& value) {
    row.entries = value.is_array() ? value : Json::array();
    const int count = static_cast<int>(row.entries.size());
    if (row.slot.kind == FieldKind::Pictures) {
        SendMessageW(row.list, LVM_DELETEALLITEMS, 0, 0);
        // The keys run beside the entries, one for each. An entry without a key or without
        // readable bytes is still listed, marked as missing.
        const std::vector<LinkKey> keys = row.slot.links ? row.slot.links() : std::vector<LinkKey>{};
        const int width = S(kListThumbWidth), height = S(kListThumbHeight);
        HIMAGELIST images = ImageList_Create(width, height, ILC_COLOR32, count, 1);
        // The view gets the new image list before the old one is destroyed on the next line; in
        // the other order it would hold a destroyed list for a moment.
        SendMessageW(row.list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
        row.images.Reset(images);
        for (int i = 0; i < count; ++i) {
            int image = -1;
            if (static_cast<size_t>(i) < keys.size()) {
                if (const auto bytes = LinkedBytes(keys[static_cast<size_t>(i)], media_.sceneFolder, media_.commonModule)) {
                    GdiObject thumbnail(MakeThumbnail(*bytes, width, height));
                    // The image list makes its own copy, so the thumbnail can go at the end of
                    // this block. The returned index is used and not i, because missing pictures
                    // add no image and the two drift apart.
                    if (thumbnail) image = ImageList_Add(images, static_cast<HBITMAP>(thumbnail.Get()), nullptr);
                }
            }
            std::wstring text = EntryText(row.slot.kind, row.entries[static_cast<size_t>(i)]);
            if (image < 0) text += L" (missing)";
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_IMAGE;
            item.iItem = i;
            item.iImage = image < 0 ? I_IMAGENONE : image;
            item.pszText = text.data();
            SendMessageW(row.list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
    } else {
        SendMessageW(row.list, LB_RESETCONTENT, 0, 0);
        for (const Json& entry : row.entries) {
            const std::wstring text = EntryText(row.slot.kind, entry);
            SendMessageW(row.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
    }
    // Moves a selection that is now past the end to the last entry: 4 in a list of three becomes
    // 2. An empty list, or no selection before, gives -1.
    SelectEntry(row, std::min(row.selected, count - 1));
}

// The one place where an entry becomes selected, so the list, the entry's edit and the buttons
// always agree. An entry outside the list means none.
void PropertyPanel::SelectEntry(Row& row, int entry) {
    const int count = static_cast<int>(row.entries.size());
    row.selected = entry >= 0 && entry < count ? entry : -1;
    // Selecting an item makes the list view send LVN_ITEMCHANGED, which Handle would bring
    // straight back here. The flag breaks that circle.
    const bool wasShowing = showing_;
    showing_ = true;
    if (row.slot.kind == FieldKind::Pictures) {
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        if (row.selected >= 0) {
            SendMessageW(row.list, LVM_SETITEMSTATE, row.selected, reinterpret_cast<LPARAM>(&state));
            SendMessageW(row.list, LVM_ENSUREVISIBLE, row.selected, FALSE);
        }
    } else {
        // An index of -1 clears the list box's selection.
        SendMessageW(row.list, LB_SETCURSEL, row.selected, 0);
    }
    if (!row.edits.empty()) {
        const std::wstring text = row.selected >= 0 ? EntryText(row.slot.kind, row.entries[static_cast<size_t>(row.selected)]) : L"";
        SetWindowTextW(row.edits[0], text.c_str());
        // With nothing selected there is no entry to type over, so the box is emptied and
        // disabled.
        EnableWindow(row.edits[0], row.selected >= 0);
    }
    showing_ = wasShowing;
    // Remove needs a selection, moving up an entry before it, and moving down one after it. Add
    // works without any, so it is not touched.
    EnableWindow(row.listButtons[1], row.selected >= 0);
    EnableWindow(row.listButtons[2], row.selected > 0);
    EnableWindow(row.listButtons[3], row.selected >= 0 && row.selected + 1 < count);
}

std::vector<std::filesystem::path> PropertyPanel::ChoosePictures() {
    // Files set for a test stand in for the dialog once, and the exchange empties them so that the
    // next call asks again.
    if (!testFiles_.empty()) return std::exchange(testFiles_, {});
    // Much larger than for a single file, because all the chosen names come back in this one
    // buffer.
    std::wstring buffer(64 * 1024, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = GetAncestor(window_, GA_ROOT);
    dialog.lpstrFilter = L"Pictures (*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.dds)\0*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.dds\0All files (*.*)\0*.*\0";
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    const std::wstring folder = media_.sceneFolder.wstring();
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ALLOWMULTISELECT;
    if (!GetOpenFileNameW(&dialog)) return {};
    // One file: its full path. Several: the folder, then each name, each ended by a null.
    std::vector<std::wstring> parts;
    // Walks from null to null and stops at the empty string that ends the list.
    for (const wchar_t* part = buffer.c_str(); *part; part += wcslen(part) + 1) parts.emplace_back(part);
    std::vector<std::filesystem::path> files;
    if (parts.size() == 1) {
        files.emplace_back(parts[0]);
    } else {
        // Part 0 is the folder, so the names start at 1 and each is joined to it.
        for (size_t i = 1; i < parts.size(); ++i) files.push_back(std::filesystem::path(parts[0]) / parts[i]);
    }
    return files;
}

// Every change is the whole list handed on once, so that it is one step to undo.
void PropertyPanel::ChangeList(size_t index, int part) {
    // While the panel fills its own controls, or without a handler to take the result, a click
    // does nothing.
    if (showing_ || index >= rows_.size() || !commit_) return;
    Row& row = *rows_[index];
    const Json current = row.slot.value();
    Json list = current.is_array() ? current : Json::array();
    const int count = static_cast<int>(list.size());
    // The field may have changed since the entry was selected, so the index is checked against the
    // list as it is now.
    const int at = row.selected >= 0 && row.selected < count ? row.selected : -1;
    int select = at;
    switch (part) {
        case kAddPart: {
            std::vector<Json> added;
            if (row.slot.kind == FieldKind::Pictures) {
                for (const auto& file : ChoosePictures()) {
                    // Without a naming handler the entry is simply the file's path.
                    added.push_back(nameFile_ ? nameFile_(file) : Json(Narrow(file.wstring())));
                }
            } else {
                // A new value like the selected one (or the last), to be typed over.
                const int like = at >= 0 ? at : count - 1;
                // An empty list has nothing to copy and starts with 0.
                added.push_back(like >= 0 ? list[static_cast<size_t>(like)] : Json(0));
            }
            // Nothing was chosen in the dialog, so the list stays as it is and no edit is made.
            if (added.empty()) return;
            // After the selected entry, else at the end; the first added is selected.
            const int insertAt = at >= 0 ? at + 1 : count;
            // With A and B listed and A selected, adding X and Y gives A, X, Y, B, and X at index
            // 1 becomes the selection.
            for (size_t i = 0; i < added.size(); ++i) list.insert(list.begin() + insertAt + static_cast<int>(i), added[i]);
            select = insertAt;
            break;
        }
        case kRemovePart:
            if (at < 0) return;
            list.erase(list.begin() + at);
            // The entry that moves into the gap is selected. Removing the last of three selects
            // index 1, and removing the only one gives -1.
            select = std::min(at, static_cast<int>(list.size()) - 1);
            break;
        case kUpPart:
            // The first entry cannot move up, nor the last one down; with no selection neither
            // does anything.
            if (at <= 0) return;
            std::swap(list[static_cast<size_t>(at)], list[static_cast<size_t>(at - 1)]);
            select = at - 1;
            break;
        case kDownPart:
            if (at < 0 || at + 1 >= count) return;
            std::swap(list[static_cast<size_t>(at)], list[static_cast<size_t>(at + 1)]);
            select = at + 1;
            break;
        default: return;
    }
    // The owner shows the new list (the selection with it) before the commit returns.
    const int before = row.selected;
    // Set before the commit because ShowList, run while the owner shows the new list, takes its
    // selection from here.
    row.selected = select;
    // A copy, since the owner may rebuild the rows during the commit, and row.slot would go with
    // them.
    const std::string field = row.slot.name;
    // A refused change puts the old selection back. The row is looked up again by index and name,
    // because the reference taken above may no longer be valid.
    if (!commit_(field, list) && index < rows_.size() && rows_[index]->slot.name == field) SelectEntry(*rows_[index], before);
}

void PropertyPanel::PickColour(size_t index) {
    if (index >= rows_.size()) return;
    Row& row = *rows_[index];
    // Static, so the custom colours the user mixes stay available each time the dialog opens while
    // the program runs.
    static COLORREF custom[16] = {};
    CHOOSECOLORW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = GetAncestor(window_, GA_ROOT);
    dialog.rgbResult = row.colour;
    dialog.lpCustColors = custom;
    // CC_RGBINIT makes the dialog start from the colour set above; without it that would be
    // ignored.
    dialog.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!ChooseColorW(&dialog)) return;
    // The colour is committed as #RRGGBB text, the form in which the row's edit holds it.
    if (commit_) commit_(row.slot.name, Json(Narrow(ColourText(dialog.rgbResult))));
}

void PropertyPanel::PickFont(size_t index) {
    // Called from Browse, which has already checked the index; another caller would have to do the
    // same.
    Row& row = *rows_[index];
    LOGFONTW font{};
    const Json& value = row.fontValue;
    // A negative height asks Windows for the height of the characters, not of the whole line. The
    // sign is dropped again when the choice is read: 20 goes in as -20 and comes back as 20.
    font.lfHeight = -value.value("Height", 20);
    font.lfWeight = value.value("Weight", 400);
    font.lfItalic = value.value("Italic", 0) != 0;
    const std::wstring face = Wide(value.value("Face", std::string("Arial")));
    // Copies at most one character less than the array holds. The structure was zeroed, so the
    // name stays terminated even when it is cut.
    wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    CHOOSEFONTW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = GetAncestor(window_, GA_ROOT);
    dialog.lpLogFont = &font;
    dialog.Flags = CF_INITTOLOGFONTSTRUCT | CF_SCREENFONTS | CF_NOVERTFONTS;
    if (!ChooseFontW(&dialog)) return;
    // Starts from the present value so that members the dialog does not cover are kept.
    Json chosen = value;
    chosen["Height"] = std::abs(font.lfHeight);
    chosen["Weight"] = font.lfWeight;
    chosen["Italic"] = font.lfItalic ? 1 : 0;
    chosen["Face"] = Narrow(font.lfFaceName);
    if (commit_) commit_(row.slot.name, chosen);
}

void PropertyPanel::AddTip(HWND control, const std::wstring& text) {
    // One tooltip window serves all controls. It is made for the first row and destroyed by Clear,
    // so after that the next row makes a new one.
    if (!tips_) {
        tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, GetModuleHandleW(nullptr), nullptr);
        // A tooltip stays on one line until it has a maximum width, so this is what lets long help
        // text wrap.
        SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, S(360));
    }
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // The id is the control's window handle, and the tooltip subclasses the control to see the
    // mouse, so the panel has no mouse messages to pass on.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    // The structure wants a writable pointer, but adding a tool copies the text, so the string
    // need not outlive the call.
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void PropertyPanel::FocusRow(size_t index) {
    if (index >= rows_.size() || !showHelp_) return;
    const Row& row = *rows_[index];
    // The same words as the row's tooltip: the full label, followed by the help where there is
    // any.
    showHelp_(row.shown.help.empty() ? row.shown.label : row.shown.label + L": " + row.shown.help);
}

HWND PropertyPanel::LabelOf(const std::string& field) const {
    for (const auto& row : rows_) {
        if (row->slot.name == field) return row->label;
    }
    return nullptr;
}

// Gives the help alone, empty both for a field without help and for a field not shown.
std::wstring PropertyPanel::HelpOf(const std::string& field) const {
    for (const auto& row : rows_) {
        if (row->slot.name == field) return row->shown.help;
    }
    return L"";
}

HWND PropertyPanel::ListPartOf(const std::string& field, ListPart part) const {
    for (const auto& row : rows_) {
        if (row->slot.name != field || !row->list) continue;
        if (part == ListPart::Entries) return row->list;
        // The parts after Entries must be numbered from 1 in the order of listButtons for this to
        // find the right button.
        return row->listButtons[static_cast<int>(part) - 1];
    }
    return nullptr;
}

// Returns the control that best stands for the field: its first edit, else the drop-down, else the
// check box, else the button. Null means that the field is not shown.
HWND PropertyPanel::EditOf(const std::string& field) const {
    for (const auto& row : rows_) {
        if (row->slot.name == field) {
            if (!row->edits.empty()) return row->edits[0];
            if (row->choice) return row->choice;
            return row->check ? row->check : row->button;
        }
    }
    return nullptr;
}

void PropertyPanel::UpdateScrollRange() {
    RECT client{};
    GetClientRect(window_, &client);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // The range includes its last value, so content 500 pixels tall runs from 0 to 499.
    info.nMax = std::max(0, contentHeight_ - 1);
    // The page is the visible height, from which Windows sizes the thumb and hides the bar when
    // everything fits.
    info.nPage = static_cast<UINT>(std::max<LONG>(client.bottom, 1));
    info.nPos = scrolled_;
    SetScrollInfo(window_, SB_VERT, &info, TRUE);
}

void PropertyPanel::Scroll(int to) {
    RECT client{};
    GetClientRect(window_, &client);
    // Limits the target so that the content cannot be scrolled past its end. Callers may therefore
    // pass any position, and content shorter than the window stays at 0.
    to = std::clamp(to, 0, std::max(0, contentHeight_ - static_cast<int>(client.bottom)));
    if (to == scrolled_) return;
    // The child controls are moved along with the picture. Going from 0 to 40 shifts everything by
    // -40, which agrees with the y - scrolled_ that MakeChild uses for new controls.
    ScrollWindowEx(window_, 0, scrolled_ - to, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
    scrolled_ = to;
    SetScrollPos(window_, SB_VERT, scrolled_, TRUE);
}

// Runs in front of every edit box of a row. Enter and leaving the box commit the row, and
// everything else goes on to the edit itself.
LRESULT CALLBACK PropertyPanel::EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR index, DWORD_PTR data) {
    auto* panel = reinterpret_cast<PropertyPanel*>(data);
    if (message == WM_KEYDOWN && wParam == VK_RETURN) {
        panel->CommitRow(index);
        return 0;
    }
    if (message == WM_CHAR && (wParam == L'\r' || wParam == L'\n')) return 0;  // no beep
    if (message == WM_GETDLGCODE) {
        // The window's dialog navigation would take Enter for its default button.
        LRESULT code = DefSubclassProc(edit, message, wParam, lParam);
        // lParam is the message being asked about, or null when the question is a general one.
        const auto* pending = reinterpret_cast<const MSG*>(lParam);
        // Claims only the Enter key, so Tab still moves to the next control.
        if (pending && pending->message == WM_KEYDOWN && pending->wParam == VK_RETURN) code |= DLGC_WANTALLKEYS;
        return code;
    }
    if (message == WM_KILLFOCUS) panel->CommitRow(index);
    if (message == WM_SETFOCUS) panel->FocusRow(index);
    // A subclass must be removed before its window is gone, and this is the last message the
    // window gets.
    if (message == WM_NCDESTROY) RemoveWindowSubclass(edit, EditProc, index);
    return DefSubclassProc(edit, message, wParam, lParam);
}

LRESULT CALLBACK PropertyPanel::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* panel = WindowOwner(window, message, lParam, &PropertyPanel::window_);
    // Messages that arrive before the window is tied to its panel get the default handling.
    if (!panel) return DefWindowProcW(window, message, wParam, lParam);
    return panel->Handle(message, wParam, lParam);
}

LRESULT PropertyPanel::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            const int code = HIWORD(wParam);
            // The test of showing_ keeps the panel's own filling of the list from counting as a
            // choice.
            if (id == kClassChoiceId && code == CBN_SELCHANGE && !showing_ && chooseClass_) {
                const LRESULT selected = SendMessageW(classChoice_, CB_GETCURSEL, 0, 0);
                if (selected >= 0 && static_cast<size_t>(selected) < classNames_.size()) chooseClass_(classNames_[selected]);
                return 0;
            }
            // Ids below the rows' range belong to no row and go to the default handling.
            if (id < kRowBase) break;
            // The index may lie outside the rows: a label made with id -1 arrives as 65535, which
            // gives row 3970. Each use below, or the method it calls, must therefore check it.
            const size_t index = static_cast<size_t>((id - kRowBase) / kPartsPerRow);
            const int part = (id - kRowBase) % kPartsPerRow;
            if (code == BN_SETFOCUS) FocusRow(index);
            if (part == kCheckPart && code == BN_CLICKED) CommitRow(index);
            if (part == 0 && index < rows_.size() && rows_[index]->choice) {
                if (code == CBN_SELCHANGE) CommitRow(index);
                if (code == CBN_SETFOCUS) FocusRow(index);
            }
            if (index < rows_.size() && rows_[index]->list) {
                if (part >= kAddPart && part <= kDownPart && code == BN_CLICKED) ChangeList(index, part);
                // Only a list box reports its selection this way. A list view sends
                // LVN_ITEMCHANGED, handled under WM_NOTIFY.
                if (part == kListPart && code == LBN_SELCHANGE && !showing_) {
                    SelectEntry(*rows_[index], static_cast<int>(SendMessageW(rows_[index]->list, LB_GETCURSEL, 0, 0)));
                }
                // Ends here for list rows, so that their parts are not tested against the buttons
                // of other kinds.
                return 0;
            }
            if (part == kButtonPart && code == BN_CLICKED) Browse(index);
            if (part == kSwatchPart && code == BN_CLICKED) PickColour(index);
            return 0;
        }
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->code == LVN_ITEMCHANGED && !showing_) {
                const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
                const int id = static_cast<int>(header->idFrom);
                // An id that belongs to no row becomes rows_.size(), which the next test refuses
                // like any other index out of range.
                const size_t index = id >= kRowBase ? static_cast<size_t>((id - kRowBase) / kPartsPerRow) : rows_.size();
                // One click can report several changes, among them the old item losing its
                // selection. Only the item that becomes selected counts.
                if (index < rows_.size() && rows_[index]->list == header->hwndFrom && (change->uChanged & LVIF_STATE) &&
                    (change->uNewState & LVIS_SELECTED)) {
                    SelectEntry(*rows_[index], change->iItem);
                }
                return 0;
            }
            if (header->code == UDN_DELTAPOS) {
                const auto* delta = reinterpret_cast<const NMUPDOWN*>(lParam);
                // The up-down knows its box as its buddy, and StepRow finds the row from that. The
                // sign of the delta gives the direction.
                StepRow(reinterpret_cast<HWND>(SendMessageW(header->hwndFrom, UDM_GETBUDDY, 0, 0)), delta->iDelta);
                return 1;  // the panel sets the value itself
            }
            break;
        }
        case WM_DRAWITEM: {
            // The colour swatches are the panel's only owner-drawn controls, so a row id here
            // means a swatch.
            const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            const int id = static_cast<int>(draw->CtlID);
            if (id >= kRowBase) {
                const size_t index = static_cast<size_t>((id - kRowBase) / kPartsPerRow);
                if (index < rows_.size()) {
                    RECT frame = draw->rcItem;
                    DrawFrameControl(draw->hDC, &frame, DFC_BUTTON, DFCS_BUTTONPUSH | ((draw->itemState & ODS_SELECTED) ? DFCS_PUSHED : 0));
                    // Leaves the button's edge visible around the colour.
                    InflateRect(&frame, -S(4), -S(4));
                    HBRUSH brush = CreateSolidBrush(rows_[index]->colour);
                    FillRect(draw->hDC, &frame, brush);
                    // A new brush is made at each drawing and must be deleted, or every repaint
                    // would use up a GDI object.
                    DeleteObject(brush);
                    FrameRect(draw->hDC, &frame, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
                    if (draw->itemState & ODS_FOCUS) DrawFocusRect(draw->hDC, &draw->rcItem);
                }
                return TRUE;
            }
            break;
        }
        case WM_CTLCOLORSTATIC:
            // Labels and check boxes would otherwise be drawn on the grey of a dialog, not on the
            // panel's window colour. The brush returned belongs to the system and must not be
            // deleted.
            SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        // A new height changes the page size, so the scroll bar has to be told.
        case WM_SIZE: UpdateScrollRange(); break;
        case WM_VSCROLL: {
            SCROLLINFO info{};
            info.cbSize = sizeof info;
            info.fMask = SIF_ALL;
            // Asked for because the message carries only 16 bits of the thumb's position, while
            // nTrackPos holds all of it.
            GetScrollInfo(window_, SB_VERT, &info);
            int to = scrolled_;
            switch (LOWORD(wParam)) {
                case SB_LINEUP: to -= RowPitch(); break;
                case SB_LINEDOWN: to += RowPitch(); break;
                case SB_PAGEUP: to -= static_cast<int>(info.nPage); break;
                case SB_PAGEDOWN: to += static_cast<int>(info.nPage); break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION: to = info.nTrackPos; break;
                case SB_TOP: to = 0; break;
                // Beyond the last valid position on purpose, since Scroll brings it back to the
                // end.
                case SB_BOTTOM: to = contentHeight_; break;
                default: break;
            }
            Scroll(to);
            return 0;
        }
        case WM_MOUSEWHEEL:
            // One notch of the wheel moves three rows. Turning it away from the user gives a
            // positive delta and so scrolls towards the top.
            Scroll(scrolled_ - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * RowPitch() * 3);
            return 0;
        default: break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace maker
