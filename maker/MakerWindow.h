#pragma once
// The editor's main window: the storyboard, the selected slide's items, the property panel and
// the live preview, with the menu bar, accelerator keys and status bar. Every edit goes through
// the command history into the model; the views and the preview follow the model.

#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "maker/Commands.h"
#include "maker/ItemList.h"
#include "maker/LivePreview.h"
#include "maker/MakerSettings.h"
#include "maker/PropertyPanel.h"
#include "maker/SceneModel.h"
#include "maker/Storyboard.h"
#include "maker/UiMetrics.h"

namespace gwpack {
class PreviewProcess;
}

namespace maker {

class PreviewHandles;
class UnpackedScene;

// Menu and accelerator commands. Adding an object of class k of the constructor family (in the
// family's name order) is kAddObjectBase + k.
enum MenuCommand : int {
    kNew = 100, kOpen, kSave, kSaveAs, kMakeSaver, kExit,
    kRecentBase = 110,  // up to MakerSettings::kRecentCount entries
    kUndo = 200, kRedo, kDelete, kDuplicate, kMoveUp, kMoveDown,
    kAddSlides = 300, kNewSlide, kHideObject,
    kPlayPause = 500, kRestartSlide, kWholeShow, kTestSaver,
    kAbout = 600,
    kAddObjectBase = 1000,
};

// Child window ids (for tests that find the controls).
enum ChildId : int { kStoryboardId = 10, kItemsId, kPanelId, kPreviewId, kStatusId, kPlayButtonId, kRestartButtonId,
                     kWholeShowButtonId, kTestButtonId };

inline constexpr const wchar_t* kMainWindowClass = L"GlimmerwickMakerWindow";
inline constexpr const wchar_t* kProductName = L"Glimmerwick Maker";

class MakerWindow {
public:
    // The player (Glimmerwick.scr) and common_res.dll are looked for beside the editor.
    explicit MakerWindow(std::filesystem::path programFolder);
    ~MakerWindow();
    MakerWindow(const MakerWindow&) = delete;
    MakerWindow& operator=(const MakerWindow&) = delete;

    bool Create(int show);
    // Opens what the command line names: a description, or a folder of pictures.
    void OpenArgument(const std::filesystem::path& argument);
    // The message loop, with a preview frame whenever no message waits. Returns the exit code.
    int Run();

    HWND Window() const { return window_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    void CreateChildren();
    HMENU BuildMenu();
    void Layout();
    // The window moved to a monitor of another DPI: it takes Windows' suggested frame.
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    // A remembered frame kept at another DPI, given the same size in design units.
    void FitFrameToDpi(UINT frameDpi);
    void OnCommand(int id);
    void OnNotify(const NMHDR& header);

    // Files.
    void NewScene();
    void OpenDialog();
    bool OpenFile(const std::filesystem::path& file);
    // Runs what opens a scene: true when it was opened; else the reason is reported.
    bool OpenedOrReported(const std::function<void()>& open);
    bool Save();
    bool SaveAs();
    void MakeScreenSaver();
    void TestSaver();
    // Asks whether to save changes; false when the user cancels.
    bool ConfirmDiscard();
    void UseModel(std::unique_ptr<SceneModel> model, const std::filesystem::path& recent);

    // Edits.
    bool Execute(std::unique_ptr<Command> command);
    void AfterChange(const ModelChange& change);
    static std::vector<LinkKey> LinksOf(const std::vector<gwpack::FieldSlot>& slots);
    bool CommitField(const std::string& field, const gwpack::Json& value);
    bool CommitFile(const std::string& field, const std::filesystem::path& file);
    void ChooseLayerClass(const std::wstring& className);
    void AddObject(const std::wstring& className);
    void AddSlidesFromPictures();
    // MakerWindowQuick.cpp: the "Add" list, and files dropped from Explorer.
    void ShowAddList();
    void AddDropped(HDROP drop);
    void AddPictureSlides(const std::vector<std::filesystem::path>& pictures);
    void AddMusic(const std::filesystem::path& wav, size_t slide);
    void ChooseMusic();
    void AddCaption();
    void FocusText();
    void InstallSaver();
    void NewFromPictures();
    // A screen saver or document opened through the unpacker; saved as a description elsewhere.
    bool OpenStored(const std::filesystem::path& file);
    bool SaveUnpackedAs();
    std::unique_ptr<DS_ABObj_Constructor> MakeObjectFrom(const std::wstring& className, const gwpack::Json& json);
    void DeleteSelected();
    void DuplicateSelected();
    void MoveSelected(int by);
    void ToggleHidden();
    void OnSlideDrag(UINT message, LPARAM lParam);
    // The borders between the storyboard, the panel and the preview: 0 none, 1 the storyboard's
    // right border, 2 the panel's.
    int SplitterAt(int x) const;
    void OnSplitterDrag(UINT message, LPARAM lParam);
    // MakerWindowHandles.cpp: points and rectangles dragged on the preview.
    void CreatePreviewHandles();
    void ShowSelectedAsModelHasIt();
    bool PreviewMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // Views.
    void SelectSlide(size_t slide);
    void SelectItem(const ItemAddress& item);
    void ShowProperties();
    void RefreshLists();
    void ReloadPreview();
    void ApplyHidden();
    void UpdateTitle();
    void UpdateMenus();
    void SetStatus(const std::wstring& text);
    void ReportProblem(const std::string& text, bool box);
    // The place of an item's field as the packer names it ("scene.json: slide 2 ("Dusk"): field
    // Visuals[0].Picture").
    std::string PlaceOf(const ItemAddress& item, const std::string& field);
    std::filesystem::path PlayerPath() const;
    std::filesystem::path CommonModulePath() const;

    std::filesystem::path programFolder_;
    HWND window_ = nullptr;
    HWND previewWindow_ = nullptr;
    HWND status_ = nullptr;
    HWND playButton_ = nullptr;
    HWND restartButton_ = nullptr;
    HWND wholeShowButton_ = nullptr;
    HWND testButton_ = nullptr;
    HMENU recentMenu_ = nullptr;
    HACCEL accelerators_ = nullptr;
    UiMetrics metrics_;  // the window's DPI, its fonts and sizes
    std::unique_ptr<Storyboard> storyboard_;
    std::unique_ptr<ItemList> items_;
    std::unique_ptr<PropertyPanel> panel_;
    std::unique_ptr<LivePreview> preview_;
    std::unique_ptr<PreviewHandles> handles_;  // drawn over the preview, so made after it and gone before it
    std::unique_ptr<gwpack::PreviewProcess> test_;
    MakerSettings settings_;
    std::unique_ptr<SceneModel> model_;
    std::unique_ptr<UnpackedScene> unpacked_;  // the open scene's unpacked folder, when it came from a .scr or .dds
    CommandHistory history_;
    ItemAddress selected_;
    bool wholeShow_ = false;
    bool filling_ = false;
    int splitterLeft_[2] = {0, 0};  // where the two borders start, as laid out
    int draggedSplitter_ = 0;
    bool closing_ = false;  // views are being filled: their selection notices are not the user's
    std::set<const void*> hidden_;  // objects the user hid in the preview
    std::vector<LinkKey> shownLinks_;  // the files the selected item named when the preview was last made
    std::vector<std::wstring> objectClasses_;
    std::vector<std::wstring> layerClasses_;
};

}  // namespace maker
