#pragma once
#include <array>

#include "app/MonitorScene.h"
#include "host/D3DScreensaver.h"
#include "sound/SoundSystem.h"

// The Glimmerwick screen saver on top of the host: its stored settings and dialogs, and the
// scene state of every draw unit, which it loads, advances, draws and releases.
class CVazodScreensaver : public CD3DScreensaver {
public:
    // The key under HKEY_CURRENT_USER that holds the saver's settings.
    static constexpr const wchar_t* kRegistryKeyPath = L"Software\\Corvantis\\Glimmerwick Maker\\Screensaver\\";
    static constexpr size_t kSceneCount = 10;

    CVazodScreensaver();
    ~CVazodScreensaver() override;

    // The application object of the process (the dialog procedures reach it through this); null
    // when none exists.
    static CVazodScreensaver* Application();

    void ShowSettingsDialog() override;
    void LoadSettings() override;
    INT_PTR SoundDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;
    void SelectDrawUnit(UINT index) override;
    HRESULT AcceptDevice(const D3DCAPS9& caps, DWORD behaviorFlags, D3DFORMAT backBufferFormat) override;
    HRESULT RestoreDeviceResources() override;
    HRESULT DrawFrame() override;
    HRESULT ReleaseDeviceResources() override;
    void OnMediaEvent(long eventCode) override;
    // The background-audio player, with the stored volume and mute switch as its volume.
    void CreateMediaPlayer(HWND notificationWindow) override;
    long FetchMediaEvent() override;
    // Every unit's sounds, the primary buffer and the background audio.
    void PausePlayback() override;
    void ResumePlayback() override;
    bool InStartUp() const override;
    // DirectSound for the saver window, made while Direct3D starts instead of after the device.
    void PrepareWhileDirect3DStarts() override;

    MonitorScene& Scene(size_t index) { return scenes_[index]; }
    MonitorScene* CurrentScene() const { return currentScene_; }

protected:
    // Where each unit's document comes from: resource "DDS" 107 of the program.
    virtual SceneDocument ReadSceneDocument();

private:
    std::array<MonitorScene, kSceneCount> scenes_;
    MonitorScene* currentScene_ = nullptr;
    // What the scenes of every unit after the first play their sounds through: a sound system
    // that is never created, so each sound is heard once, from the first unit, however many
    // monitors show the scene.
    SoundSystem silentSound_;
};
