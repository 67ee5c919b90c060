#include "scene/SlideContainer.h"

#include "document/ReaderRegistry.h"
#include "layers/Light2D.h"
#include "platform/CurrentDevice.h"
#include "scene/ABObj.h"

GW_REGISTER_SLIDE(DS_SlideContainer);

DS_SlideContainer::DS_SlideContainer() = default;

DS_SlideContainer::~DS_SlideContainer() = default;

void DS_SlideContainer::Write(DS_IOF_Virtual& stream) const { gw::WriteSection(*this, stream); }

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

void DS_SlideContainer::Activate() {
    if (!layer_) return;
    IDirect3DDevice9* device = CurrentDevice();
    Microsoft::WRL::ComPtr<IDirect3DSurface9> back;
    if (device && SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.GetAddressOf()))) {
        D3DSURFACE_DESC desc;
        if (SUCCEEDED(back->GetDesc(&desc)) && desc.Width != 0) {
            layer_->SetScreenSize(static_cast<int32_t>(desc.Width), static_cast<int32_t>(desc.Height));
        }
    }
    layer_->StartCamera();
    for (const auto& object : visualObjects_) object->Constructor().ResetTimeline();
    layer_->RestoreDeviceResources();
    for (const auto& object : visualObjects_) object->RestoreDeviceObjects();
    for (const auto& object : soundObjects_) object->RestoreDeviceObjects();
    SetSoundsActive(true);
}

void DS_SlideContainer::SetSoundsActive(bool active) {
    for (const auto& object : soundObjects_) object->SetActive(active);
}

void DS_SlideContainer::AdvanceFrame(float t) {
    if (layer_) layer_->AdvanceFrame(t);
    for (const auto& object : visualObjects_) object->Advance(t);
    for (const auto& object : soundObjects_) object->Advance(t);
}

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
