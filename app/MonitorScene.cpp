#include "app/MonitorScene.h"

#include <wrl/client.h>

#include <cmath>

#include "app/SettingsStore.h"
#include "document/DocResManager.h"
#include "host/SaverErrors.h"
#include "layers/LayerDrawStates.h"
#include "platform/CurrentDevice.h"
#include "platform/Math3D.h"
#include "platform/OwnResourceTexture.h"
#include "sound/SoundConstructors.h"
#include "sound/SoundObject.h"
#include "sound/SoundSystem.h"

namespace {
constexpr int kSplashPictureId = 5;
}

MonitorScene::MonitorScene() : player_(&MediaPlayer::Process()) {}

MonitorScene::~MonitorScene() {
    // The show's layers give their border back to the view that is current when they go: it
    // must be this unit's own.
    if (slideShow_) {
        DS_SceneView::MakeCurrent(&view_);
        slideShow_.reset();
    }
    // The manager, the view and the metrics go with this state: none may stay current behind it.
    if (resources_ && CurrentResManager() == resources_.get()) SetCurrentResManager(nullptr);
    if (DS_SceneView::IsCurrent(&view_)) DS_SceneView::MakeCurrent(nullptr);
    if (&CurrentLayerMetrics() == &metrics_) SetCurrentLayerMetrics(nullptr);
}

void MonitorScene::MakeCurrent(IDirect3DDevice9* device) {
    SetCurrentDevice(device);
    // Before the load this unit has no manager, and whichever one is current stays so; Load then
    // sets its own.
    if (resources_) SetCurrentResManager(resources_.get());
    DS_SceneView::MakeCurrent(&view_);
    SetCurrentLayerMetrics(&metrics_);
}

ScreenQuad MonitorScene::SplashQuad(UINT width, UINT height) {
    // For 1920 × 1080 the side is 720, so the square runs from (600, 180) to (1320, 900).
    const float side = static_cast<float>(height) * 2.0f / 3.0f;
    const float left = (static_cast<float>(width) - side) / 2.0f;
    const float top = (static_cast<float>(height) - side) / 2.0f;
    return ScreenQuad::FromRect(left, top, left + side, top + side);
}

void MonitorScene::DecodeSplashPictureAhead() { DecodeOwnResourcePictureAhead(kSplashPictureId); }
void MonitorScene::ForgetSplashPictureDecodedAhead() { ForgetOwnResourcePictureDecodedAhead(kSplashPictureId); }

HRESULT MonitorScene::DrawFrame(IDirect3DDevice9* device, const D3DSURFACE_DESC& backBuffer, float time,
                                const DocumentSource& source) {
    // The scene's own draws go through the device's state filter, like every class's.
    device = FilteredDevice(device);
    if (loaded_) {
        DrawScene(device, time);
        return S_OK;
    }
    if (splashShown_) return Load(source);
    DrawSplash(device, backBuffer);
    splashShown_ = true;
    return S_OK;
}

HRESULT MonitorScene::DrawSplash(IDirect3DDevice9* device, const D3DSURFACE_DESC& backBuffer) {
    if (!device) return E_POINTER;
    // A missing picture still leaves the square's place black with the quad untextured.
    Microsoft::WRL::ComPtr<IDirect3DTexture9> picture;
    CreateOwnResourceTexture(device, kSplashPictureId, false, picture.GetAddressOf());
    splash_.SetTexture(picture.Get());
    if (!splash_.HasVertices()) {
        const HRESULT made = splash_.CreateVertexBuffer(device, 4);
        if (FAILED(made)) return made;
    }
    DX_V::XYZUV* corners = splash_.LockVertices();
    if (!corners) return E_FAIL;
    const ScreenQuad square = SplashQuad(backBuffer.Width, backBuffer.Height);
    for (size_t i = 0; i < square.corners.size(); ++i) {
        const ScreenQuad::Corner& c = square.corners[i];
        corners[i] = {c.x, c.y, 0.0f, c.u, c.v};
    }

    if (SUCCEEDED(device->BeginScene())) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
        // The square goes through the pipeline the scene's picture takes (untransformed vertices
        // of the picture's format, the layers' states), so that where Direct3D builds a shader
        // program per pipeline (Wine) the first scene frame finds its picture's program made.
        // Its vertices go with the draw call: a buffer of its own would be the first of another
        // kind of buffer memory than the scene's vertex ring and border bars use, and under Wine
        // the first buffer of each kind reserves a pool of it (tens of milliseconds).
        ApplyLayerDrawStates(device);
        D3DXMATRIX identity, pixels;
        MatrixIdentity(&identity);
        device->SetTransform(D3DTS_WORLD, &identity);
        device->SetTransform(D3DTS_VIEW, &identity);
        device->SetTransform(D3DTS_PROJECTION, PixelProjection(backBuffer.Width, backBuffer.Height, &pixels));
        device->SetTexture(0, picture.Get());
        device->SetVertexShader(nullptr);
        device->SetFVF(DX_V::XYZUV::kFVF);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, corners, sizeof(DX_V::XYZUV));
        device->EndScene();
    }
    splash_.UnlockVertices();
    return S_OK;
}

