#pragma once
// The property panel: one row per field slot of the selected item, each with the control its
// kind needs, made from the slots alone. A row hands a new value (written as a description
// writes it) to its owner, which makes the edit a command; a value the packer's conversion
// refuses comes back as the field's value.

#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "maker/MediaFacts.h"
#include "document/PlainWords.h"
#include "tools/JsonFields.h"

namespace maker {

// The label a field of an item of `describedClass` is shown with: its plain words.
std::wstring FieldLabel(const gwpack::FieldSlot& slot, const std::string& describedClass = {});
// What a field's row explains beside its value: the unit, and the range of a whole number in the
// unit shown; or empty.
std::wstring FieldHint(const gwpack::FieldSlot& slot, const std::string& describedClass = {});
// The named values a field of `className` selects between (empty for the rest): its plain words'
// choices, for an integer field only.
std::span<const gw::ChoiceWords> FieldChoices(const std::string& className, const gwpack::FieldSlot& slot);

// Where the panel finds what fields name, for thumbnails and sound lengths.
struct MediaPlace {
    std::filesystem::path sceneFolder;
    std::filesystem::path commonModule;
};

class UiMetrics;

class PropertyPanel {
public:
    // Returns false when the value was refused (the owner has said why).
    using Commit = std::function<bool(const std::string& field, const gwpack::Json& value)>;
    // A file chosen in the open dialog for a field; the owner writes it as the scene names files.
    using CommitFile = std::function<bool(const std::string& field, const std::filesystem::path& file)>;
    using ChooseClass = std::function<void(const std::wstring& className)>;
    // A field's help, shown by the owner (in the status bar) while the field has the focus.
    using ShowHelp = std::function<void(const std::wstring& help)>;
    // A chosen file as the scene names it (relative to its folder where it can be).
    using NameFile = std::function<gwpack::Json(const std::filesystem::path& file)>;

    PropertyPanel(HWND parent, int id);
    ~PropertyPanel();
    PropertyPanel(const PropertyPanel&) = delete;
    PropertyPanel& operator=(const PropertyPanel&) = delete;

    HWND Window() const { return window_; }
    // Fonts and sizes for another DPI. The rows are cleared: the owner shows its item again.
    void SetDpi(UINT dpi);
    UINT Dpi() const;
    void SetHandlers(Commit commit, CommitFile commitFile, ChooseClass chooseClass);
    void SetHelpHandler(ShowHelp showHelp) { showHelp_ = std::move(showHelp); }
    void SetFileNamer(NameFile nameFile) { nameFile_ = std::move(nameFile); }

    // New rows for an item; `classChoices` (with the current class) offers a drop-down of classes
    // at the top, for a layer.
    // `className` is the item's class, whose plain words name the choices of its fields.
    void Show(const std::wstring& title, const std::string& className, const std::vector<gwpack::FieldSlot>& slots,
              const MediaPlace& media,
              const std::vector<std::wstring>& classChoices = {}, const std::wstring& currentClass = {});
    // The same rows with the fields' current values.
    void Refresh(const std::vector<gwpack::FieldSlot>& slots);
    void Clear();
    // The first edit control of a field's row (for focus and for tests), or null.
    HWND EditOf(const std::string& field) const;
    // The label of a field's row and the help its tooltip and the status bar show (for tests).
    HWND LabelOf(const std::string& field) const;
    std::wstring HelpOf(const std::string& field) const;
    // A list row's entries control and the buttons that change it (for tests), or null.
    enum class ListPart { Entries, Add, Remove, Up, Down };
    HWND ListPartOf(const std::string& field, ListPart part) const;
    // The files a list row's Add... takes next instead of asking (for tests; empty: ask).
    void ChooseFilesForTest(std::vector<std::filesystem::path> files) { testFiles_ = std::move(files); }

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    struct Row;

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void AddRow(const gwpack::FieldSlot& slot);
    void AddGroupHeading(const std::wstring& group);
    // An up-down beside a number box; the panel steps the value itself (StepRow).
    void AddSpin(HWND edit, int id);
    void StepRow(HWND edit, int delta);
    // The label column's width: the longest row label's, within bounds.
    int LabelColumn(const std::vector<gwpack::FieldSlot>& slots) const;
    void ShowValue(Row& row, const gwpack::Json& value);
    void ShowChoice(Row& row, long long value);
    void CommitRow(size_t index);
    void Browse(size_t index);
    void PickColour(size_t index);
    void PickFont(size_t index);
    // A list row: its entries shown, the selected one edited, entries added, removed or moved,
    // each change one commit of the whole list.
    void AddListRow(Row& row, int id, int x, int y, int& height);
    void ShowList(Row& row, const gwpack::Json& value);
    void SelectEntry(Row& row, int entry);
    void ChangeList(size_t index, int part);
    std::vector<std::filesystem::path> ChoosePictures();
    void AddTip(HWND control, const std::wstring& text);
    void FocusRow(size_t index);
    void Scroll(int to);
    void UpdateScrollRange();
    // Design units as pixels; the heights of a box, of a row's step and of a line of text.
    int S(int design) const;
    int LineHeight() const;
    int RowPitch() const;
    int TextHeight() const;
    HWND MakeChild(const wchar_t* className, const std::wstring& text, DWORD style, int x, int y, int width,
                   int height, int id);
    static LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data);

    HWND window_ = nullptr;
    std::unique_ptr<UiMetrics> metrics_;
    Commit commit_;
    CommitFile commitFile_;
    ChooseClass chooseClass_;
    ShowHelp showHelp_;
    NameFile nameFile_;
    std::vector<std::filesystem::path> testFiles_;
    std::string describedClass_;
    HWND tips_ = nullptr;
    MediaPlace media_;
    std::vector<std::unique_ptr<Row>> rows_;
    std::vector<HWND> children_;
    HWND classChoice_ = nullptr;
    std::vector<std::wstring> classNames_;  // the stored names of the class choice's entries
    int contentHeight_ = 0;
    int labelWidth_ = 0;  // pixels
    std::wstring group_;  // the group heading the last row was put under
    int scrolled_ = 0;
    bool showing_ = false;  // controls are being filled: their notifications are not edits
};

}  // namespace maker
