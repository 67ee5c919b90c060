// The main window's quick ways in: the "Add" list, and pictures, folders and sounds dropped on
// the window from Explorer.
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>

#include "maker/AddClassDialog.h"
#include "maker/MakerWindow.h"
#include "maker/MediaFacts.h"
#include "maker/QuickScene.h"
#include "maker/SaverInstall.h"
#include "maker/DescriptionSave.h"
#include "maker/StarterItems.h"
#include "maker/StoredSceneOpen.h"
#include "tools/PackError.h"
#include "tools/WideText.h"

namespace maker {
namespace fs = std::filesystem;

void MakerWindow::ShowAddList() {
    AddClassDialog dialog(objectClasses_, layerClasses_);
    const auto choice = dialog.Choose(window_);
    if (!choice) return;
    if (choice->layer) {
        ChooseLayerClass(choice->className);
    } else {
        AddObject(choice->className);
    }
}

void MakerWindow::AddPictureSlides(const std::vector<fs::path>& pictures) {
    // After the last slide, so that a drop adds to the show in the order it was dropped; a new
    // scene's single empty slide gives way to the first picture.
    const bool replaceEmpty = model_->SlideCount() == 1 && !history_.Modified() && model_->Description().empty() &&
                              model_->ObjectCount(0, ItemRole::Visual) + model_->ObjectCount(0, ItemRole::Sound) == 0;
    size_t insertAt = model_->SlideCount();
    for (const fs::path& picture : pictures) {
        try {
            if (!Execute(std::make_unique<InsertSlideCommand>(insertAt, model_->MakePictureSlide(picture)))) return;
            ++insertAt;
        } catch (const std::exception& problem) {
            ReportProblem(problem.what(), true);
            return;
        }
    }
    if (replaceEmpty && !pictures.empty() && model_->SlideCount() > pictures.size()) {
        Execute(std::make_unique<RemoveSlideCommand>(0));
    }
    if (!pictures.empty()) SelectSlide(model_->SlideCount() - pictures.size());
}

namespace {

constexpr wchar_t kPictureFilter[] =
    L"Pictures (*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.tif;*.tiff;*.dds)\0*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.tif;*.tiff;*.dds\0";
constexpr wchar_t kSoundFilter[] = L"WAV sounds (*.wav)\0*.wav\0";

}  // namespace

std::unique_ptr<DS_ABObj_Constructor> MakerWindow::MakeObjectFrom(const std::wstring& className, const gwpack::Json& json) {
    return MakeStarterObject(*model_, className, selected_.slide, json);
}

void MakerWindow::AddMusic(const fs::path& wav, size_t slide) {
    // The whole file once through at a comfortable volume, in one step the user can undo.
    try {
        const gwpack::Json json{{"Name", gwpack::Utf8FromWide(wav.stem().wstring())}, {"Wav", model_->WrittenPath(wav)}, {"Volume", 80}};
        Execute(std::make_unique<InsertObjectCommand>(slide, ItemRole::Sound, model_->ObjectCount(slide, ItemRole::Sound),
                                                      MakeObjectFrom(L"DS_WAV_Constructor", json)));
    } catch (const std::exception& problem) {
        ReportProblem(problem.what(), true);
    }
}

void MakerWindow::ChooseMusic() {
    for (const fs::path& wav : ChooseFiles(window_, kSoundFilter, model_->Folder())) AddMusic(wav, selected_.slide);
}

void MakerWindow::AddCaption() {
    // Across the lower part of the picture, centred, large enough to read from the sofa; the
    // text is selected in the panel for the user's own words.
    try {
        // Positions are pixels of the slide's picture.
        const SIZE picture = SlidePictureSize(*model_, selected_.slide);
        const long width = picture.cx, height = picture.cy;
        const gwpack::Json json{{"Name", "Caption"},
                                {"Text", "My caption"},
                                {"Font", {{"Height", std::max(12L, height / 10)}, {"Weight", 700}, {"Italic", 0}, {"Face", "Georgia"}}},
                                {"HorizontalAlignment", 1},
                                {"VerticalAlignment", 1},
                                {"Colour", "#FFF4DC"},
                                {"Position", {width / 2, height * 84 / 100, 0}},
                                {"BoxWidth", width * 9 / 10},
                                {"BoxHeight", height * 18 / 100}};
        const size_t slide = selected_.slide;
        const size_t at = model_->ObjectCount(slide, ItemRole::Visual);
        if (!Execute(std::make_unique<InsertObjectCommand>(slide, ItemRole::Visual, at, MakeObjectFrom(L"DS_StaticTextConstructor", json)))) return;
        // The panel is made anew for the caption once the views follow the change.
        PostMessageW(window_, WM_COMMAND, kFocusText, 0);
        SetStatus(L"Caption added: type its words and press Enter");
    } catch (const std::exception& problem) {
        ReportProblem(problem.what(), true);
    }
}

void MakerWindow::FocusText() {
    if (HWND text = panel_->EditOf("Text")) {
        SetFocus(text);
        SendMessageW(text, EM_SETSEL, 0, -1);
    }
}

void MakerWindow::NewFromPictures() {
    if (!ConfirmDiscard()) return;
    const std::vector<fs::path> pictures = ChooseFiles(window_, kPictureFilter, model_->Folder());
    if (pictures.empty()) return;
    try {
        auto model = std::make_unique<SceneModel>(CommonModulePath());
        for (const fs::path& picture : pictures) model->InsertSlide(model->SlideCount(), model->MakePictureSlide(picture));
        UseModel(std::move(model), {});
        SetStatus(L"New scene from " + std::to_wstring(pictures.size()) + (pictures.size() == 1 ? L" picture" : L" pictures"));
    } catch (const std::exception& problem) {
        ReportProblem(problem.what(), true);
    }
}

void MakerWindow::AddDropped(HDROP drop) {
    const DroppedFiles dropped = SortDropped(DroppedPaths(drop));
    DragFinish(drop);
    // Sounds play with the slide that was selected; a new scene's empty slide gives way to the
    // pictures, and the sounds go with the first of them.
    const size_t before = model_->SlideCount();
    size_t musicSlide = selected_.slide;
    AddPictureSlides(dropped.pictures);
    if (model_->SlideCount() < before + dropped.pictures.size()) musicSlide = 0;
    for (const fs::path& sound : dropped.sounds) AddMusic(sound, std::min(musicSlide, model_->SlideCount() - 1));
    std::wstring said = std::to_wstring(dropped.pictures.size()) + (dropped.pictures.size() == 1 ? L" slide" : L" slides") +
                        L" added";
    if (!dropped.sounds.empty()) said += L", " + std::to_wstring(dropped.sounds.size()) + L" sound" + (dropped.sounds.size() == 1 ? L"" : L"s");
    if (!dropped.others.empty()) said += L"; left " + std::to_wstring(dropped.others.size()) + L" file(s) that are neither pictures nor WAV sounds";
    SetStatus(said);
}

bool MakerWindow::OpenStored(const fs::path& file) {
    return OpenedOrReported([&] {
        // The open scene stays as it was unless the new one is unpacked and read completely.
        auto unpacked = std::make_unique<UnpackedScene>(file);
        auto model = SceneModel::Open(unpacked->Description(), CommonModulePath());
        UseModel(std::move(model), {});
        unpacked_ = std::move(unpacked);
        UpdateTitle();
        SetStatus(L"Opened " + file.wstring() + L": Save asks where to keep its description");
    });
}

bool MakerWindow::SaveUnpackedAs() {
    std::wstring file = unpacked_->Input().stem().wstring() + L".json";
    file.resize(MAX_PATH * 4, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window_;
    dialog.lpstrFilter = L"Scene descriptions (*.json)\0*.json\0";
    dialog.lpstrDefExt = L"json";
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    const std::wstring folder = unpacked_->Input().parent_path().wstring();
    dialog.lpstrInitialDir = folder.c_str();
    dialog.lpstrTitle = L"Save the scene's description";
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&dialog)) return false;
    file.resize(wcslen(file.c_str()));
    try {
        // The edits are written beside the unpacked media, then the pair is copied to the chosen
        // folder and opened from there, so that the scene now names the copies.
        unpacked_->SaveEdited(*model_);
        unpacked_->CopyTo(file);
        const fs::path saved = fs::absolute(fs::path(file));
        auto model = SceneModel::Open(saved, CommonModulePath());
        UseModel(std::move(model), saved);
        SetStatus(L"Saved " + saved.wstring());
        return true;
    } catch (const std::exception& problem) {
        ReportProblem(problem.what(), true);
        return false;
    }
}

void MakerWindow::InstallSaver() {
    std::vector<uint8_t> document;
    try {
        document = model_->Document();
    } catch (const gwpack::PackError& problem) {
        ReportProblem(problem.what(), true);
        return;
    }
    std::wstring scene = model_->Description().empty() ? L"" : model_->Description().stem().wstring();
    if (unpacked_) scene = unpacked_->Input().stem().wstring();
    try {
        const fs::path folder = UserSaverFolder();
        const std::wstring name = SaverFileName(scene);
        const std::wstring question = L"Install \"" + name.substr(0, name.size() - 4) + L"\" as your screen saver?\n\nIt is put in " +
                                      folder.wstring() + L" and chosen in Windows' screen saver settings.";
        if (MessageBoxW(window_, question.c_str(), kProductName, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
        const fs::path saver = InstallScreenSaver(PlayerPath(), CommonModulePath(), document, folder, name);
        SetStatus(L"Installed and chosen as your screen saver: " + saver.wstring());
    } catch (const std::exception& problem) {
        ReportProblem(problem.what(), true);
    }
}

}  // namespace maker
