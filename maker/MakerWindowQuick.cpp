// The main window's quick ways in: the "Add" list, and pictures, folders and sounds dropped on
// the window from Explorer.
#include <shellapi.h>

#include "maker/AddClassDialog.h"
#include "maker/MakerWindow.h"
#include "maker/QuickScene.h"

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
    const auto& classes = gwpack::PackableFamily<DS_ABObj_Constructor>::Classes();
    gwpack::PackContext context = model_->Context();
    return classes.at(className)(json, context);
}

void MakerWindow::AddMusic(const fs::path& wav) {
    // The whole file once through at a comfortable volume, in one step the user can undo.
    try {
        const gwpack::Json json{{"Name", gwpack::Utf8FromWide(wav.stem().wstring())}, {"Wav", model_->WrittenPath(wav)}, {"Volume", 80}};
        const size_t slide = selected_.slide;
        Execute(std::make_unique<InsertObjectCommand>(slide, ItemRole::Sound, model_->ObjectCount(slide, ItemRole::Sound),
                                                      MakeObjectFrom(L"DS_WAV_Constructor", json)));
    } catch (const std::exception& problem) {
        ReportProblem(problem.what(), true);
    }
}

void MakerWindow::ChooseMusic() {
    for (const fs::path& wav : ChooseFiles(window_, kSoundFilter, model_->Folder())) AddMusic(wav);
}

void MakerWindow::AddCaption() {
    // Across the lower part of the picture, centred, large enough to read from the sofa; the
    // text is selected in the panel for the user's own words.
    try {
        const gwpack::Json json{{"Name", "Caption"},
                                {"Text", "My caption"},
                                {"Font", {{"Height", 48}, {"Weight", 700}, {"Italic", 0}, {"Face", "Georgia"}}},
                                {"HorizontalAlignment", 1},
                                {"VerticalAlignment", 1},
                                {"Colour", "#FFF4DC"},
                                {"Position", {512, 660, 0}},
                                {"BoxWidth", 900},
                                {"BoxHeight", 110}};
        const size_t slide = selected_.slide;
        const size_t at = model_->ObjectCount(slide, ItemRole::Visual);
        if (!Execute(std::make_unique<InsertObjectCommand>(slide, ItemRole::Visual, at, MakeObjectFrom(L"DS_StaticTextConstructor", json)))) return;
        if (HWND text = panel_->EditOf("Text")) {
            SetFocus(text);
            SendMessageW(text, EM_SETSEL, 0, -1);
        }
        SetStatus(L"Caption added: type its words and press Enter");
    } catch (const std::exception& problem) {
        ReportProblem(problem.what(), true);
    }
}

void MakerWindow::NewFromPictures() {
    if (!ConfirmDiscard()) return;
    const std::vector<fs::path> pictures = ChooseFiles(window_, kPictureFilter, model_->Folder());
    if (pictures.empty()) return;
    NewScene();
    AddPictureSlides(pictures);
}

void MakerWindow::AddDropped(HDROP drop) {
    const DroppedFiles dropped = SortDropped(DroppedPaths(drop));
    DragFinish(drop);
    AddPictureSlides(dropped.pictures);
    for (const fs::path& sound : dropped.sounds) AddMusic(sound);
    std::wstring said = std::to_wstring(dropped.pictures.size()) + (dropped.pictures.size() == 1 ? L" slide" : L" slides") +
                        L" added";
    if (!dropped.sounds.empty()) said += L", " + std::to_wstring(dropped.sounds.size()) + L" sound" + (dropped.sounds.size() == 1 ? L"" : L"s");
    if (!dropped.others.empty()) said += L"; left " + std::to_wstring(dropped.others.size()) + L" file(s) that are neither pictures nor WAV sounds";
    SetStatus(said);
}

}  // namespace maker
