/*
 * Runs the show from clock to screen. AdvanceFrame picks the current slide by the time elapsed
 * since slideStartTime_, turns that time into a darkness with FadeFactor and writes it as alpha
 * into a black quad the size of the back buffer; DrawFrame then draws the slide and lays the quad
 * over it. The current slide and the quad first come into being in AdvanceFrame, so DrawFrame and
 * RestoreDeviceResources do nothing before it. Slides can be made all at once or as they come up,
 * in which case InstantiateLate puts the border picture back after each one.
 */
#include "scene/SlideShow.h"

#include <algorithm>

#include "document/DocumentError.h"
#include "layers/Light2D.h"
#include "platform/CurrentDevice.h"
#include "scene/SceneView.h"

DS_SlideShow_Light::DS_SlideShow_Light() = default;

DS_SlideShow_Light::~DS_SlideShow_Light() {
    // Like a layer, the show takes back the border picture it gave the view (the last slide's
    // layer may never have been made to take it back itself).
    DS_SceneView::Process().ForgetBorderPicture(givenBorder_);
}

void DS_SlideShow_Light::ReadBody(DS_IOF_Virtual& stream, int32_t version) {
    gw::FieldReader fields(stream, version);
    Fields(fields);
    if (slides_.empty()) ThrowDocumentUnreadable();
    for (const auto& slide : slides_) {
        // The other methods dereference the slides in the list without a null check, so an empty
        // entry has to be refused here.
        if (!slide || !slide->Layer()) ThrowDocumentUnreadable();
    }
}

// Returns slides_.size(), one past the last index, while no slide is current or when the current
// one has been taken out of the list.
size_t DS_SlideShow_Light::CurrentSlideIndex() const {
    const auto found = std::find(slides_.begin(), slides_.end(), currentSlide_);
    return static_cast<size_t>(found - slides_.begin());
}

void DS_SlideShow_Light::InstantiateObjects() {
    for (const auto& slide : slides_) slide->InstantiateObjects();
}

void DS_SlideShow_Light::InstantiateFirstSlide() {
    if (slides_.empty()) return;
    slides_.front()->InstantiateObjects();
    DS_SlideContainer& last = *slides_.back();
    if (slides_.size() < 2 || !last.Layer()) return;
    DS_SceneView& view = DS_SceneView::Process();
    // Loaded after the first slide is made, so that the last slide's picture is the one that stays
    // in the view.
    view.LoadBorderPicture(last.Layer()->Camera().BorderPicture());
    givenBorder_ = view.Bar(DS_SceneView::kLeftBar).texture.Get();
}

void DS_SlideShow_Light::InstantiateLate(DS_SlideContainer& slide) {
    if (slide.Instantiated()) return;
    DS_SceneView& view = DS_SceneView::Process();
    // Holding a counted reference keeps the texture alive even if the view lets go of it while the
    // slide makes its objects.
    const Microsoft::WRL::ComPtr<IDirect3DTexture9> border = view.Bar(DS_SceneView::kLeftBar).texture;
    slide.InstantiateObjects();
    view.LoadBorderPicture(border.Get());
    if (picturePosition_) slide.SetPicturePosition(*picturePosition_);
}

void DS_SlideShow_Light::SetPicturePosition(int32_t position) {
    picturePosition_ = position;
    for (const auto& slide : slides_) slide->SetPicturePosition(position);
}

float DS_SlideShow_Light::FadeFactor(float elapsed, uint32_t fadeIn, uint32_t display, uint32_t fadeOut) {
    const auto f = static_cast<float>(fadeIn);
    const auto d = static_cast<float>(display);
    const auto o = static_cast<float>(fadeOut);
    float m = 0.0f;
    // With fade-in 2, display 10 and fade-out 4, elapsed 0.5 gives 1.5 / 2 = 0.75, elapsed 5
    // leaves 0, and elapsed 13 gives 1 / 4 = 0.25.
    if (elapsed < f) {
        m = (f - elapsed) / f;
    } else if (elapsed > f + d) {
        m = (elapsed - f - d) / o;
    }
    // A clock that went backwards (elapsed below 0) or a frame late past the end would leave
    // the range and spill into the colour bits.
    return std::clamp(m, 0.0f, 1.0f);
}

