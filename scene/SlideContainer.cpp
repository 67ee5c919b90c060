/*
 * Runs one slide: it turns the constructors it holds into render objects, then steps, draws and
 * releases them together with the background layer. InstantiateObjects comes first, Activate
 * starts the slide, and a frame then goes through AdvanceFrame, DrawObjects and EndDraw.
 * Activation and drawing do nothing without a layer. RestoreDeviceResources brings device objects
 * back after ReleaseDeviceResources without restarting camera or timelines.
 */
#include "scene/SlideContainer.h"

#include "document/ReaderRegistry.h"
#include "layers/Light2D.h"
#include "platform/CurrentDevice.h"
#include "scene/ABObj.h"

GW_REGISTER_SLIDE(DS_SlideContainer);

DS_SlideContainer::DS_SlideContainer() = default;

DS_SlideContainer::~DS_SlideContainer() = default;

void DS_SlideContainer::Write(DS_IOF_Virtual& stream) const { gw::WriteSection(*this, stream); }

// The render objects stay in their lists, ready to be restored; they let go of their device
// objects before the layer does.
void DS_SlideContainer::ReleaseDeviceResources() {
    for (const auto& object : visualObjects_) object->ReleaseDeviceObjects();
    for (const auto& object : soundObjects_) object->ReleaseDeviceObjects();
    if (layer_) layer_->ReleaseDeviceResources();
}

void DS_SlideContainer::InstantiateObjects() {
    if (instantiated_) return;
    instantiated_ = true;
    if (layer_) {
        layer_->CreateDeviceResources();
        // A 1 × 1 size stands in until Activate asks for the back buffer. It is set before the
        // objects are made because constructors may read the current layer metrics.
        layer_->SetScreenSize(1, 1);
    }
    for (const auto& constructor : visualConstructors_) {
        if (constructor) visualObjects_.emplace_back(constructor->CreateRenderObject());
    }
    for (const auto& constructor : soundConstructors_) {
        if (constructor) soundObjects_.emplace_back(constructor->CreateRenderObject());
    }
    // A family that could not make its object leaves no empty entry behind.
    std::erase(visualObjects_, nullptr);
    std::erase(soundObjects_, nullptr);
}

// The slide keeps ownership of the returned object. Null need not mean refusal: before
// InstantiateObjects the constructor is replaced, but there is no object to return.
DS_ABObj* DS_SlideContainer::ReplaceConstructor(bool sound, size_t index,
                                               std::unique_ptr<DS_ABObj_Constructor> constructor) {
    auto& constructors = sound ? soundConstructors_ : visualConstructors_;
    auto& objects = sound ? soundObjects_ : visualObjects_;
    if (index >= constructors.size() || !constructor) return nullptr;
    constructors[index] = std::move(constructor);
    if (!instantiated_) return nullptr;
    // Render objects follow their constructors one to one unless a family could not make one;
    // then the whole list is made again, so that no object stands in another's place.
    if (objects.size() == constructors.size()) {
        SharedHandle<DS_ABObj> made(constructors[index]->CreateRenderObject());
        // When no object could be made, control falls through to the full rebuild below.
        if (made) {
            objects[index] = made;
            return made.get();
        }
    }
    objects.clear();
    for (const auto& each : constructors) {
        if (each) objects.emplace_back(each->CreateRenderObject());
    }
    std::erase(objects, nullptr);
    return index < objects.size() ? objects[index].get() : nullptr;
}

namespace {

// The layer lays itself out for the current device's back buffer (when it can be asked).
void FitLayerToBackBuffer(DS_2D_Light& layer) {
    UINT width = 0, height = 0;
    if (BackBufferSize(CurrentDevice(), width, height) && width != 0)
        layer.SetScreenSize(static_cast<int32_t>(width), static_cast<int32_t>(height));
}

}  // namespace

// The layer gets its size before its camera starts, and is restored before the objects. Sounds are
// switched on last, once their device objects are back.
void DS_SlideContainer::Activate() {
    if (!layer_) return;
    FitLayerToBackBuffer(*layer_);
    layer_->StartCamera();
    for (const auto& object : visualObjects_) object->Constructor().ResetTimeline();
    layer_->RestoreDeviceResources();
    for (const auto& object : visualObjects_) object->RestoreDeviceObjects();
    for (const auto& object : soundObjects_) object->RestoreDeviceObjects();
    SetSoundsActive(true);
}

void DS_SlideContainer::RestoreDeviceResources() {
    if (!layer_) return;
    FitLayerToBackBuffer(*layer_);
    layer_->RestoreDeviceResources();
    for (const auto& object : visualObjects_) object->RestoreDeviceObjects();
    for (const auto& object : soundObjects_) object->RestoreDeviceObjects();
}

void DS_SlideContainer::SetSoundsActive(bool active) {
    for (const auto& object : soundObjects_) object->SetActive(active);
}

void DS_SlideContainer::AdvanceFrame(float t) {
    if (layer_) layer_->AdvanceFrame(t);
    for (const auto& object : visualObjects_) object->Advance(t);
    for (const auto& object : soundObjects_) object->Advance(t);
}

// The layer counts as one more user when it wants a scene pass: two such objects and the layer
// give 3.
int32_t DS_SlideContainer::SceneTextureUsers() const {
    int32_t users = 0;
    for (const auto& object : visualObjects_) {
        if (object->UsesSceneTexture()) ++users;
    }
    if (layer_ && layer_->WantsScenePass()) ++users;
    return users;
}

void DS_SlideContainer::DrawObjects(bool keepTarget) {
    if (!layer_) return;
    const int32_t users = SceneTextureUsers();
    // The off-screen pass is opened only when something uses the scene texture, and before
    // BeginDraw.
    if (users > 0) layer_->BeginOffscreen();
    layer_->BeginDraw(keepTarget);
    layer_->DrawObjects(users, visualObjects_);
}

void DS_SlideContainer::EndDraw(bool keepTarget) {
    if (layer_) layer_->EndDraw(keepTarget);
}

void DS_SlideContainer::SetPicturePosition(int32_t position) {
    if (layer_) layer_->SetPicturePosition(position);
}
