// The main window's part in dragging points and rectangles on the preview: which item's places
// the handles show, the preview of a drag, and the drag made one edit.
#include "maker/MakerWindow.h"
#include "maker/PreviewHandles.h"
#include "tools/WideText.h"

namespace maker {

void MakerWindow::CreatePreviewHandles() {
    PreviewHandles::Edits edits;
    edits.selection = [this]() -> PreviewHandles::Selection {
        // Sounds have no place on the picture; in the whole show only the slide playing has.
        if (!model_ || !preview_ || selected_.role != ItemRole::Visual || !model_->Exists(selected_)) return {};
        if (preview_->ShownSlide() != (wholeShow_ ? selected_.slide : 0)) return {};
        return {gwpack::Utf8FromWide(model_->ClassOf(selected_)), model_->SlotsOf(selected_)};
    };
    edits.preview = [this](const std::vector<FieldValue>& values) {
        DS_ABObj_Constructor* object = model_->Object(selected_);
        if (!object || !preview_) return;
        try {
            const auto shown = ObjectWithValues(*model_, *object, values);
            preview_->Rebuild(wholeShow_ ? selected_.slide : 0, false, selected_.index, *shown);
            ApplyHidden();
        } catch (const std::exception& problem) {
            SetStatus(gwpack::WideFromUtf8(problem.what()));
        }
    };
    edits.commit = [this](const std::string& name, const std::vector<FieldValue>& values) {
        std::vector<std::pair<std::string, Json>> fields;
        for (const FieldValue& value : values) fields.emplace_back(value.field, value.value);
        if (!Execute(std::make_unique<SetFieldsCommand>(selected_, name, fields))) ShowSelectedAsModelHasIt();
    };
    edits.cancel = [this] { ShowSelectedAsModelHasIt(); };
    handles_ = std::make_unique<PreviewHandles>(previewWindow_, std::move(edits));
    preview_->SetOverlay([this](HDC dc) { handles_->Paint(dc, preview_->Mapping()); });
}

void MakerWindow::ShowSelectedAsModelHasIt() {
    DS_ABObj_Constructor* object = model_ ? model_->Object(selected_) : nullptr;
    if (!object || !preview_) return;
    if (!preview_->Rebuild(wholeShow_ ? selected_.slide : 0, selected_.role == ItemRole::Sound, selected_.index, *object)) {
        ReloadPreview();
    }
    ApplyHidden();
}

bool MakerWindow::PreviewMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    return handles_ && handles_->OnMessage(message, wParam, lParam, result);
}

}  // namespace maker