D3DXMATRIX* MonitorScene::PixelProjection(UINT width, UINT height, D3DXMATRIX* out) {
    // x' = 2x / width - 1 and y' = 1 - 2y / height: the viewport puts a vertex at (x, y) on back
    // buffer pixel (x, y), where a pre-transformed one would be; every z lies mid-depth.
    MatrixIdentity(out);
    const float w = width > 0 ? static_cast<float>(width) : 1.0f;
    const float h = height > 0 ? static_cast<float>(height) : 1.0f;
    out->_11 = 2.0f / w;
    out->_22 = -2.0f / h;
    out->_33 = 0.0f;
    out->_41 = -1.0f;
    out->_42 = 1.0f;
    out->_43 = 0.5f;
    return out;
}

HRESULT MonitorScene::Load(const DocumentSource& source) {
    loaded_ = true;
    SceneDocument document;
    try {
        document = source();
    } catch (...) {
        return SAVER_E_MEDIANOTFOUND;
    }
    if (!document.root || !document.resources) return SAVER_E_MEDIANOTFOUND;

    slideShow_ = std::move(document.root);
    resources_ = std::move(document.resources);
    // Everything the show builds from here on reads this unit's own manager.
    SetCurrentResManager(resources_.get());
    // The other slides make their objects when they are first shown; their pictures are
    // decoded between frames before that (DrawScene).
    slideShow_->InstantiateFirstSlide();

    for (const auto& audio : slideShow_->AudioFiles()) {
        if (audio) audio->MakeAvailableOnDisk();
    }
    slideShow_->SetPicturePosition(static_cast<int32_t>(gwsettings::PicturePositionSetting()));
    playlist_.Start(slideShow_->AudioFiles(), *player_);

    gwsettings::SoundSettings& sound = gwsettings::ProcessSoundSettings();
    sound.Read();
    SoundSystem& system = SoundSystem::Current();
    if (system.PrimaryBuffer()) system.ApplyPrimaryVolume(sound.Volume(), sound.Muted());
    return S_OK;
}

void MonitorScene::DrawScene(IDirect3DDevice9* device, float time) {
    if (!slideShow_ || !device) return;
    // One picture the show has not needed yet per frame, from the second scene frame on: the
    // first frame shows as soon as the first slide can, and a later slide finds its textures
    // made instead of holding up the frame it starts on.
    if (sceneFrameDrawn_ && resources_) resources_->DecodeNextPicture();
    // The units draw their squares on the loop's first pass and their scenes from its third.
    if (!sceneFrameDrawn_) ForgetSplashPictureDecodedAhead();
    sceneFrameDrawn_ = true;
    device = FilteredDevice(device);
    slideShow_->AdvanceFrame(clock_.SceneTime(time));
    if (SUCCEEDED(device->BeginScene())) slideShow_->DrawFrame(false);
    device->EndScene();
}

void MonitorScene::ReleaseDeviceResources() {
    if (slideShow_) slideShow_->ReleaseDeviceResources();
}

void MonitorScene::RestoreDeviceResources() {
    // Restoring follows a reset, which returned the device's states to their defaults.
    ForgetDeviceState(CurrentDevice());
    if (slideShow_) slideShow_->RestoreDeviceResources();
}

namespace {

// Calls action with the constructor of every sound object of every slide (only the current
// slide's play, but a pause must not miss one that a slide change left playing).
template <typename Action>
void ForEverySound(DS_SlideShow_Light* show, const Action& action) {
    if (!show) return;
    for (const auto& slide : show->Slides()) {
        if (!slide) continue;
        for (const auto& object : slide->SoundObjects()) {
            if (object && object->Kind() == DS_ABObj::kKindSound) action(static_cast<DS_Sound&>(*object).Sound());
        }
    }
}

}  // namespace

void MonitorScene::PauseSounds() {
    ForEverySound(slideShow_.get(), [](DS_Sound_Ctrl& sound) { sound.PauseSound(); });
}

void MonitorScene::ResumeSounds() {
    ForEverySound(slideShow_.get(), [](DS_Sound_Ctrl& sound) { sound.ResumeSound(); });
}

void MonitorScene::AdvancePlaylist(long eventCode) {
    // Events can arrive for a unit whose document is not loaded yet (or failed to load).
    if (!slideShow_) return;
    playlist_.Advance(slideShow_->AudioFiles(), *player_, eventCode);
}
