/*
 * Plays one scene document on a borrowed device. Load creates the scene, so it must come before
 * Frame, PlayToFirstSlideStart and SlideIndex, which use the scene pointer unchecked.
 */
#include "tests/app/ScenePlayer.h"

#include "platform/CurrentDevice.h"
#include "scene/SlideShowDocument.h"

namespace gwtest {

ULONG DeviceReferences(IDirect3DDevice9* device) {
    device->AddRef();
    return device->Release();
}

ScenePlayer::~ScenePlayer() {
    // The scene goes before the current device is cleared.
    scene_.reset();
    SetCurrentResManager(nullptr);
    SetCurrentDevice(nullptr);
}

bool ScenePlayer::Load(const std::vector<uint8_t>& document) {
    scene_ = std::make_unique<MonitorScene>();
    scene_->MakeCurrent(device_);
    return scene_->Load([&document] { return LoadSceneDocument(document.data(), document.size()); }) == S_OK;
}

void ScenePlayer::Frame(float t) {
    if (framePending_) device_->Present(nullptr, nullptr, nullptr, nullptr);
    framePending_ = true;
    scene_->MakeCurrent(device_);
    scene_->DrawScene(device_, t);
}

bool ScenePlayer::PlayToFirstSlideStart(float& t, float step) {
    for (int frame = 0; frame < 1000; ++frame) {
        const bool started = scene_->SlideShow()->CurrentSlide() != nullptr;
        const size_t before = started ? SlideIndex() : 0;
        Frame(t);
        t += step;
        // Only a change to slide 0 counts: from no slide, or from another index. Going from 0 to 0
        // does not.
        if ((!started || before != 0) && SlideIndex() == 0) return true;
    }
    return false;
}

size_t ScenePlayer::SlideIndex() const { return scene_->SlideShow()->CurrentSlideIndex(); }

}  // namespace gwtest
