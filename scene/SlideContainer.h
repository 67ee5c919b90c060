#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "document/FieldList.h"
#include "document/Item.h"
#include "params/MediaParamT.h"
#include "scene/ABObjConstructor.h"
#include "scene/SharedHandle.h"

class DS_2D_Light;
class DS_ABObj;

// One slide: a 2D layer with the visual objects drawn on it and the sound objects played while
// the slide is current, and the slide's fade-in, display and fade-out times (whole seconds).
// The constructors read from the document become render objects once (InstantiateObjects);
// playback deals only with the render objects.
//
// Stream form, "DS_SlideContainer" version 3: fade-in, fade-out, display (unsigned int each),
// slide value A (unsigned long), name (string), from version 3 slide value B (unsigned int),
// the layer (read by class name), the visual constructors (count, then each by class name),
// from version 2 the sound constructors (likewise).
class DS_SlideContainer : public DS_IOF_Item {
public:
    static constexpr const wchar_t* kClassName = L"DS_SlideContainer";
    static constexpr int32_t kCurrentVersion = 3;

    DS_SlideContainer();
    DS_SlideContainer(const DS_SlideContainer&) = delete;
    DS_SlideContainer& operator=(const DS_SlideContainer&) = delete;
    ~DS_SlideContainer() override;

    template <class V>
    void Fields(V& v) {
        v(L"FadeIn", fadeIn_);
        v(L"FadeOut", fadeOut_);
        v(L"Display", display_);
        v(L"ValueA", valueA_);
        v(L"Name", name_);
        v(L"ValueB", valueB_, 3);
        v(L"Layer", layer_);
        v(L"Visuals", visualConstructors_);
        v(L"Sounds", soundConstructors_, 2);
    }
    void Write(DS_IOF_Virtual& stream) const override;
    // Before a device reset: the layer's device objects.
    virtual void ReleaseDeviceResources();
    // After a device reset, while this slide is current: the layer's device state and objects
    // (with the back buffer's possibly new size) and every render object's device objects come
    // back. Unlike Activate, timelines and sounds keep running where they were.
    void RestoreDeviceResources();

    // Once, before the first frame: the layer's device resources at a placeholder size, then
    // a render object for every constructor, in constructor order. The constructors are kept
    // (the render objects own copies of them) so that the slide can still be written.
    void InstantiateObjects();
    // The slide becomes current: layer sized to the back buffer, camera started, object
    // timelines reset, layer device states restored, sounds on.
    void Activate();
    void SetSoundsActive(bool active);
    // The layer's camera, then every visual and every sound object, at slide-show time t.
    void AdvanceFrame(float t);
    // The objects that read the picture drawn so far, plus one when the layer itself does.
    int32_t SceneTextureUsers() const;
    // Off-screen start when needed, background, objects back to front, border bars.
    void DrawObjects(bool keepTarget);
    void EndDraw(bool keepTarget);
    void SetPicturePosition(int32_t position);
    // An edited copy takes the place of the constructor at `index` of the visual (or sound) list;
    // once the slide has made its render objects, that one is made anew from it while the others
    // keep playing. Returns the new render object (null before instantiation, or when the family
    // could not make one); false-like null also for an index that is not there.
    DS_ABObj* ReplaceConstructor(bool sound, size_t index, std::unique_ptr<DS_ABObj_Constructor> constructor);

    uint32_t FadeInSeconds() const { return fadeIn_.Value(); }
    uint32_t FadeOutSeconds() const { return fadeOut_.Value(); }
    uint32_t DisplaySeconds() const { return display_.Value(); }
    MediaParamT<unsigned int>& FadeIn() { return fadeIn_; }
    MediaParamT<unsigned int>& FadeOut() { return fadeOut_; }
    MediaParamT<unsigned int>& Display() { return display_; }
    MediaParamT<unsigned long>& ValueA() { return valueA_; }
    MediaParamTB<ds_string>& Name() { return name_; }
    MediaParamT<unsigned int>& ValueB() { return valueB_; }

    const SharedHandle<DS_2D_Light>& Layer() const { return layer_; }
    void SetLayer(SharedHandle<DS_2D_Light> layer) { layer_ = std::move(layer); }
    const std::vector<SharedHandle<DS_ABObj>>& VisualObjects() const { return visualObjects_; }
    const std::vector<SharedHandle<DS_ABObj>>& SoundObjects() const { return soundObjects_; }
    std::vector<std::unique_ptr<DS_ABObj_Constructor>>& VisualConstructors() { return visualConstructors_; }
    std::vector<std::unique_ptr<DS_ABObj_Constructor>>& SoundConstructors() { return soundConstructors_; }
    bool Instantiated() const { return instantiated_; }

private:
    MediaParamT<unsigned int> fadeIn_{1};
    MediaParamT<unsigned int> fadeOut_{1};
    MediaParamT<unsigned int> display_{10};
    MediaParamT<unsigned long> valueA_{0};  // not used by playback
    MediaParamTB<ds_string> name_;
    MediaParamT<unsigned int> valueB_{10};  // not used by playback
    SharedHandle<DS_2D_Light> layer_;
    std::vector<SharedHandle<DS_ABObj>> visualObjects_;
    std::vector<SharedHandle<DS_ABObj>> soundObjects_;
    std::vector<std::unique_ptr<DS_ABObj_Constructor>> visualConstructors_;
    std::vector<std::unique_ptr<DS_ABObj_Constructor>> soundConstructors_;
    bool instantiated_ = false;
};