void DS_SlideShow_Light::AdvanceFrame(float t) {
    if (slides_.empty()) return;
    if (!currentSlide_ || !fadeOverlay_) {
        currentSlide_ = slides_.front();
        // Dating the start back by the fade-in opens the show on a fully visible slide. With
        // fade-in 1, display 10, fade-out 1 and a first t of 0, the start is -1 and the slide is
        // replaced once t passes 11.
        slideStartTime_ = t - static_cast<float>(currentSlide_->FadeInSeconds());
        InstantiateLate(*currentSlide_);
        currentSlide_->Activate();
        CreateFadeOverlay();
    } else if (slides_.size() >= 2) {
        const float total = static_cast<float>(currentSlide_->FadeInSeconds() + currentSlide_->DisplaySeconds() +
                                               currentSlide_->FadeOutSeconds());
        if (t - slideStartTime_ > total) {
            currentSlide_->SetSoundsActive(false);
            // Slides() lets callers edit the list, so the stored index may lie past its end by
            // now.
            if (nextSlideIndex_ >= slides_.size()) nextSlideIndex_ = 0;
            currentSlide_ = slides_[nextSlideIndex_];
            // The new slide counts from this frame, however late the switch came, so elapsed is 0
            // below and a slide with a fade-in begins fully black.
            slideStartTime_ = t;
            nextSlideIndex_ = nextSlideIndex_ + 1 < slides_.size() ? nextSlideIndex_ + 1 : 0;
            InstantiateLate(*currentSlide_);
            currentSlide_->Activate();
        }
        const float m = FadeFactor(t - slideStartTime_, currentSlide_->FadeInSeconds(),
                                   currentSlide_->DisplaySeconds(), currentSlide_->FadeOutSeconds());
        SetFadeAlpha(static_cast<uint32_t>(m * 255.0f));
    }
    currentSlide_->AdvanceFrame(t);
}

void DS_SlideShow_Light::DrawFrame(bool keepTarget) {
    if (!currentSlide_) return;
    currentSlide_->DrawObjects(keepTarget);
    currentSlide_->EndDraw(keepTarget);
    // Comes after EndDraw so that the quad darkens everything the slide has drawn.
    if (fadeOverlay_ && currentSlide_->Layer()) currentSlide_->Layer()->DrawFadeOverlay(fadeOverlay_.get());
}

void DS_SlideShow_Light::ReleaseDeviceResources() {
    for (const auto& slide : slides_) slide->ReleaseDeviceResources();
}

void DS_SlideShow_Light::RestoreDeviceResources() {
    if (!currentSlide_ || !currentSlide_->Layer()) return;
    currentSlide_->RestoreDeviceResources();
    // A reset may have brought another back-buffer size; the quad must still cover it.
    PlaceFadeOverlay();
}

void DS_SlideShow_Light::CreateFadeOverlay() {
    fadeOverlay_ = std::make_unique<DS_SimpleMesh<DX_V::TPC>>();
    fadeOverlay_->CreateVertexBuffer(CurrentDevice(), 4);
    fadeOverlay_->SetPrimitiveType(D3DPT_TRIANGLESTRIP);
    fadeOverlay_->SetPrimitiveCount(2);
    fadeAlpha_ = 0;
    PlaceFadeOverlay();
}

void DS_SlideShow_Light::PlaceFadeOverlay() {
    if (!fadeOverlay_) return;
    UINT width = 0, height = 0;
    BackBufferSize(CurrentDevice(), width, height);
    const auto W = static_cast<float>(width);
    const auto H = static_cast<float>(height);
    const D3DCOLOR colour = fadeAlpha_ << 24;
    if (DX_V::TPC* corners = fadeOverlay_->LockVertices()) {
        // Strip order: bottom left, top left, bottom right, top right, in back-buffer pixels with
        // y growing downwards.
        corners[0] = {0.0f, H, 0.0f, 1.0f, colour};
        corners[1] = {0.0f, 0.0f, 0.0f, 1.0f, colour};
        corners[2] = {W, H, 0.0f, 1.0f, colour};
        corners[3] = {W, 0.0f, 0.0f, 1.0f, colour};
        fadeOverlay_->UnlockVertices();
    }
}

void DS_SlideShow_Light::SetFadeAlpha(uint32_t alpha) {
    fadeAlpha_ = std::min<uint32_t>(alpha, 255);
    if (!fadeOverlay_) return;
    if (DX_V::TPC* corners = fadeOverlay_->LockVertices()) {
        // Replaces the top byte alone and keeps the colour; a darkness of 0.75 arrives here as
        // 191.
        for (int i = 0; i < 4; ++i) corners[i].color = (corners[i].color & 0x00FFFFFFu) | (fadeAlpha_ << 24);
        fadeOverlay_->UnlockVertices();
    }
}
