#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "document/AudioFile.h"
#include "document/FieldList.h"
#include "document/Item.h"
#include "particles/SimpleMesh.h"
#include "particles/Vertex.h"
#include "scene/SharedHandle.h"
#include "scene/SlideContainer.h"

// The root of a scene document: the slides in document order, one of them current, and the
// background audio of the whole show. Every frame it decides whether the current slide has
// ended, switches to the next one (wrapping to the first) and cross-fades through black by
// drawing a full-screen black quad whose alpha follows the slide's fade-in and fade-out.
//
// Stream form, "DS_SlideShow_Light" version 1: the slides (count, then each by class name in
// the slide family), then the audio files (count, then "DS_AudioFile" sections).
class DS_SlideShow_Light : public DS_IOF_Item {
public:
    static constexpr const wchar_t* kClassName = L"DS_SlideShow_Light";
    static constexpr int32_t kCurrentVersion = 1;

    DS_SlideShow_Light();
    DS_SlideShow_Light(const DS_SlideShow_Light&) = delete;
    DS_SlideShow_Light& operator=(const DS_SlideShow_Light&) = delete;
    ~DS_SlideShow_Light() override;

    template <class V>
    void Fields(V& v) {
        v(L"Slides", slides_);
        v(L"AudioFiles", audioFiles_);
    }
    // The fields, then the checks playback relies on: at least one slide, each with a layer.
    // A document that fails them is unreadable (SAVER_E_MEDIANOTFOUND).
    void ReadBody(DS_IOF_Virtual& stream, int32_t version);
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }

    // Between BeginScene and EndScene: the current slide (background, objects, border bars
    // unless keepTarget), then the cross-fade quad.
    virtual void DrawFrame(bool keepTarget);
    // Before a device reset: every slide's device objects.
    virtual void ReleaseDeviceResources();
    // After a device reset: the current slide's layer and render objects (the other slides
    // restore when they become current again).
    virtual void RestoreDeviceResources();
    // Advances the show to application time t (seconds).
    virtual void AdvanceFrame(float t);

    // Once, right after loading: every slide makes its render objects.
    void InstantiateObjects();
    // Once, right after loading, instead of InstantiateObjects: only the first slide makes its
    // render objects (and so its textures) before the first frame; every other slide makes
    // them when it becomes current. The border bars get the picture they get when every slide
    // is made at once (the last slide's), and keep it.
    void InstantiateFirstSlide();
    // 0 Stretch, 1 Fit, 2 Fill, for every slide's layer (also the ones made later).
    void SetPicturePosition(int32_t position);

    const std::vector<SharedHandle<DS_SlideContainer>>& Slides() const { return slides_; }
    std::vector<SharedHandle<DS_SlideContainer>>& Slides() { return slides_; }
    const std::vector<SharedHandle<DS_AudioFile>>& AudioFiles() const { return audioFiles_; }
    std::vector<SharedHandle<DS_AudioFile>>& AudioFiles() { return audioFiles_; }

    const SharedHandle<DS_SlideContainer>& CurrentSlide() const { return currentSlide_; }
    size_t CurrentSlideIndex() const;
    float SlideStartTime() const { return slideStartTime_; }
    uint32_t NextSlideIndex() const { return nextSlideIndex_; }
    const DS_SimpleMesh<DX_V::TPC>* FadeOverlay() const { return fadeOverlay_.get(); }
    // The alpha byte the cross-fade quad is drawn with (0 transparent, 255 black).
    uint32_t FadeAlpha() const { return fadeAlpha_; }

    // How dark the cross-fade is elapsed seconds into a slide of fade-in f, display d and
    // fade-out o: 1 at the start and end, 0 during the display, linear in between.
    static float FadeFactor(float elapsed, uint32_t fadeIn, uint32_t display, uint32_t fadeOut);

private:
    // A slide not made at load makes its render objects now, before it is activated, as it
    // would have at load: the border bars keep their picture, and the picture position set
    // for the show applies to its layer.
    void InstantiateLate(DS_SlideContainer& slide);
    void CreateFadeOverlay();
    void PlaceFadeOverlay();
    void SetFadeAlpha(uint32_t alpha);

    SharedHandle<DS_SlideContainer> currentSlide_;
    std::vector<SharedHandle<DS_SlideContainer>> slides_;
    std::vector<SharedHandle<DS_AudioFile>> audioFiles_;
    float slideStartTime_ = 0.0f;
    uint32_t nextSlideIndex_ = 1;
    std::unique_ptr<DS_SimpleMesh<DX_V::TPC>> fadeOverlay_;
    uint32_t fadeAlpha_ = 0;
    std::optional<int32_t> picturePosition_;
    // The border picture InstantiateFirstSlide gave the view; compared, never dereferenced.
    const IDirect3DTexture9* givenBorder_ = nullptr;
};
