#include "app/VazodScreensaver.h"

#include <algorithm>

#include "app/SettingsDialogs.h"
#include "app/SettingsStore.h"
#include "host/SaverErrors.h"
#include "document/DocResManager.h"
#include "platform/CurrentDevice.h"
#include "resources/resource.h"
#include "scene/LayerMetrics.h"
#include "scene/SceneView.h"
#include "sound/MediaPlayer.h"
#include "sound/SoundSystem.h"

namespace {
CVazodScreensaver* g_application = nullptr;
}

CVazodScreensaver::CVazodScreensaver() {
    g_application = this;

    registryKeyPath_ = kRegistryKeyPath;
    gwsettings::SetKeyPath(kRegistryKeyPath);

    wchar_t title[200];
    if (LoadStringW(GetModuleHandleW(nullptr), IDS_TITLE, title, static_cast<int>(std::size(title))) > 0) SetTitle(title);

    deviceOptions_.useDepthBuffer = true;
}

CVazodScreensaver::~CVazodScreensaver() {
    // The process-wide scene view lives until the process ends, but the border textures it
    // holds belong to d3d9.dll, which the host frees with its Direct3D library when this object
    // goes: releasing them in the view's own destructor at exit would call into unloaded code.
    // Each unit's own view goes with its scene state (before the host); this is the process's.
    DS_SceneView::MakeCurrent(nullptr);
    SetCurrentLayerMetrics(nullptr);
    SoundSystem::MakeCurrent(nullptr);
    DS_SceneView::Process().LoadBorderPicture(static_cast<IDirect3DTexture9*>(nullptr));
    // The same holds for the media player's DirectShow objects (a run that never made a device
    // never released them through ReleaseDeviceResources).
    MediaPlayer::Process().Release();
    if (g_application == this) g_application = nullptr;
}

CVazodScreensaver* CVazodScreensaver::Application() { return g_application; }

void CVazodScreensaver::ShowSettingsDialog() { SettingsDialog::Show(*this, ParentWindow()); }

void CVazodScreensaver::LoadSettings() {
    gwsettings::SettingsKey key;
    if (key) ReadScreenSettings(key.Get());
}

INT_PTR CVazodScreensaver::SoundDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return SoundSettingsDialog::Handle(dialog, message, wParam, lParam);
}

void CVazodScreensaver::SelectDrawUnit(UINT index) {
    // The host never makes more units than there are scene states; anything else draws nothing.
    currentScene_ = index < scenes_.size() ? &scenes_[index] : nullptr;
    if (currentScene_) {
        currentScene_->MakeCurrent(CurrentDevice());
    } else {
        SetCurrentDevice(CurrentDevice());
    }
    SoundSystem::MakeCurrent(index == 0 ? nullptr : &silentSound_);
}

HRESULT CVazodScreensaver::AcceptDevice(const D3DCAPS9& caps, DWORD, D3DFORMAT backBufferFormat) {
    if (!(caps.TextureOpCaps & D3DTEXOPCAPS_BUMPENVMAP)) return E_FAIL;
    if (!direct3D_) return E_FAIL;
    if (FAILED(direct3D_->CheckDeviceFormat(caps.AdapterOrdinal, caps.DeviceType, backBufferFormat, 0,
                                            D3DRTYPE_TEXTURE, D3DFMT_V8U8)))
        return E_FAIL;
    return S_OK;
}

HRESULT CVazodScreensaver::RestoreDeviceResources() {
    try {
        // The control panel's preview stays silent: it never opens the sound device, so no
        // sound of the scene can play there.
        if (Mode() != SaverMode::Preview && CreateSoundSystem(MainWindow())) {
            // The release before a reset put the primary buffer at full volume: the user's
            // volume and mute hold again from the first frame after every restore.
            gwsettings::SoundSettings& sound = gwsettings::ProcessSoundSettings();
            sound.Read();
            SoundSystem::Current().ApplyPrimaryVolume(sound.Volume(), sound.Muted());
        }
        // At set-up nothing is loaded yet; after a reset the unit's scene must get back what
        // ReleaseDeviceResources took, or a show that never changes slide stays broken.
        if (currentScene_) currentScene_->RestoreDeviceResources();
    } catch (...) {
        RecordError(SAVER_E_MEDIANOTFOUND);
    }
    return S_OK;
}

HRESULT CVazodScreensaver::DrawFrame() {
    if (!currentScene_) return S_OK;
    const HRESULT drawn = currentScene_->DrawFrame(CurrentDevice(), CurrentBackBufferDesc(), AppTime(),
                                                   [this] { return ReadSceneDocument(); });
    if (FAILED(drawn)) RecordError(SAVER_E_MEDIANOTFOUND);
    return S_OK;
}

HRESULT CVazodScreensaver::ReleaseDeviceResources() {
    SoundSystem& sound = SoundSystem::Current();
    if (sound.PrimaryBuffer()) {
        sound.SetPrimaryVolume(0);
        sound.StopPrimary();
    }
    // Background audio ends here for the rest of the run: nothing creates the player again.
    MediaPlayer::Process().Release();
    if (currentScene_) currentScene_->ReleaseDeviceResources();
    return S_OK;
}

void CVazodScreensaver::OnMediaEvent(long eventCode) {
    if (currentScene_) currentScene_->AdvancePlaylist(eventCode);
}

void CVazodScreensaver::CreateMediaPlayer(HWND notificationWindow) {
    MediaPlayer& player = MediaPlayer::Process();
    player.SetVolumeSource([] {
        gwsettings::SoundSettings& sound = gwsettings::ProcessSoundSettings();
        sound.Read();
        return MediaPlayer::VolumeSetting{sound.Volume(), sound.Muted()};
    });
    // Made when a scene first has background audio to play (after its loading square).
    player.RequestCreation(notificationWindow);
}

void CVazodScreensaver::PausePlayback() {
    for (MonitorScene& scene : scenes_) scene.PauseSounds();
    SoundSystem::Process().PausePrimary();
    MediaPlayer::Process().Pause();
}

void CVazodScreensaver::ResumePlayback() {
    SoundSystem::Process().ResumePrimary();
    for (MonitorScene& scene : scenes_) scene.ResumeSounds();
    MediaPlayer::Process().Resume();
}

bool CVazodScreensaver::InStartUp() const {
    const UINT units = std::min<UINT>(DrawUnitCount(), static_cast<UINT>(scenes_.size()));
    for (UINT i = 0; i < units; ++i)
        if (scenes_[i].StartingUp()) return true;
    return false;
}

void CVazodScreensaver::PrepareWhileDirect3DStarts() {
    if (InErrorMode() || !MainWindow()) return;
    // Only the modes that draw and may be heard make the sound system (a failure here is tried
    // again when the device's resources are restored, as before); the control panel's preview
    // stays silent and never opens the sound device.
    const SaverMode mode = Mode();
    if (mode == SaverMode::FullScreen || mode == SaverMode::Windowed) CreateSoundSystem(MainWindow());
    // Every mode with saver windows shows the loading square first. Its picture is decoded
    // here, while the Direct3D object takes longer than this and the sound system together, so
    // that the first frame is only the square's texture and draw.
    if (mode == SaverMode::FullScreen || mode == SaverMode::Windowed || mode == SaverMode::Preview)
        MonitorScene::DecodeSplashPictureAhead();
}

long CVazodScreensaver::FetchMediaEvent() { return MediaPlayer::Process().FetchEvent(); }

SceneDocument CVazodScreensaver::ReadSceneDocument() { return LoadSceneDocumentFromModule(); }
