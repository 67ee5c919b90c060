#pragma once
// The "Add" list: every class a scene can hold, grouped by family in plain words, with the
// selected class's one-line description and the picture of its family (docs/gallery, carried as
// the editor's resources). Choosing a layer kind gives the selected slide that background.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "maker/MediaFacts.h"

namespace maker {

inline constexpr const wchar_t* kAddDialogClass = L"GlimmerwickMakerAdd";
// The menu command that shows the list (Insert).
inline constexpr int kAddListCommand = 320;

class UiMetrics;

struct AddChoice {
    std::wstring className;
    bool layer = false;  // a kind of slide background, not an object
};

class AddClassDialog {
public:
    enum ChildId : int { kTreeId = 10, kPictureId, kTitleId, kDescriptionId };

    AddClassDialog(std::vector<std::wstring> objectClasses, std::vector<std::wstring> layerClasses);
    ~AddClassDialog();
    AddClassDialog(const AddClassDialog&) = delete;
    AddClassDialog& operator=(const AddClassDialog&) = delete;

    // Shows the list over `owner` and waits for the user: the chosen class, or nothing.
    std::optional<AddChoice> Choose(HWND owner);

    // The window while it is shown (for tests that drive it).
    HWND Window() const { return window_; }
    // Selects a class in the list as a click would; false when the list has no such class.
    bool Select(const std::wstring& className);
    // The families in the order shown, each with the classes under it (stored names).
    std::vector<std::pair<std::wstring, std::vector<std::wstring>>> Groups() const;
    // Whether the picture pane shows a picture now.
    bool ShowsPicture() const { return picture_.Get() != nullptr; }

private:
    struct Entry {
        std::wstring className;
        bool layer;
    };

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Fill();
    void ShowEntry(const Entry* entry);
    const Entry* SelectedEntry() const;
    void Layout();
    void Finish(bool chosen);

    std::vector<Entry> entries_;
    HWND window_ = nullptr;
    HWND tree_ = nullptr;
    HWND pictureBox_ = nullptr;
    HWND title_ = nullptr;
    HWND description_ = nullptr;
    HWND addButton_ = nullptr;
    HWND cancelButton_ = nullptr;
    std::unique_ptr<UiMetrics> metrics_;
    GdiObject picture_;
    std::optional<AddChoice> chosen_;
    bool done_ = false;
};

// A menu of the classes by family in plain words; class k has the command firstCommand + k.
HMENU AddMenuByFamily(const std::vector<std::wstring>& classes, int firstCommand);

// The bytes of a family picture carried by the program (by its file name), or nothing.
std::optional<std::vector<uint8_t>> GalleryPicture(const std::wstring& fileName);

}  // namespace maker
